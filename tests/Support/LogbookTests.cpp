/*
 * Covers the log from its level names to the files it writes. An entry first passes the level
 * filter, then goes to a ring of recent entries, to the observer and, once install() has named a
 * folder, to a daily file chosen by the entry's own time. Tests use their own Logbook objects and
 * mostly temporary folders, and pass fixed times to write() where the file name or line text
 * matters.
 */
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <atomic>
#include <thread>

using namespace brevastol;

namespace {

// Builds a time in the local zone, the one used for the log lines and the day in the file name, so
// the expected texts hold in any time zone.
QDateTime localTime(int year, int month, int day, int h, int m, int s, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s, ms));
}

// Returns no lines when the file cannot be opened, so a missing log shows up as a failed
// comparison.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting leaves an empty piece after the final newline. Just that one is dropped; blank
    // lines inside the file still count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(LogLevel, NamesLabelsAndParsing)
{
    // Labels are padded to seven characters, the length of WARNING, so the columns after them line
    // up.
    EXPECT_EQ(logLevelLabel(LogLevel::error), QStringLiteral("ERROR  "));
    EXPECT_EQ(logLevelLabel(LogLevel::warning), QStringLiteral("WARNING"));
    EXPECT_EQ(logLevelLabel(LogLevel::info), QStringLiteral("INFO   "));
    EXPECT_EQ(logLevelLabel(LogLevel::debug), QStringLiteral("DEBUG  "));
    // Names must match exactly. A capital letter, an empty text or no name at all falls back to
    // warning instead of failing.
    struct Case {
        std::optional<QString> name;
        LogLevel expected;
    } cases[] = {
        {QStringLiteral("error"), LogLevel::error}, {QStringLiteral("info"), LogLevel::info},
        {QStringLiteral("debug"), LogLevel::debug}, {QStringLiteral("warning"), LogLevel::warning},
        {QStringLiteral("Debug"), LogLevel::warning}, {QStringLiteral(""), LogLevel::warning},
        {std::nullopt, LogLevel::warning},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logLevelFromName(c.name), c.expected) << c.name.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(logLevelFromRawValue(3), LogLevel::debug);
    // The raw values end at 3, and a number beyond them gives no level rather than the nearest
    // one.
    EXPECT_EQ(logLevelFromRawValue(4), std::nullopt);
    EXPECT_EQ(logLevelFromJson(QJsonValue(1)), LogLevel::warning);
    EXPECT_EQ(logLevelToJson(LogLevel::info), QJsonValue(2));
    // JSON is read more strictly than names: a fraction or a text throws, even when the text is a
    // valid level name.
    EXPECT_THROW(logLevelFromJson(QJsonValue(1.5)), BrevastolError);
    EXPECT_THROW(logLevelFromJson(QJsonValue(QStringLiteral("info"))), BrevastolError);
    // More talkative levels rank higher, so the filter can compare an entry's level with the
    // chosen one.
    EXPECT_LT(LogLevel::error, LogLevel::debug);
}

TEST(Logbook, EntryLineFormat)
{
    const Logbook::Entry entry{localTime(2026, 3, 1, 14, 5, 9, 42), LogLevel::warning, QStringLiteral("server"),
                               QStringLiteral("A pairing request went away unanswered.")};
    EXPECT_EQ(entry.line(), QStringLiteral("2026-03-01 14:05:09.042  WARNING  server: A pairing request went away unanswered."));
}

TEST(Logbook, LevelFilterKeepsErrorsAndWarningsAlways)
{
    Logbook log;
    // Even at the lowest setting a warning is kept; the level only decides about info and debug.
    log.setLevel(LogLevel::error);
    log.warning(QStringLiteral("kept"), QStringLiteral("data"));
    log.info(QStringLiteral("dropped"), QStringLiteral("data"));
    log.setLevel(LogLevel::info);
    log.info(QStringLiteral("info kept"), QStringLiteral("data"));
    log.debug(QStringLiteral("debug dropped"), QStringLiteral("data"));
    log.setLevel(LogLevel::debug);
    log.debug(QStringLiteral("debug kept"), QStringLiteral("data"));
    QStringList messages;
    for (const auto &entry : log.tail())
        messages << entry.message;
    EXPECT_EQ(messages, (QStringList{QStringLiteral("kept"), QStringLiteral("info kept"), QStringLiteral("debug kept")}));
    // A new log starts at warning.
    EXPECT_EQ(Logbook().level(), LogLevel::warning);
}

