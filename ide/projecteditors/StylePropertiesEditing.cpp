/*
 * Reads and changes one style inside the shared style sheet, chosen by an id that is its only
 * state of its own. Changes to a style's fields go through update, which edits a copy of the sheet
 * and hands the whole copy back to the document; toggleDefault does the same for the sheet's table
 * of defaults. The getters give a value even for an inherited attribute, so whether something is
 * really stored has to be asked through isSet.
 */
#include "projecteditors/StylePropertiesEditing.h"

#include "FormModel/Look/FormBackground.h"
#include "Support/RuntimeText.h"
#include "projecteditors/StyleUsage.h"
#include "workspace/StylesDocument.h"

#include <QFontDatabase>
#include <algorithm>

namespace brevastol {

// Only a reference is kept, so the document must outlive this object.
StylePropertiesEditing::StylePropertiesEditing(StylesDocument &styles) : m_styles(styles) {}

// Returns a copy, which stays valid when the sheet is replaced by a later write. An empty result
// is what makes the view show its placeholder.
std::optional<ObjectStyle> StylePropertiesEditing::style() const
{
    return m_styles.value().style(m_styleID);
}

// Runs the change on the first style with the selected id and stores the sheet. The change is
// called before update returns, so the setters can capture their arguments by reference. If no
// style matches, the document is not written at all.
void StylePropertiesEditing::update(const std::function<void(ObjectStyle &)> &change)
{
    if (!m_styleID)
        return;
    StyleSheet sheet = m_styles.value();
    for (ObjectStyle &style : sheet.styles) {
        if (style.id == *m_styleID) {
            change(style);
            m_styles.set(std::move(sheet));
            // The sheet has just been moved from, so the loop must not go on over its styles.
            return;
        }
    }
}

// Works on a style already fetched, so a caller checking all seven attributes needs just one
// lookup.
bool StylePropertiesEditing::isSet(const ObjectStyle &style, Attribute attribute)
{
    switch (attribute) {
    case Attribute::fontName: return style.fontName.has_value();
    case Attribute::fontSize: return style.fontSize.has_value();
    case Attribute::fontWeight: return style.fontWeight.has_value();
    case Attribute::isItalic: return style.isItalic.has_value();
    case Attribute::textColor: return style.textColor.has_value();
    case Attribute::backgroundColor: return style.backgroundColor.has_value();
    case Attribute::cornerRadius: return style.cornerRadius.has_value();
    }
    // Reached only by a value outside the enum; every listed attribute returns above.
    return false;
}

bool StylePropertiesEditing::isSet(Attribute attribute) const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && isSet(*shown, attribute);
}

// Choosing Set always writes the starting value, even over a stored one: a size of 20 becomes 13.
// Italic starts as true, so setting it makes the text italic at once.
void StylePropertiesEditing::setIsSet(Attribute attribute, bool set)
{
    update([attribute, set](ObjectStyle &style) {
        // The values are wrapped in std::optional so that both branches of each conditional share
        // a type with std::nullopt.
        switch (attribute) {
        case Attribute::fontName: style.fontName = set ? std::optional(startFontName) : std::nullopt; break;
        case Attribute::fontSize: style.fontSize = set ? std::optional(startFontSize) : std::nullopt; break;
        case Attribute::fontWeight: style.fontWeight = set ? std::optional(startFontWeight) : std::nullopt; break;
        case Attribute::isItalic: style.isItalic = set ? std::optional(startItalic) : std::nullopt; break;
        case Attribute::textColor: style.textColor = set ? std::optional(startTextColor) : std::nullopt; break;
        case Attribute::backgroundColor:
            style.backgroundColor = set ? std::optional(startBackgroundColor) : std::nullopt;
            break;
        case Attribute::cornerRadius: style.cornerRadius = set ? std::optional(startCornerRadius) : std::nullopt; break;
        }
    });
}

void StylePropertiesEditing::setName(const QString &name)
{
    update([&name](ObjectStyle &style) { style.name = name; });
}

void StylePropertiesEditing::setNote(const QString &note)
{
    update([&note](ObjectStyle &style) { style.note = note; });
}

// Like the other attribute setters, this also turns an inherited attribute into a set one, since
// storing any value is what counts as set.
void StylePropertiesEditing::setFontName(const QString &family)
{
    update([&family](ObjectStyle &style) { style.fontName = family; });
}

void StylePropertiesEditing::setFontSize(double points)
{
    update([points](ObjectStyle &style) { style.fontSize = points; });
}

void StylePropertiesEditing::setFontWeight(FontWeight weight)
{
    update([weight](ObjectStyle &style) { style.fontWeight = weight; });
}

void StylePropertiesEditing::setItalic(bool italic)
{
    update([italic](ObjectStyle &style) { style.isItalic = italic; });
}

void StylePropertiesEditing::setTextColor(const QColor &color)
{
    // Colours are stored as hex text; textColor and backgroundColor turn it back into a QColor.
    const QString hex = FormBackground::hex(color);
    update([&hex](ObjectStyle &style) { style.textColor = hex; });
}

