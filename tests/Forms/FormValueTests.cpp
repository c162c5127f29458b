/*
 * Pins down how a FormValue compares, converts and crosses into other representations. Equality
 * comes first because later tests lean on it: the bridge and script tests compare values with the
 * same operator. The conversions that controls use are lenient and fall back to empty text, 0 or
 * false, whereas the as-accessors give a payload only for its own kind. fromVariant and toVariant
 * form the bridge to host values, checked one way at a time and then as a round trip through the
 * script engine.
 */
#include "FormStateTestSupport.h"

#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptValue.h"

#include <QTimeZone>
#include <QVariantHash>
#include <cmath>
#include <limits>

using namespace brevastol;

namespace {

// The day and zone are fixed so that results don't depend on the machine's clock or time zone;
// momentOfDay(10, 250) is 10:00:00.250 UTC.
QDateTime momentOfDay(int hour, int millisecond = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, 0, 0, millisecond), QTimeZone::utc());
}

// The type stays "txt" whatever the name, so two files built here differ just in the bytes or name
// a test passes.
StoredFile file(const QByteArray &bytes, const QString &name = QStringLiteral("a.txt"))
{
    StoredFile stored;
    stored.name = name;
    stored.type = QStringLiteral("txt");
    stored.bytes = bytes;
    return stored;
}

// The default id is made anew on each call, so two plain calls give two different records.
RecordPointer record(const QString &table = QStringLiteral("Customer"), const QUuid &id = QUuid::createUuid())
{
    return std::make_shared<BrevastolRecord>(table, id, QHash<QString, SQLiteValue>{}, false);
}

} // namespace

TEST(FormValueTest, EqualityFollowsTheKindsOfValue)
{
    const RecordPointer ann = record();
    // Same table and id as ann but a separate object. Records are compared by pointer, so the two
    // are unequal although they stand for one record.
    const RecordPointer annAgain = record(ann->tableName(), ann->id());
    // Holds no bytes, so its equality rests on the name, the blob identifier and the size.
    StoredFile attached;
    attached.name = QStringLiteral("big.pdf");
    attached.blobIdentifier = QUuid::createUuid();
    attached.storedSize = 5'000'000;
    // By IEEE rules NaN differs even from itself. FormValue has to treat two NaNs as equal, or
    // writing NaN over NaN would look like a change each time.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        FormValue left;
        FormValue right;
        bool equal;
    };
    // Numbers meet as doubles, so 2 equals 2.0 and a list holding 1 equals one holding 1.0, but
    // kinds are never mixed: true is not 1 and "2" is not 2. For dates the moment counts: 10:00
    // UTC equals 12:00 at an offset of 7200 seconds, while one millisecond more makes a
    // difference. An invalid date and an empty record pointer turn into null and nothing when the
    // value is built.
    const QList<Case> cases{
        {"nothing and nothing", FormValue(), FormValue(), true},
        {"null and null", FormValue::nullValue(), FormValue::nullValue(), true},
        {"nothing is not null", FormValue(), FormValue::nullValue(), false},
        {"nothing is not the empty text", FormValue(), FormValue(QString()), false},
        {"whole number types", FormValue(2), FormValue(2.0), true},
        {"64-bit numbers", FormValue(qint64(7)), FormValue(7.0), true},
        {"different numbers", FormValue(2), FormValue(2.5), false},
        {"NaN is no change", FormValue(nan), FormValue(nan), true},
        {"signed zeros", FormValue(0.0), FormValue(-0.0), true},
        {"a yes is not the number 1", FormValue(true), FormValue(1), false},
        {"yes and yes", FormValue(true), FormValue(true), true},
        {"texts exactly", FormValue(QStringLiteral("Ann")), FormValue(QStringLiteral("Ann")), true},
        {"texts by case", FormValue(QStringLiteral("Ann")), FormValue(QStringLiteral("ann")), false},
        {"the text 2 is not the number 2", FormValue(QStringLiteral("2")), FormValue(2), false},
        {"dates by the moment, whatever the zone", FormValue(momentOfDay(10)),
         FormValue(momentOfDay(10).toTimeZone(QTimeZone(7200))), true},
        {"dates a millisecond apart", FormValue(momentOfDay(10)), FormValue(momentOfDay(10, 1)), false},
        {"an invalid date is null", FormValue(QDateTime()), FormValue::nullValue(), true},
        {"the same record object", FormValue(ann), FormValue(ann), true},
        {"another object of the same record", FormValue(ann), FormValue(annAgain), false},
        {"no record is nothing", FormValue(RecordPointer()), FormValue(), true},
        {"stored files by content", FormValue(file("abc")), FormValue(file("abc")), true},
        {"stored files with other bytes", FormValue(file("abc")), FormValue(file("abd")), false},
        {"stored files with other names", FormValue(file("abc")), FormValue(file("abc", QStringLiteral("b.txt"))),
         false},
        {"attached files by their reference", FormValue(attached), FormValue(attached), true},
        {"bytes", FormValue(QByteArray("\x01\x02")), FormValue(QByteArray("\x01\x02")), true},
        {"lists entry by entry", FormValue(FormValue::List{1, QStringLiteral("a")}),
         FormValue(FormValue::List{1.0, QStringLiteral("a")}), true},
        {"lists in another order", FormValue(FormValue::List{1, 2}), FormValue(FormValue::List{2, 1}), false},
        {"maps entry by entry", FormValue(FormValue::Map{{QStringLiteral("ok"), true}}),
         FormValue(FormValue::Map{{QStringLiteral("ok"), true}}), true},
        {"maps with another value", FormValue(FormValue::Map{{QStringLiteral("ok"), true}}),
         FormValue(FormValue::Map{{QStringLiteral("ok"), false}}), false},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.left == test.right, test.equal) << test.what;
        // Comparing the other way round catches an operator that checks just the left side's kind.
        EXPECT_EQ(test.right == test.left, test.equal) << test.what << " (mirrored)";
    }
}

