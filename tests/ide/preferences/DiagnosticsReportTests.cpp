// The diagnostics report: its text for stored assistant settings (a key only ever as
// present or not), the tail of the log, and the file it is written to.
#include "PreferencesTestSupport.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "preferences/DiagnosticsReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimeZone>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Provider = AISettings::Provider;

DiagnosticsReport::Surroundings surroundings(const std::optional<QString> &logFolder)
{
    DiagnosticsReport::Surroundings facts;
    facts.version = QStringLiteral("0.1.0 (7)");
    facts.system = QStringLiteral("Debian GNU/Linux 12 (bookworm) (linux 6.1.0)");
    facts.machine = QStringLiteral("werkbank");
    facts.language = QStringLiteral("de_DE");
    facts.logFolder = logFolder;
    return facts;
}

QByteArray numberedLines(const QString &prefix, int count)
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += (prefix + QString::number(line)).toUtf8() + '\n';
    return text;
}

const QDateTime moment = QDateTime(QDate(2026, 12, 16), QTime(1, 20, 30, 123), QTimeZone::utc());

} // namespace

TEST(DiagnosticsReport, AStoredKeyIsReportedAsPresentAndNeverShown)
{
    BREVASTOL_NEEDS_KEYRING();
    PreferencesFixture fixture;
    const QString secret = QStringLiteral("sk-ant-diagnostics-7f3a9c");
    {
        AISettings writer(fixture.service);
        writer.setKey(secret);
    }
    AISettings settings(fixture.service);
    ASSERT_EQ(settings.key(), secret) << "the key comes back from the keyring";
    TemporaryFolder logs;
    logs.writeFile(QStringLiteral("ide-2026-12-16.log"), "2026-12-16 01:00:00 INFO    ide started\n");

    const QString report = DiagnosticsReport::text(settings, surroundings(logs.path()), moment);
    EXPECT_FALSE(report.contains(secret));
    EXPECT_FALSE(report.contains(QStringLiteral("7f3a9c")));
    const QStringList lines = report.split(QLatin1Char('\n'));
    const QStringList expectedStart{
        QStringLiteral("Brevastol diagnostics — 2026-12-16T01:20:30.123Z"),
        QString(60, QLatin1Char('=')),
        QString(),
        QStringLiteral("This computer"),
        QStringLiteral("  Brevastol       0.1.0 (7)"),
        QStringLiteral("  System          Debian GNU/Linux 12 (bookworm) (linux 6.1.0)"),
        QStringLiteral("  Machine         werkbank"),
        QStringLiteral("  Language        de_DE"),
        QStringLiteral("  Sandboxed       false"),
        QString(),
        QStringLiteral("Signing"),
        QStringLiteral("  No Developer ID certificate in this computer's keyring."),
        QString(),
        QStringLiteral("Assistant"),
        QStringLiteral("  Provider        anthropic"),
        QStringLiteral("  Model           ") + settings.model(),
        QStringLiteral("  Key present     true"),
        QString(),
        QStringLiteral("The log"),
        QStringLiteral("  ") + QDir::toNativeSeparators(logs.path()),
        QString(),
        QStringLiteral("--- ide-2026-12-16.log"),
        QStringLiteral("2026-12-16 01:00:00 INFO    ide started"),
        QString(),
    };
    EXPECT_EQ(lines.mid(0, expectedStart.size()), expectedStart);
    EXPECT_TRUE(report.endsWith(QStringLiteral("ide started\n\n")));

    // Saved as a file, the key is no more there than in the text.
    TemporaryFolder desktop;
    const QString path = DiagnosticsReport::save(settings, desktop.path());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Brevastol-diagnostics-")));
    EXPECT_TRUE(path.endsWith(QStringLiteral("Z.txt")));
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char(':')));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains(secret.toUtf8()));
    EXPECT_TRUE(bytes.contains("  Key present     true\n"));
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