void StylePropertiesEditing::setBackgroundColor(const QColor &color)
{
    const QString hex = FormBackground::hex(color);
    update([&hex](ObjectStyle &style) { style.backgroundColor = hex; });
}

void StylePropertiesEditing::setCornerRadius(double points)
{
    update([points](ObjectStyle &style) { style.cornerRadius = points; });
}

// Falls back both when the attribute is inherited and when there is no style, so the result alone
// does not tell these cases apart. The getters below follow the same pattern.
QString StylePropertiesEditing::fontName() const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && shown->fontName ? *shown->fontName : startFontName;
}

double StylePropertiesEditing::fontSize() const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && shown->fontSize ? *shown->fontSize : startFontSize;
}

FontWeight StylePropertiesEditing::fontWeight() const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && shown->fontWeight ? *shown->fontWeight : startFontWeight;
}

bool StylePropertiesEditing::isItalic() const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && shown->isItalic ? *shown->isItalic : startItalic;
}

QColor StylePropertiesEditing::textColor() const
{
    const std::optional<ObjectStyle> shown = style();
    // The stored text and the starting text take the same conversion, so the fallback needs no
    // separate path.
    return FormBackground::color(shown && shown->textColor ? *shown->textColor : startTextColor);
}

QColor StylePropertiesEditing::backgroundColor() const
{
    const std::optional<ObjectStyle> shown = style();
    return FormBackground::color(shown && shown->backgroundColor ? *shown->backgroundColor : startBackgroundColor);
}

double StylePropertiesEditing::cornerRadius() const
{
    const std::optional<ObjectStyle> shown = style();
    return shown && shown->cornerRadius ? *shown->cornerRadius : startCornerRadius;
}

// The style is looked up first, so an id whose style is gone counts as 0 even if objects still
// refer to it.
int StylePropertiesEditing::usageCount(const StyleUsage &usage) const
{
    const std::optional<ObjectStyle> shown = style();
    return shown ? usage.chosenBy(shown->id) : 0;
}

QString StylePropertiesEditing::usageNoun(int count)
{
    return count == 1 ? T(QStringLiteral("object has chosen it")) : T(QStringLiteral("objects have chosen it"));
}

QString StylePropertiesEditing::defaultSentence() const
{
    const std::optional<ObjectStyle> shown = style();
    // The kinds come from the sheet and are not filtered by offeredKinds, so the sentence can name
    // a kind that has no tile.
    const QList<FormObjectKind> kinds = shown ? m_styles.value().kinds(shown->id) : QList<FormObjectKind>();
    if (kinds.isEmpty()) {
        return T(QStringLiteral("It is not the default for any kind of object — turn one on below, and every "
                                "object of that kind follows it, including the ones you make tomorrow."));
    }
    QStringList names;
    for (FormObjectKind kind : kinds)
        names.append(kind.displayName());
    return T(QStringLiteral("The default for %@"), names.join(QStringLiteral(", ")));
}

// The order here is also the order of the tiles from left to right.
const QList<FormObjectKind> &StylePropertiesEditing::offeredKinds()
{
    static const QList<FormObjectKind> kinds{FormObjectKind::label,     FormObjectKind::button,
                                             FormObjectKind::card,      FormObjectKind::textField,
                                             FormObjectKind::box,       FormObjectKind::checkbox};
    return kinds;
}

bool StylePropertiesEditing::isDefault(FormObjectKind kind) const
{
    if (!m_styleID)
        return false;
    // A kind without an entry has no default and gives false. The iterator is compared with the
    // end of a second value() call, which is valid only while both calls return the same sheet by
    // reference.
    const auto entry = m_styles.value().kindDefaults.constFind(kind.rawValue());
    return entry != m_styles.value().kindDefaults.cend() && *entry == *m_styleID;
}

void StylePropertiesEditing::toggleDefault(FormObjectKind kind)
{
    // Stops a style that no longer exists from being made a default.
    if (!style())
        return;
    // If another style was the button default, the first click replaces it with this one; a second
    // click clears the entry and does not bring the earlier style back.
    const std::optional<QUuid> chosen = isDefault(kind) ? std::nullopt : m_styleID;
    StyleSheet sheet = m_styles.value();
    sheet.setDefaultStyle(chosen, kind);
    m_styles.set(std::move(sheet));
}

// The name is lowercased to fit inside the sentence, and the text tells what a click will do from
// the current state.
QString StylePropertiesEditing::tileHelp(FormObjectKind kind, bool isOn)
{
    const QString name = kind.displayName().toLower();
    return isOn ? T(QStringLiteral("Every %@ follows this style — click to stop"), name)
                : T(QStringLiteral("Make every %@ follow this"), name);
}

const QStringList &StylePropertiesEditing::fontFamilies()
{
    // Filled on the first call, which needs a running QGuiApplication because the font database
    // depends on it.
    static const QStringList families = [] {
        QStringList names = QFontDatabase::families();
        // Plain code-point order, as the list is meant to be scanned, not as a locale would sort it.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            // Capitals come before all small letters, so "Zapf" is listed ahead of "arial".
            return QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
        names.removeDuplicates();
        return names;
    }();
    return families;
}

} // namespace brevastol
