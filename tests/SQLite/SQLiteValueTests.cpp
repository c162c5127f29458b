/*
 * Pins how a SQLiteValue compares and converts, one table or list of expectations per conversion.
 * Values are built through the factory functions, with text going through the local helper, and
 * then read back as integer, double, text or bytes. A conversion that does not apply gives an
 * empty optional instead of a default, so the tables can tell "no value" from zero or empty.
 */
#include "SQLite/SQLiteValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;

namespace {
// Decodes as UTF-8, so "é" arrives as one character and its two bytes can be checked in the
// dataValue test.
SQLiteValue text(const char *value)
{
    return SQLiteValue::text(QString::fromUtf8(value));
}
} // namespace

TEST(SQLiteValueTest, EqualityNeedsSameCaseAndPayload)
{
    EXPECT_EQ(SQLiteValue(nullptr), SQLiteValue::null());
    EXPECT_EQ(SQLiteValue(), SQLiteValue::null());
    EXPECT_NE(SQLiteValue::integer(1), SQLiteValue::real(1.0));
    EXPECT_EQ(SQLiteValue::real(0.0), SQLiteValue::real(-0.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(SQLiteValue::real(nan), SQLiteValue::real(nan));
    // The explicit length keeps the leading zero byte; a QByteArray built from the bare pointer
    // would stop there and both sides would be empty.
    EXPECT_EQ(SQLiteValue::blob(QByteArray("\x00\x01", 2)), SQLiteValue::blob(QByteArray("\x00\x01", 2)));
    EXPECT_NE(SQLiteValue::blob(QByteArray()), SQLiteValue::null());
    EXPECT_NE(text("1"), SQLiteValue::integer(1));
    EXPECT_TRUE(SQLiteValue::null().isNull());
    EXPECT_FALSE(SQLiteValue::blob({}).isNull());
}

TEST(SQLiteValueTest, IntegerValueFollowsTheStrictRules)
{
    // Text must be digits with at most one sign, so "12.0" and "1e3" give nothing, while reals are
    // cut toward zero: -2.9 gives -2. The limits are uneven: -2^63 fits, but 2^63 is one too
    // large, and the nearest double to the largest integer is 2^63 itself.
    const struct {
        SQLiteValue value;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {SQLiteValue::integer(42), 42},
        {text(" 12"), std::nullopt},
        {text("12.0"), std::nullopt},
        {text("1e3"), std::nullopt},
        {text("+12"), 12},
        {text("-7"), -7},
        {text(""), std::nullopt},
        {text("-"), std::nullopt},
        {text("12 "), std::nullopt},
        {text("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
        {text("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
        {text("9223372036854775808"), std::nullopt},
        {SQLiteValue::real(2.9), 2},
        {SQLiteValue::real(-2.9), -2},
        {SQLiteValue::real(INFINITY), std::nullopt},
        {SQLiteValue::real(NAN), std::nullopt},
        {SQLiteValue::real(1e19), std::nullopt},
        {SQLiteValue::real(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
        {SQLiteValue::real(9223372036854775808.0), std::nullopt},
        {SQLiteValue::blob("12"), std::nullopt},
        {SQLiteValue::null(), std::nullopt},
    };
    // Blobs and null have no text, so the failure message needs the fallback.
    for (const auto &c : cases)
        EXPECT_EQ(c.value.integerValue(), c.expected) << c.value.textValue().value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SQLiteValueTest, DoubleValueParsesWholeNumbersInTheCLocale)
{
    const struct {
        SQLiteValue value;
        std::optional<double> expected;
    } cases[] = {
        {text("1e3"), 1000.0},     {text("-2.5"), -2.5},           {text("1,5"), std::nullopt},
        {text(" 1"), std::nullopt}, {text(""), std::nullopt},      {text("1.5x"), std::nullopt},
        {SQLiteValue::integer(3), 3.0}, {SQLiteValue::real(0.25), 0.25}, {SQLiteValue::blob("1"), std::nullopt},
        {SQLiteValue::null(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.doubleValue(), c.expected);
}

TEST(SQLiteValueTest, TextAndDataValues)
{
    // A whole real keeps its ".0", which tells it apart from the text of an integer.
    EXPECT_EQ(SQLiteValue::real(100.0).textValue(), QStringLiteral("100.0"));
    EXPECT_EQ(SQLiteValue::real(0.1).textValue(), QStringLiteral("0.1"));
    EXPECT_EQ(SQLiteValue::real(1e20).textValue(), QStringLiteral("1e+20"));
    EXPECT_EQ(SQLiteValue::integer(-15).textValue(), QStringLiteral("-15"));
    EXPECT_EQ(SQLiteValue::blob("abc").textValue(), std::nullopt);
    EXPECT_EQ(SQLiteValue::null().textValue(), std::nullopt);
    EXPECT_EQ(text("abc").dataValue(), QByteArray("abc"));
    EXPECT_EQ(text("é").dataValue(), QByteArray("\xc3\xa9"));
    EXPECT_EQ(SQLiteValue::integer(1).dataValue(), std::nullopt);
    EXPECT_EQ(SQLiteValue::blob("").dataValue(), QByteArray());
}
