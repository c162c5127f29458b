/*
 * Pins down how texts become calendar colours. A text is read as a colour name or as hexadecimal
 * digits, a kind can be hashed to a fixed place in the palette, and resolve joins the two: it
 * tries the record's own colour, then the one chosen for the kind, then the hashed one, and ends
 * at blue.
 */
#include "FormModel/Calendar/CalendarPalette.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(CalendarPalette, NamesAndHexColours)
{
    // A null expectation means the text gives no swatch. Blanks around a name and its case do not
    // matter; a short colour has its digits doubled, so #abc becomes #AABBCC, but four digits are
    // refused.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Blue", "#3B76E8"},    {" blue ", "#3B76E8"}, {"BLUE\n", "#3B76E8"}, {"graphite", "#5B6270"},
        {"#abc", "#AABBCC"},    {"3b76e8", "#3B76E8"}, {"##abc", nullptr},     {"#1234", nullptr},
        {"#12345g", nullptr},   {"", nullptr},         {"sky", nullptr},
    };
    for (const auto &c : cases) {
        const auto swatch = CalendarPalette::swatch(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(swatch) << c.text;
            continue;
        }
        ASSERT_TRUE(swatch) << c.text;
        EXPECT_EQ(swatch->light, QString::fromUtf8(c.expected)) << c.text;
    }
    // A hexadecimal colour is its own name and serves both appearances.
    EXPECT_EQ(*CalendarPalette::swatch(QStringLiteral("#abc")),
              (CalendarPalette::Swatch{QStringLiteral("#AABBCC"), QStringLiteral("#AABBCC"), QStringLiteral("#AABBCC")}));
    EXPECT_EQ(CalendarPalette::swatch(QStringLiteral("blue"))->dark, QStringLiteral("#6FA0FF"));
}

TEST(CalendarPalette, StableIndexes)
{
    // The key is hashed as it stands: "Call" gives 3 and " Call" gives 7. These numbers must stay
    // put, or kinds without a chosen colour would change theirs. A count of zero or less gives 0.
    const struct {
        const char *key;
        qint64 count;
        qint64 expected;
    } cases[] = {
        {"Visit", 10, 8}, {"visit", 10, 8}, {"Call", 10, 3}, {" Call", 10, 7}, {"Meeting", 10, 0},
        {"Meeting ", 10, 2}, {"", 10, 7}, {"a", 10, 6}, {"a", 0, 0}, {"a", -1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CalendarPalette::stableIndex(QString::fromUtf8(c.key), c.count), c.expected) << c.key;
}

TEST(CalendarPalette, OwnColourThenChosenThenHashedThenFallback)
{
    const QMap<QString, QString> chosen{{QStringLiteral("Visit"), QStringLiteral("green")},
                                        {QStringLiteral("Call"), QStringLiteral("no colour")}};
    const auto name = [&](std::optional<QString> own, std::optional<QString> kind) {
        return CalendarPalette::resolve(own, kind, chosen).name;
    };
    EXPECT_EQ(name(QStringLiteral("red"), QStringLiteral("Visit")), QStringLiteral("red"));
    // A record colour that names nothing is ignored; the kind decides.
    EXPECT_EQ(name(QStringLiteral("sky"), QStringLiteral("Visit")), QStringLiteral("green"));
    // The chosen colour applies to the kind spelled exactly as its key.
    EXPECT_EQ(name(std::nullopt, QStringLiteral("visit")), QStringLiteral("indigo"));
    // The colour chosen for Call names nothing, so the hash decides: index 3, purple.
    EXPECT_EQ(name(std::nullopt, QStringLiteral("Call")), QStringLiteral("purple"));
    EXPECT_EQ(name(std::nullopt, QStringLiteral("   ")), QStringLiteral("blue"));
    // A lone line break does not count as blank, unlike the spaces above, and is hashed like a
    // kind.
    EXPECT_EQ(name(std::nullopt, QStringLiteral("\n")), CalendarPalette::swatches().at(
                                                           CalendarPalette::stableIndex(QStringLiteral("\n"), 10)).name);
    EXPECT_EQ(name(std::nullopt, std::nullopt), QStringLiteral("blue"));
    EXPECT_EQ(CalendarPalette::resolve(std::nullopt, QStringLiteral("Visit"), std::nullopt).name, QStringLiteral("indigo"));
}
