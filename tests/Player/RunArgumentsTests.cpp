/*
 * Checks how an argument list is searched for the value that belongs to an option. The option
 * names are pinned as literal text first; a table then runs argument lists through
 * RunArguments::value and compares the optional results, so that an absent value stays distinct
 * from an empty one.
 */
#include "Player/RunArguments.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(RunArguments, OptionNames)
{
    EXPECT_EQ(RunArguments::database(), QStringLiteral("--database"));
    EXPECT_EQ(RunArguments::reports(), QStringLiteral("--reports"));
    EXPECT_EQ(RunArguments::reportToConsole(), QStringLiteral("--report-to-console"));
}

TEST(RunArguments, ValueOfAnOption)
{
    struct Case {
        QStringList arguments;
        QString option;
        std::optional<QString> expected;
    };
    const QString db = QStringLiteral("--database");
    const QString reports = QStringLiteral("--reports");
    // The argument right after the option is its value, unless the list ends there or, as in these
    // rows, the next argument starts with two dashes. In "app --database --reports /r" the
    // database has no value, while reports gets "/r".
    const QList<Case> cases{
        {{"app", "--database", "/d.sqlite"}, db, QStringLiteral("/d.sqlite")},
        {{"app"}, db, std::nullopt},
        {{}, db, std::nullopt},
        {{"app", "--database"}, db, std::nullopt},
        {{"app", "--database", "--reports", "/r"}, db, std::nullopt},
        {{"app", "--database", "--reports", "/r"}, reports, QStringLiteral("/r")},
        // Only the first occurrence counts.
        {{"app", "--database", "--x", "--database", "/d"}, db, std::nullopt},
        {{"app", "--database", "/first", "--database", "/second"}, db, QStringLiteral("/first")},
        // An empty value is a value.
        {{"app", "--database", ""}, db, QString()},
        // Exact, case-sensitive names; the program's path is searched too.
        {{"app", "--Database", "/d"}, db, std::nullopt},
        {{"--database", "/d"}, db, QStringLiteral("/d")},
        // A single dash is not an option.
        {{"app", "--reports", "-r"}, reports, QStringLiteral("-r")},
        {{"app", "--report-to-console", "--database", "/d"}, db, QStringLiteral("/d")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RunArguments::value(c.option, c.arguments), c.expected)
            << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}
