/*
 * Finds styles by id, name or object kind and layers them into the look an object finally has. The
 * effectiveStyle() overloads build on ObjectStyle::filling(), so their order of calls is the order
 * of precedence; for form objects the object's own values come first, for report objects the style
 * does. Lookups pass through style(), where an id without a style yields nothing and that layer
 * simply drops out. Reading collects styles, kind defaults and the caption style into a new sheet,
 * and the fromJSON() and fromJson() entry points turn a reader failure into a single
 * BrevastolError.
 */
#include "FormModel/Look/StyleSheet.h"

#include "FormModel/FormReading.h"
#include "FormModel/ObjectSettings.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>

namespace brevastol {

namespace {

// Being noreturn, it lets readSheet() end in its catch block without returning a sheet.
[[noreturn]] void throwSheetUnreadable(const QString &detail)
{
    throw BrevastolError(
        QStringLiteral("The style sheet could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
        {}, detail);
}

// Only JsonReader::Failure is translated; other exceptions pass through unchanged. The reading is
// handed in as a callable so that everything it does runs inside the try block.
template <typename Read>
StyleSheet readSheet(Read read)
{
    try {
        return read();
    } catch (const JsonReader::Failure &failure) {
        throwSheetUnreadable(failure.description);
    }
}

// Gives 1 or 0 so that overrides() can add the results up. Equal values count as well, since only
// presence is compared.
template <typename T>
int bothSet(const std::optional<T> &own, const std::optional<T> &styled)
{
    return own.has_value() && styled.has_value() ? 1 : 0;
}

} // namespace

// Returns a copy, so changing the result does not change the sheet.
std::optional<ObjectStyle> StyleSheet::style(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const ObjectStyle &candidate : styles) {
        if (candidate.id == *id)
            return candidate;
    }
    return std::nullopt;
}

// The comparison is case-sensitive, and of several styles with one name the earliest in the list
// wins.
std::optional<ObjectStyle> StyleSheet::style(const QString &named) const
{
    for (const ObjectStyle &candidate : styles) {
        if (candidate.name == named)
            return candidate;
    }
    return std::nullopt;
}

// Two lookups can come up empty: the kind may have no entry, or its entry may hold an id that no
// style has.
std::optional<ObjectStyle> StyleSheet::defaultStyle(FormObjectKind kind) const
{
    const auto found = kindDefaults.constFind(kind.rawValue());
    if (found == kindDefaults.cend())
        return std::nullopt;
    return style(*found);
}

// The id is stored without looking it up in `styles`; defaultStyle() resolves it later.
void StyleSheet::setDefaultStyle(const std::optional<QUuid> &id, FormObjectKind kind)
{
    if (id)
        kindDefaults.insert(kind.rawValue(), *id);
    else
        kindDefaults.remove(kind.rawValue());
}

// Goes through the kinds rather than the map, because QMap orders its keys as text and not by
// declaration. Keys that match no known kind are thereby passed over.
QList<FormObjectKind> StyleSheet::kinds(const QUuid &defaultingTo) const
{
    QList<FormObjectKind> result;
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        const auto found = kindDefaults.constFind(kind.rawValue());
        if (found != kindDefaults.cend() && *found == defaultingTo)
            result.append(kind);
    }
    return result;
}

// With an own size of 14, a chosen style of size 22 in semibold and a kind default in red, the
// result is 14, semibold and red.
ObjectStyle StyleSheet::effectiveStyle(const ObjectSettings &settings, FormObjectKind kind) const
{
    return ObjectStyle(settings).filling(style(settings.styleID)).filling(defaultStyle(kind));
}

ObjectStyle StyleSheet::effectiveStyle(const ObjectSettings &settings, FormObjectKind kind,
                                       const std::optional<QUuid> &scriptStyleID) const
{
    ObjectStyle base = effectiveStyle(settings, kind);
    // An absent or unknown script style leaves the ordinary look, fresh id included.
    const std::optional<ObjectStyle> chosen = style(scriptStyleID);
    if (!chosen)
        return base;
    return chosen->filling(base);
}

// The precedence is the reverse of a form object's: a style of size 22 beats an object's size of
// 10. As the object's size, weight and italic are always present, the result always decides these
// three.
ObjectStyle StyleSheet::effectiveStyle(const ReportObjectLook &object, const std::optional<QUuid> &bandStyleID) const
{
    ObjectStyle own;
    own.id = QUuid::createUuid();
    own.fontSize = object.fontSize;
    own.fontWeight = object.isBold ? FontWeight::bold : FontWeight::regular;
    own.isItalic = object.isItalic;

    // The band's style is a replacement, not a further layer: once the object's own style is
    // found, nothing is taken from the band.
    std::optional<ObjectStyle> found = style(object.styleID);
    if (!found)
        found = style(bandStyleID);
    ObjectStyle result = found ? found->filling(own) : own;
    // Done last because the style found may bring a fill and a radius of its own.
    result.backgroundColor.reset();
    result.cornerRadius.reset();
    return result;
}

