#pragma once

#include "FormModel/Look/FontWeight.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;
struct ObjectSettings;

// One named look of the project's style sheet. Form objects, captions, report
// objects and report bands refer to it by id. The seven appearance values (fontName
// to cornerRadius) have the same names and types as an object's own look in its
// settings; a value is "set" when present, so an empty text is set too.
struct ObjectStyle {
    QUuid id;
    QString name;
    // What the style is for, in one line; may be empty.
    QString note;
    // Absent or empty: the system font.
    std::optional<QString> fontName;
    // Points.
    std::optional<double> fontSize;
    std::optional<FontWeight> fontWeight;
    std::optional<bool> isItalic;
    // Hex colour texts.
    std::optional<QString> textColor;
    // What the fill does depends on the object's kind (FormObjectKind::fillMeaning).
    std::optional<QString> backgroundColor;
    // Rounding of the fill, in points.
    std::optional<double> cornerRadius;

    ObjectStyle() = default;
    ObjectStyle(QUuid id, QString name, QString note, std::optional<QString> fontName = std::nullopt,
                std::optional<double> fontSize = std::nullopt, std::optional<FontWeight> fontWeight = std::nullopt,
                std::optional<bool> isItalic = std::nullopt, std::optional<QString> textColor = std::nullopt,
                std::optional<QString> backgroundColor = std::nullopt,
                std::optional<double> cornerRadius = std::nullopt);
    // An unnamed style holding an object's own look, with a new id.
    explicit ObjectStyle(const ObjectSettings &settings);

    // A copy in which every appearance value absent here comes from the parent; id,
    // name and note stay this style's. No parent: this style unchanged.
    ObjectStyle filling(const std::optional<ObjectStyle> &parent) const;
    // How many of the seven appearance values are set.
    int decisions() const;
    bool saysNothing() const { return decisions() == 0; }
    // What the style decides in a few words ("22 pt · Semibold"), or "Decides nothing yet".
    QString essence() const;

    // The base trimmed of blanks and tabs ("Style" when that leaves nothing), followed
    // by " 2", " 3", … until it is not among the taken names (compared exactly).
    static QString uniqueName(const QString &base, const QStringList &taken);

    bool operator==(const ObjectStyle &) const = default;
    // Absent appearance values are left out; "id", "name" and "note" are required.
    QJsonObject toJson() const;
    static ObjectStyle read(const JsonReader &reader);
};

size_t qHash(const ObjectStyle &style, size_t seed = 0);

} // namespace brevastol
