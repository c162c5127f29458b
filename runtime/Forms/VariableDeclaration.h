#pragma once

#include "Forms/VariableKind.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;

// A named value promised to scripts before any script has written it: declared by
// a form for each of its windows, or by the project for the whole application.
struct VariableDeclaration {
    using Kind = VariableKind;

    QUuid id;
    QString name;
    Kind kind = Kind::text;
    // The default as the designer typed it, read according to the kind.
    std::optional<QString> defaultText;
    // A comment for the designer; no effect at run time.
    std::optional<QString> note;

    VariableDeclaration() = default;
    VariableDeclaration(QUuid id, QString name, Kind kind, std::optional<QString> defaultText = std::nullopt,
                        std::optional<QString> note = std::nullopt)
        : id(id), name(std::move(name)), kind(kind), defaultText(std::move(defaultText)), note(std::move(note)) {}

    bool operator==(const VariableDeclaration &) const = default;
    QJsonObject toJson() const;
    static VariableDeclaration fromJson(const QJsonValue &json);
    static VariableDeclaration read(const JsonReader &reader);
};

} // namespace brevastol
