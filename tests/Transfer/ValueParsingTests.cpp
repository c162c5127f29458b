/*
 * Checks how the text of imported cells becomes numbers, dates and booleans, where an empty
 * optional means that the text was refused. Numbers have a lenient reader, parse(), and a strict
 * one, wholeNumber(). The number examples run twice, once as the process starts and once under a
 * German locale, because C library functions such as strtod follow that setting and the parsers
 * must not.
 */
#include "Transfer/Formats/BooleanParsing.h"
#include "Support/DateParsing.h"
#include "Support/NumberParsing.h"

#include <QDate>
#include <QTimeZone>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Expected dates are given in UTC. QDateTime compares moments, so a text with an offset has to be
// converted before it is written here.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

struct NumberCase {
    const char *text;
    std::optional<double> number;
};

// With both separators present, the later one marks the decimals: "1.234,56" and "1,234.56" are
// both 1234.56. A single comma is a decimal comma, so "1,234" is 1.234, and a repeated one with no
// other separator is refused. Currency signs, blanks and parentheses are dropped, and "(12)" stays
// positive. The literals are split after \xAC and \xA0 because a hex escape would swallow the
// digit that follows.
const NumberCase numberCases[] = {
    {"1.234,56", 1234.56},  {"1,234.56", 1234.56}, {"1,5", 1.5},         {"1,234", 1.234},
    {"1,234,567", {}},      {"1.234.567", {}},     {"€ 12,50", 12.5},    {"\xE2\x82\xAC" "7", 7},
    {"12 500", 12500},      {"(12)", 12},          {"-3.5", -3.5},       {"+5", 5},
    {"1e5", 100000},        {"abc", {}},           {"-", {}},            {"", {}},
    {"12,5", 12.5},         {"1.234,50", 1234.5},  {"1,234.50", 1234.5}, {" \t42\t ", 42},
    {"0x10", 16},           {"CHF 1'234.50", 1234.5}, {"3.", 3},          {"\xC2\xA0" "8" "\xC2\xA0", 8},
};

// A function of its own so that the same examples can run under another process locale.
void expectNumbers()
{
    for (const auto &example : numberCases) {
        const auto number = NumberParsing::parse(QString::fromUtf8(example.text));
        EXPECT_EQ(number, example.number) << example.text;
    }
}

// Switches the C library's process locale for one test and back.
class ProcessLocale {
public:
    explicit ProcessLocale(const char *name)
    {
        // A null name only asks for the current locale. The answer is copied at once, because the
        // next setlocale call may overwrite the C library's buffer.
        m_previous = std::setlocale(LC_ALL, nullptr);
        // An unknown locale returns null and changes nothing, so the caller has to check
        // isActive() first.
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The locale belongs to the whole process, so it is restored on every way out of a test,
    // including an early return or a skip.
    ~ProcessLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool isActive() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

} // namespace

TEST(NumberParsingTest, ReadsTheExamplesOfImportedCells)
{
    expectNumbers();
    EXPECT_TRUE(std::isinf(*NumberParsing::parse(QStringLiteral("inf"))));
    // Not a number is unequal even to itself, so it could not be a row of the table, which
    // compares for equality.
    EXPECT_TRUE(std::isnan(*NumberParsing::parse(QStringLiteral("nan"))));
    EXPECT_EQ(NumberParsing::parse(QStringLiteral("12\n")), 12) << "a line break is dropped by the lenient step";
}

TEST(NumberParsingTest, TheProcessLocaleNeverTakesPart)
{
    // Systems list the same locale under different spellings. The first one that works runs the
    // checks and returns; the skip is reached when neither does.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        ProcessLocale locale(name);
        if (!locale.isActive())
            continue;
        // Proves that the switch took effect: with a decimal point in force, strtod would stop at
        // the comma and return 1.
        ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the locale uses a decimal comma";
        expectNumbers();
        // "Whole" means that the entire text must be a number, not that it must be an integer: 1.5
        // is accepted.
        EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral("1.5")), 1.5);
        EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral("1,5")), std::nullopt);
        return;
    }
    GTEST_SKIP() << "no German locale on this machine (scripts/install.sh generates de_DE.UTF-8)";
}

TEST(NumberParsingTest, WholeNumbersAreStrict)
{
    // Nothing is trimmed here, while parse() accepts " \t42\t ".
    EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral(" 1")), std::nullopt);
    EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral("\n1")), std::nullopt);
    EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral("1 ")), std::nullopt);
    EXPECT_EQ(NumberParsing::wholeNumber(QString()), std::nullopt);
    EXPECT_EQ(NumberParsing::wholeNumber(QStringLiteral("1e3")), 1000);
    // Built by hand to hold '1', NUL, '2'. Code that treated it as a C string would see "1" and
    // accept it.
    QString withNul = QStringLiteral("1");
    withNul.append(QChar(0)).append(u'2');
    EXPECT_EQ(NumberParsing::wholeNumber(withNul), std::nullopt) << "a NUL does not end the text early";
}

