/*
 * Checks the SQL expressions that turn a stored value of one field type into another, mostly by
 * running them in SQLite. The fixture creates a source and a target table, fills the source,
 * copies it across through the expression and reads the target back in the same order;
 * `expectConversion` then compares the outcome case by case. One test crosses every pair of types
 * and checks only the kind and shape of the results, while the others pin down exact values. A
 * value that has no faithful counterpart is expected to become NULL, not to raise an error.
 */
#include "Migration/TypeConversion.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Field.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

SQLiteValue text(const char *value) { return SQLiteValue::text(QString::fromUtf8(value)); }
SQLiteValue integer(std::int64_t value) { return SQLiteValue::integer(value); }
SQLiteValue real(double value) { return SQLiteValue::real(value); }
const SQLiteValue null = SQLiteValue::null();

// Puts the kind into the text, so that a failure message tells 7 from 7.000000 (real) and from
// '7'.
std::string describe(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return std::to_string(value.asInteger());
    case SQLiteValue::Kind::real:
        return std::to_string(value.asReal()) + " (real)";
    case SQLiteValue::Kind::text:
        return "'" + value.asText().toStdString() + "'";
    case SQLiteValue::Kind::blob:
        return "x'" + value.asBlob().toHex().toStdString() + "'";
    case SQLiteValue::Kind::null:
        return "NULL";
    }
    return {};
}

// Given in upper case, while the text expected further down is in lower case: QUuid holds the
// value and not the spelling.
const QUuid someId = QUuid::fromString(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));

// Every stored value a field of each type may hold, NULL included.
QList<SQLiteValue> samples(FieldType type)
{
    switch (type) {
    case FieldType::text:
        // Text can look like a value of several other types, so there is a sample for each of
        // those shapes, next to plain and empty text that should convert to none of them.
        return {text("42"), text("3.25"), text("TRUE"), text("2026-01-02"), text("14:32:05"),
                text("2026-01-02T03:04:05.000Z"), text("hello"), text(""), null};
    case FieldType::integer:
        return {integer(0), integer(42), integer(-7), null};
    case FieldType::decimal:
        return {real(3.25), real(-0.5), real(0), null};
    case FieldType::amount:
        // Amounts are stored in minor units, so at two decimal places these are 19.99, -0.50 and
        // 0.00.
        return {integer(1999), integer(-50), integer(0), null};
    case FieldType::date:
        return {text("2026-01-02"), null};
    case FieldType::time:
        return {text("14:32:05"), null};
    case FieldType::timestamp:
        return {text("2026-01-02T03:04:05.000Z"), null};
    case FieldType::boolean:
        return {integer(0), integer(1), null};
    case FieldType::image:
    case FieldType::file:
        // The hex escape ends before the P, which is no hex digit, so these are six bytes. A byte
        // 0x89 cannot begin a UTF-8 character, so the content would not pass as text.
        return {SQLiteValue::blob(QByteArray("\x89PNG\r\n", 6)), null};
    case FieldType::uuid:
        return {UUIDStorage::value(someId), null};
    }
    return {};
}

