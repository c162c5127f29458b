/*
 * Pins down how the text of one imported cell becomes the value stored for a field, and which
 * sentence is given when it cannot. Tables of cells run through CellParsing::parse and are
 * compared with the value expected for the field's type and scale. Refused cells go through
 * refusal, which turns the exception into its text. The last test makes sure that a cell naming a
 * local file is never replaced by that file's contents.
 */
#include "Data/StoredFile.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"
#include "Transfer/Formats/CellParsing.h"

#include <gtest/gtest.h>

#include <limits>

using namespace brevastol;

namespace {

// The name f, with the table name Items passed by parse, gives the “Items.f” that refusals begin
// with. scale is the number of decimals an amount keeps: at 2, an amount of 1.50 is stored as the
// integer 150.
Field makeField(FieldType type, qint64 scale = 2)
{
    Field field;
    field.id = QStringLiteral("f");
    field.name = QStringLiteral("f");
    field.type = type;
    field.scale = scale;
    return field;
}

SQLiteValue parse(const char *cell, FieldType type, std::optional<QString> dateFormat = std::nullopt)
{
    return CellParsing::parse(QString::fromUtf8(cell), makeField(type), QStringLiteral("Items"), dateFormat);
}

// Returns the sentence of a refused cell, or “(stored)” when the cell was accepted, so that an
// unexpected success shows up in the comparison. Exceptions of another type pass through and fail
// the test.
QString refusal(const char *cell, FieldType type)
{
    try {
        parse(cell, type);
    } catch (const BrevastolError &error) {
        EXPECT_FALSE(error.technicalDetail().has_value());
        return error.englishMessage();
    }
    return QStringLiteral("(stored)");
}

} // namespace

TEST(CellParsingTest, ConvertsCellsPerFieldType)
{
    // “12,7” is 12.7 and rounds to 13. “€ 12,345” is 12.345, not twelve thousand: at scale 2 that
    // is 1234.5 hundredths, stored as 1235. An ISO date is read even when another format is given.
    // The timestamp at 10:30 with offset +0100 is stored in UTC as 09:30. “ Nein ” is trimmed,
    // while a text field keeps its outer spaces.
    const struct {
        const char *cell;
        FieldType type;
        SQLiteValue stored;
        std::optional<QString> dateFormat = std::nullopt;
    } cases[] = {
        {"12,7", FieldType::integer, SQLiteValue::integer(13)},
        {"1.234,56", FieldType::decimal, SQLiteValue::real(1234.56)},
        {"€ 12,345", FieldType::amount, SQLiteValue::integer(1235)},
        {"ja", FieldType::boolean, SQLiteValue::integer(1)},
        {" Nein ", FieldType::boolean, SQLiteValue::integer(0)},
        {"15.01.2024", FieldType::date, SQLiteValue::text(QStringLiteral("2024-01-15"))},
        {"2024-01-15", FieldType::date, SQLiteValue::text(QStringLiteral("2024-01-15")), QStringLiteral("dd/MM/yyyy")},
        {"15/01/2024", FieldType::date, SQLiteValue::text(QStringLiteral("2024-01-15")), QStringLiteral("dd/MM/yyyy")},
        {"04 August 2026", FieldType::date, SQLiteValue::text(QStringLiteral("2026-08-04")), QStringLiteral("dd MMMM yyyy")},
        {"14:32:05", FieldType::time, SQLiteValue::text(QStringLiteral("14:32:05"))},
        {"2024-01-15 10:30:00", FieldType::time, SQLiteValue::text(QStringLiteral("10:30:00"))},
        {"2024-01-15T10:30:00.250+0100", FieldType::timestamp,
         SQLiteValue::text(QStringLiteral("2024-01-15T09:30:00.250Z"))},
        {" text kept as is ", FieldType::text, SQLiteValue::text(QStringLiteral(" text kept as is "))},
        {"6F9619FF-8B86-D011-B42D-00C04FC964FF", FieldType::uuid,
         SQLiteValue::blob(QByteArray::fromHex("6f9619ff8b86d011b42d00c04fc964ff"))},
    };
    for (const auto &example : cases)
        EXPECT_EQ(parse(example.cell, example.type, example.dateFormat), example.stored) << example.cell;
}

