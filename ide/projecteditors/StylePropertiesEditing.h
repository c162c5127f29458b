#pragma once

#include "FormModel/FormObjectKind.h"
#include "FormModel/Look/StyleSheet.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

class StylesDocument;
struct StyleUsage;

// The property list of one style without its widgets: its name and note, each of its seven
// look attributes inherited or set, who wears it and which kinds take it as their default.
// It looks the style up afresh at every call and writes every change straight into the
// style sheet (no undo step: undo does not hold the sheet). A write for a style that has
// gone is dropped.
class StylePropertiesEditing {
public:
    enum class Attribute { fontName, fontSize, fontWeight, isItalic, textColor, backgroundColor, cornerRadius };

    // What a row stores when it is switched to Set, and what its control shows when the
    // value cannot be read.
    static inline const QString startFontName = QStringLiteral("Helvetica Neue");
    static constexpr double startFontSize = 13;
    static constexpr FontWeight startFontWeight = FontWeight::regular;
    static constexpr bool startItalic = true;
    static inline const QString startTextColor = QStringLiteral("#1D1D1F");
    static inline const QString startBackgroundColor = QStringLiteral("#2C6BED");
    static constexpr double startCornerRadius = 8;

    explicit StylePropertiesEditing(StylesDocument &styles);

    const std::optional<QUuid> &styleID() const { return m_styleID; }
    void setStyleID(const std::optional<QUuid> &id) { m_styleID = id; }
    std::optional<ObjectStyle> style() const;

    static bool isSet(const ObjectStyle &style, Attribute attribute);
    bool isSet(Attribute attribute) const;
    // Set stores the row's starting value; Inherit removes the attribute. Fill going back to
    // Inherit keeps a stored corner radius for when it is set again.
    void setIsSet(Attribute attribute, bool set);

    // Stored as typed: no trimming, no check for empty or taken names.
    void setName(const QString &name);
    void setNote(const QString &note);
    // Values as stored, unclamped: a size typed as 200 or 12.5 is kept so.
    void setFontName(const QString &family);
    void setFontSize(double points);
    void setFontWeight(FontWeight weight);
    void setItalic(bool italic);
    void setTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setCornerRadius(double points);

    // What the controls show: the stored value, else the row's starting value.
    QString fontName() const;
    double fontSize() const;
    FontWeight fontWeight() const;
    bool isItalic() const;
    QColor textColor() const;
    QColor backgroundColor() const;
    double cornerRadius() const;

    // --- Worn by

    int usageCount(const StyleUsage &usage) const;
    // "object has chosen it" for exactly one, else "objects have chosen it".
    static QString usageNoun(int count);
    // "The default for Text Field, Label" in declaration order, or the long sentence for none.
    QString defaultSentence() const;
    // The kinds that get a tile: label, button, card, text field, box, checkbox.
    static const QList<FormObjectKind> &offeredKinds();
    bool isDefault(FormObjectKind kind) const;
    // On: the kind is left without a default; off: this style replaces the kind's default.
    void toggleDefault(FormObjectKind kind);
    static QString tileHelp(FormObjectKind kind, bool isOn);

    // The installed font families, sorted by code point, read once per process.
    static const QStringList &fontFamilies();

private:
    void update(const std::function<void(ObjectStyle &)> &change);

    StylesDocument &m_styles;
    std::optional<QUuid> m_styleID;
};

} // namespace brevastol
