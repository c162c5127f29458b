/*
 * Pins down the text search behind the find bar without any widget: which places match, which one
 * comes next, and what the counter says. Places are a start and a length in UTF-16 units, and the
 * index chosen by next or indexOf is what countText turns into a position for the reader.
 */
#include "QtPrinting.h"
#include "scripteditor/ScriptFind.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(ScriptFind, FindsEveryPlaceIgnoringCase)
{
    struct Case {
        QString text;
        QString needle;
        QList<TextRange> places;
    };
    // Ignoring case does not change lengths: "ß" is not treated as "ss", so STRASSE finds nothing
    // while STRAßE does. With the emoji at 0 and 1 and a space at 2, the first match starts at 3
    // and the second, seven units on, at 10. An empty needle matches nowhere.
    const QList<Case> cases = {
        {QStringLiteral("let total = Total + TOTAL;"), QStringLiteral("total"), {{4, 5}, {12, 5}, {20, 5}}},
        // Places never overlap: the next search starts behind the last place found.
        {QStringLiteral("aaaa"), QStringLiteral("aa"), {{0, 2}, {2, 2}}},
        {QStringLiteral("log(x);"), QString(), {}},
        {QStringLiteral("log(x);"), QStringLiteral("y"), {}},
        // Offsets count UTF-16 units: the emoji before the word takes two.
        {QStringLiteral("\U0001F600 Straße"), QStringLiteral("STRASSE"), {}},
        {QStringLiteral("\U0001F600 Straße straße"), QStringLiteral("STRAßE"), {{3, 6}, {10, 6}}},
        {QStringLiteral("a\nb\na"), QStringLiteral("a"), {{0, 1}, {4, 1}}},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(ScriptFind::matches(entry.text, entry.needle), entry.places) << entry.text.toStdString() << " / " << entry.needle.toStdString();
}

TEST(ScriptFind, GoesToTheNextPlaceAroundTheEnd)
{
    const QList<TextRange> places = {{2, 3}, {10, 3}, {20, 3}};
    struct Case {
        qsizetype from;
        bool backwards;
        qsizetype index;
    };
    // Forwards takes the first place that starts at or after from: 2 gives index 0, 3 gives index
    // 1. Backwards takes the last place that ends at or before it: the third ends at 23, so 23
    // gives index 2 and 22 only index 1.
    const QList<Case> cases = {
        {0, false, 0},  {2, false, 0},  {3, false, 1},  {13, false, 2},
        {21, false, 0}, // past the last place: around to the first
        {23, true, 2},  {22, true, 1},  {10, true, 0},
        {4, true, 2}, // before the first place ends: around to the last
    };
    for (const Case &entry : cases)
        EXPECT_EQ(ScriptFind::next(places, entry.from, entry.backwards), entry.index)
            << entry.from << (entry.backwards ? " backwards" : " forwards");
    // With no places there is nothing to wrap around to, so the answer is empty instead of an
    // index.
    EXPECT_FALSE(ScriptFind::next({}, 0, false));
    EXPECT_EQ(ScriptFind::indexOf(places, {10, 3}), 1);
    // Start and length must both agree; a selection that covers part of a match is not that match.
    EXPECT_FALSE(ScriptFind::indexOf(places, {10, 2}));
}

TEST(ScriptFind, SaysWhereItStands)
{
    EXPECT_EQ(ScriptFind::countText(QString(), 0, std::nullopt), QString());
    EXPECT_EQ(ScriptFind::countText(QStringLiteral("x"), 0, std::nullopt), QStringLiteral("Not found"));
    EXPECT_EQ(ScriptFind::countText(QStringLiteral("x"), 1, std::nullopt), QStringLiteral("1 match"));
    EXPECT_EQ(ScriptFind::countText(QStringLiteral("x"), 12, std::nullopt), QStringLiteral("12 matches"));
    // The index counts from 0 and the text from 1, so index 2 reads as the third.
    EXPECT_EQ(ScriptFind::countText(QStringLiteral("x"), 12, 2), QStringLiteral("3 of 12"));
}