class TypeConversionTest : public ::testing::Test {
protected:
    // Copies the values through a real column of the old type into a real column of
    // the new type, reading the old column through the conversion, as a rebuild does.
    QList<SQLiteValue> convert(FieldType from, FieldType to, const QList<SQLiteValue> &values, qint64 fromScale = 2,
                               qint64 toScale = 2)
    {
        // Both names contain a space, so they work only where they are quoted. The scales are not
        // set on the fields: they go to `TypeConversion::sql` as separate arguments.
        Field oldField;
        oldField.name = QStringLiteral("old value");
        oldField.type = from;
        Field newField;
        newField.name = QStringLiteral("new value");
        newField.type = to;
        // Most tests convert several times on the same connection, and CREATE TABLE fails for a
        // name that exists. The first call uses source1 and target1, the next source2 and target2.
        ++round;
        const QString source = QStringLiteral("source") + QString::number(round);
        const QString target = QStringLiteral("target") + QString::number(round);
        connection.execute(QStringLiteral("CREATE TABLE ") + source + QStringLiteral(" (\"row\" INTEGER PRIMARY KEY, ")
                           + SchemaSQL::columnDefinition(oldField) + QLatin1Char(')'));
        connection.execute(QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" (\"row\" INTEGER PRIMARY KEY, ")
                           + SchemaSQL::columnDefinition(newField) + QLatin1Char(')'));
        // `row` is left out, so SQLite numbers the records 1, 2, 3 in the order of insertion. The
        // copy carries these numbers along, and sorting by them at the end puts each result at the
        // index of its input.
        for (const SQLiteValue &value : values)
            connection.execute(QStringLiteral("INSERT INTO ") + source + QStringLiteral(" (\"old value\") VALUES (?)"), {value});
        const QString expression = TypeConversion::sql(QStringLiteral("\"old value\""), from, to, fromScale, toScale);
        // A single statement copies all the rows, so one value that raised an SQL error would stop
        // the whole copy. That is why an unsuitable value has to give NULL.
        connection.execute(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (\"row\", \"new value\") SELECT \"row\", ")
                           + expression + QStringLiteral(" FROM ") + source);
        QList<SQLiteValue> result;
        for (const SQLiteRow &row : connection.query(QStringLiteral("SELECT \"new value\" FROM ") + target + QStringLiteral(" ORDER BY \"row\"")))
            result.append(row.first());
        return result;
    }

    void expectConversion(FieldType from, FieldType to, const QList<std::pair<SQLiteValue, SQLiteValue>> &cases,
                          qint64 fromScale = 2, qint64 toScale = 2)
    {
        QList<SQLiteValue> inputs;
        for (const auto &c : cases)
            inputs.append(c.first);
        const QList<SQLiteValue> outputs = convert(from, to, inputs, fromScale, toScale);
        // ASSERT leaves this function at once, so the loop below cannot index past the end of a
        // shorter result. It does not end the calling test.
        ASSERT_EQ(outputs.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(outputs[i], cases[i].second)
                << from.rawValue().toStdString() << " → " << to.rawValue().toStdString() << " of " << describe(cases[i].first)
                << " gave " << describe(outputs[i]) << ", expected " << describe(cases[i].second);
        }
    }

    // The order of these members matters: the connection's initializer uses the folder, and on
    // destruction the connection is closed before the folder goes.
    test::TemporaryFolder folder;
    SQLiteConnection connection{folder.filePath(QStringLiteral("conversion.sqlite"))};
    int round = 0;
};

} // namespace

TEST_F(TypeConversionTest, SameTypeIsTheColumnItself)
{
    // Amounts are part of this loop as well: with equal scales on both sides they need no
    // arithmetic either, so the column name comes back bare.
    for (FieldType type : FieldType::allCases())
        EXPECT_EQ(TypeConversion::sql(QStringLiteral("\"c\""), type, type, 2, 2), QStringLiteral("\"c\""));
    // The scale of anything but an amount is not looked at.
    EXPECT_EQ(TypeConversion::sql(QStringLiteral("\"c\""), FieldType::decimal, FieldType::decimal, 2, 4), QStringLiteral("\"c\""));
    EXPECT_EQ(TypeConversion::sql(QStringLiteral("\"c\""), FieldType::integer, FieldType::text, 2, 2),
              QStringLiteral("CAST(\"c\" AS TEXT)"));
}

