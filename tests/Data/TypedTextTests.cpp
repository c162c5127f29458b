/*
 * Checks how text typed into a cell becomes a value, for the different field types and under
 * German and US English locales. TypedText::value() takes the text, the field and a table name,
 * and either returns a value or throws an error whose sentence names the cell. typedRefusal()
 * turns that error into text the tests can compare. date() and timestamp() are also called
 * directly, where text that cannot be read gives nullopt instead of an error. The default locale
 * is shared by the whole process, so the fixture puts it back after each test.
 */
#include "Data/FieldCodec.h"
#include "Data/Queries/TypedText.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Id and name are the same text, and the name shows up in refusals: "qty" in the table Items is
// reported as “Items.qty”.
Field typedField(FieldType type, const QString &name = QStringLiteral("f"), qint64 scale = 2)
{
    Field field;
    field.id = name;
    field.name = name;
    field.type = type;
    field.scale = scale;
    return field;
}

// Typed days are expected as midnight UTC, so the results do not depend on the time zone of the
// machine.
QDateTime typedUtc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The year expected for a typed day and month without one, taken in UTC like the dates themselves.
int thisYear() { return QDateTime::currentDateTimeUtc().date().year(); }

// Returns the sentence of the refusal, or "(accepted)" when no error came, so a wrongly accepted
// text fails the comparison with a readable message. Exceptions of other types pass through and
// fail the test.
QString typedRefusal(const QString &text, const Field &field)
{
    try {
        TypedText::value(text, field, QStringLiteral("Items"));
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(accepted)");
}

// The user's locale for one test.
class TypedTextTest : public ::testing::Test {
protected:
    // QLocale::setDefault() acts on the whole process; without this a German locale would leak
    // into the tests that run next.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    static void useLocale(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
};

} // namespace

// Blank includes tabs and line breaks. The invalid QVariant stands for an empty cell, and it is
// expected even for image and file fields, which refuse other typed text.
TEST_F(TypedTextTest, BlankTextClearsEveryCell)
{
    for (FieldType type : FieldType::allCases()) {
        EXPECT_FALSE(TypedText::value(QStringLiteral(" \t\n "), typedField(type), QStringLiteral("Items")).isValid())
            << type.rawValue().toStdString();
    }
}

TEST_F(TypedTextTest, NumbersInTheUsersHabits)
{
    useLocale(QLocale::English, QLocale::UnitedStates);
    const Field quantity = typedField(FieldType::integer, QStringLiteral("qty"));
    // The comma counts as a decimal separator although US English uses it for grouping. The value
    // stays 12.5 even for an integer field; rounding to 13 happens later, in
    // FieldCodec::storageValue().
    const QVariant twelveAndAHalf = TypedText::value(QStringLiteral("12,5"), quantity, QStringLiteral("Items"));
    EXPECT_EQ(twelveAndAHalf, QVariant(12.5));
    EXPECT_EQ(FieldCodec::storageValue(twelveAndAHalf, quantity, QStringLiteral("Items")), SQLiteValue::integer(13));
    // The currency sign is ignored, and the German grouping is understood under the US locale: the
    // dot groups and the comma separates the decimals.
    EXPECT_EQ(TypedText::value(QStringLiteral("€ 1.234,50"), typedField(FieldType::amount), QStringLiteral("Items")),
              QVariant(1234.5));

    EXPECT_EQ(typedRefusal(QStringLiteral("abc"), quantity),
              QStringLiteral("“abc” is not a number. “Items.qty” holds number (integer) — type it like 12."));
    EXPECT_EQ(typedRefusal(QStringLiteral("abc"), typedField(FieldType::amount, QStringLiteral("price"), 2)),
              QStringLiteral("“abc” is not a number. “Items.price” holds amount — type it like 1,234.50."));
    // The example number in the sentence follows the field's scale, but keeps one decimal at scale
    // 0. Scale 2 gives 1,234.50, and scale 3 gives 1.234,500 under the German locale below.
    EXPECT_EQ(typedRefusal(QStringLiteral("abc"), typedField(FieldType::amount, QStringLiteral("price"), 0)),
              QStringLiteral("“abc” is not a number. “Items.price” holds amount — type it like 1,234.5."));

    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_TRUE(typedRefusal(QStringLiteral("abc"), typedField(FieldType::decimal, QStringLiteral("d"), 3))
                    .endsWith(QStringLiteral("type it like 1.234,500.")));
}

