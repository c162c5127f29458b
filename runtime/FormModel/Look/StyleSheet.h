#pragma once

#include "FormModel/FormObjectKind.h"
#include "FormModel/Look/ObjectStyle.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

class JsonReader;
struct ObjectSettings;

// The project's style sheet ("styles.json"): its named looks in the developer's
// order, the style each object kind follows, and the one style of every caption.
// Ids held by objects, report objects and bands are not kept in step with the
// sheet: an id that names no style counts as absent in every lookup.
struct StyleSheet {
    QList<ObjectStyle> styles;
    // Object kind raw name ("textField", "button", …) to the id of its default style.
    QMap<QString, QUuid> kindDefaults;
    std::optional<QUuid> captionStyleID;

    static StyleSheet empty() { return {}; }
    bool isEmpty() const { return styles.isEmpty() && kindDefaults.isEmpty() && !captionStyleID; }

    // --- Lookups: the first match in `styles`; nothing for an absent id or unknown name

    std::optional<ObjectStyle> style(const std::optional<QUuid> &id) const;
    std::optional<ObjectStyle> style(const QString &named) const;
    std::optional<ObjectStyle> defaultStyle(FormObjectKind kind) const;
    // Stores the kind's default, or removes it when the id is absent.
    void setDefaultStyle(const std::optional<QUuid> &id, FormObjectKind kind);
    // Every kind (in declaration order, all 27) whose default is this style.
    QList<FormObjectKind> kinds(const QUuid &defaultingTo) const;
    // Every caption follows this style alone; no object setting reaches it.
    std::optional<ObjectStyle> captionStyle() const { return style(captionStyleID); }

    // --- Looks

    // A form object's look, property by property: its own value, else its chosen
    // style's, else its kind's default style's. The result has a fresh id and no name.
    ObjectStyle effectiveStyle(const ObjectSettings &settings, FormObjectKind kind) const;
    // The same in an open window where a script chose a style: the script's style wins
    // for every property it sets, and the result carries its id, name and note.
    ObjectStyle effectiveStyle(const ObjectSettings &settings, FormObjectKind kind,
                               const std::optional<QUuid> &scriptStyleID) const;

    // What a report object brings to its look.
    struct ReportObjectLook {
        double fontSize = 0;
        bool isBold = false;
        bool isItalic = false;
        std::optional<QUuid> styleID;
    };
    // A report object's look: its style (else its band's) with the object's size, bold
    // and italic filling what the style leaves open. Report objects take no fill.
    ObjectStyle effectiveStyle(const ReportObjectLook &object, const std::optional<QUuid> &bandStyleID) const;
    // Any report object with fontSize, isBold, isItalic and styleID.
    template <typename ReportObject>
        requires requires(const ReportObject &o) { o.fontSize; o.isBold; o.isItalic; o.styleID; }
    ObjectStyle effectiveStyle(const ReportObject &object, const std::optional<QUuid> &bandStyleID) const
    {
        return effectiveStyle(ReportObjectLook{double(object.fontSize), bool(object.isBold), bool(object.isItalic),
                                               std::optional<QUuid>(object.styleID)},
                              bandStyleID);
    }

    // How many of the object's own appearance values override a value that its chosen
    // style or its kind's default style decides (0 to 7).
    int overrides(const ObjectSettings &settings, FormObjectKind kind) const;
    // The name of the style that decides one property of an object (the chosen style
    // first, then the kind's default), by a test that says whether a style decides it.
    // The object's own values are not consulted.
    std::optional<QString> source(const ObjectSettings &settings, FormObjectKind kind,
                                  const std::function<bool(const ObjectStyle &)> &decides) const;

    // Removes every style with the id, the kind defaults pointing to it and the caption
    // style when it is that one. References held elsewhere now resolve to nothing.
    void remove(const QUuid &styleWithID);

    // Seven starter styles, each with a new id: Heading, Subheading, Body, Caption,
    // Number, Button and Card Title.
    static QList<ObjectStyle> suggestedStyles();

    bool operator==(const StyleSheet &) const = default;
    QJsonObject toJson() const;
    static StyleSheet read(const JsonReader &reader);
    // Throws BrevastolError when a value cannot be written (a number that is not finite).
    QByteArray jsonData() const;
    // All or nothing: anything that is not a valid sheet is one sentence, with where
    // and what in the technical detail.
    static StyleSheet fromJSON(const QByteArray &bytes);
    static StyleSheet fromJson(const QJsonValue &json);
};

} // namespace brevastol