// Every pair of types runs over every kind of stored value without failing, keeps
// every row, and gives only values of the new type or NULL.
TEST_F(TypeConversionTest, EveryPairRunsOnRealRows)
{
    static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression timePattern(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    // Left open at the end, unlike the two patterns above, because fractional seconds and a zone
    // may follow, as in "2026-01-02T03:04:05.000Z". All three check the shape only, not whether
    // the date exists.
    static const QRegularExpression timestampPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}"));
    for (FieldType from : FieldType::allCases()) {
        for (FieldType to : FieldType::allCases()) {
            const QList<SQLiteValue> inputs = samples(from);
            QList<SQLiteValue> outputs;
            ASSERT_NO_THROW(outputs = convert(from, to, inputs)) << from.rawValue().toStdString() << " → " << to.rawValue().toStdString();
            ASSERT_EQ(outputs.size(), inputs.size());
            for (qsizetype i = 0; i < inputs.size(); ++i) {
                const SQLiteValue &out = outputs[i];
                const std::string where = from.rawValue().toStdString() + " → " + to.rawValue().toStdString() + " of "
                    + describe(inputs[i]) + " gave " + describe(out);
                // A value of the same type must come through untouched. The `continue` is needed
                // because the rules below hold for a change of type only: an image column, for
                // instance, would be required to give NULL.
                if (from == to) {
                    EXPECT_EQ(out, inputs[i]) << where;
                    continue;
                }
                // Checked separately because the cases below accept NULL for any input, but would
                // also accept a 0 or an empty text made out of NULL.
                if (inputs[i].isNull()) {
                    EXPECT_TRUE(out.isNull()) << where;
                }
                switch (to) {
                case FieldType::image:
                case FieldType::file:
                case FieldType::uuid:
                    // No other type converts into these three, not even an image into a file.
                    EXPECT_TRUE(out.isNull()) << where;
                    break;
                case FieldType::text:
                    // The contents of files are not turned into text. An identifier is, so it
                    // takes the other branch.
                    if (from == FieldType::image || from == FieldType::file) {
                        EXPECT_TRUE(out.isNull()) << where;
                    } else {
                        EXPECT_TRUE(out.isNull() || out.kind() == SQLiteValue::Kind::text) << where;
                    }
                    break;
                case FieldType::integer:
                case FieldType::amount:
                case FieldType::boolean:
                    EXPECT_TRUE(out.isNull() || out.kind() == SQLiteValue::Kind::integer) << where;
                    // The kind alone would let 42 through; a boolean column may hold nothing but 0
                    // and 1.
                    if (to == FieldType::boolean && !out.isNull()) {
                        EXPECT_TRUE(out.asInteger() == 0 || out.asInteger() == 1) << where;
                    }
                    break;
                case FieldType::decimal:
                    EXPECT_TRUE(out.isNull() || out.kind() == SQLiteValue::Kind::real) << where;
                    break;
                case FieldType::date:
                    // The NULL test comes first so that `asText` is called only when there is a
                    // value.
                    EXPECT_TRUE(out.isNull() || datePattern.match(out.asText()).hasMatch()) << where;
                    break;
                case FieldType::time:
                    EXPECT_TRUE(out.isNull() || timePattern.match(out.asText()).hasMatch()) << where;
                    break;
                case FieldType::timestamp:
                    EXPECT_TRUE(out.isNull() || timestampPattern.match(out.asText()).hasMatch()) << where;
                    break;
                }
            }
        }
    }
}

TEST_F(TypeConversionTest, TextToNumbers)
{
    // The whole text has to be digits with an optional minus. SQLite's own CAST is more lenient:
    // it reads "12a" as 12 and "abc" as 0, which would turn unreadable text into plausible
    // numbers. Leading zeros are accepted, so "0012" gives 12, while "4.5" gives NULL instead of
    // being cut to 4.
    expectConversion(FieldType::text, FieldType::integer,
                     {{text("42"), integer(42)}, {text("-7"), integer(-7)}, {text("0012"), integer(12)},
                      {text("4.5"), null}, {text("1e3"), null}, {text("+3"), null}, {text(" 42"), null},
                      {text("42 "), null}, {text(""), null}, {text("-"), null}, {text("12a"), null}, {null, null}});
    // A decimal point needs digits on both sides, so ".5" and "5." are refused, while a whole
    // number such as "7" is accepted. A comma does not count as a decimal point.
    expectConversion(FieldType::text, FieldType::decimal,
                     {{text("3.25"), real(3.25)}, {text("-0.5"), real(-0.5)}, {text("7"), real(7)}, {text(".5"), null},
                      {text("5."), null}, {text("1.2.3"), null}, {text("-.5"), null}, {text("1,5"), null},
                      {text("abc"), null}, {null, null}});
}

