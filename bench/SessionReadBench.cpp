// Reads through the database session over 100 000 rows, each against the same work done
// with raw sqlite3 calls on the same file in the same run:
// - find of a record that is still held (answered from memory; the aim is under 1 µs);
// - cold find of a record nothing holds, against SELECT … WHERE "id" = ? by hand;
// - count, sum of an amount and a grouped sum, against the same SQL by hand (the aim is
//   at most 1.2 times the raw time).
// Each runs on a plain file and on an encrypted one, the raw side opening the same file
// with the same key.
// Prints the figures after the runs.
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <stdexcept>
#include <vector>
#include "BenchSupport.h"
#include "BenchTables.h"
#include "Scripting/ComputedFields.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

constexpr int rowCount = 100000;

using bench::field;

struct Files {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    std::vector<QUuid> ids;
    sqlite3 *raw = nullptr;
    ~Files() { sqlite3_close_v2(raw); }
};

// The file the running benchmark reads: the plain one or the encrypted one.
Files *files = nullptr;
Files *allFiles[2] = {nullptr, nullptr};

using bench::keyFor;

void setUp(int keyed)
{
    files = new Files;
    allFiles[keyed] = files;
    const QString path = files->folder.filePath(QStringLiteral("sales.sqlite"));
    const Schema schema = bench::saleSchema(
        {field("region"), field("amount", FieldType::amount), field("note"), field("receipt", FieldType::file)});
    unsigned seed = 7;
    auto connection = bench::createSaleFile(
        path, schema, rowCount, {QStringLiteral("region"), QStringLiteral("amount"), QStringLiteral("note")},
        [&seed](int, const QUuid &id) {
            seed = seed * 1103515245u + 12345u;
            files->ids.push_back(id);
            return QList<SQLiteValue>{SQLiteValue::text(QStringLiteral("region ") + QString::number(seed % 40)),
                                      SQLiteValue::integer(qint64(seed % 100000)),
                                      SQLiteValue::text(QStringLiteral("n"))};
        },
        keyFor(keyed));
    files->session = DatabaseSession::make(std::move(connection), schema);
    if (sqlite3_open_v2(path.toUtf8().constData(), &files->raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        throw std::runtime_error("cannot open the benchmark file");
    if (const auto key = keyFor(keyed)) {
        const QByteArray text = key->sqlcipherKeyText().toUtf8();
        if (sqlite3_key(files->raw, text.constData(), int(text.size())) != SQLITE_OK)
            throw std::runtime_error("the benchmark file refused its key");
    }
    sqlite3_exec(files->raw, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
}

sqlite3_stmt *rawStatement(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(files->raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
    return statement;
}

std::map<std::string, std::pair<double, double>> figures;
// Added to each figure's name, so the plain and the encrypted run are told apart.
std::string keyedSuffix;

// The two sides alternate inside one benchmark and are timed separately, so load on the
// shared machine falls on both alike. Each side does `batch` operations per iteration.
void paired(benchmark::State &state, const std::string &name, int batch, const std::function<void(int)> &system,
            const std::function<void(int)> &raw)
{
    // Each side counts its own rounds, so both see the same operation numbers.
    const auto batched = [batch](const std::function<void(int)> &side) {
        return [&side, batch, round = 0]() mutable {
            for (int i = 0; i < batch; ++i)
                side(round * batch + i);
            ++round;
        };
    };
    const auto [systemSeconds, rawSeconds] = brevastol::bench::alternating(state, batched(system), batched(raw));
    const double operations = double(state.iterations()) * batch;
    figures[name + keyedSuffix] = {systemSeconds * 1e6 / operations, rawSeconds * 1e6 / operations};
    state.counters["system_us"] = systemSeconds * 1e6 / operations;
    state.counters["raw_us"] = rawSeconds * 1e6 / operations;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
}

const QString sale = QStringLiteral("Sale");

void liveFind(benchmark::State &state)
{
    const RecordPointer held = files->session->find(sale, files->ids[17]);
    const QUuid id = held->id();
    // The baseline is a plain hash lookup of the same key, the least a map of live objects costs.
    QHash<QUuid, std::weak_ptr<BrevastolRecord>> map{{id, held}};
    paired(
        state, "find, live record", 1000,
        [&](int) { benchmark::DoNotOptimize(files->session->find(sale, id)); },
        [&](int) { benchmark::DoNotOptimize(map.value(id).lock()); });
}

void coldFind(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(
        "SELECT \"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"region\", \"amount\", \"note\" FROM \"Sale\" "
        "WHERE \"id\" = ?");
    paired(
        state, "find, cold", 200,
        [&](int i) {
            // Released at once, so the next find of any id reads the database again.
            benchmark::DoNotOptimize(files->session->find(sale, files->ids[size_t(i * 7919) % files->ids.size()]));
        },
        [&](int i) {
            const QByteArray key = UUIDStorage::data(files->ids[size_t(i * 7919) % files->ids.size()]);
            sqlite3_bind_blob(statement, 1, key.constData(), 16, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                QHash<QString, QVariant> row;
                row.insert(QStringLiteral("region"),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 4))));
                row.insert(QStringLiteral("amount"), qint64(sqlite3_column_int64(statement, 5)));
                row.insert(QStringLiteral("note"),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 6))));
                row.insert(QStringLiteral("createdAt"),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
                benchmark::DoNotOptimize(row);
            }
            sqlite3_reset(statement);
        });
    sqlite3_finalize(statement);
}

