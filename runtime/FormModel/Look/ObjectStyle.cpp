/*
 * Merges, describes, names, hashes and stores a single style, whose seven appearance values are
 * optionals so that "not decided" stays distinct from any decided value. That distinction runs
 * through all of it: filling() takes a parent's value only where none is present, decisions()
 * counts presence, toJson() leaves absent values out and the hash marks them. Layered looks come
 * from chaining filling() calls, nearest layer first. toJson() and read() use the same keys, so a
 * new appearance value has to be added to both, and to filling(), decisions() and qHash().
 */
#include "FormModel/Look/ObjectStyle.h"

#include "FormModel/FormReading.h"
#include "FormModel/ObjectSettings.h"
#include "Schema/OptionalText.h"

#include <QHashFunctions>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace brevastol {

namespace {

// Presence alone decides, not content: an own `false` or an empty text is kept and hides the
// parent's value.
template <typename T>
void fill(std::optional<T> &value, const std::optional<T> &parent)
{
    if (!value)
        value = parent;
}

// Whole numbers without decimals (13), others with one decimal and a point whatever
// the user's locale (13.5). Whole numbers beyond 64 bits are written out in full.
QString pointNumber(double value)
{
    // The finite test is needed because infinity equals its own floor and would otherwise pass as
    // a whole number. 13.0 gives "13".
    if (std::isfinite(value) && std::floor(value) == value)
        return QString::number(value, 'f', 0);
    // As printf's "%.1f" writes it (an exact half goes to the even digit), but always
    // with a decimal point.
    char text[400];
    // to_chars writes no terminating zero, so the length comes from the returned end pointer. Even
    // the largest finite double needs only 309 digits before the point, so 400 characters are
    // enough. 13.25 gives "13.2", and 13.96 gives "14.0" since the whole-number test looks at the
    // unrounded value.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, written.ptr - text);
}

// A missing key is an absent value; a key that is there must pass the reader's number().
std::optional<double> optionalNumber(const JsonReader &reader, const QString &key)
{
    if (const auto found = reader.optionalMember(key))
        return found->number();
    return std::nullopt;
}

} // namespace

ObjectStyle::ObjectStyle(QUuid id, QString name, QString note, std::optional<QString> fontName,
                         std::optional<double> fontSize, std::optional<FontWeight> fontWeight,
                         std::optional<bool> isItalic, std::optional<QString> textColor,
                         std::optional<QString> backgroundColor, std::optional<double> cornerRadius)
    : id(id), name(std::move(name)), note(std::move(note)), fontName(std::move(fontName)), fontSize(fontSize),
      fontWeight(fontWeight), isItalic(isItalic), textColor(std::move(textColor)),
      backgroundColor(std::move(backgroundColor)), cornerRadius(cornerRadius)
{
}

// Name and note stay empty. As the id takes part in operator==, two styles built from the same
// settings are not equal.
ObjectStyle::ObjectStyle(const ObjectSettings &settings)
    : id(QUuid::createUuid()), fontName(settings.fontName), fontSize(settings.fontSize),
      fontWeight(settings.fontWeight), isItalic(settings.isItalic), textColor(settings.textColor),
      backgroundColor(settings.backgroundColor), cornerRadius(settings.cornerRadius)
{
}

// Works on a copy, so calls can be chained from the strongest layer to the weakest. With no own
// size, a first parent of 15 and a second of 13, the first call sets 15 and the second finds it
// present and leaves it.
ObjectStyle ObjectStyle::filling(const std::optional<ObjectStyle> &parent) const
{
    ObjectStyle result = *this;
    if (!parent)
        return result;
    fill(result.fontName, parent->fontName);
    fill(result.fontSize, parent->fontSize);
    fill(result.fontWeight, parent->fontWeight);
    fill(result.isItalic, parent->isItalic);
    fill(result.textColor, parent->textColor);
    fill(result.backgroundColor, parent->backgroundColor);
    fill(result.cornerRadius, parent->cornerRadius);
    return result;
}

// Counts presence, so a regular weight or an italic of `false` counts as a decision even though
// essence() doesn't mention it.
int ObjectStyle::decisions() const
{
    return int(fontName.has_value()) + int(fontSize.has_value()) + int(fontWeight.has_value())
        + int(isItalic.has_value()) + int(textColor.has_value()) + int(backgroundColor.has_value())
        + int(cornerRadius.has_value());
}