// Each row gives one value and what all three conversions make of it, since the results needn't
// agree: the text "12.5" reads as the number 12.5 but as false.
TEST(FormValueTest, ControlsReadTextNumbersDatesAndYesNo)
{
    struct Case {
        FormValue value;
        QString text;
        double number;
        bool yes;
    };
    // Text becomes a number only if the whole of it is one in the form with a decimal point:
    // "-1e3" gives -1000, but a comma or an outer blank gives 0. No text reads as yes, not even
    // "true", while a number does unless it is 0. A yes/no writes itself as "1" or "0", and a date
    // as UTC with milliseconds.
    const QList<Case> cases{
        {FormValue(QStringLiteral("12.5")), QStringLiteral("12.5"), 12.5, false},
        {FormValue(QStringLiteral("12,5")), QStringLiteral("12,5"), 0, false},
        {FormValue(QStringLiteral(" 12")), QStringLiteral(" 12"), 0, false},
        {FormValue(QStringLiteral("12 ")), QStringLiteral("12 "), 0, false},
        {FormValue(QStringLiteral("-1e3")), QStringLiteral("-1e3"), -1000, false},
        {FormValue(QStringLiteral("true")), QStringLiteral("true"), 0, false},
        {FormValue(QString()), QString(), 0, false},
        {FormValue(2), QStringLiteral("2"), 2, true},
        {FormValue(2.5), QStringLiteral("2.5"), 2.5, true},
        {FormValue(-0.125), QStringLiteral("-0.125"), -0.125, true},
        {FormValue(0), QStringLiteral("0"), 0, false},
        {FormValue(true), QStringLiteral("1"), 1, true},
        {FormValue(false), QStringLiteral("0"), 0, false},
        {FormValue(momentOfDay(10, 250)), QStringLiteral("2024-05-01T10:00:00.250Z"), 0, false},
        {FormValue(), QString(), 0, false},
        {FormValue::nullValue(), QString(), 0, false},
        {FormValue(file("abc")), QString(), 0, false},
        {FormValue(record()), QString(), 0, false},
        {FormValue(FormValue::List{1, 2}), QString(), 0, false},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.value.toText(), test.text) << ::testing::PrintToString(test.value);
        // Exact comparison works here because the expected numbers, such as 12.5 and -0.125, are
        // exact in binary.
        EXPECT_EQ(test.value.toNumber(), test.number) << ::testing::PrintToString(test.value);
        EXPECT_EQ(test.value.toBool(), test.yes) << ::testing::PrintToString(test.value);
    }
    EXPECT_EQ(FormValue(momentOfDay(10)).toDate(), momentOfDay(10));
    // Text isn't parsed as a date even in the very form that toText writes, so a date turned into
    // text does not come back through toDate.
    EXPECT_EQ(FormValue(QStringLiteral("2024-05-01T10:00:00.000Z")).toDate(), std::nullopt);
    EXPECT_EQ(FormValue().toDate(), std::nullopt);
}