// Reset after the row is read: a statement left open holds its read lock and skews the
// other side.
double rawSingle(sqlite3_stmt *statement)
{
    sqlite3_step(statement);
    const double value = sqlite3_column_double(statement, 0);
    sqlite3_reset(statement);
    return value;
}

void countAll(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement("SELECT count(*) FROM \"Sale\"");
    paired(
        state, "count", 1, [&](int) { benchmark::DoNotOptimize(files->session->count(Query(sale))); },
        [&](int) { benchmark::DoNotOptimize(rawSingle(statement)); });
    sqlite3_finalize(statement);
}

void sumAll(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement("SELECT sum(\"amount\") FROM \"Sale\"");
    paired(
        state, "sum", 1,
        [&](int) {
            benchmark::DoNotOptimize(files->session->aggregate(QStringLiteral("sum"), QStringLiteral("amount"), Query(sale)));
        },
        [&](int) { benchmark::DoNotOptimize(rawSingle(statement) / 100); });
    sqlite3_finalize(statement);
}

void groupedSum(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(
        "SELECT \"Sale\".\"region\", total(\"Sale\".\"amount\") FROM \"Sale\" GROUP BY \"Sale\".\"region\" "
        "ORDER BY \"Sale\".\"region\"");
    paired(
        state, "grouped sum", 1,
        [&](int) {
            benchmark::DoNotOptimize(files->session->groupedAggregate(AggregateFunction::sum, QStringLiteral("amount"),
                                                                      QStringLiteral("region"), Query(sale)));
        },
        [&](int) {
            QList<QPair<QString, double>> groups;
            while (sqlite3_step(statement) == SQLITE_ROW)
                groups.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                               sqlite3_column_double(statement, 1) / 100});
            sqlite3_reset(statement);
            benchmark::DoNotOptimize(groups);
        });
    sqlite3_finalize(statement);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp(0);
    setUp(1);
    const std::pair<const char *, void (*)(benchmark::State &)> runs[] = {
        {"FindLive", liveFind}, {"FindCold", coldFind}, {"Count100k", countAll},
        {"Sum100k", sumAll}, {"GroupedSum100k", groupedSum}};
    for (int keyed = 0; keyed < 2; ++keyed) {
        for (const auto &[name, run] : runs) {
            benchmark::RegisterBenchmark((std::string(name) + (keyed ? "/keyed" : "/plain")).c_str(),
                                         [keyed, run = run](benchmark::State &state) {
                                             files = allFiles[keyed];
                                             keyedSuffix = keyed ? ", keyed" : "";
                                             run(state);
                                         });
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per operation, %d rows:\n", rowCount);
    for (const auto &[name, times] : figures)
        std::printf("  %-24s system %9.3f us  raw %9.3f us  system/raw %.2f\n", name.c_str(), times.first,
                    times.second, times.second > 0 ? times.first / times.second : 0);
    std::printf("Aims: a live find under 1 us; count, sum and grouped sum at most 1.2 times raw.\n");
    for (const char *file : {"plain", "keyed"}) {
        reporter.aim(std::string("FindLive/") + file, "system_us", std::string("find of a held record, ") + file + ", us",
                     true, 1);
        for (const char *name : {"Count100k", "Sum100k", "GroupedSum100k"})
            reporter.aim(std::string(name) + "/" + file, "system/raw",
                         std::string(name) + " through the session, " + file + " / raw", true, 1.2);
    }
    benchmark::Shutdown();
    delete allFiles[0];
    delete allFiles[1];
    return 0;
}