// Parts appear in a fixed order and only when they say something visible. Size 13.5, italic and a
// text colour give "13.5 pt · Italic · Colored", while a regular weight alone leaves the list
// empty and gives the closing sentence.
QString ObjectStyle::essence() const
{
    QStringList parts;
    if (fontName && !fontName->isEmpty())
        parts.append(*fontName);
    if (fontSize)
        parts.append(pointNumber(*fontSize) + QStringLiteral(" pt"));
    if (fontWeight && *fontWeight != FontWeight::regular)
        parts.append(fontWeight->displayName());
    // Comparing the optional itself with `true` is false both for an absent value and for a
    // present `false`.
    if (isItalic == true)
        parts.append(QStringLiteral("Italic"));
    if (textColor)
        parts.append(QStringLiteral("Colored"));
    // The radius rounds the fill, so it is mentioned only when there is one.
    if (backgroundColor) {
        parts.append(QStringLiteral("Filled"));
        if (cornerRadius)
            parts.append(QStringLiteral("Rounded ") + pointNumber(*cornerRadius));
    }
    if (parts.isEmpty())
        return QStringLiteral("Decides nothing yet");
    return parts.join(QStringLiteral(" \u00B7 "));
}

// With "Heading" and "Heading 2" taken, " Heading " becomes "Heading 3". A number already in the
// base is not continued: a taken "Heading 2" becomes "Heading 2 2".
QString ObjectStyle::uniqueName(const QString &base, const QStringList &taken)
{
    qsizetype start = 0;
    qsizetype end = base.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && isBlank(base.at(start)))
        ++start;
    while (end > start && isBlank(base.at(end - 1)))
        --end;
    QString name = base.mid(start, end - start);
    if (name.isEmpty())
        name = QStringLiteral("Style");
    if (!taken.contains(name, Qt::CaseSensitive))
        return name;
    // Ends after at most one more step than there are taken names, since every candidate is
    // different.
    for (qint64 number = 2;; ++number) {
        const QString candidate = name + u' ' + QString::number(number);
        if (!taken.contains(candidate, Qt::CaseSensitive))
            return candidate;
    }
}

QJsonObject ObjectStyle::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), FormCoding::uuidToJson(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("note"), note},
    };
    insertIfPresent(object, QStringLiteral("fontName"), fontName);
    insertIfPresent(object, QStringLiteral("fontSize"), fontSize);
    // The weight is an object of its own and is written through its toJson(), unlike the plain
    // values around it.
    if (fontWeight)
        object.insert(QStringLiteral("fontWeight"), fontWeight->toJson());
    insertIfPresent(object, QStringLiteral("isItalic"), isItalic);
    insertIfPresent(object, QStringLiteral("textColor"), textColor);
    insertIfPresent(object, QStringLiteral("backgroundColor"), backgroundColor);
    insertIfPresent(object, QStringLiteral("cornerRadius"), cornerRadius);
    return object;
}

// Mirrors toJson(): id, name and note are read as required members, the appearance values as
// optional ones.
ObjectStyle ObjectStyle::read(const JsonReader &reader)
{
    ObjectStyle style;
    style.id = FormCoding::readUuid(reader.member(QStringLiteral("id")));
    style.name = reader.string(QStringLiteral("name"));
    style.note = reader.string(QStringLiteral("note"));
    style.fontName = reader.optionalString(QStringLiteral("fontName"));
    style.fontSize = optionalNumber(reader, QStringLiteral("fontSize"));
    style.fontWeight = reader.optional(QStringLiteral("fontWeight"), &FontWeight::read);
    style.isItalic = reader.optionalBoolean(QStringLiteral("isItalic"));
    style.textColor = reader.optionalString(QStringLiteral("textColor"));
    style.backgroundColor = reader.optionalString(QStringLiteral("backgroundColor"));
    style.cornerRadius = optionalNumber(reader, QStringLiteral("cornerRadius"));
    return style;
}

namespace {

// The using-declaration brings in Qt's global overloads for built-in types such as double, which
// the qHash functions of this namespace would otherwise hide. FontWeight's own overload is still
// found through its namespace.
template <typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    using ::qHash;
    // An absent value still changes the seed. For italic the three states hash as -1, 0 and 1.
    if (!value)
        return qHash(-1, seed);
    if constexpr (std::is_same_v<T, bool>)
        return qHash(int(*value), seed);
    else
        return qHash(*value, seed);
}

} // namespace

// Each result is the seed of the next step, so the same colour text counts differently as text
// colour and as background.
size_t qHash(const ObjectStyle &style, size_t seed)
{
    seed = qHashMulti(seed, style.id, style.name, style.note);
    seed = hashOptional(style.fontName, seed);
    seed = hashOptional(style.fontSize, seed);
    seed = hashOptional(style.fontWeight, seed);
    seed = hashOptional(style.isItalic, seed);
    seed = hashOptional(style.textColor, seed);
    seed = hashOptional(style.backgroundColor, seed);
    seed = hashOptional(style.cornerRadius, seed);
    return seed;
}

} // namespace brevastol