TEST(DateParsingTest, ReadsTheFixedPatternsInOrder)
{
    // The order of the patterns settles ambiguous dates: "03/04/2024" is read day first, as 3
    // April, and "12/31/2024" falls through to month first because there is no month 31. Offsets
    // are converted, so 10:30 at -0200 is 12:30 UTC. Blanks and tabs around the text are ignored,
    // a line break is not. Impossible days are refused instead of rolling over: 29 February exists
    // in 2024 but not in 2023.
    const struct {
        const char *text;
        std::optional<QDateTime> date;
    } cases[] = {
        {"2024-01-15", utc(2024, 1, 15)},
        {"15.01.2024", utc(2024, 1, 15)},
        {"2024/01/15", utc(2024, 1, 15)},
        {"03/04/2024", utc(2024, 4, 3)},
        {"12/31/2024", utc(2024, 12, 31)},
        {"15-01-2024", utc(2024, 1, 15)},
        {"12-31-2024", utc(2024, 12, 31)},
        {"2024-01-15 10:30:00", utc(2024, 1, 15, 10, 30)},
        {"15.01.2024 10:30:00", utc(2024, 1, 15, 10, 30)},
        {"2024-01-15T10:30:00.250+0100", utc(2024, 1, 15, 9, 30, 0, 250)},
        {"2024-01-15T10:30:00-0200", utc(2024, 1, 15, 12, 30)},
        {"2024.01.15", std::nullopt},
        {" \t2024-01-15 \t", utc(2024, 1, 15)},
        {"2024-01-15\n", std::nullopt},
        {"31.02.2024", std::nullopt},
        {"29.02.2024", utc(2024, 2, 29)},
        {"29.02.2023", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
        {"2024-01-15x", std::nullopt},
    };
    for (const auto &example : cases)
        EXPECT_EQ(DateParsing::parse(QString::fromUtf8(example.text)), example.date) << example.text;
}

TEST(DateParsingTest, OnePatternAndTheSeparatorTest)
{
    // With a pattern given, the fixed ones are not tried, so a date that parse() reads alone is
    // refused here.
    EXPECT_EQ(DateParsing::parse(QStringLiteral("2024-01-15"), QStringLiteral("dd.MM.yyyy")), std::nullopt);
    EXPECT_EQ(DateParsing::parse(QStringLiteral("15.01.2024"), QStringLiteral("dd.MM.yyyy")), utc(2024, 1, 15));
    EXPECT_EQ(DateParsing::parse(QStringLiteral("4 August 2026"), QStringLiteral("d MMMM yyyy")), utc(2026, 8, 4));
    EXPECT_EQ(DateParsing::parse(QStringLiteral("2024-01-15 10:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              utc(2024, 1, 15, 10, 30));

    using Separators = QList<char32_t>;
    EXPECT_EQ(DateParsing::separators(QStringLiteral("2024-01-15")), (Separators{U'-', U'-'}));
    EXPECT_EQ(DateParsing::separators(QStringLiteral("15.01.2024 10:30")), (Separators{U'.', U'.', U' ', U':'}));
    // Pattern letters and quoted text do not count as separators, so neither 'T' nor Z appears. In
    // the next check both spaces around the quoted 'of' remain.
    EXPECT_EQ(DateParsing::patternSeparators(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ")),
              (Separators{U'-', U'-', U':', U':', U'.'}));
    EXPECT_EQ(DateParsing::patternSeparators(QStringLiteral("d 'of' MMMM")), (Separators{U' ', U' '}));
}

TEST(DateParsingTest, TheProcessLocaleNeverTakesPart)
{
    ProcessLocale locale("de_DE.UTF-8");
    if (!locale.isActive())
        GTEST_SKIP() << "no German locale on this machine (scripts/install.sh generates de_DE.UTF-8)";
    EXPECT_EQ(DateParsing::parse(QStringLiteral("2024-01-15T10:30:00.250+0100")), utc(2024, 1, 15, 9, 30, 0, 250));
    // The month name has to be read as English under a German locale. The repeated call shows that
    // the first leaves nothing behind that changes the result.
    EXPECT_EQ(DateParsing::parse(QStringLiteral("4 August 2026"), QStringLiteral("d MMMM yyyy")), utc(2026, 8, 4));
    EXPECT_EQ(DateParsing::parse(QStringLiteral("4 August 2026"), QStringLiteral("d MMMM yyyy")), utc(2026, 8, 4));
}

TEST(BooleanParsingTest, EnglishAndGermanWords)
{
    // Case and surrounding blanks are ignored. Empty or blank text is a definite false, while an
    // unknown word gives no answer at all; so does "2", although "1" and "0" are understood.
    const struct {
        const char *text;
        std::optional<bool> answer;
    } cases[] = {
        {"Yes", true},  {"X", true},     {"WAHR", true},   {"  1\t", true}, {"ja", true},
        {"Nein", false}, {"n", false},   {"0", false},     {"", false},     {"  ", false},
        {"FALSCH", false}, {"maybe", {}}, {"vielleicht", {}}, {"2", {}},
    };
    for (const auto &example : cases)
        EXPECT_EQ(BooleanParsing::parse(QString::fromUtf8(example.text)), example.answer) << example.text;
}
