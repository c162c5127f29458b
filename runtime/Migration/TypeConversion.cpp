#include "Migration/TypeConversion.h"

#include "Schema/Field.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace brevastol {

namespace {

bool isNumeric(FieldType type)
{
    return type == FieldType::integer || type == FieldType::decimal || type == FieldType::amount
        || type == FieldType::boolean;
}

qint64 clampedScale(qint64 scale)
{
    return std::clamp<qint64>(scale, 0, 6);
}

qint64 powerOfTen(qint64 exponent)
{
    qint64 result = 1;
    for (qint64 i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

QString number(qint64 value)
{
    return QString::number(value);
}

QString cast(const QString &c, const QString &columnType)
{
    return QStringLiteral("CAST(") + c + QStringLiteral(" AS ") + columnType + QLatin1Char(')');
}

QString textOf(const QString &c)
{
    return cast(c, QStringLiteral("TEXT"));
}

// One or more digits, optionally after one leading minus sign, and nothing else.
QString integerTest(const QString &x)
{
    return QStringLiteral("((") + x + QStringLiteral(" GLOB '[0-9]*' AND ") + x + QStringLiteral(" NOT GLOB '*[^0-9]*') ")
        + QStringLiteral("OR (") + x + QStringLiteral(" GLOB '-[0-9]*' AND substr(") + x
        + QStringLiteral(", 2) NOT GLOB '*[^0-9]*'))");
}

// An integer, or digits, one point and digits, with a digit on each side of the point.
QString numberTest(const QString &x)
{
    const QString u = QStringLiteral("CASE WHEN ") + x + QStringLiteral(" GLOB '-*' THEN substr(") + x
        + QStringLiteral(", 2) ELSE ") + x + QStringLiteral(" END");
    return QStringLiteral("(") + integerTest(x) + QStringLiteral(" ") + QStringLiteral("OR ((") + u
        + QStringLiteral(") GLOB '[0-9]*.[0-9]*' ") + QStringLiteral("AND (") + u
        + QStringLiteral(") NOT GLOB '*[^0-9.]*' ") + QStringLiteral("AND (") + u + QStringLiteral(") NOT GLOB '*.*.*'))");
}

QString patternTest(const QString &c, const char *pattern)
{
    return QStringLiteral("CASE WHEN ") + textOf(c) + QStringLiteral(" GLOB '") + QLatin1String(pattern)
        + QStringLiteral("' THEN ") + textOf(c) + QStringLiteral(" ELSE NULL END");
}

// A whole number in minor units: v × factor, or NULL where that leaves 64 bits.
QString scaledInteger(const QString &v, qint64 factor)
{
    if (factor == 1)
        return v;
    const QString limit = number(std::numeric_limits<qint64>::max() / factor);
    return QStringLiteral("CASE WHEN ") + v + QStringLiteral(" BETWEEN -") + limit + QStringLiteral(" AND ") + limit
        + QStringLiteral(" THEN ") + v + QStringLiteral(" * ") + number(factor) + QStringLiteral(" ELSE NULL END");
}

// A number in minor units: r × factor rounded half away from zero, or NULL where
// the result leaves 64 bits (the CAST would otherwise clamp it to the limit).
QString scaledReal(const QString &r, qint64 factor)
{
    const QString scaled = QStringLiteral("round(") + r + QStringLiteral(" * ") + number(factor) + QLatin1Char(')');
    return QStringLiteral("CASE WHEN abs(") + scaled + QStringLiteral(") < 9223372036854775808.0 THEN CAST(") + scaled
        + QStringLiteral(" AS INTEGER) ELSE NULL END");
}

// v ÷ factor rounded half away from zero, in whole-number arithmetic so that no
// stored amount loses digits on its way through floating point.
QString roundedQuotient(const QString &v, qint64 factor)
{
    if (factor == 1)
        return v;
    const QString f = number(factor);
    const QString half = number(factor / 2);
    return QStringLiteral("(") + v + QStringLiteral(" / ") + f + QStringLiteral(" + CASE WHEN ") + v + QStringLiteral(" % ")
        + f + QStringLiteral(" >= ") + half + QStringLiteral(" THEN 1 WHEN ") + v + QStringLiteral(" % ") + f
        + QStringLiteral(" <= -") + half + QStringLiteral(" THEN -1 ELSE 0 END)");
}

// Minor units written as the amount with its decimal places: 1999 at scale 2 is "19.99".
QString amountText(const QString &c, qint64 scale)
{
    const qint64 factor = powerOfTen(scale);
    QString whole;
    if (scale == 0) {
        whole = textOf(c);
    } else {
        const QString f = number(factor);
        // The sign is written separately because the whole part of -0.50 is 0.
        whole = QStringLiteral("CASE WHEN ") + c + QStringLiteral(" < 0 THEN '-' ELSE '' END || abs(") + c
            + QStringLiteral(" / ") + f + QStringLiteral(") || '.' || substr('000000' || abs(") + c + QStringLiteral(" % ")
            + f + QStringLiteral("), -") + number(scale) + QLatin1Char(')');
    }
    return QStringLiteral("CASE typeof(") + c + QStringLiteral(") WHEN 'integer' THEN ") + whole
        + QStringLiteral(" WHEN 'real' THEN printf('%.") + number(scale) + QStringLiteral("f', ") + c
        + QStringLiteral(" / ") + number(factor) + QStringLiteral(".0) ELSE ") + textOf(c) + QStringLiteral(" END");
}

QString toAmount(const QString &c, FieldType from, qint64 factor)
{
    const QString integer = cast(c, QStringLiteral("INTEGER"));
    const QString real = cast(c, QStringLiteral("REAL"));
    if (from == FieldType::decimal)
        return scaledReal(real, factor);
    if (isNumeric(from))
        return scaledInteger(integer, factor);
    // A text such as "19.99" is an amount just as much as "42" is.
    const QString text = textOf(c);
    return QStringLiteral("CASE WHEN ") + integerTest(text) + QStringLiteral(" THEN ") + scaledInteger(integer, factor)
        + QStringLiteral(" WHEN ") + numberTest(text) + QStringLiteral(" THEN ") + scaledReal(real, factor)
        + QStringLiteral(" ELSE NULL END");
}

std::optional<QString> fromAmount(const QString &c, FieldType to, qint64 scale)
{
    const qint64 factor = powerOfTen(scale);
    switch (to) {
    case FieldType::integer:
        return roundedQuotient(cast(c, QStringLiteral("INTEGER")), factor);
    case FieldType::decimal:
        return factor == 1 ? cast(c, QStringLiteral("REAL"))
                           : cast(c, QStringLiteral("REAL")) + QStringLiteral(" / ") + number(factor);
    case FieldType::text:
        return amountText(c, scale);
    default:
        return std::nullopt;
    }
}

QString rescaledAmount(const QString &c, qint64 fromScale, qint64 toScale)
{
    const QString integer = cast(c, QStringLiteral("INTEGER"));
    if (toScale > fromScale)
        return scaledInteger(integer, powerOfTen(toScale - fromScale));
    return roundedQuotient(integer, powerOfTen(fromScale - toScale));
}

} // namespace

QString TypeConversion::sql(const QString &c, FieldType from, FieldType to, qint64 fromScale, qint64 toScale)
{
    fromScale = clampedScale(fromScale);
    toScale = clampedScale(toScale);
    if (from == to) {
        // The same amount with more or fewer decimal places is a different number of minor units.
        if (from == FieldType::amount && fromScale != toScale)
            return rescaledAmount(c, fromScale, toScale);
        return c;
    }
    if (to == FieldType::amount)
        return toAmount(c, from, powerOfTen(toScale));
    if (from == FieldType::amount) {
        if (const auto converted = fromAmount(c, to, fromScale))
            return *converted;
    }
    // An identifier is stored as 16 bytes; as text it is its usual lower-case form.
    if (from == FieldType::uuid && to == FieldType::text)
        return QStringLiteral("COALESCE(brevastolUUIDText(") + c + QStringLiteral("), ") + textOf(c) + QLatin1Char(')');

    const QString castToNew = cast(c, to.storageClass());
    if (!from.conversionLosesData(to))
        return castToNew;

    const QString text = textOf(c);
    switch (to) {
    case FieldType::text:
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid:
        return QStringLiteral("NULL");
    case FieldType::integer:
    case FieldType::amount:
        if (isNumeric(from))
            return castToNew;
        return QStringLiteral("CASE WHEN ") + integerTest(text) + QStringLiteral(" THEN ") + castToNew
            + QStringLiteral(" ELSE NULL END");
    case FieldType::decimal:
        if (isNumeric(from))
            return castToNew;
        return QStringLiteral("CASE WHEN ") + numberTest(text) + QStringLiteral(" THEN ") + castToNew
            + QStringLiteral(" ELSE NULL END");
    case FieldType::date:
        return patternTest(c, "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]");
    case FieldType::time:
        return patternTest(c, "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    case FieldType::timestamp:
        return patternTest(c, "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]*");
    case FieldType::boolean:
        if (isNumeric(from))
            return QStringLiteral("CASE WHEN ") + c + QStringLiteral(" IS NULL THEN NULL ELSE ") + c
                + QStringLiteral(" != 0 END");
        return QStringLiteral("CASE WHEN ") + text + QStringLiteral(" IN ('0', '1') THEN CAST(") + c
            + QStringLiteral(" AS INTEGER) ") + QStringLiteral("WHEN lower(") + text + QStringLiteral(") = 'true' THEN 1 ")
            + QStringLiteral("WHEN lower(") + text + QStringLiteral(") = 'false' THEN 0 ELSE NULL END");
    }
    return QStringLiteral("NULL");
}

QString TypeConversion::sql(const QString &column, const Field &from, const Field &to)
{
    return sql(column, from.type, to.type, from.scale, to.scale);
}

} // namespace brevastol