TEST(Logbook, RingKeepsTheLast500)
{
    Logbook log;
    // One entry more than the ring holds: entry 1 is pushed out and 2 becomes the oldest.
    for (int i = 1; i <= 501; ++i)
        log.error(QString::number(i), QStringLiteral("app"));
    const auto tail = log.tail();
    ASSERT_EQ(tail.size(), 500);
    EXPECT_EQ(tail.first().message, QStringLiteral("2"));
    EXPECT_EQ(tail.last().message, QStringLiteral("501"));
}

TEST(Logbook, WritesDailyFilesAndSwitchesAtMidnight)
{
    test::TemporaryFolder folder;
    Logbook log;
    EXPECT_EQ(log.folder(), std::nullopt);
    // With no folder yet, this entry is kept in memory only and is not written later, so the
    // folder ends up with just two files.
    log.error(QStringLiteral("before install"), QStringLiteral("app"));
    log.install(QStringLiteral("com.example.app"), QStringLiteral("server"), folder.path());
    EXPECT_EQ(log.folder(), folder.path());
    // One millisecond separates this entry from the next, yet they belong to different days. The
    // time in the entry picks the file, not the clock.
    log.write({localTime(2026, 3, 1, 23, 59, 59, 999), LogLevel::error, QStringLiteral("app"), QStringLiteral("late")});
    // A newline in a message is written as it is, so the second line has no time or level in
    // front.
    log.write({localTime(2026, 3, 2, 0, 0, 0, 0), LogLevel::error, QStringLiteral("app"), QStringLiteral("early\nsecond line")});
    // write() applies the level filter too: the log is still at warning, so this info entry never
    // reaches the file.
    log.write({localTime(2026, 3, 2, 0, 0, 1, 0), LogLevel::info, QStringLiteral("app"), QStringLiteral("filtered")});
    EXPECT_EQ(readLines(folder.filePath(QStringLiteral("server-2026-03-01.log"))),
              QStringList{QStringLiteral("2026-03-01 23:59:59.999  ERROR    app: late")});
    EXPECT_EQ(readLines(folder.filePath(QStringLiteral("server-2026-03-02.log"))),
              (QStringList{QStringLiteral("2026-03-02 00:00:00.000  ERROR    app: early"), QStringLiteral("second line")}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2) << "nothing was written before install";
}

TEST(Logbook, InstallAppendsToAnExistingFileAndPrunesToFourteen)
{
    test::TemporaryFolder folder;
    // The day is padded to two digits, so sorting by name also sorts by date.
    for (int day = 1; day <= 16; ++day)
        folder.writeFile(QStringLiteral("client-2026-01-%1.log").arg(day, 2, 10, QLatin1Char('0')), "old\n");
    folder.writeFile(QStringLiteral("notes.txt"), "x");
    folder.writeFile(QStringLiteral("client.log.gz"), "x");
    Logbook log;
    log.install(QStringLiteral("com.example.app"), QStringLiteral("client"), folder.path());
    const QStringList remaining = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    // 16 daily logs and 2 other files make 18. Pruning removes the two oldest logs and leaves 14 +
    // 2 = 16; files that do not fit the daily name pattern are neither counted nor deleted.
    EXPECT_EQ(remaining.size(), 16);
    EXPECT_FALSE(remaining.contains(QStringLiteral("client-2026-01-01.log")));
    EXPECT_FALSE(remaining.contains(QStringLiteral("client-2026-01-02.log")));
    EXPECT_TRUE(remaining.contains(QStringLiteral("client-2026-01-03.log")));
    EXPECT_TRUE(remaining.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(remaining.contains(QStringLiteral("client.log.gz")));

    // Falls on a day whose file already exists, so the new line must go after the old one.
    log.write({localTime(2026, 1, 16, 8, 0, 0, 0), LogLevel::warning, QStringLiteral("app"), QStringLiteral("new")});
    EXPECT_EQ(readLines(folder.filePath(QStringLiteral("client-2026-01-16.log"))),
              (QStringList{QStringLiteral("old"), QStringLiteral("2026-01-16 08:00:00.000  WARNING  app: new")}));
}

TEST(Logbook, UnwritableFolderStillKeepsEntriesAndTellsTheObserver)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("blocker"), "a file where the folder should be");
    Logbook log;
    int told = 0;
    log.setObserver([&](const Logbook::Entry &) { ++told; });
    // A folder cannot be made below a regular file, so no log file can be opened. Logging must
    // carry on without throwing.
    log.install(QStringLiteral("x"), QStringLiteral("ide"), folder.filePath(QStringLiteral("blocker/logs")));
    log.error(QStringLiteral("one"), QStringLiteral("app"));
    log.error(QStringLiteral("two"), QStringLiteral("app"));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(log.tail().size(), 2);
}