// Whole numbers go in exactly as written, never through a double: beyond 2^53 a double
// would change them, and the largest ones it would round out of range.
TEST(CellParsingTest, WholeNumbersAreReadExactly)
{
    Field cents = makeField(FieldType::amount, 2);
    Field units = makeField(FieldType::amount, 0);
    // 92233720368547758 at scale 2 becomes 9223372036854775800, seven short of the largest qint64,
    // and adding .07 reaches it exactly. The lowest qint64 has no positive counterpart, so its
    // digits cannot be read first and negated afterwards in that type. 0.125 is 12.5 hundredths
    // and rounds to 13. The decimal field stores a double, so there 2^53 + 1 becomes 2^53.
    const struct {
        const char *cell;
        Field field;
        SQLiteValue stored;
    } cases[] = {
        {"9223372036854775807", makeField(FieldType::integer), SQLiteValue::integer(std::numeric_limits<qint64>::max())},
        {"-9223372036854775808", makeField(FieldType::integer), SQLiteValue::integer(std::numeric_limits<qint64>::min())},
        {"-9007199254740993", makeField(FieldType::integer), SQLiteValue::integer(-9007199254740993LL)},
        {" 9007199254740993\t", makeField(FieldType::integer), SQLiteValue::integer(9007199254740993LL)},
        {"+42", makeField(FieldType::integer), SQLiteValue::integer(42)},
        {"007", makeField(FieldType::integer), SQLiteValue::integer(7)},
        {"9007199254740993", units, SQLiteValue::integer(9007199254740993LL)},
        {"92233720368547758", cents, SQLiteValue::integer(9223372036854775800LL)},
        {"-92233720368547758", cents, SQLiteValue::integer(-9223372036854775800LL)},
        // So is a plain decimal amount, whatever its number of digits.
        {"92233720368547758.07", cents, SQLiteValue::integer(std::numeric_limits<qint64>::max())},
        {"-92233720368547758.08", cents, SQLiteValue::integer(std::numeric_limits<qint64>::min())},
        {" 90071992547409.93 ", cents, SQLiteValue::integer(9007199254740993LL)},
        {"0.125", cents, SQLiteValue::integer(13)},
        // A fraction or an exponent still reads as a number, through a double.
        {"1e3", makeField(FieldType::integer), SQLiteValue::integer(1000)},
        {"2.5", makeField(FieldType::integer), SQLiteValue::integer(3)},
        {"9007199254740993", makeField(FieldType::decimal), SQLiteValue::real(9007199254740992.0)},
    };
    // Calls the parser directly, as the helper parse builds its own field and would lose the scale
    // of units.
    for (const auto &example : cases)
        EXPECT_EQ(CellParsing::parse(QString::fromUtf8(example.cell), example.field, QStringLiteral("Items")), example.stored)
            << example.cell;
    // Beyond the range the field is refused, not rounded.
    EXPECT_TRUE(refusal("9223372036854775808", FieldType::integer).startsWith(QStringLiteral("“Items.f” expects a whole number")));
    // Fits a qint64 as written, but not once scaled: times 100 it is 9223372036854775900, above
    // the limit of 9223372036854775807.
    EXPECT_TRUE(refusal("92233720368547759", FieldType::amount).startsWith(QStringLiteral("“Items.f” expects an amount")));
}

TEST(CellParsingTest, RefusesWithTheImportSentences)
{
    EXPECT_EQ(refusal("twelve", FieldType::integer), QStringLiteral("“twelve” is not a number."));
    EXPECT_EQ(refusal("tomorrow", FieldType::date),
              QStringLiteral("“tomorrow” is not a date Brevastol recognizes. Dates are read as 2026-08-04, 04.08.2026 "
                             "or 08/04/2026."));
    // Well formed, but not a day of the calendar; it must not roll over into March.
    EXPECT_EQ(refusal("31.02.2024", FieldType::date),
              QStringLiteral("“31.02.2024” is not a date Brevastol recognizes. Dates are read as 2026-08-04, "
                             "04.08.2026 or 08/04/2026."));
    // An unknown word is refused, not taken for a no.
    EXPECT_EQ(refusal("vielleicht", FieldType::boolean),
              QStringLiteral("“vielleicht” is not a yes or a no. Yes, true, 1, ja and x all count as yes."));
    // Numbers the field cannot hold are the codec's own refusal, not a crash.
    EXPECT_TRUE(refusal("1e300", FieldType::amount).startsWith(QStringLiteral("“Items.f” expects an amount")));
}

TEST(CellParsingTest, PictureAndFileCellsAreContentNeverLocalPaths)
{
    test::TemporaryFolder folder;
    // The file really exists, so a parser that opened paths would store its contents instead of
    // refusing.
    folder.writeFile(QStringLiteral("secret.key"), "private");
    const QByteArray path = folder.filePath(QStringLiteral("secret.key")).toUtf8();
    EXPECT_TRUE(refusal(path.constData(), FieldType::file).startsWith(QStringLiteral("“Items.f” expects a path")));
    EXPECT_TRUE(refusal("~/secret.key", FieldType::image).startsWith(QStringLiteral("“Items.f” expects a path")));

    // Base64 of a JPEG begins with "/9j/": it is content.
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46");
    // The temporary Base64 array lives until the end of the full expression, so the pointer holds
    // for the whole call.
    const SQLiteValue stored = parse(jpeg.toBase64().constData(), FieldType::image);
    EXPECT_EQ(StoredFile::read(stored.asBlob()).bytes, jpeg);
}
