/*
 * Checks the wording of the debug bar without building a widget: plain functions turn a pause, a
 * count, a duration or typed text into what is shown or stored. Most of the cases sit at limits,
 * such as a pause without a line, a first hit or an expression that is already watched. The last
 * test changes the process-wide default locale and has to put it back.
 */
#include "QtPrinting.h"
#include "scripteditor/DebugBarText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(DebugBarText, HeadlineHitsStackAndDurations)
{
    ScriptDebugger::Pause pause;
    pause.file = QStringLiteral("app/app.onStart.js");
    pause.reason = QStringLiteral("breakpoint");
    pause.line = 12;
    EXPECT_EQ(DebugBarText::headline(pause), QStringLiteral("Stopped at line 12 · breakpoint"));
    EXPECT_EQ(DebugBarText::stackRows(pause), QStringList{QStringLiteral("app/app.onStart.js:12")});
    pause.line = 0;
    pause.callStack = {QStringLiteral("total"), QStringLiteral("report")};
    EXPECT_EQ(DebugBarText::headline(pause), QStringLiteral("Stopped · breakpoint"));
    EXPECT_EQ(DebugBarText::stackRows(pause),
              (QStringList{QStringLiteral("app/app.onStart.js:1"), QStringLiteral("total"), QStringLiteral("report")}));
    pause.line = 12345;
    EXPECT_EQ(DebugBarText::headline(pause), QStringLiteral("Stopped at line 12345 · breakpoint")) << "no grouping";

    EXPECT_EQ(DebugBarText::hitText(1), QString());
    EXPECT_EQ(DebugBarText::hitText(2), QStringLiteral("hit 2×"));

    // Below one millisecond the text says so instead of showing 0. Above it, halves round up, so
    // 0.0025 s gives 3 ms, and long times stay in milliseconds.
    const QList<std::pair<double, QString>> durations = {
        {0.0009, "<1 ms"}, {0.001, "1 ms"}, {0.0025, "3 ms"}, {0.0124, "12 ms"}, {1.5, "1500 ms"}};
    for (const auto &[seconds, text] : durations)
        EXPECT_EQ(DebugBarText::durationText(seconds), text) << seconds;
}

TEST(DebugBarText, PanesAndTheirTitles)
{
    QStringList titles;
    for (DebugPane pane : DebugBarText::panes()) {
        titles.append(DebugBarText::title(pane));
        // A title must lead back to its pane, and the match is exact: "variables" in lower case
        // finds none.
        EXPECT_EQ(DebugBarText::pane(DebugBarText::title(pane)), pane);
    }
    EXPECT_EQ(titles, (QStringList{"Variables", "Watch", "Queries", "Call stack"}));
    EXPECT_FALSE(DebugBarText::pane(QStringLiteral("variables")));
    EXPECT_EQ(DebugBarText::paneTitle(DebugPane::queries, 0), QStringLiteral("Queries"));
    EXPECT_EQ(DebugBarText::paneTitle(DebugPane::queries, 3), QStringLiteral("Queries (3)"));
    // Only the queries pane is shown with a count here, and not when it is 0.
    EXPECT_EQ(DebugBarText::paneTitle(DebugPane::watch, 3), QStringLiteral("Watch"));
}

TEST(DebugBarText, WatchListAddsTrimmedNewExpressionsAndRemovesEveryCopy)
{
    const QStringList list = {QStringLiteral("a"), QStringLiteral("b")};
    struct Case {
        const char *typed;
        std::optional<QStringList> result;
    };
    // No result means that the list stays as it is, for blank input and for an expression already
    // in it after trimming. Trimming takes spaces and tabs but leaves a line feed, so "c\n" is
    // kept whole.
    const QList<Case> cases = {
        {" \tinvoice.total\t ", QStringList{"a", "b", "invoice.total"}},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"a", std::nullopt},
        {" b ", std::nullopt},
        {"c\n", QStringList{"a", "b", "c\n"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DebugBarText::addingWatch(list, QString::fromUtf8(c.typed)), c.result) << c.typed;
    EXPECT_EQ(DebugBarText::removingWatch({"x", "a", "y", "a"}, QStringLiteral("a")), (QStringList{"x", "y"}));
}

TEST(DebugBarText, ConditionAndSkipAreReadAsTyped)
{
    EXPECT_EQ(DebugBarText::trimmedCondition(QStringLiteral("  total > 1\t")), QStringLiteral("total > 1"));
    EXPECT_EQ(DebugBarText::trimmedCondition(QStringLiteral("total > 1\n")), QStringLiteral("total > 1\n"));
    // Holds the default locale of this moment for the restore at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // In German the point groups thousands and the comma marks decimals, so "1.200" is 1200 and
    // "1,5" is no whole number. A negative number is read as it stands.
    EXPECT_EQ(DebugBarText::readSkip(QStringLiteral("1.200")), 1200);
    EXPECT_EQ(DebugBarText::skipText(1200), QStringLiteral("1.200"));
    EXPECT_EQ(DebugBarText::readSkip(QStringLiteral("-3")), -3);
    EXPECT_FALSE(DebugBarText::readSkip(QStringLiteral("two")));
    EXPECT_FALSE(DebugBarText::readSkip(QStringLiteral("1,5")));
    // The default locale is shared by the whole process, so later tests would otherwise format
    // numbers the German way.
    QLocale::setDefault(before);
}
