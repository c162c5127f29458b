/*
 * Converts database values between their cases and compares them. Each conversion switches on
 * kind() before it reads a payload, so the matching accessor cannot throw there, and a case
 * without a conversion gives nullopt. Text becomes a number only when the whole string parses; the
 * two helpers near the top hold those rules, and a third writes reals as text.
 */
#include "SQLite/SQLiteValue.h"

#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <variant>

namespace brevastol {

namespace {

std::optional<std::int64_t> parseWholeInteger(const QString &text)
{
    // Only an optional sign and digits: no blanks, no point, no exponent.
    if (text.isEmpty())
        return std::nullopt;
    qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    // A lone sign has no digits to convert.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // The digits may still overflow: "9223372036854775808" is one past the largest 64-bit integer,
    // so ok turns false and the text gives nothing.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

locale_t cLocale()
{
    // Made once and never freed. A fixed C locale keeps the point as the decimal sign; under a
    // locale with a decimal comma, "1.5" would stop parsing after the 1.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::optional<double> parseWholeDouble(const QString &text)
{
    // strtod_l skips leading blanks by itself, so they have to be refused here; trailing ones fail
    // the end check below.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    char *end = nullptr;
    errno = 0;
    const double value = strtod_l(utf8.constData(), &end, cLocale());
    // Every byte must be consumed: "1.5x" stops at the x and gives nothing.
    if (end == utf8.constData() || end != utf8.constData() + utf8.size())
        return std::nullopt;
    return value;
}

QString shortestRealText(double value)
{
    // The shortest text that reads back as the same number, always showing it is a real.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Infinity and NaN leave before the suffix is added, or "inf" would become "inf.0".
    if (!std::isfinite(value))
        return text;
    // 2.0 prints as "2" and becomes "2.0", while "1e+30" already shows its exponent.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

void SQLiteValue::throwWrongKind()
{
    // What a payload accessor has always thrown when asked for another case.
    throw std::bad_variant_access();
}

std::optional<std::int64_t> SQLiteValue::integerValue() const
{
    switch (kind()) {
    case Kind::integer:
        return asInteger();
    case Kind::real: {
        const double value = asReal();
        // -2^63 is exactly representable; 2^63 is the first value out of range.
        if (!std::isfinite(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0)
            return std::nullopt;
        // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(std::trunc(value));
    }
    case Kind::text:
        return parseWholeInteger(asText());
    case Kind::blob:
    case Kind::null:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> SQLiteValue::doubleValue() const
{
    switch (kind()) {
    case Kind::integer:
        // Above 2^53 this can round: 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(asInteger());
    case Kind::real:
        return asReal();
    case Kind::text:
        return parseWholeDouble(asText());
    case Kind::blob:
    case Kind::null:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SQLiteValue::textValue() const
{
    switch (kind()) {
    case Kind::integer:
        return QString::number(asInteger());
    case Kind::real:
        return shortestRealText(asReal());
    case Kind::text:
        return asText();
    case Kind::blob:
    case Kind::null:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> SQLiteValue::dataValue() const
{
    switch (kind()) {
    case Kind::text:
        return asText().toUtf8();
    case Kind::blob:
        return asBlob();
    default:
        return std::nullopt;
    }
}

bool SQLiteValue::operator==(const SQLiteValue &other) const
{
    // No conversion takes place, so integer 1 and real 1.0 differ.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::integer:
        return asInteger() == other.asInteger();
    case Kind::real:
        return asReal() == other.asReal();
    case Kind::text:
        return asText() == other.asText();
    case Kind::blob:
        return asBlob() == other.asBlob();
    case Kind::null:
        return true;
    }
    return false;
}

} // namespace brevastol