int StyleSheet::overrides(const ObjectSettings &settings, FormObjectKind kind) const
{
    // Starts from a style that decides nothing, so only the two style layers show up in it. If
    // they decide size and weight while the object sets size and colour, the count is 1.
    ObjectStyle styled;
    styled = styled.filling(style(settings.styleID)).filling(defaultStyle(kind));
    return bothSet(settings.fontName, styled.fontName) + bothSet(settings.fontSize, styled.fontSize)
        + bothSet(settings.fontWeight, styled.fontWeight) + bothSet(settings.isItalic, styled.isItalic)
        + bothSet(settings.textColor, styled.textColor) + bothSet(settings.backgroundColor, styled.backgroundColor)
        + bothSet(settings.cornerRadius, styled.cornerRadius);
}

// The chosen style must both exist and pass the test; otherwise the kind's default is asked. The
// order has to match that of effectiveStyle(), or the name given would not be the style whose
// value shows.
std::optional<QString> StyleSheet::source(const ObjectSettings &settings, FormObjectKind kind,
                                          const std::function<bool(const ObjectStyle &)> &decides) const
{
    if (const auto chosen = style(settings.styleID); chosen && decides(*chosen))
        return chosen->name;
    if (const auto byKind = defaultStyle(kind); byKind && decides(*byKind))
        return byKind->name;
    return std::nullopt;
}

// Clears the sheet's own three places together, so no default or caption in it keeps pointing to
// the removed id.
void StyleSheet::remove(const QUuid &styleWithID)
{
    styles.removeIf([&](const ObjectStyle &candidate) { return candidate.id == styleWithID; });
    kindDefaults.removeIf([&](const auto &entry) { return entry.value() == styleWithID; });
    if (captionStyleID == styleWithID)
        captionStyleID.reset();
}

// Each call creates new ids, so the lists of two calls never compare equal. No sheet is changed;
// the caller decides what to do with the list.
QList<ObjectStyle> StyleSheet::suggestedStyles()
{
    const auto make = [](const char *name, double size, FontWeight weight, std::optional<QString> textColor,
                         const char *note) {
        ObjectStyle style(QUuid::createUuid(), QString::fromUtf8(name), QString::fromUtf8(note));
        style.fontSize = size;
        style.fontWeight = weight;
        style.textColor = std::move(textColor);
        return style;
    };
    // Font name, italic, fill and radius stay open in each of these, so a weaker layer can still
    // supply them.
    return {
        make("Heading", 22, FontWeight::semibold, std::nullopt, "The title of a window or a section."),
        make("Subheading", 15, FontWeight::medium, std::nullopt, "One step down from a heading."),
        make("Body", 13, FontWeight::regular, std::nullopt, "Ordinary text and ordinary fields."),
        make("Caption", 11, FontWeight::regular, QStringLiteral("#6E6E73"), "The small word above a field."),
        make("Number", 13, FontWeight::medium, std::nullopt, "Amounts and counts, in figures that line up."),
        make("Button", 13, FontWeight::medium, std::nullopt, "What every button in this project looks like."),
        make("Card Title", 20, FontWeight::semibold, QStringLiteral("#FFFFFF"), "The big number on a dashboard tile."),
    };
}

// Styles are written in list order, which lookups rely on for their first match. The first two
// keys are written even when empty, the caption style only when set.
QJsonObject StyleSheet::toJson() const
{
    QJsonArray styleArray;
    for (const ObjectStyle &objectStyle : styles)
        styleArray.append(objectStyle.toJson());
    QJsonObject defaults;
    for (auto entry = kindDefaults.cbegin(); entry != kindDefaults.cend(); ++entry)
        defaults.insert(entry.key(), FormCoding::uuidToJson(entry.value()));
    QJsonObject json{
        {QStringLiteral("styles"), styleArray},
        {QStringLiteral("kindDefaults"), defaults},
    };
    if (captionStyleID)
        json.insert(QStringLiteral("captionStyleID"), FormCoding::uuidToJson(*captionStyleID));
    return json;
}

// Each of the three members may be missing, so an empty object reads as an empty sheet.
StyleSheet StyleSheet::read(const JsonReader &reader)
{
    StyleSheet sheet;
    if (const auto found = reader.optionalMember(QStringLiteral("styles"))) {
        for (const JsonReader &element : found->elements())
            sheet.styles.append(ObjectStyle::read(element));
    }
    if (const auto found = reader.optionalMember(QStringLiteral("kindDefaults"))) {
        // Must come before toObject(), which turns any other kind of value into an empty object
        // and would silently drop the defaults.
        if (!found->value().isObject())
            found->fail(QStringLiteral("Expected an object of kind names and style ids."));
        const QJsonObject defaults = found->value().toObject();
        // Keys are taken over as they stand, so an unknown kind name survives reading and writing.
        // Each id is read through member(), not from the entry itself, because readUuid() takes a
        // reader.
        for (auto entry = defaults.begin(); entry != defaults.end(); ++entry)
            sheet.kindDefaults.insert(entry.key(), FormCoding::readUuid(found->member(entry.key())));
    }
    if (const auto found = reader.optionalMember(QStringLiteral("captionStyleID")))
        sheet.captionStyleID = FormCoding::readUuid(*found);
    return sheet;
}

QByteArray StyleSheet::jsonData() const
{
    return Schema::makeEncoder().encode(toJson());
}

StyleSheet StyleSheet::fromJSON(const QByteArray &bytes)
{
    // Parsing happens inside the callable too, so a Failure raised by malformed bytes is reported
    // like one raised by a wrong member.
    return readSheet([&] { return read(JsonReader::parseObject(bytes)); });
}

StyleSheet StyleSheet::fromJson(const QJsonValue &json)
{
    return readSheet([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