TEST_F(TypeConversionTest, ToBoolean)
{
    // The words are matched whatever their case. Of the digits only 1 and 0 count: the text "2"
    // gives NULL, although the integer 5 below is true.
    expectConversion(FieldType::text, FieldType::boolean,
                     {{text("TRUE"), integer(1)}, {text("true"), integer(1)}, {text("1"), integer(1)},
                      {text("False"), integer(0)}, {text("0"), integer(0)}, {text("yes"), null}, {text("2"), null},
                      {null, null}});
    // Anything but zero is true, negative numbers included.
    expectConversion(FieldType::integer, FieldType::boolean,
                     {{integer(0), integer(0)}, {integer(5), integer(1)}, {integer(-3), integer(1)}, {null, null}});
    // The comparison with zero has to come before any rounding: 0.25 cut to a whole number would
    // be 0, and so false.
    expectConversion(FieldType::decimal, FieldType::boolean, {{real(0), integer(0)}, {real(0.25), integer(1)}});
}

TEST_F(TypeConversionTest, DatesAndTimes)
{
    // Text becomes a date only if it already has the stored form. "2026-1-2" is not padded with
    // zeros, and a timestamp is not cut down to its day.
    expectConversion(FieldType::text, FieldType::date,
                     {{text("2026-01-02"), text("2026-01-02")}, {text("2026-1-2"), null},
                      {text("2026-01-02T03:04:05.000Z"), null}, {text("tomorrow"), null}});
    expectConversion(FieldType::text, FieldType::time,
                     {{text("14:32:05"), text("14:32:05")}, {text("14:32"), null}, {text("14:32:05.5"), null}});
    // Accepted text is passed on as it stands: without fraction and zone it stays so, and neither
    // is added. A date alone is not completed with a time of midnight.
    expectConversion(FieldType::text, FieldType::timestamp,
                     {{text("2026-01-02T03:04:05.000Z"), text("2026-01-02T03:04:05.000Z")},
                      {text("2026-01-02T03:04:05"), text("2026-01-02T03:04:05")}, {text("2026-01-02"), null}});
    // Dates and timestamps give NULL in both directions, even though the text of a timestamp
    // begins with a date.
    expectConversion(FieldType::timestamp, FieldType::date, {{text("2026-01-02T03:04:05.000Z"), null}});
    expectConversion(FieldType::date, FieldType::timestamp, {{text("2026-01-02"), null}});
    // The digits of a number are not read as year, month and day.
    expectConversion(FieldType::integer, FieldType::date, {{integer(20260102), null}});
    expectConversion(FieldType::date, FieldType::text, {{text("2026-01-02"), text("2026-01-02")}});
}

TEST_F(TypeConversionTest, PlainCasts)
{
    // The fraction is cut off towards zero, so 3.9 gives 3 and -3.9 gives -3. An amount is rounded
    // instead when it becomes an integer: 150 at two places gives 2.
    expectConversion(FieldType::decimal, FieldType::integer,
                     {{real(3.9), integer(3)}, {real(-3.9), integer(-3)}, {null, null}});
    expectConversion(FieldType::integer, FieldType::decimal, {{integer(7), real(7)}, {integer(-2), real(-2)}});
    expectConversion(FieldType::boolean, FieldType::integer, {{integer(1), integer(1)}, {integer(0), integer(0)}});
    expectConversion(FieldType::integer, FieldType::text, {{integer(42), text("42")}, {integer(-7), text("-7")}});
    expectConversion(FieldType::decimal, FieldType::text, {{real(3.25), text("3.25")}});
    // A boolean becomes the digit and not a word. The conversion from text to boolean accepts "1",
    // so the way back gives the same value.
    expectConversion(FieldType::boolean, FieldType::text, {{integer(1), text("1")}});
}

TEST_F(TypeConversionTest, IdentifierToTextIsItsUsualForm)
{
    // The second case has plain text in the identifier column: it comes out unchanged instead of
    // being lost.
    expectConversion(FieldType::uuid, FieldType::text,
                     {{UUIDStorage::value(someId), text("3f2504e0-4f89-41d3-9a0c-0305e82c3301")},
                      {text("already text"), text("already text")}, {null, null}});
}