TEST(Logbook, ObserverMayLogWithoutDeadlock)
{
    Logbook log;
    QStringList seen;
    // The observer calls back into the log that is notifying it, so it must not run while a lock
    // that those calls need is held. The nested warning has another text, which ends the recursion
    // after one step.
    log.setObserver([&](const Logbook::Entry &entry) {
        seen << entry.message;
        if (entry.message == QStringLiteral("first"))
            log.warning(QStringLiteral("from observer"), QStringLiteral("app"));
        (void)log.tail();
    });
    log.error(QStringLiteral("first"), QStringLiteral("app"));
    const auto tail = log.tail();
    ASSERT_EQ(tail.size(), 2);
    // The entry is stored before the observer hears of it; otherwise the nested one would come
    // first.
    EXPECT_EQ(tail[0].message, QStringLiteral("first"));
    EXPECT_EQ(tail[1].message, QStringLiteral("from observer"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("first"), QStringLiteral("from observer")}));
}

TEST(Logbook, ConcurrentLoggingLosesAndTearsNothing)
{
    test::TemporaryFolder folder;
    Logbook log;
    log.install(QStringLiteral("x"), QStringLiteral("server"), folder.path());
    // Atomic because the observer runs on whichever thread is logging.
    std::atomic<int> observed{0};
    log.setObserver([&](const Logbook::Entry &) { observed.fetch_add(1); });
    constexpr int threads = 8;
    constexpr int perThread = 200;
    // A single shared time sends every line to the same file, where the threads compete.
    const QDateTime when = localTime(2026, 5, 5, 12, 0, 0, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, since the loop changes t while the workers run.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                log.write({when, LogLevel::error, QStringLiteral("lane"),
                           QStringLiteral("thread %1 entry %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x'))});
        });
    }
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(observed.load(), threads * perThread);
    const QStringList lines = readLines(folder.filePath(QStringLiteral("server-2026-05-05.log")));
    // 8 threads with 200 entries each must give exactly 1600 lines.
    ASSERT_EQ(lines.size(), threads * perThread);
    QList<int> nextPerThread(threads, 0);
    // The pattern is anchored at both ends and counts the 40 trailing letters, so a cut or mixed
    // line does not match. It allows one digit for the thread, which limits the test to ten
    // threads.
    static const QRegularExpression shape(
        QStringLiteral(R"(^2026-05-05 12:00:00\.000  ERROR    lane: thread (\d) entry (\d+) x{40}$)"));
    for (const QString &line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int t = match.captured(1).toInt();
        // Threads may interleave freely, but each one's entries must appear as 0, 1, 2 and so on.
        EXPECT_EQ(match.captured(2).toInt(), nextPerThread[t]++) << "each thread's lines keep their order";
    }
    EXPECT_EQ(log.tail().size(), Logbook::recentLimit);
}
