/*
 * Checks the conversion between script values and what SQLite holds, in both directions and per
 * field type. codecField builds a throwaway field, store sends a value through
 * FieldCodec::storageValue, and refusal makes the same call but hands back the error sentence. The
 * larger tests walk tables of cases, so a new rule usually means a new row. Three rules run
 * through them: unusable input is refused with a sentence, amounts are whole minor units, and a
 * text counts as a file path only when the value comes from a script or form.
 */
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;

namespace {

// The name doubles as the id, and it is what the refusal sentences quote after the table, as in
// “Items.f”. The scale matters for amounts: with the default of 2, 12.345 is kept as 1235.
Field codecField(FieldType type, const QString &name = QStringLiteral("f"), qint64 scale = 2)
{
    Field field;
    field.id = name;
    field.name = name;
    field.type = type;
    field.scale = scale;
    return field;
}

// Nothing is caught here, so a value that is unexpectedly refused ends the calling test with the
// exception. Tests that expect a refusal go through refusal instead.
SQLiteValue store(const QVariant &value, FieldType type, qint64 scale = 2)
{
    return FieldCodec::storageValue(value, codecField(type, QStringLiteral("f"), scale), QStringLiteral("Items"));
}

// Turns the outcome into a text that can be compared. A value that is accepted gives “(stored)”,
// which matches no expected sentence and no expected opening, so a missing refusal fails the test.
// The source defaults to elsewhere, under which paths are not opened.
QString refusal(const QVariant &value, const Field &field, FieldCodec::ValueSource source = FieldCodec::ValueSource::elsewhere)
{
    try {
        FieldCodec::storageValue(value, field, QStringLiteral("Items"), source);
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(stored)");
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

QVariant codecText(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

// An unset QVariant and the script's null object are two different values on the way in, but both
// must become SQL NULL for every field type. On the way out there is one answer, the null object.
TEST(FieldCodecTest, NothingAndTheNullObjectStoreNullEverywhere)
{
    for (FieldType type : FieldType::allCases()) {
        EXPECT_EQ(store(QVariant(), type), SQLiteValue::null()) << type.rawValue().toStdString();
        EXPECT_EQ(store(FieldCodec::nullObject(), type), SQLiteValue::null()) << type.rawValue().toStdString();
        EXPECT_EQ(FieldCodec::javaScriptValue(SQLiteValue::null(), codecField(type)), FieldCodec::nullObject());
    }
}

TEST(FieldCodecTest, StoresScriptValuesPerFieldType)
{
    // 23:30 at one hour behind UTC is 00:30 UTC on the next day. The date, time and timestamp rows
    // below use this value to show that the UTC reading is stored, not the local one: 2026-12-17
    // and 00:30:00.
    const QDateTime evening = QDateTime(QDate(2026, 12, 16), QTime(23, 30), QTimeZone(-3600));
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A timestamp text put into
    // a date field is cut to its day, not rounded up, even at 23:59:59.999. The qint64 amount row
    // sits at the upper edge: 92233720368547758 times 100 is 9223372036854775800, seven below the
    // largest qint64.
    const struct {
        const char *what;
        QVariant value;
        FieldType type;
        SQLiteValue stored;
    } cases[] = {
        {"text", codecText("abc"), FieldType::text, SQLiteValue::text(QStringLiteral("abc"))},
        {"42 into text", 42.0, FieldType::text, SQLiteValue::text(QStringLiteral("42"))},
        {"0.5 into text", 0.5, FieldType::text, SQLiteValue::text(QStringLiteral("0.5"))},
        {"15 digits into text", 123456789012345.0, FieldType::text, SQLiteValue::text(QStringLiteral("123456789012345"))},
        {"true into text", true, FieldType::text, SQLiteValue::text(QStringLiteral("1"))},
        {"date into text", utc(2026, 12, 16, 14, 32, 5, 7), FieldType::text,
         SQLiteValue::text(QStringLiteral("2026-12-16T14:32:05.007Z"))},
        {"text 12 into integer", codecText("12"), FieldType::integer, SQLiteValue::integer(12)},
        {"2.5 into integer", 2.5, FieldType::integer, SQLiteValue::integer(3)},
        {"-2.5 into integer", -2.5, FieldType::integer, SQLiteValue::integer(-3)},
        {"true into integer", true, FieldType::integer, SQLiteValue::integer(1)},
        {"qint64 into integer", QVariant::fromValue<qint64>(-7), FieldType::integer, SQLiteValue::integer(-7)},
        // Whole numbers that come as integers or digits stay exact beyond 2^53.
        {"qint64 past 2^53 into integer", QVariant::fromValue<qint64>(9007199254740993LL), FieldType::integer,
         SQLiteValue::integer(9007199254740993LL)},
        {"largest qint64 into integer", QVariant::fromValue(std::numeric_limits<qint64>::max()), FieldType::integer,
         SQLiteValue::integer(std::numeric_limits<qint64>::max())},
        {"smallest digits into integer", codecText("-9223372036854775808"), FieldType::integer,
         SQLiteValue::integer(std::numeric_limits<qint64>::min())},
        {"qint64 past 2^53 into text", QVariant::fromValue<qint64>(-9007199254740993LL), FieldType::text,
         SQLiteValue::text(QStringLiteral("-9007199254740993"))},
        {"qint64 into amount", QVariant::fromValue<qint64>(92233720368547758LL), FieldType::amount,
         SQLiteValue::integer(9223372036854775800LL)},
        {"digits into amount", codecText("-9007199254740993"), FieldType::amount, SQLiteValue::integer(-900719925474099300LL)},
        {"1e3 into decimal", codecText("1e3"), FieldType::decimal, SQLiteValue::real(1000)},
        {"2.25 into decimal", 2.25, FieldType::decimal, SQLiteValue::real(2.25)},
        {"date across midnight", evening, FieldType::date, SQLiteValue::text(QStringLiteral("2026-12-17"))},
        {"day text", codecText("2026-12-16"), FieldType::date, SQLiteValue::text(QStringLiteral("2026-12-16"))},
        {"leap day text", codecText("2024-02-29"), FieldType::date, SQLiteValue::text(QStringLiteral("2024-02-29"))},
        {"early day text", codecText("0999-01-01"), FieldType::date, SQLiteValue::text(QStringLiteral("0999-01-01"))},
        {"timestamp text to day", codecText("2026-12-16T23:59:59.999Z"), FieldType::date,
         SQLiteValue::text(QStringLiteral("2026-12-16"))},
        {"time text", codecText("14:32:05"), FieldType::time, SQLiteValue::text(QStringLiteral("14:32:05"))},
        {"time of a date", evening, FieldType::time, SQLiteValue::text(QStringLiteral("00:30:00"))},
        {"timestamp", evening, FieldType::timestamp, SQLiteValue::text(QStringLiteral("2026-12-17T00:30:00.000Z"))},
        {"day text to timestamp", codecText("2026-12-16"), FieldType::timestamp,
         SQLiteValue::text(QStringLiteral("2026-12-16T00:00:00.000Z"))},
        {"2 into boolean", 2.0, FieldType::boolean, SQLiteValue::integer(1)},
        {"0 into boolean", 0.0, FieldType::boolean, SQLiteValue::integer(0)},
        {"false into boolean", false, FieldType::boolean, SQLiteValue::integer(0)},
        {"upper-case uuid", codecText("6F9619FF-8B86-D011-B42D-00C04FC964FF"), FieldType::uuid,
         SQLiteValue::blob(QByteArray::fromHex("6f9619ff8b86d011b42d00c04fc964ff"))},
    };
    // SQLiteValue is compared with its kind as well as its content, so the integer 1 for a true
    // boolean and the text “1” for true in a text field are separate expectations.
    for (const auto &example : cases)
        EXPECT_EQ(store(example.value, example.type), example.stored) << example.what;
}

TEST(FieldCodecTest, RefusesWithASentenceNamingTableFieldAndValue)
{
    // These rows mark where reading is strict. Numbers are not trimmed (“ 12”), dates must exist
    // in the calendar (2023-02-29 does not), and a number is not taken as a date. A uuid is stored
    // as 16 bytes but accepted only as text, so 16 raw bytes are refused. Base64 with a trailing
    // line break is refused too, although “AQID” alone is accepted for a file.
    const struct {
        QVariant value;
        FieldType type;
        // Null where the exact wording is not at stake; then only the opening of the sentence is
        // compared.
        const char *sentence;
    } cases[] = {
        {codecText("abc"), FieldType::integer,
         "“Items.f” expects a whole number, but was given the text “abc”. The field is of type Number (integer)."},
        {codecText(" 12"), FieldType::integer,
         "“Items.f” expects a whole number, but was given the text “ 12”. The field is of type Number (integer)."},
        {utc(2026, 12, 16), FieldType::integer,
         "“Items.f” expects a whole number, but was given the date 2026-12-16T00:00:00.000Z. The field is of type "
         "Number (integer)."},
        {QVariantList{1, 2}, FieldType::text,
         "“Items.f” expects some text, but was given a value of a kind this field cannot hold. The field is of type "
         "Text."},
        {codecText("14:32"), FieldType::time,
         "“Items.f” expects a time like \"14:32:05\", but was given the text “14:32”. The field is of type Time."},
        {codecText("25:00:00"), FieldType::time, nullptr},
        {codecText("yes"), FieldType::boolean, nullptr},
        {codecText("1,5"), FieldType::decimal, nullptr},
        {codecText("abc"), FieldType::amount, nullptr},
        {codecText("16.12.2026"), FieldType::date, nullptr},
        {codecText("2026-02-30"), FieldType::date, nullptr},
        {codecText("2023-02-29"), FieldType::date, nullptr},
        {codecText("2026-13-01"), FieldType::date, nullptr},
        {12.0, FieldType::date, nullptr},
        {codecText("not-a-uuid"), FieldType::uuid, nullptr},
        {QByteArray(16, 'x'), FieldType::uuid, nullptr},
        {codecText("report.pdf"), FieldType::file,
         "“Items.f” expects a path to a file, or base64 content, but was given the text “report.pdf”. The field is "
         "of type File."},
        {codecText("AQID\n"), FieldType::file, nullptr},
        {12.0, FieldType::image, nullptr},
        // Numbers an integer or amount cannot hold are refused, never stored as garbage.
        {std::numeric_limits<double>::infinity(), FieldType::integer, nullptr},
        {codecText("nan"), FieldType::integer, nullptr},
        {1e19, FieldType::integer, nullptr},
        {1e300, FieldType::amount, nullptr},
        {QVariant::fromValue<qint64>(92233720368547759LL), FieldType::amount, nullptr},
        {QVariant::fromValue(std::numeric_limits<quint64>::max()), FieldType::integer, nullptr},
        {codecText("9223372036854775808"), FieldType::integer, nullptr},
        {codecText("inf"), FieldType::amount, nullptr},
    };
    // The field is built with its default name, so each sentence has to begin with “Items.f”. The
    // overflow rows depend on this check: the largest quint64 has to be refused rather than wrap
    // round to -1, and 92233720368547759 as an amount would need 9223372036854775900 minor units,
    // more than a qint64 holds.
    for (const auto &example : cases) {
        const Field field = codecField(example.type);
        const QString sentence = refusal(example.value, field);
        if (example.sentence)
            EXPECT_EQ(sentence, QString::fromUtf8(example.sentence));
        else
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("“Items.f” expects ")))
                << sentence.toStdString() << " for " << FieldCodec::describe(example.value).toStdString();
    }
    // A second name shows that the sentence takes the field's own name and not a fixed one.
    const Field qty = codecField(FieldType::integer, QStringLiteral("qty"));
    EXPECT_EQ(refusal(codecText("abc"), qty),
              QStringLiteral("“Items.qty” expects a whole number, but was given the text “abc”. The field is of type "
                             "Number (integer)."));
}

// The rounding has to follow the decimal digits a person sees, not the binary double behind them.
// 1.005 is held as slightly less than 1.005, so multiplying by 100 and rounding would give 100,
// while 101 is expected here. 2.675 must give 268 for the same reason.
TEST(FieldCodecTest, AmountsInMinorUnitsAreDecimalExact)
{
    // Scales are held between 0 and 6. 12.345 at scale 9 is therefore counted in millionths and
    // gives 12345000, and at scale -3 it is counted in whole units and gives 12.
    const struct {
        double value;
        qint64 scale;
        // Empty where no qint64 can hold the result: 1e17 at scale 2 would need 1e19 units, and
        // not-a-number has no units at all. A value that is merely too small is no failure and
        // gives 0, as 1e-300 does.
        std::optional<qint64> units;
    } cases[] = {
        {12.345, 2, 1235},  {0.1, 2, 10},           {-0.005, 2, -1},   {0.005, 2, 1},
        {7.5, 0, 8},        {-7.5, 0, -8},          {0.004, 2, 0},     {0.0004, 2, 0},
        {1.0000005, 6, 1000001}, {12.345, 9, 12345000}, {12.345, -3, 12}, {0, 2, 0},
        {-0.0, 6, 0},       {1.005, 2, 101},        {2.675, 2, 268},   {92233720368547.75, 2, 9223372036854775},
        {9.2e16, 2, 9200000000000000000},           {-9.2e16, 2, -9200000000000000000},
        {1e17, 2, {}},      {1e300, 0, {}},         {1e-300, 6, 0},
        {std::numeric_limits<double>::quiet_NaN(), 2, {}},
    };
    for (const auto &example : cases)
        EXPECT_EQ(FieldCodec::minorUnits(example.value, example.scale), example.units)
            << example.value << " at scale " << example.scale;

    EXPECT_EQ(store(12.345, FieldType::amount), SQLiteValue::integer(1235));
    // A decimal text is read digit by digit, so amounts past 2^53 keep every digit.
    EXPECT_EQ(store(codecText("90071992547409.93"), FieldType::amount), SQLiteValue::integer(9007199254740993LL));
    // The negative side reaches one unit further than the positive one, so this text lands exactly
    // on the smallest qint64 and must not be refused as an overflow.
    EXPECT_EQ(store(codecText("-92233720368547758.08"), FieldType::amount),
              SQLiteValue::integer(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(store(codecText("12.345"), FieldType::amount), SQLiteValue::integer(1235));
    // The factor obeys the same limits on the scale: 9 counts as 6 and gives a million, -1 counts
    // as 0 and gives 1. Reading and writing have to agree on this, or stored amounts would shift
    // by powers of ten.
    EXPECT_EQ(FieldCodec::factor(codecField(FieldType::amount, QStringLiteral("a"), 9)), 1'000'000.0);
    EXPECT_EQ(FieldCodec::factor(codecField(FieldType::amount, QStringLiteral("a"), -1)), 1.0);
    // Reading divides the stored units by the factor, 1235 / 100 = 12.35.
    EXPECT_EQ(FieldCodec::javaScriptValue(SQLiteValue::integer(1235), codecField(FieldType::amount)), QVariant(12.35));
    // A stored text is taken as minor units as well, so “1250” reads as 12.5 and not as 1250. A
    // text that is no number reads as the null object instead of raising an error.
    EXPECT_EQ(FieldCodec::javaScriptValue(SQLiteValue::text(QStringLiteral("1250")), codecField(FieldType::amount)),
              QVariant(12.5));
    EXPECT_EQ(FieldCodec::javaScriptValue(SQLiteValue::text(QStringLiteral("abc")), codecField(FieldType::amount)),
              FieldCodec::nullObject());
}

// Neither direction may pass through a double, which cannot tell 9007199254740992 from
// 9007199254740993. The largest and smallest qint64 are included because a sign or a limit handled
// in the wrong order shows up there first.
TEST(FieldCodecTest, AmountTextsBothWaysAreExact)
{
    // An exponent moves the decimal point before the scale is applied: 1.5e3 is 1500, which is
    // 150000 at scale 2. Rounding is by halves away from zero, so “.5” at scale 0 is 1. The text
    // has to be a number from start to end; a lone sign, an unfinished exponent or trailing
    // letters give no result, not a partial one.
    const struct {
        const char *text;
        qint64 scale;
        std::optional<qint64> units;
    } readings[] = {
        {"12.345", 2, 1235},
        {"-0.005", 2, -1},
        {"+7.5", 0, 8},
        {"1.5e3", 2, 150000},
        {"1E-2", 2, 1},
        {".5", 0, 1},
        {"90071992547409.93", 2, 9007199254740993LL},
        {"92233720368547758.07", 2, std::numeric_limits<qint64>::max()},
        {"92233720368547758.08", 2, {}},
        {"-92233720368547758.08", 2, std::numeric_limits<qint64>::min()},
        {"", 2, {}},
        {"-", 2, {}},
        {"1,5", 2, {}},
        {"1.2.3", 2, {}},
        {"12abc", 2, {}},
        {"1e", 2, {}},
        {"1e5x", 2, {}},
        {"e5", 2, {}},
    };
    for (const auto &example : readings)
        EXPECT_EQ(FieldCodec::exactMinorUnits(QString::fromLatin1(example.text), example.scale), example.units)
            << example.text;

    // The text carries as many decimals as the limited scale, padded with zeros: -5 at scale 2 is
    // -0.05, where the sign must survive although the whole part is 0. 7 at scale 9 is written
    // with six decimals, as 0.000007.
    const struct {
        qint64 units;
        qint64 scale;
        const char *text;
    } writings[] = {
        {1999, 2, "19.99"},
        {-5, 2, "-0.05"},
        {0, 2, "0.00"},
        {5, 0, "5"},
        {7, 9, "0.000007"},
        {9007199254740993LL, 2, "90071992547409.93"},
        {std::numeric_limits<qint64>::max(), 2, "92233720368547758.07"},
        {std::numeric_limits<qint64>::min(), 2, "-92233720368547758.08"},
        {std::numeric_limits<qint64>::min(), 0, "-9223372036854775808"},
    };
    for (const auto &example : writings) {
        EXPECT_EQ(FieldCodec::amountText(example.units, example.scale), QString::fromLatin1(example.text));
        // Reading the text back at the same scale must return the same units. This holds for the
        // smallest qint64 too, whose positive counterpart does not exist.
        EXPECT_EQ(FieldCodec::exactMinorUnits(QString::fromLatin1(example.text), example.scale), example.units);
    }
}

// Reading never refuses: a stored value that does not fit its field yields an empty result. Which
// kind depends on the field type. Text, integer, decimal and file fields give an unset QVariant,
// while date and uuid fields give the null object, and callers can tell the two apart.
TEST(FieldCodecTest, ReadsStoredValuesBackPerFieldType)
{
    const QByteArray id = QByteArray::fromHex("6f9619ff8b86d011b42d00c04fc964ff");
    // Reading differs from storing in places. A stored 2.9 in an integer field is cut to 2,
    // whereas 2.5 from a script is rounded to 3 when stored. A stored real 100 reads as “100.0” in
    // a text field, whereas the script number 42 is stored there as “42”. The text “yes” in a
    // boolean field reads as false, whereas storing it is refused.
    const struct {
        const char *what;
        SQLiteValue stored;
        FieldType type;
        QVariant value;
    } cases[] = {
        {"text", SQLiteValue::text(QStringLiteral("abc")), FieldType::text, QStringLiteral("abc")},
        {"integer as text", SQLiteValue::integer(42), FieldType::text, QStringLiteral("42")},
        {"real as text", SQLiteValue::real(100), FieldType::text, QStringLiteral("100.0")},
        {"blob as text", SQLiteValue::blob("x"), FieldType::text, QVariant()},
        {"integer", SQLiteValue::integer(42), FieldType::integer, QVariant::fromValue<qint64>(42)},
        {"real into integer", SQLiteValue::real(2.9), FieldType::integer, QVariant::fromValue<qint64>(2)},
        {"bad integer text", SQLiteValue::text(QStringLiteral("12.0")), FieldType::integer, QVariant()},
        {"decimal", SQLiteValue::real(2.5), FieldType::decimal, 2.5},
        {"decimal from integer", SQLiteValue::integer(3), FieldType::decimal, 3.0},
        {"decimal comma text", SQLiteValue::text(QStringLiteral("1,5")), FieldType::decimal, QVariant()},
        {"date", SQLiteValue::text(QStringLiteral("2026-12-16")), FieldType::date, utc(2026, 12, 16)},
        {"bad date", SQLiteValue::text(QStringLiteral("16.12.2026")), FieldType::date, FieldCodec::nullObject()},
        {"blob date", SQLiteValue::blob("x"), FieldType::date, FieldCodec::nullObject()},
        {"timestamp", SQLiteValue::text(QStringLiteral("2026-12-16T14:32:05.250Z")), FieldType::timestamp,
         utc(2026, 12, 16, 14, 32, 5, 250)},
        {"time", SQLiteValue::text(QStringLiteral("14:32:05")), FieldType::time, QStringLiteral("14:32:05")},
        {"boolean 1", SQLiteValue::integer(1), FieldType::boolean, true},
        {"boolean text 1", SQLiteValue::text(QStringLiteral("1")), FieldType::boolean, true},
        {"boolean text yes", SQLiteValue::text(QStringLiteral("yes")), FieldType::boolean, false},
        {"uuid", SQLiteValue::blob(id), FieldType::uuid, QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")},
        {"short uuid blob", SQLiteValue::blob(id.left(15)), FieldType::uuid, FieldCodec::nullObject()},
        {"number in a file field", SQLiteValue::integer(3), FieldType::file, QVariant()},
    };
    for (const auto &example : cases)
        EXPECT_EQ(FieldCodec::javaScriptValue(example.stored, codecField(example.type)), example.value) << example.what;

    // These are bare bytes that did not go through StoredFile::storage. They must come back
    // complete as the content of a file without a name.
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a");
    const QVariant read = FieldCodec::javaScriptValue(SQLiteValue::blob(picture), codecField(FieldType::image));
    // Checked first and fatally, because value() on a variant of another type would quietly return
    // an empty StoredFile and the lines below would then complain about the wrong thing.
    ASSERT_EQ(read.metaType(), QMetaType::fromType<StoredFile>());
    EXPECT_EQ(read.value<StoredFile>().bytes, picture);
    EXPECT_EQ(read.value<StoredFile>().name, QString());
}

// The three accepted forms end in the same stored format. A StoredFile keeps its name and type
// inside the blob, while base64 text and raw bytes carry no name and must equal a nameless file
// with the same content.
TEST(FieldCodecTest, FilesFromStoredFilesBase64AndBytes)
{
    const Field file = codecField(FieldType::file, QStringLiteral("Scan"));
    StoredFile named;
    named.name = QStringLiteral("a.png");
    named.type = QStringLiteral("png");
    named.bytes = "abc";
    EXPECT_EQ(FieldCodec::storageValue(QVariant::fromValue(named), file, QStringLiteral("Items")),
              SQLiteValue::blob(named.storage()));

    StoredFile nameless;
    nameless.bytes = QByteArray::fromHex("010203");
    // “AQID” is the base64 form of the bytes 1, 2, 3, so this and the raw bytes below have to
    // produce the same blob.
    EXPECT_EQ(FieldCodec::storageValue(QStringLiteral("AQID"), file, QStringLiteral("Items")),
              SQLiteValue::blob(nameless.storage()));
    EXPECT_EQ(FieldCodec::storageValue(QByteArray::fromHex("010203"), file, QStringLiteral("Items")),
              SQLiteValue::blob(nameless.storage()));
}

TEST(FieldCodecTest, PathsAreReadOnlyForScriptsAndForms)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("scan.pdf"), "%PDF");
    const QString path = folder.filePath(QStringLiteral("scan.pdf"));
    const Field scan = codecField(FieldType::file, QStringLiteral("Scan"));

    // With scriptOrForm the file is opened while the value is being stored, and its content goes
    // into the blob together with its name. The database holds a copy, not a reference to the
    // path.
    const SQLiteValue stored =
        FieldCodec::storageValue(path, scan, QStringLiteral("Items"), FieldCodec::ValueSource::scriptOrForm);
    const StoredFile file = StoredFile::read(stored.asBlob());
    EXPECT_EQ(file.name, QStringLiteral("scan.pdf"));
    EXPECT_EQ(file.bytes, QByteArray("%PDF"));

    // From an import or a client the same text is no path: it is not base64 either.
    EXPECT_EQ(refusal(path, scan),
              QStringLiteral("“Items.Scan” expects a path to a file, or base64 content, but was given the text “")
                  + path + QStringLiteral("”. The field is of type File."));
    // A path that happens to be valid base64 is read as content, never as a file.
    const SQLiteValue content = FieldCodec::storageValue(QStringLiteral("/etc"), scan, QStringLiteral("Items"));
    EXPECT_EQ(StoredFile::read(content.asBlob()).bytes, QByteArray::fromBase64("/etc"));

    // A path that cannot be read gets its own sentence, which names the path and the field and
    // says that the old value stays.
    EXPECT_EQ(refusal(QStringLiteral("/x/missing.pdf"), scan, FieldCodec::ValueSource::scriptOrForm),
              QStringLiteral("“/x/missing.pdf” could not be read, so “Scan” was left as it was."));

    const QString big = folder.filePath(QStringLiteral("big.bin"));
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    // Resizing gives the file a length one byte over the limit without writing that much content.
    // A file that is too large is reported with the same sentence as a missing one.
    ASSERT_TRUE(bigFile.resize(StoredFile::largestFile + 1));
    bigFile.close();
    EXPECT_EQ(refusal(big, scan, FieldCodec::ValueSource::scriptOrForm),
              QStringLiteral("“") + big + QStringLiteral("” could not be read, so “Scan” was left as it was."));

    // A leading tilde is the home folder.
    const QByteArray home = qgetenv("HOME");
    // The home folder is pointed at the temporary one so that ~/scan.pdf finds the file written
    // above. The environment belongs to the whole process, so the old value goes back right after
    // the one call that needs the change.
    qputenv("HOME", folder.path().toUtf8());
    const SQLiteValue fromHome = FieldCodec::storageValue(QStringLiteral("~/scan.pdf"), scan, QStringLiteral("Items"),
                                                          FieldCodec::ValueSource::scriptOrForm);
    qputenv("HOME", home);
    EXPECT_EQ(StoredFile::read(fromHome.asBlob()).name, QStringLiteral("scan.pdf"));
}

// These phrases are put into the refusal sentences after “was given”. Booleans are described as
// numbers, so true is “the value 1”, and a whole double loses its fraction, so 3.0 is “3”. 1e15 is
// already written with an exponent, while 0.1 must not show the digits of its binary form.
TEST(FieldCodecTest, DescriptionsForMessages)
{
    EXPECT_EQ(FieldCodec::describe(QVariant()), QStringLiteral("nothing"));
    EXPECT_EQ(FieldCodec::describe(FieldCodec::nullObject()), QStringLiteral("nothing"));
    EXPECT_EQ(FieldCodec::describe(true), QStringLiteral("the value 1"));
    EXPECT_EQ(FieldCodec::describe(2.5), QStringLiteral("the value 2.5"));
    EXPECT_EQ(FieldCodec::describe(3.0), QStringLiteral("the value 3"));
    EXPECT_EQ(FieldCodec::describeNumber(-7), QStringLiteral("-7"));
    EXPECT_EQ(FieldCodec::describeNumber(1e15), QStringLiteral("1e+15"));
    EXPECT_EQ(FieldCodec::describeNumber(0.1), QStringLiteral("0.1"));
}