TEST_F(TypeConversionTest, FilesAndIdentifiersAreNeverGuessed)
{
    // These bytes spell a number, to show that file contents give NULL even when they would make
    // readable text.
    const SQLiteValue bytes = SQLiteValue::blob(QByteArray("42"));
    expectConversion(FieldType::image, FieldType::text, {{bytes, null}});
    expectConversion(FieldType::file, FieldType::text, {{bytes, null}});
    // This is exactly the text that an identifier converts to, yet it is not read back: that
    // change of type works in one direction only.
    expectConversion(FieldType::text, FieldType::uuid, {{text("3f2504e0-4f89-41d3-9a0c-0305e82c3301"), null}});
    expectConversion(FieldType::text, FieldType::image, {{text("picture"), null}});
    expectConversion(FieldType::image, FieldType::file, {{bytes, null}});
    expectConversion(FieldType::uuid, FieldType::integer, {{UUIDStorage::value(someId), null}});
}

// Amounts are whole numbers of minor units: 19.99 at two decimal places is stored as 1999.
TEST_F(TypeConversionTest, IntoAnAmountThroughItsScale)
{
    // At two places the factor is 100, so 42 becomes 4200. The largest 64-bit integer times 100
    // does not fit, and SQLite would carry on with an approximate real number; the result must be
    // NULL instead.
    expectConversion(FieldType::integer, FieldType::amount,
                     {{integer(42), integer(4200)}, {integer(-3), integer(-300)}, {integer(0), integer(0)}, {null, null},
                      {integer(std::numeric_limits<qint64>::max()), null}});
    // An integer has no scale, so the source scale of 2 plays no part. The target scale alone sets
    // the factor: 1 at zero places, 1000 at three.
    expectConversion(FieldType::integer, FieldType::amount, {{integer(42), integer(42)}}, 2, 0);
    expectConversion(FieldType::integer, FieldType::amount, {{integer(42), integer(42000)}}, 2, 3);
    // The scale is used clamped to 0…6.
    expectConversion(FieldType::integer, FieldType::amount, {{integer(1), integer(1000000)}}, 2, 9);
    // -1 counts as 0, so the factor is 1, just as 9 counted as 6 above and gave a factor of
    // 1000000.
    expectConversion(FieldType::integer, FieldType::amount, {{integer(1), integer(1)}}, 2, -1);

    // Halves are rounded away from zero: 0.125 times 100 is 12.5 and gives 13, and -0.125 gives
    // -13. Rounding matters for 19.99 too: it has no exact binary form, so cutting the product off
    // could give 1998. 1e30 is beyond the 64-bit range and gives NULL.
    expectConversion(FieldType::decimal, FieldType::amount,
                     {{real(19.99), integer(1999)}, {real(-0.5), integer(-50)}, {real(0.125), integer(13)},
                      {real(-0.125), integer(-13)}, {real(1e30), null}, {null, null}});
    // With no decimal places 2.5 gives 3; rounding halves to the even neighbour would give 2.
    expectConversion(FieldType::decimal, FieldType::amount, {{real(2.5), integer(3)}, {real(-2.5), integer(-3)}}, 2, 0);
    // True counts as one whole unit, which is 100 minor units here, and not as a single minor
    // unit.
    expectConversion(FieldType::boolean, FieldType::amount, {{integer(1), integer(100)}, {integer(0), integer(0)}});

    // Text is accepted by the same rules as for a decimal and then rounded to the scale: "1.234"
    // is 123.4 minor units and gives 123. The number with twenty digits exceeds 64 bits even
    // before it is scaled.
    expectConversion(FieldType::text, FieldType::amount,
                     {{text("42"), integer(4200)}, {text("19.99"), integer(1999)}, {text("-0.5"), integer(-50)},
                      {text("1.234"), integer(123)}, {text("0012"), integer(1200)}, {text("abc"), null},
                      {text("1e3"), null}, {text(""), null}, {text("99999999999999999999"), null}, {null, null}});
}

