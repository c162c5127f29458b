// Importing a CSV file of 100,000 rows of 8 columns into a new table through the transfer
// engine (every row converted for its field and saved through the session in one
// transaction), against the sqlite3 shell's `.import --csv` of the same file in the same
// run; once without a key field, once matching every row on an indexed key field (the
// shell then imports into a table that has the same index). The shell's figures include
// starting the program; ours include reading and decoding the file. Preparing the empty
// database is outside the timing for both. Counters: ours_ms, shell_ms and ours/shell;
// the aim is at most 10.
#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "Scripting/ComputedFields.h"
#include "Transfer/DelimitedText.h"
#include "Transfer/TransferEngine.h"
#include "Data/TransferOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include "BenchSupport.h"

using namespace brevastol;

namespace {

constexpr int rowCount = 100000;

struct Setup {
    QTemporaryDir folder;
    QString csvPath;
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

void runShell(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(600000) || process.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + process.readAllStandardError().toStdString());
}

void makeData()
{
    setup = new Setup;
    setup->csvPath = setup->folder.filePath(QStringLiteral("people.csv"));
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
    writeFile(setup->csvPath, DelimitedText::encode(DelimitedText::text(rows, TransferOptions()), TransferEncoding::utf8));
}

// A fresh database holding the empty table, and a session over it.
std::shared_ptr<DatabaseSession> freshSession(const QString &path, bool indexedKey)
{
    QFile::remove(path);
    const Schema model = schema(indexedKey);
    {
        SQLiteConnection connection(path);
        for (const QString &statement : SchemaSQL::createEverything(model))
            connection.execute(statement);
    }
    return DatabaseSession::make(std::make_unique<SQLiteConnection>(path), model);
}

void freshShellDatabase(const QString &path, bool indexedKey)
{
    QFile::remove(path);
    if (indexedKey)
        runShell({QStringLiteral("-batch"), path,
                  QStringLiteral("CREATE TABLE t(number, name, city, note, amount, born, active, email);"
                                 "CREATE INDEX t_email ON t(email);")});
}

void importShell(const QString &path, bool indexedKey)
{
    const QString command = indexedKey ? QStringLiteral(".import --csv --skip 1 ") : QStringLiteral(".import --csv ");
    runShell({QStringLiteral("-batch"), path, command + setup->csvPath + QStringLiteral(" t")});
}

void importCsv(benchmark::State &state, bool keyed)
{
    const QString ours = setup->folder.filePath(QStringLiteral("ours.sqlite"));
    const QString theirs = setup->folder.filePath(QStringLiteral("shell.sqlite"));
    TransferOptions options;
    if (keyed)
        options.keyField = QStringLiteral("email");
    double oursSeconds = 0, shellSeconds = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        try {
            const auto runOurs = [&] {
                auto session = freshSession(ours, keyed);
                QElapsedTimer timer;
                timer.start();
                const ImportResult result =
                    TransferEngine(*session).importRecords(QStringLiteral("people"), setup->csvPath, options);
                oursSeconds += timer.nsecsElapsed() / 1e9;
                if (result.importedCount != rowCount || result.hasProblems())
                    throw std::runtime_error("rows lost: " + result.summary().toStdString());
            };
            const auto runShellSide = [&] {
                freshShellDatabase(theirs, keyed);
                QElapsedTimer timer;
                timer.start();
                importShell(theirs, keyed);
                shellSeconds += timer.nsecsElapsed() / 1e9;
            };
            if (oursFirst) {
                runOurs();
                runShellSide();
            } else {
                runShellSide();
                runOurs();
            }
            oursFirst = !oursFirst;
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1e3 / n;
    state.counters["shell_ms"] = shellSeconds * 1e3 / n;
    state.counters["ours/shell"] = shellSeconds > 0 ? oursSeconds / shellSeconds : 0;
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
    benchmark::RegisterBenchmark("ImportCSV/100000x8/newTable", [](benchmark::State &state) { importCsv(state, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ImportCSV/100000x8/indexedKeyField", [](benchmark::State &state) { importCsv(state, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const auto &[name, counters] : reporter.counters) {
        const auto ratio = counters.find("ours/shell");
        if (ratio != counters.end())
            std::printf("%s: %.2fx the sqlite3 shell\n", name.c_str(), ratio->second);
    }
    benchmark::Shutdown();
    delete setup;
    return 0;
}
