#pragma once

#include "FormModel/Variables/VariableKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>

namespace brevastol {

class JsonReader;

// A named value promised to scripts before any script has written it: declared by
// a form for each of its windows, or by the project for the whole application.
//
// Values handed to scripts are QVariants the script context converts: QString, double,
// bool, QDateTime, null (QVariant::fromValue(nullptr)), QVariantList and QVariantMap.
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

    // The value the variable starts with. A default that cannot be read for the kind
    // silently gives the kind's empty value; the designer learns of it from
    // `defaultIsReadable`.
    QVariant javaScriptDefault() const;
    // Whether the default text can be read for the declared kind; no default, or a
    // blank one, counts as readable.
    bool defaultIsReadable() const;

    // "today" (any letter case, blanks around it) is the start of the current day; a
    // "yyyy-MM-dd" text is local midnight of that day; anything else is nothing.
    static std::optional<QDateTime> day(const QString &text);

    // Name to starting value, computed afresh on each call so that "today" is the day
    // the window opens or the application starts. Declarations without a name add
    // nothing; a later declaration of a name replaces an earlier one.
    static QVariantMap startingValues(const QList<VariableDeclaration> &declarations);

    bool operator==(const VariableDeclaration &) const = default;
    QJsonObject toJson() const;
    static VariableDeclaration fromJson(const QJsonValue &json);
    static VariableDeclaration read(const JsonReader &reader);
};

} // namespace brevastol
