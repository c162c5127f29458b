/*
 * Reads a double from text in two attempts: first strictly as it stands, then from the number
 * characters, signs, points and commas left after dropping the rest. Both end in wholeNumber(), so
 * leftovers that do not form one number give no result.
 */
#include "Support/NumberParsing.h"

#include "Support/DateParsing.h"

#include <cstdlib>
#include <locale.h>

namespace brevastol {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::optional<double> NumberParsing::wholeNumber(const QString &text)
{
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    char *end = nullptr;
    const double value = strtod_l(utf8.constData(), &end, cLocale());
    // The end pointer must reach the last byte: "12kg" stops after 12 and is refused.
    if (end == utf8.constData() || end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

std::optional<double> NumberParsing::parse(const QString &text)
{
    const QString trimmed = DateParsing::trimmedOfBlanks(text);
    if (auto number = wholeNumber(trimmed))
        return number;

    QString kept;
    for (const uint character : trimmed.toUcs4()) {
        if (QChar::isNumber(character) || character == U'.' || character == U',' || character == U'-'
            || character == U'+')
            kept.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1));
    }
    if (kept.isEmpty())
        return std::nullopt;

    // The later of point and comma is the decimal mark; a comma alone always is one.
    const qsizetype lastComma = kept.lastIndexOf(u',');
    const qsizetype lastPoint = kept.lastIndexOf(u'.');
    // "1.234,56" and "1,234.56" both become 1234.56, whereas "1,234" becomes 1.234.
    if (lastComma >= 0) {
        if (lastPoint < 0) {
            kept.replace(u',', u'.');
        } else if (lastPoint > lastComma) {
            kept.remove(u',');
        } else {
            kept.remove(u'.');
            kept.replace(u',', u'.');
        }
    }
    return wholeNumber(kept);
}

} // namespace brevastol
