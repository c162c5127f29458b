// Reading and writing a CSV file of 100,000 rows of 8 columns with DelimitedText, against
// the sqlite3 shell doing the same file in the same run: `.import --csv` into a fresh
// database for reading and `-csv` output of that table for writing. The shell's figures
// include starting the program and SQLite's own storage, ours include decoding and
// encoding the bytes. Counters: ours_ms, shell_ms and ours/shell per iteration.
#include "Transfer/Formats/DelimitedText.h"
#include "Data/Presets/TransferOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace brevastol;

namespace {

// Data rows only; the header row comes on top, so a complete read gives 100,001 rows.
constexpr int rowCount = 100000;
constexpr int columnCount = 8;

// Shared by both benchmarks and filled by makeData. The two paths lie inside folder, which
// QTemporaryDir deletes when the Setup is destroyed, so they are valid only while it lives.
struct Setup {
    QTemporaryDir folder;
    QString csvPath;
    QString databasePath;
    QByteArray csvBytes;
    QList<QStringList> rows;
};

// Global because the benchmark functions receive nothing but their state. makeData must run before
// them, and main deletes it after the last one.
Setup *setup = nullptr;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Runs sqlite3 to its end and throws on a failed start, on ten minutes without finishing or on a
// non-zero exit code. With an outputFile the shell writes straight into that file, so its output
// does not pass through this process.
void runShell(const QStringList &arguments, const QString &outputFile = {})
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral("sqlite3"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + process.readAllStandardError().toStdString());
}

// The old database has to go first: `.import` takes the first line as column names only when table
// t does not exist yet. Into an existing table it would append, header line included, and the
// table would grow with each iteration.
void importWithShell()
{
    QFile::remove(setup->databasePath);
    runShell({QStringLiteral("-batch"), setup->databasePath, QStringLiteral(".import --csv ") + setup->csvPath + QStringLiteral(" t")});
}

void makeData()
{
    setup = new Setup;
    setup->csvPath = setup->folder.filePath(QStringLiteral("people.csv"));
    setup->databasePath = setup->folder.filePath(QStringLiteral("people.sqlite"));
    setup->rows.append({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city"), QStringLiteral("note"),
                        QStringLiteral("amount"), QStringLiteral("born"), QStringLiteral("active"), QStringLiteral("email")});
    // The rows mix plain fields with ones that need quoting: a comma in every third city, quotes
    // and a line break in every tenth note, and non-ASCII letters throughout the names. Row 13
    // gets Zürich, the ordinary note, 16.25, 1980-02-15 and yes; row 30 gets both the comma and
    // the quoted note.
    for (int i = 0; i < rowCount; ++i) {
        setup->rows.append({QString::number(i), QStringLiteral("Person %1 Müller").arg(i),
                            i % 3 ? QStringLiteral("Zürich") : QStringLiteral("Kraków, Małopolska"),
                            i % 10 ? QStringLiteral("ordinary note") : QStringLiteral("said \"hello\"\nand left"),
                            QString::number(i * 1.25, 'f', 2), QStringLiteral("1980-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                            i % 2 ? QStringLiteral("yes") : QStringLiteral("no"), QStringLiteral("p%1@example.org").arg(i)});
    }
    setup->csvBytes = DelimitedText::encode(DelimitedText::text(setup->rows, TransferOptions()), TransferEncoding::utf8);
    writeFile(setup->csvPath, setup->csvBytes);
    // Leaves table t behind for writeCsv, which therefore does not depend on readCsv having run.
    importWithShell();
}

// Turns summed seconds into milliseconds per iteration: 2 s over 10 iterations gives 200. The
// ratio is 0 when no shell time was gathered, for example after a failure in the first iteration.
void report(benchmark::State &state, double ours, double shell)
{
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["shell_ms"] = shell * 1e3 / n;
    state.counters["ours/shell"] = shell > 0 ? ours / shell : 0;
}

void readCsv(benchmark::State &state)
{
    double ours = 0, shell = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<QStringList> rows = DelimitedText::rows(DelimitedText::decode(readFile(setup->csvPath), TransferEncoding::utf8),
                                                            TransferOptions());
        benchmark::DoNotOptimize(rows.size());
        if (rows.size() != rowCount + 1)
            state.SkipWithError("rows lost");
        // The parsed rows live until the end of the loop body, so releasing them counts for
        // neither side.
        ours += timer.nsecsElapsed() / 1e9;

        timer.restart();
        try {
            importWithShell();
        } catch (const std::exception &error) {
            // The exception must not leave the benchmark function. After SkipWithError the loop
            // has to be left by hand, and the failed run's time is not added.
            state.SkipWithError(error.what());
            break;
        }
        shell += timer.nsecsElapsed() / 1e9;
    }
    report(state, ours, shell);
}

void writeCsv(benchmark::State &state)
{
    // Each side has its own output file, overwritten in every iteration.
    const QString ourOutput = setup->folder.filePath(QStringLiteral("ours.csv"));
    const QString shellOutput = setup->folder.filePath(QStringLiteral("shell.csv"));
    double ours = 0, shell = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        writeFile(ourOutput, DelimitedText::encode(DelimitedText::text(setup->rows, TransferOptions()), TransferEncoding::utf8));
        ours += timer.nsecsElapsed() / 1e9;

        timer.restart();
        try {
            runShell({QStringLiteral("-batch"), QStringLiteral("-csv"), QStringLiteral("-header"), setup->databasePath,
                      QStringLiteral("SELECT * FROM t")},
                     shellOutput);
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        shell += timer.nsecsElapsed() / 1e9;
    }
    report(state, ours, shell);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        makeData();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Real time, because the shell works in a process of its own, whose CPU time would not show in
    // this one's.
    benchmark::RegisterBenchmark("ReadCSV/100000x8", readCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("WriteCSV/100000x8", writeCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete setup;
    return 0;
}