TEST(DiagnosticsReport, WithoutAKeyOrALogFolderTheReportSaysSo)
{
    PreferencesFixture fixture;
    PreferencesFixture::store(AISettings::providerKey, QStringLiteral("apple"));
    PreferencesFixture::store(AISettings::modelKeyPrefix + QStringLiteral("apple"), QString());
    // An unknown service: there is no key to read, with or without a keyring.
    AISettings settings(fixture.service + QStringLiteral(".nothing"));
    const QString report = DiagnosticsReport::text(settings, surroundings(std::nullopt), moment);
    EXPECT_TRUE(report.contains(QStringLiteral("\n  Provider        apple\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\n  Key present     false\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("The log\n  The log has no folder — nothing was written this run.\n")));
}

TEST(DiagnosticsReport, TheLogTailTakesTheTwoNewestFilesAndCutsToTheLimit)
{
    const QString cut = QStringLiteral("(the last 400 lines)");
    {
        TemporaryFolder logs;
        logs.writeFile(QStringLiteral("ide-2026-12-14.log"), "oldest\n");
        logs.writeFile(QStringLiteral("ide-2026-12-15.log"), "middle\n");
        logs.writeFile(QStringLiteral("ide-2026-12-16.log"), "newest\n");
        logs.writeFile(QStringLiteral("notes.txt"), "not a log\n");
        EXPECT_EQ(DiagnosticsReport::logTail(logs.path(), 400),
                  (QStringList{QStringLiteral("--- ide-2026-12-15.log"), QStringLiteral("middle"), QString(),
                               QStringLiteral("--- ide-2026-12-16.log"), QStringLiteral("newest"), QString()}));
    }
    {
        // 2 headers, 600 lines and 2 final empty pieces: 604, cut to the last 400.
        TemporaryFolder logs;
        logs.writeFile(QStringLiteral("ide-2026-12-15.log"), numberedLines(QStringLiteral("a"), 300));
        logs.writeFile(QStringLiteral("ide-2026-12-16.log"), numberedLines(QStringLiteral("b"), 300));
        const QStringList tail = DiagnosticsReport::logTail(logs.path(), 400);
        ASSERT_EQ(tail.size(), 401);
        EXPECT_EQ(tail.first(), cut);
        EXPECT_EQ(tail.at(1), QStringLiteral("a204"));
        EXPECT_EQ(tail.at(tail.size() - 2), QStringLiteral("b300"));
        EXPECT_EQ(tail.last(), QString());
    }
    {
        // Exactly 400 collected lines are shown whole.
        TemporaryFolder logs;
        logs.writeFile(QStringLiteral("ide-2026-12-16.log"), numberedLines(QStringLiteral("c"), 398));
        const QStringList tail = DiagnosticsReport::logTail(logs.path(), 400);
        EXPECT_EQ(tail.size(), 400);
        EXPECT_EQ(tail.first(), QStringLiteral("--- ide-2026-12-16.log"));
    }
    {
        // No log file, an unreadable folder, and a file that is not UTF-8 all leave nothing.
        TemporaryFolder logs;
        logs.writeFile(QStringLiteral("notes.txt"), "x\n");
        EXPECT_EQ(DiagnosticsReport::logTail(logs.path(), 400), QStringList{QStringLiteral("(nothing written yet)")});
        EXPECT_EQ(DiagnosticsReport::logTail(logs.filePath(QStringLiteral("missing")), 400),
                  QStringList{QStringLiteral("(nothing written yet)")});
        logs.writeFile(QStringLiteral("ide-2026-12-16.log"), QByteArray("\xff\xfe broken\n"));
        EXPECT_EQ(DiagnosticsReport::logTail(logs.path(), 400), QStringList{QStringLiteral("(nothing written yet)")});
    }
}

TEST(DiagnosticsReport, AFolderThatCannotBeWrittenFailsWithASentenceAndLeavesNothing)
{
    PreferencesFixture fixture;
    AISettings settings(fixture.service + QStringLiteral(".nothing"));
    TemporaryFolder parent;
    const QString missing = parent.filePath(QStringLiteral("no such folder"));
    try {
        DiagnosticsReport::save(settings, missing);
        FAIL() << "a missing folder cannot take the report";
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.englishMessage().startsWith(QStringLiteral("The diagnostics report could not be saved as “")))
            << error.englishMessage().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The sentence comes in the interface language.
    RuntimeText::use(RuntimeText::Language::german);
    const auto english = qScopeGuard([] { RuntimeText::use(RuntimeText::Language::english); });
    try {
        DiagnosticsReport::save(settings, missing);
        ADD_FAILURE() << "a missing folder cannot take the report";
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der Diagnosebericht konnte nicht als „")))
            << error.message().toStdString();
    }
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

TEST(DiagnosticsReport, TheFileNameCarriesTheMomentWithoutColons)
{
    EXPECT_EQ(DiagnosticsReport::fileName(moment), QStringLiteral("Brevastol-diagnostics-2026-12-16T01-20-30.123Z.txt"));
    EXPECT_FALSE(DiagnosticsReport::folder().isEmpty());
    EXPECT_TRUE(QFileInfo(DiagnosticsReport::folder()).isDir());
}