// The way in accepts more types than the way out produces, so `out` often differs from `in`.
TEST(FormValueTest, HostValuesComeInAndGoOutInTheBridgeShapes)
{
    const RecordPointer ann = record();
    const StoredFile stored = file("abc");
    struct Case {
        const char *what;
        QVariant in;
        FormValue value;
        QVariant out;
    };
    // Integers and floats leave as doubles, a string list as a variant list and a hash as a map.
    // Dates leave in UTC: 13:00 at an offset of 3600 seconds becomes 12:00, and a bare day becomes
    // its midnight in UTC. An invalid date comes in as null and so goes out as the null object,
    // not as an invalid date.
    const QList<Case> cases{
        {"nothing", QVariant(), FormValue(), QVariant()},
        {"null", FieldCodec::nullObject(), FormValue::nullValue(), FieldCodec::nullObject()},
        {"yes", QVariant(true), FormValue(true), QVariant(true)},
        {"a stored integer", QVariant::fromValue<qint64>(42), FormValue(42), QVariant(42.0)},
        {"a float", QVariant::fromValue(1.5f), FormValue(1.5), QVariant(1.5)},
        {"text", QVariant(QStringLiteral("x")), FormValue(QStringLiteral("x")), QVariant(QStringLiteral("x"))},
        {"a date in another zone", QVariant(momentOfDay(12).toTimeZone(QTimeZone(3600))),
         FormValue(momentOfDay(12)), QVariant(momentOfDay(12))},
        {"a calendar day", QVariant(QDate(2024, 5, 1)), FormValue(momentOfDay(0)), QVariant(momentOfDay(0))},
        {"an invalid date", QVariant(QDateTime()), FormValue::nullValue(), FieldCodec::nullObject()},
        {"bytes", QVariant(QByteArray("ab")), FormValue(QByteArray("ab")), QVariant(QByteArray("ab"))},
        {"a stored file", QVariant::fromValue(stored), FormValue(stored), QVariant::fromValue(stored)},
        {"a record", QVariant::fromValue(ann), FormValue(ann), QVariant::fromValue(ann)},
        {"a list of texts", QVariant(QStringList{QStringLiteral("a")}), FormValue(FormValue::List{QStringLiteral("a")}),
         QVariant(QVariantList{QStringLiteral("a")})},
        {"a hash", QVariant(QVariantHash{{QStringLiteral("n"), 1}}), FormValue(FormValue::Map{{QStringLiteral("n"), 1}}),
         QVariant(QVariantMap{{QStringLiteral("n"), 1.0}})},
        {"something Qt writes as text", QVariant(QChar(u'x')), FormValue(QStringLiteral("x")),
         QVariant(QStringLiteral("x"))},
    };
    for (const Case &test : cases) {
        const FormValue value = FormValue::fromVariant(test.in);
        // The value is checked before it is turned back, so a failure shows which direction went
        // wrong.
        EXPECT_EQ(value, test.value) << test.what << ": " << ::testing::PrintToString(value);
        EXPECT_EQ(value.toVariant(), test.out) << test.what;
    }
}

TEST(FormValueTest, PlainValuesTravelThroughTheScriptEngineUnchanged)
{
    // What the form state hands a script comes back, when the script hands it on
    // untouched, as the same value.
    ScriptContext context;
    // The byte array needs its explicit length of 2, because its first byte is zero and would
    // otherwise end it at once. The nested null and date check that entries inside lists and maps
    // are converted as well.
    const QList<FormValue> values{
        FormValue::nullValue(),
        FormValue(false),
        FormValue(-2.5),
        FormValue(QStringLiteral("text ✓ 😀")),
        FormValue(momentOfDay(10, 250)),
        FormValue(QByteArray("\x00\xff", 2)),
        FormValue(FormValue::List{1, QStringLiteral("a"), FormValue::nullValue()}),
        FormValue(FormValue::Map{{QStringLiteral("ok"), true}, {QStringLiteral("when"), momentOfDay(9)}}),
    };
    for (const FormValue &value : values) {
        // Each value takes over the same global name, and evaluating that name alone returns it
        // without any script operation that could change it.
        context.setGlobal(value.toVariant(), QStringLiteral("v"));
        const ScriptValue back = context.evaluate(QStringLiteral("v"), QStringLiteral("roundTrip.js"));
        EXPECT_EQ(FormValue::fromVariant(back.toVariant()), value) << ::testing::PrintToString(value);
    }
}

// Reading the wrong payload gives that type's empty value, so a caller that must tell "no number"
// from 0 has to ask kind() first.
TEST(FormValueTest, PayloadsOfAnotherKindAreEmpty)
{
    const FormValue text(QStringLiteral("x"));
    EXPECT_EQ(text.kind(), FormValue::text);
    EXPECT_FALSE(text.asBoolean());
    EXPECT_EQ(text.asNumber(), 0);
    EXPECT_FALSE(text.asDate().isValid());
    EXPECT_EQ(text.asRecord(), nullptr);
    EXPECT_TRUE(text.asFile().bytes.isEmpty());
    EXPECT_TRUE(text.asList().isEmpty());
    EXPECT_TRUE(FormValue(1).asText().isEmpty());
    EXPECT_TRUE(FormValue().isNothing());
    // Null counts as nothing here although it is not equal to FormValue(); isNothing covers both.
    EXPECT_TRUE(FormValue::nullValue().isNothing());
    // An empty text is still a value, so isNothing is narrower than FormValidation::isEmpty, which
    // also counts blank text as empty.
    EXPECT_FALSE(FormValue(QString()).isNothing());
}