TEST_F(TypedTextTest, YesAndNoAsWordsOrSymbols)
{
    const Field done = typedField(FieldType::boolean, QStringLiteral("done"));
    // English and German words are accepted in any of the spellings shown, without choosing a
    // locale first. The symbols lie outside Latin-1, so the texts must be read as UTF-8.
    for (const char *yes : {"YES", "Ja", "✔", "✓", "x", "wahr"})
        EXPECT_EQ(TypedText::value(QString::fromUtf8(yes), done, QStringLiteral("Items")), QVariant(true)) << yes;
    for (const char *no : {"—", "Nein", "-", "0", "falsch"})
        EXPECT_EQ(TypedText::value(QString::fromUtf8(no), done, QStringLiteral("Items")), QVariant(false)) << no;
    const QString sentence = typedRefusal(QStringLiteral("maybe"), done);
    // The name of the type is taken from displayName() and put in place of "yes/no", so this check
    // follows the name the program shows. The words before it, “is not yes or no”, contain no
    // slash and are left alone.
    EXPECT_EQ(sentence, QStringLiteral("“maybe” is not yes or no. “Items.done” holds yes/no — type it like ✓, yes, 1 "
                                       "— or —, no, 0.")
                            .replace(QStringLiteral("yes/no"), typedField(FieldType::boolean).type.displayName().toLower()));
}

TEST_F(TypedTextTest, DaysInTheUsersOwnFormThenFixedPatternsThenDayAndMonth)
{
    useLocale(QLocale::German, QLocale::Germany);
    const struct {
        const char *text;
        std::optional<QDateTime> day;
    } cases[] = {
        {"16.12.2026", typedUtc(2026, 12, 16)},
        {"1.2.2026", typedUtc(2026, 2, 1)},
        {"16. Dez. 2026", typedUtc(2026, 12, 16)},
        {"16. Dezember 2026", typedUtc(2026, 12, 16)},
        {"2026-12-16", typedUtc(2026, 12, 16)},
        {"12/31/2024", typedUtc(2024, 12, 31)},
        {"24.12", typedUtc(thisYear(), 12, 24)},
        {"24/12", typedUtc(thisYear(), 12, 24)},
        {"24-12", typedUtc(thisYear(), 12, 24)},
        {"24.12.", typedUtc(thisYear(), 12, 24)},
        {"1.1", typedUtc(thisYear(), 1, 1)},
        // A typed day and month must exist: no month 24, no 31st of February.
        {"12/24", std::nullopt},
        {"31.02", std::nullopt},
        {"0.5", std::nullopt},
        {"32.1", std::nullopt},
        {"24.12.25.1", std::nullopt},
        {"2026-12-24-1", std::nullopt},
        {"31.02.2026", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const auto &example : cases)
        EXPECT_EQ(TypedText::date(QString::fromUtf8(example.text)), example.day) << example.text;

    useLocale(QLocale::English, QLocale::UnitedStates);
    // The same method now follows the US order, so month-first dates and English month names are
    // read.
    EXPECT_EQ(TypedText::date(QStringLiteral("12/16/2026")), typedUtc(2026, 12, 16));
    EXPECT_EQ(TypedText::date(QStringLiteral("Dec 16, 2026")), typedUtc(2026, 12, 16));
    EXPECT_EQ(TypedText::date(QStringLiteral("December 16, 2026")), typedUtc(2026, 12, 16));
    // Not written by any English style: the fixed patterns read it day first.
    EXPECT_EQ(TypedText::date(QStringLiteral("03/04/2024")), typedUtc(2024, 4, 3));
    // Without leading zeros the text matches the US short form and is read month first, as 4
    // March, unlike the line above.
    EXPECT_EQ(TypedText::date(QStringLiteral("3/4/2024")), typedUtc(2024, 3, 4));

    const Field due = typedField(FieldType::date, QStringLiteral("due"));
    // Goes through value() instead of date(), which shows that surrounding spaces are removed
    // first and that the result is a QDateTime inside the QVariant.
    EXPECT_EQ(TypedText::value(QStringLiteral(" 24.12 "), due, QStringLiteral("Items")), QVariant(typedUtc(thisYear(), 12, 24)));
    const QString sentence = typedRefusal(QStringLiteral("12/24"), due);
    // Checks the start of the sentence and leaves the example date at its end open.
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("“12/24” is not a date. “Items.due” holds date — type it like ")))
        << sentence.toStdString();
}