TEST_F(TypeConversionTest, OutOfAnAmountThroughItsScale)
{
    expectConversion(FieldType::amount, FieldType::decimal,
                     {{integer(1999), real(19.99)}, {integer(-50), real(-0.5)}, {integer(0), real(0)}, {null, null}});
    // Here the source scale counts: at zero places the stored 42 is 42 itself, not 0.42.
    expectConversion(FieldType::amount, FieldType::decimal, {{integer(42), real(42)}}, 0, 2);

    // Rounded to the nearest whole unit with halves away from zero: 149 is 1.49 and gives 1, 150
    // is 1.50 and gives 2. The smallest 64-bit integer is included because it has no positive
    // counterpart: SQLite's abs() fails on it, and adding a rounding half before dividing would
    // overflow.
    expectConversion(FieldType::amount, FieldType::integer,
                     {{integer(1999), integer(20)}, {integer(1949), integer(19)}, {integer(150), integer(2)},
                      {integer(149), integer(1)}, {integer(-150), integer(-2)}, {integer(-149), integer(-1)},
                      {integer(std::numeric_limits<qint64>::min()), integer(std::numeric_limits<qint64>::min() / 100)},
                      {null, null}});
    expectConversion(FieldType::amount, FieldType::integer, {{integer(42), integer(42)}}, 0, 2);

    // The text has as many decimals as the scale, so 4200 keeps its zeros and 5 is padded to
    // "0.05". The sign needs care: -50 divided by 100 is 0 in whole numbers, which would lose the
    // minus of "-0.50". The smallest integer must keep all 19 digits, more than a floating-point
    // number can hold.
    expectConversion(FieldType::amount, FieldType::text,
                     {{integer(1999), text("19.99")}, {integer(4200), text("42.00")}, {integer(5), text("0.05")},
                      {integer(-50), text("-0.50")}, {integer(-12345), text("-123.45")}, {integer(0), text("0.00")},
                      {integer(std::numeric_limits<qint64>::min()), text("-92233720368547758.08")},
                      {null, null}});
    // At zero places there is no decimal point at all.
    expectConversion(FieldType::amount, FieldType::text, {{integer(42), text("42")}, {integer(-7), text("-7")}}, 0, 2);
    expectConversion(FieldType::amount, FieldType::text, {{integer(1), text("0.000001")}}, 6, 2);

    // Only zero or not zero counts, so the scale has no influence.
    expectConversion(FieldType::amount, FieldType::boolean, {{integer(1999), integer(1)}, {integer(0), integer(0)}});
}

TEST_F(TypeConversionTest, AnAmountWithOtherDecimalPlaces)
{
    // One more decimal place multiplies by 10: 19.99 is 1999 at two places and 19990 at three.
    expectConversion(FieldType::amount, FieldType::amount, {{integer(1999), integer(19990)}, {null, null}}, 2, 3);
    // One place fewer has to round: 19995 is 19.995 and gives 2000, while 19994 gives 1999.
    // Negative halves also move away from zero.
    expectConversion(FieldType::amount, FieldType::amount,
                     {{integer(19995), integer(2000)}, {integer(-19995), integer(-2000)}, {integer(19994), integer(1999)}},
                     3, 2);
    // Both clamp to 6: nothing changes.
    EXPECT_EQ(TypeConversion::sql(QStringLiteral("\"c\""), FieldType::amount, FieldType::amount, 7, 9), QStringLiteral("\"c\""));

    // The overload that takes fields must give the same SQL as the one that takes types and
    // scales, with the source scale read from `euros`. The fields have no name here, because the
    // column comes from the first argument.
    Field euros;
    euros.type = FieldType::amount;
    euros.scale = 2;
    Field whole;
    whole.type = FieldType::integer;
    EXPECT_EQ(TypeConversion::sql(QStringLiteral("\"c\""), euros, whole),
              TypeConversion::sql(QStringLiteral("\"c\""), FieldType::amount, FieldType::integer, 2, 0));
}
