// Importing a CSV file of 100,000 rows of 8 columns into a new table through the transfer
// engine (every row converted for its field and saved through the session in one
// transaction), against the sqlite3 shell's `.import --csv` of the same file in the same
// run; once without a key field, once matching every row on an indexed key field (the
// shell then imports into a table that has the same index). The shell's figures include
// starting the program and opening the file; ours include opening the session and
// reading and decoding the file. Both files use the session's durability (WAL,
// synchronous NORMAL). Preparing the empty database is outside the timing for both.
// Figures are CPU time (user and system): ours the whole program's, the shell's its
// process's own, so load on the shared machine does not count. Each iteration imports
// once per side, and which side goes first turns with every iteration and repetition.
// Counters: ours_ms, shell_ms and ours/shell; the aim is at most 3.
// A second benchmark imports 100,000 and 400,000 rows, both through the engine and through
// the shell, in an order that turns with every iteration and repetition. The aim: our
// growth from 100k to 400k (growth) at most 1.1 times the shell's own in the same run
// (shell_growth), so that the engine adds nothing that grows faster than SQLite's own
// storage. It also reports how far each import raised the program's resident memory
// above what it held before (the aim: the same for both, whatever the row count), and how
// much of that rise SQLite's own allocations were at their highest: its page cache fills
// up to the session's fixed cache size, whatever the row count, and the rest is the
// program's.
// Run with --benchmark_repetitions (scripts/bench.sh does): the aims are judged on the
// median of the repetitions.
#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "Scripting/ComputedFields.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Transfer/TransferEngine.h"
#include "Data/Presets/TransferOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>
#include "BenchSupport.h"

using namespace brevastol;