TEST_F(TypedTextTest, DatesAndTimes)
{
    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("16.12.2026, 14:30")), typedUtc(2026, 12, 16, 14, 30));
    // Built in full because typedUtc() has no argument for seconds.
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("16.12.2026, 14:30:15")), QDateTime(QDate(2026, 12, 16), QTime(14, 30, 15), QTimeZone::utc()));
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("2024-01-15 10:30:00")), typedUtc(2024, 1, 15, 10, 30));
    // A day without a time is accepted as midnight, and a missing year is filled in as it is for
    // dates.
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("16.12.2026")), typedUtc(2026, 12, 16));
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("24.12")), typedUtc(thisYear(), 12, 24));
    // An impossible hour refuses the whole text; it must not fall back to the day alone.
    EXPECT_EQ(TypedText::timestamp(QStringLiteral("16.12.2026, 25:30")), std::nullopt);

    const QString sentence = typedRefusal(QStringLiteral("soon"), typedField(FieldType::timestamp, QStringLiteral("at")));
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("“soon” is not a date and a time. “Items.at” holds ")))
        << sentence.toStdString();
}

TEST_F(TypedTextTest, OtherFieldTypes)
{
    // Time and UUID fields get no format check at this stage: any words come back as text, trimmed
    // at both ends.
    for (FieldType type : {FieldType::text, FieldType::time, FieldType::uuid}) {
        EXPECT_EQ(TypedText::value(QStringLiteral("  anything at all \n"), typedField(type), QStringLiteral("Items")),
                  QVariant(QStringLiteral("anything at all")));
    }
    const Field photo = typedField(FieldType::image, QStringLiteral("photo"));
    // A path is refused like other text, and the sentence points to the cell's menu instead of
    // giving an example to type.
    const QString sentence = typedRefusal(QStringLiteral("/etc/passwd"), photo);
    EXPECT_EQ(sentence, QStringLiteral("“Items.photo” holds a ") + photo.type.displayName().toLower()
                            + QStringLiteral(". Use the cell's own menu to put one in — it cannot be typed."));
    EXPECT_TRUE(typedRefusal(QStringLiteral("x"), typedField(FieldType::file, QStringLiteral("doc")))
                    .endsWith(QStringLiteral("Use the cell's own menu to put one in — it cannot be typed.")));
}

// The locale's formats are made once and kept; a changed locale must still be followed
// from one cell to the next within the same thread.
TEST_F(TypedTextTest, ALocaleChangedBetweenCellsIsFollowed)
{
    const Field day = typedField(FieldType::date);
    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TypedText::date(QStringLiteral("16. Dezember 2026")), typedUtc(2026, 12, 16));
    // The refusals matter as much as the matches: if formats from the other locale were still in
    // use, this text would be read.
    EXPECT_EQ(TypedText::date(QStringLiteral("December 16, 2026")), std::nullopt);
    useLocale(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TypedText::date(QStringLiteral("December 16, 2026")), typedUtc(2026, 12, 16));
    EXPECT_EQ(TypedText::date(QStringLiteral("16. Dezember 2026")), std::nullopt);
    // The first 26 characters are the quoted text, 19 with its quotation marks, followed by " is
    // not". This covers the path through value() as well as date().
    EXPECT_EQ(typedRefusal(QStringLiteral("16. Dezember 2026"), day).left(26), QStringLiteral("“16. Dezember 2026” is not"));
    // Switching back checks that a locale used earlier works again after another one has taken its
    // place.
    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TypedText::value(QStringLiteral("16. Dezember 2026"), day, QStringLiteral("Items")).toDateTime(),
              typedUtc(2026, 12, 16));
}
