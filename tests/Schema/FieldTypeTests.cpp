/*
 * Checks the field type value against hand-written tables of expected facts, so that a change to a
 * stored name, label, symbol or SQLite class shows up here. Three independent tests cover identity
 * and conversion to and from text and JSON, which type changes lose data, and picking a type by
 * typing a letter. All of them lean on the list of cases and its order, which the first test pins
 * down and the last one depends on for its wrap-around.
 */
#include "Schema/FieldType.h"
#include "Support/BrevastolError.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(FieldType, CasesAndTheirFacts)
{
    // Rows stand in the same order as allCases(), because the loop compares the two by index; a
    // new type needs its row at the matching place and a new count below.
    struct Row {
        FieldType type;
        const char *raw;
        const char *display;
        const char *symbol;
        const char *storage;
    } rows[] = {
        {FieldType::text, "text", "Text", "textformat", "TEXT"},
        {FieldType::integer, "integer", "Number (integer)", "number", "INTEGER"},
        {FieldType::decimal, "decimal", "Number (decimal)", "textformat.123", "REAL"},
        {FieldType::amount, "amount", "Amount", "eurosign", "INTEGER"},
        {FieldType::date, "date", "Date", "calendar", "TEXT"},
        {FieldType::time, "time", "Time", "clock", "TEXT"},
        {FieldType::timestamp, "timestamp", "Timestamp", "calendar.badge.clock", "TEXT"},
        {FieldType::boolean, "boolean", "Yes/No", "checkmark.square", "INTEGER"},
        {FieldType::image, "image", "Image", "photo", "BLOB"},
        {FieldType::file, "file", "File", "doc", "BLOB"},
        {FieldType::uuid, "uuid", "Unique identifier", "key", "BLOB"},
    };
    const QList<FieldType> all = FieldType::allCases();
    // A fatal assertion, since the loop reads all[i] up to index 10 and must not run past a
    // shorter list.
    ASSERT_EQ(all.size(), 11);
    for (int i = 0; i < 11; ++i) {
        const Row &row = rows[i];
        EXPECT_TRUE(all[i] == row.type);
        EXPECT_EQ(row.type.rawValue(), QLatin1String(row.raw));
        EXPECT_EQ(row.type.displayName(), QLatin1String(row.display));
        EXPECT_EQ(row.type.symbol(), QLatin1String(row.symbol));
        EXPECT_EQ(row.type.storageClass(), QLatin1String(row.storage));
        EXPECT_TRUE(FieldType::fromRawValue(QLatin1String(row.raw)) == row.type);
        EXPECT_TRUE(FieldType::fromJson(row.type.toJson()) == row.type);
    }
    // Raw values are matched with case, so Text is not text, and a null string gives no type
    // either.
    EXPECT_FALSE(FieldType::fromRawValue(QStringLiteral("Text")));
    EXPECT_FALSE(FieldType::fromRawValue(QString()));
    // Unlike fromRawValue, which returns an empty result, fromJson throws, both for an unknown
    // string and for a value that is not a string.
    EXPECT_THROW(FieldType::fromJson(QStringLiteral("money")), BrevastolError);
    EXPECT_THROW(FieldType::fromJson(3), BrevastolError);
    // The hash is that of the raw string, not of the enum's number.
    EXPECT_EQ(qHash(FieldType(FieldType::uuid)), qHash(QStringLiteral("uuid")));
}

TEST(FieldType, ConversionLosesData)
{
    using F = FieldType;
    // Takes the complete set of harmless targets for one source type and tests it against all
    // eleven, so a pair left out of the list must report loss. For integer, four targets are
    // harmless (itself and the three listed) and seven are not.
    const auto lossless = [](F from, std::initializer_list<F::Case> targets) {
        for (F target : F::allCases()) {
            const bool expectedSafe = target == from || std::find(targets.begin(), targets.end(), target) != targets.end();
            EXPECT_EQ(from.conversionLosesData(target), !expectedSafe)
                << from.rawValue().toStdString() << " → " << target.rawValue().toStdString();
        }
    };
    lossless(F::integer, {F::text, F::decimal, F::amount});
    for (F type : {F::decimal, F::amount, F::date, F::time, F::timestamp, F::uuid})
        lossless(type, {F::text});
    lossless(F::boolean, {F::text, F::integer});
    for (F type : {F::text, F::image, F::file})
        lossless(type, {});
    // Spelled out once more because the relation has a direction: boolean to integer keeps the
    // value, integer to boolean does not.
    EXPECT_TRUE(F(F::text).conversionLosesData(F::integer));
    EXPECT_FALSE(F(F::boolean).conversionLosesData(F::integer));
    EXPECT_TRUE(F(F::integer).conversionLosesData(F::boolean));
    EXPECT_TRUE(F(F::image).conversionLosesData(F::text));
}

TEST(FieldType, NextCyclesThroughTypesByTheirFirstLetter)
{
    using F = FieldType;
    // Letters match the display name without regard to case: n finds Number (decimal) and Y finds
    // Yes/No, although the raw values are decimal and boolean. The search starts after the current
    // type and wraps, so t leads from timestamp back to text, and amount, the sole match for a,
    // gives itself.
    struct Case {
        F current;
        const char *letter;
        std::optional<F> expected;
    } cases[] = {
        {F::text, "t", F::time},       {F::time, "t", F::timestamp}, {F::timestamp, "t", F::text},
        {F::integer, "n", F::decimal}, {F::decimal, "n", F::integer}, {F::uuid, "T", F::text},
        {F::text, "z", std::nullopt},  {F::amount, "a", F::amount},  {F::date, "Y", F::boolean},
    };
    for (const Case &c : cases) {
        const auto next = F::next(c.current, QLatin1String(c.letter));
        EXPECT_EQ(next.has_value(), c.expected.has_value()) << c.letter;
        if (next && c.expected) {
            EXPECT_EQ(next->rawValue(), c.expected->rawValue()) << c.current.rawValue().toStdString() << " " << c.letter;
        }
    }
}
