/*
 * Checks which lines count as system log lines and what text is taken from them. Such a line
 * starts with a date, a time with a fraction and a zone, then a name and two numbers in brackets.
 * Tables of lines go through SystemChatter::body, which yields the trimmed rest or nothing, and
 * isChatter has to agree with whether there was a body.
 */
#include "Player/SystemChatter.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(SystemChatter, PatternIsTheAgreedText)
{
    EXPECT_EQ(SystemChatter::pattern().size(), 75);
}

TEST(SystemChatter, FindsTheBodyOfSystemLogLines)
{
    // Each part of the prefix is required, and so is a body that is more than blanks, but no space
    // is needed before it: "Demo[1:2]Glued" gives "Glued". The name ends at the first bracketed
    // pair, so a later "[3:4]" stays in the body.
    const struct {
        const char *line;
        std::optional<QString> body;
    } cases[] = {
        {"2024-05-01 10:00:00.123+0200 Demo[123:4567] Hello", QStringLiteral("Hello")},
        {"2024-05-01 10:00:00.123+0200 Demo[123:4567]   ", std::nullopt},
        {"2024-05-01 10:00:00.123+0200 Demo[123:4567]", std::nullopt},
        {"2024-05-01 10:00:00+0200 Demo[123:4567] Hello", std::nullopt},
        {"2024-05-01 10:00:00.123+0200 Demo Hello", std::nullopt},
        {"2024-05-01 10:00:00.123+0200 Demo[123] Hello", std::nullopt},
        {"2024-05-01 10:00:00.123 Demo[123:4567] Hello", std::nullopt},
        {"x2024-05-01 10:00:00.123+0200 Demo[123:4567] Hello", std::nullopt},
        {"Hello", std::nullopt},
        {"", std::nullopt},
        {"2024-05-01 10:00:00.123456-0700 My App[1:2]\tbody with [3:4] inside \t", QStringLiteral("body with [3:4] inside")},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2]Glued", QStringLiteral("Glued")},
        // Other space separators are trimmed as well; the line is matched as a whole.
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] \u00a0text\u2003", QStringLiteral("text")},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] one\ntwo", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(SystemChatter::body(line), c.body) << c.line;
        EXPECT_EQ(SystemChatter::isChatter(line), c.body.has_value()) << c.line;
    }
}

TEST(SystemChatter, LineBreaksEndTheLine)
{
    // "$" may match before a final line break, which then stays outside the body.
    const struct {
        const char *line;
        std::optional<QString> body;
    } cases[] = {
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] body\n", QStringLiteral("body")},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] body\r\n", QStringLiteral("body")},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] body\r", QStringLiteral("body")},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] one\rtwo", std::nullopt},
        {"2024-05-01 10:00:00.1+0000 Demo[1:2] one\u2028two", std::nullopt},
        {"2024-05-01 10:00:00.1+0000 De\nmo[1:2] body", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemChatter::body(QString::fromUtf8(c.line)), c.body) << c.line;
}