namespace {

constexpr int rowCount = 100000;
constexpr int largeRowCount = 400000;

struct Setup {
    QTemporaryDir folder;
    QString csvPath;
    QString largeCsvPath;
};

Setup *setup = nullptr;

Field field(const char *name, FieldType type, bool indexed = false)
{
    Field made;
    made.id = QStringLiteral("field.") + QLatin1String(name);
    made.name = QLatin1String(name);
    made.type = type;
    made.indexed = indexed;
    return made;
}

Schema schema(bool indexedKey)
{
    Table table;
    table.id = QStringLiteral("table.people");
    table.name = QStringLiteral("people");
    table.fields = {field("number", FieldType::integer), field("name", FieldType::text), field("city", FieldType::text),
                    field("note", FieldType::text),      field("amount", FieldType::decimal), field("born", FieldType::date),
                    field("active", FieldType::boolean), field("email", FieldType::text, indexedKey)};
    Schema made;
    made.tables.append(table);
    return made;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Runs the sqlite3 shell and answers the CPU seconds its process used, user and system.
double runShell(const QStringList &arguments)
{
    std::vector<std::string> texts{"sqlite3"};
    for (const QString &argument : arguments)
        texts.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "sqlite3", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("the sqlite3 shell could not be started");
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the sqlite3 shell failed (its message is above)");
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void writePeople(const QString &path, int rowCount)
{
    QList<QStringList> rows;
    rows.append({QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("city"), QStringLiteral("note"),
                 QStringLiteral("amount"), QStringLiteral("born"), QStringLiteral("active"), QStringLiteral("email")});
    for (int i = 0; i < rowCount; ++i) {
        rows.append({QString::number(i), QStringLiteral("Person %1 Müller").arg(i),
                     i % 3 ? QStringLiteral("Zürich") : QStringLiteral("Kraków, Małopolska"),
                     i % 10 ? QStringLiteral("ordinary note") : QStringLiteral("said \"hello\"\nand left"),
                     QString::number(i * 1.25, 'f', 2), QStringLiteral("1980-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                     i % 2 ? QStringLiteral("yes") : QStringLiteral("no"), QStringLiteral("p%1@example.org").arg(i)});
    }
    writeFile(path, DelimitedText::encode(DelimitedText::text(rows, TransferOptions()), TransferEncoding::utf8));
}

void makeData()
{
    setup = new Setup;
    setup->csvPath = setup->folder.filePath(QStringLiteral("people.csv"));
    setup->largeCsvPath = setup->folder.filePath(QStringLiteral("people-large.csv"));
    writePeople(setup->csvPath, rowCount);
    writePeople(setup->largeCsvPath, largeRowCount);
}

void removeDatabase(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// A fresh database holding the empty table.
void freshDatabase(const QString &path, bool indexedKey)
{
    removeDatabase(path);
    SQLiteConnection connection(path);
    for (const QString &statement : SchemaSQL::createEverything(schema(indexedKey)))
        connection.execute(statement);
}

void freshShellDatabase(const QString &path, bool indexedKey)
{
    removeDatabase(path);
    runShell({QStringLiteral("-batch"), path,
              QStringLiteral("PRAGMA journal_mode = WAL;") + (indexedKey ? QStringLiteral(
                                                                  "CREATE TABLE t(number, name, city, note, amount, born, active, email);"
                                                                  "CREATE INDEX t_email ON t(email);")
                                                            : QString())});
}

// Answers the shell's CPU seconds.
double importShell(const QString &path, const QString &csvPath, bool indexedKey)
{
    const QString command = indexedKey ? QStringLiteral(".import --csv --skip 1 ") : QStringLiteral(".import --csv ");
    return runShell({QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral("PRAGMA synchronous = NORMAL"), path,
                     command + csvPath + QStringLiteral(" t")});
}

qint64 statusKilobytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// How far the resident memory rose above where it stood when the watch was made. Memory
// freed earlier is handed back first, so that it cannot hide the growth by being reused,
// and the kernel's peak is reset.
class MemoryWatch {
public:
    MemoryWatch()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_measured = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = statusKilobytes("VmRSS");
        sqlite3_int64 highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &m_sqliteStart, &highest, 1);
    }
    // Negative where the kernel does not let the peak be reset: it would then show the
    // making of the test files instead.
    double peakGrowthMegabytes() const
    {
        return m_measured ? double(statusKilobytes("VmHWM") - m_start) / 1024 : -1;
    }
    // The highest SQLite's allocations rose above where they stood when the watch was made.
    double sqlitePeakGrowthMegabytes() const
    {
        sqlite3_int64 current = 0, highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
        return double(highest - m_sqliteStart) / (1024 * 1024);
    }

private:
    qint64 m_start = 0;
    sqlite3_int64 m_sqliteStart = 0;
    bool m_measured = false;
};

// Opens a session over the fresh file and imports the CSV file; answers the CPU seconds of
// the program.
double importOurs(const QString &path, const QString &csvPath, int rows, bool keyed, double *peakMegabytes = nullptr,
                  double *sqliteMegabytes = nullptr)
{
    const MemoryWatch memory;
    TransferOptions options;
    if (keyed)
        options.keyField = QStringLiteral("email");
    const double start = bench::processSeconds();
    auto session = DatabaseSession::make(std::make_unique<SQLiteConnection>(path), schema(keyed));
    const ImportResult result = TransferEngine(*session).importRecords(QStringLiteral("people"), csvPath, options);
    session.reset();
    const double seconds = bench::processSeconds() - start;
    if (peakMegabytes)
        *peakMegabytes = std::max(*peakMegabytes, memory.peakGrowthMegabytes());
    if (sqliteMegabytes)
        *sqliteMegabytes = std::max(*sqliteMegabytes, memory.sqlitePeakGrowthMegabytes());
    if (result.importedCount != rows || result.hasProblems())
        throw std::runtime_error("rows lost: " + result.summary().toStdString());
    return seconds;
}

// Runs every side once per iteration, the order turning by one with each iteration, and
// with each repetition too (the turn outlives the run), so that neither side always goes
// first. Answers the seconds per iteration of each side, or nothing once a side failed
// (the benchmark then reports the error).
template <size_t count>
std::optional<std::array<double, count>> turningRuns(benchmark::State &state, size_t &turn,
                                                      const std::array<std::function<double()>, count> &sides)
{
    std::array<double, count> seconds{};
    for (auto _ : state) {
        try {
            for (size_t i = 0; i < count; ++i) {
                const size_t side = (turn + i) % count;
                seconds[side] += sides[side]();
            }
            ++turn;
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            return std::nullopt;
        }
    }
    for (double &each : seconds)
        each /= double(state.iterations());
    return seconds;
}

void importCsv(benchmark::State &state, bool keyed)
{
    static size_t turn[2] = {0, 0};
    const QString ours = setup->folder.filePath(QStringLiteral("ours.sqlite"));
    const QString theirs = setup->folder.filePath(QStringLiteral("shell.sqlite"));
    const auto seconds = turningRuns<2>(state, turn[keyed],
                                        {[&] {
                                             freshDatabase(ours, keyed);
                                             return importOurs(ours, setup->csvPath, rowCount, keyed);
                                         },
                                         [&] {
                                             freshShellDatabase(theirs, keyed);
                                             return importShell(theirs, setup->csvPath, keyed);
                                         }});
    if (!seconds)
        return;
    const auto [oursSeconds, shellSeconds] = *seconds;
    state.counters["ours_ms"] = oursSeconds * 1e3;
    state.counters["shell_ms"] = shellSeconds * 1e3;
    state.counters["ours/shell"] = shellSeconds > 0 ? oursSeconds / shellSeconds : 0;
}

// 100k and 400k rows imported side by side, by the engine and by the shell.
void importScaling(benchmark::State &state)
{
    static size_t turn = 0;
    const QString path = setup->folder.filePath(QStringLiteral("scaling.sqlite"));
    const QString shellPath = setup->folder.filePath(QStringLiteral("scaling-shell.sqlite"));
    double smallPeak = -1, largePeak = -1, smallSQLite = 0, largeSQLite = 0;
    const auto shell = [&](const QString &csvPath) {
        freshShellDatabase(shellPath, false);
        return importShell(shellPath, csvPath, false);
    };
    const auto seconds = turningRuns<4>(state, turn,
                                        {[&] {
                                             freshDatabase(path, false);
                                             return importOurs(path, setup->csvPath, rowCount, false, &smallPeak,
                                                               &smallSQLite);
                                         },
                                         [&] { return shell(setup->csvPath); },
                                         [&] {
                                             freshDatabase(path, false);
                                             return importOurs(path, setup->largeCsvPath, largeRowCount, false,
                                                               &largePeak, &largeSQLite);
                                         },
                                         [&] { return shell(setup->largeCsvPath); }});
    if (!seconds)
        return;
    const auto [smallSeconds, smallShell, largeSeconds, largeShell] = *seconds;
    const double growth = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    const double shellGrowth = smallShell > 0 ? largeShell / smallShell : 0;
    state.counters["100k_ms"] = smallSeconds * 1e3;
    state.counters["400k_ms"] = largeSeconds * 1e3;
    state.counters["shell_100k_ms"] = smallShell * 1e3;
    state.counters["shell_400k_ms"] = largeShell * 1e3;
    state.counters["growth"] = growth;
    state.counters["shell_growth"] = shellGrowth;
    state.counters["growth/shell"] = shellGrowth > 0 ? growth / shellGrowth : 0;
    state.counters["100k_peak_MB"] = smallPeak;
    state.counters["400k_peak_MB"] = largePeak;
    state.counters["100k_sqlite_MB"] = smallSQLite;
    state.counters["400k_sqlite_MB"] = largeSQLite;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    try {
        makeData();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // One import per iteration: each takes a second or more. Repetitions come from the
    // command line, so the brief run of the tests stays brief.
    benchmark::RegisterBenchmark("ImportCSV/100000x8/newTable", [](benchmark::State &state) { importCsv(state, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("ImportCSV/100000x8/indexedKeyField", [](benchmark::State &state) { importCsv(state, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("ImportCSV/100000and400000x8/scaling", importScaling)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const auto &[name, counters] : reporter.counters) {
        if (const auto small = counters.find("100k_peak_MB"), large = counters.find("400k_peak_MB");
            small != counters.end() && large != counters.end() && small->second >= 0 && large->second >= 0)
            std::printf("%s: resident memory rose by %.1f MB for 100k rows and %.1f MB for 400k rows\n", name.c_str(),
                        small->second, large->second);
        if (const auto small = counters.find("100k_sqlite_MB"), large = counters.find("400k_sqlite_MB");
            small != counters.end() && large != counters.end())
            std::printf("%s: SQLite's own allocations rose by at most %.1f MB for 100k rows and %.1f MB for 400k rows "
                        "(its page cache is limited to 64 MB)\n",
                        name.c_str(), small->second, large->second);
        if (const auto growth = counters.find("growth"), shell = counters.find("shell_growth");
            growth != counters.end() && shell != counters.end())
            std::printf("%s: 400k rows take %.2fx the 100k rows, the shell's own %.2fx\n", name.c_str(), growth->second,
                        shell->second);
    }
    reporter.aim("ImportCSV/100000x8/newTable", "ours/shell", "CSV import, CPU time / sqlite3 shell", true, 3);
    reporter.aim("ImportCSV/100000x8/indexedKeyField", "ours/shell", "CSV import on a key field, CPU time / sqlite3 shell",
                 true, 3);
    reporter.aim("ImportCSV/100000and400000x8/scaling", "growth/shell",
                 "CSV import growth 400k/100k / the shell's own growth", true, 1.1);
    benchmark::Shutdown();
    delete setup;
    return 0;
}
