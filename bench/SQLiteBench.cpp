// Prepared INSERT and point SELECT through SQLiteConnection/SQLiteStatement against
// the same work done with raw sqlite3 calls on the same handle, for a plain and a
// keyed file. Prints wrapper/raw and keyed/plain ratios after the runs.
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include "BenchSupport.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

constexpr int rowCount = 20000;
const QString insertSql = QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)");
const QString selectSql = QStringLiteral("SELECT a, b FROM t WHERE id = ?");
const QString rowText = QStringLiteral("a line of text of ordinary length for one record");

struct RawHandle {
    // Borrowed from the wrapper's connection, which closes it.
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *select = nullptr;
    ~RawHandle()
    {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
};

struct Files {
    QTemporaryDir folder;
    std::unique_ptr<SQLiteConnection> wrapper[2];
    std::unique_ptr<RawHandle> raw[2];
};

Files *files = nullptr;

std::optional<DatabaseKey> keyFor(int keyed)
{
    if (!keyed)
        return std::nullopt;
    return DatabaseKey::derivedKey(QByteArray::fromHex("6a1f0c92b37d4e58a0c1d2e3f4051627384950617283940a1b2c3d4e5f607182"));
}

void setUp()
{
    files = new Files;
    for (int keyed = 0; keyed < 2; ++keyed) {
        const QString path = files->folder.filePath(keyed ? QStringLiteral("keyed.sqlite") : QStringLiteral("plain.sqlite"));
        auto connection = std::make_unique<SQLiteConnection>(path, keyFor(keyed));
        connection->executeScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b TEXT)"));
        connection->transaction([&] {
            for (int i = 0; i < rowCount; ++i)
                connection->execute(insertSql, {SQLiteValue::integer(i), SQLiteValue::text(rowText)}, true);
        });
        files->wrapper[keyed] = std::move(connection);

        // The baseline: the library's own calls on the very same handle, with statements of
        // their own. Two connections to one file do not read alike (the one that wrote the
        // rows holds its page cache in another state), and plain calls through the other's
        // handle measured several percent apart; one handle leaves only the wrapper's work.
        auto raw = std::make_unique<RawHandle>();
        raw->db = files->wrapper[keyed]->handle();
        sqlite3_prepare_v3(raw->db, insertSql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &raw->insert, nullptr);
        sqlite3_prepare_v3(raw->db, selectSql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &raw->select, nullptr);
        files->raw[keyed] = std::move(raw);
    }
}

// Each measurement is a batch of rows; raw and wrapper batches alternate inside
// one benchmark and are timed separately, so load on the machine falls on both alike.
constexpr int batchSize = 200;

// Inserts go into a transaction that is rolled back, so every batch meets the same file.
void wrapperInsert(int keyed)
{
    SQLiteConnection &connection = *files->wrapper[keyed];
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, true);
    for (int i = 0; i < batchSize; ++i)
        connection.prepare(insertSql, true)->bind({SQLiteValue::integer(i), SQLiteValue::text(rowText)}).run();
    connection.execute(QStringLiteral("ROLLBACK"), {}, true);
}

void rawInsert(int keyed)
{
    RawHandle &raw = *files->raw[keyed];
    raw.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < batchSize; ++i) {
        // Same input as the wrapper gets: the text starts as a QString.
        const QByteArray text = rowText.toUtf8();
        sqlite3_reset(raw.insert);
        sqlite3_clear_bindings(raw.insert);
        sqlite3_bind_int64(raw.insert, 1, i);
        sqlite3_bind_text(raw.insert, 2, text.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(raw.insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(raw.db));
    }
    sqlite3_reset(raw.insert);
    raw.exec("ROLLBACK");
}

void wrapperSelects(int keyed)
{
    SQLiteConnection &connection = *files->wrapper[keyed];
    for (int i = 0; i < batchSize; ++i) {
        const auto statement = connection.prepare(selectSql, true);
        statement->bind({SQLiteValue::integer(1 + (i * 7919) % rowCount)});
        statement->step();
        benchmark::DoNotOptimize(statement->row());
    }
    // A statement left on a row keeps a read lock that would spare the other side its locking.
    connection.prepare(selectSql, true)->reset();
}

void rawSelects(int keyed)
{
    RawHandle &raw = *files->raw[keyed];
    for (int i = 0; i < batchSize; ++i) {
        sqlite3_reset(raw.select);
        sqlite3_clear_bindings(raw.select);
        sqlite3_bind_int64(raw.select, 1, 1 + (i * 7919) % rowCount);
        if (sqlite3_step(raw.select) != SQLITE_ROW)
            throw std::runtime_error("no row");
        // Same output as the wrapper hands out: an integer and a QString.
        const std::int64_t a = sqlite3_column_int64(raw.select, 0);
        const QString b = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw.select, 1)));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    sqlite3_reset(raw.select);
}

// The same point reads inside one read transaction: no locking per read, so the
// wrapper's own cost shows undiluted.
void wrapperSelectsInTransaction(int keyed)
{
    files->wrapper[keyed]->execute(QStringLiteral("BEGIN"), {}, true);
    wrapperSelects(keyed);
    files->wrapper[keyed]->execute(QStringLiteral("COMMIT"), {}, true);
}

void rawSelectsInTransaction(int keyed)
{
    files->raw[keyed]->exec("BEGIN");
    rawSelects(keyed);
    files->raw[keyed]->exec("COMMIT");
}


void paired(benchmark::State &state, int keyed, void (*raw)(int), void (*wrapper)(int))
{
    double rawSeconds = 0, wrapperSeconds = 0;
    bool wrapperFirst = false;
    auto timed = [keyed](void (*batch)(int)) {
        const double start = threadSeconds();
        batch(keyed);
        return threadSeconds() - start;
    };
    for (auto _ : state) {
        if (wrapperFirst) {
            wrapperSeconds += timed(wrapper);
            rawSeconds += timed(raw);
        } else {
            rawSeconds += timed(raw);
            wrapperSeconds += timed(wrapper);
        }
        wrapperFirst = !wrapperFirst;
    }
    const double rows = double(state.iterations()) * batchSize;
    state.counters["raw_ns"] = rawSeconds * 1e9 / rows;
    state.counters["wrapper_ns"] = wrapperSeconds * 1e9 / rows;
    state.counters["wrapper/raw"] = rawSeconds > 0 ? wrapperSeconds / rawSeconds : 0;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    setUp();
    const char *fileNames[] = {"plain", "keyed"};
    const struct {
        const char *name;
        void (*raw)(int);
        void (*wrapper)(int);
    } operations[] = {
        {"Insert", rawInsert, wrapperInsert},
        {"Select", rawSelects, wrapperSelects},
        {"SelectInTransaction", rawSelectsInTransaction, wrapperSelectsInTransaction},
    };
    for (const auto &operation : operations) {
        for (int keyed = 0; keyed < 2; ++keyed) {
            benchmark::RegisterBenchmark((std::string(operation.name) + "/" + fileNames[keyed]).c_str(), paired, keyed,
                                         operation.raw, operation.wrapper);
        }
    }
    brevastol::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nper row, CPU time of the thread:\n");
    for (const auto &operation : operations) {
        const auto plain = reporter.counters.find(std::string(operation.name) + "/plain");
        const auto keyed = reporter.counters.find(std::string(operation.name) + "/keyed");
        for (const auto *found : {&plain, &keyed}) {
            if (*found == reporter.counters.end())
                continue;
            auto &c = (*found)->second;
            std::printf("%-28s raw %8.0f ns  wrapper %8.0f ns  wrapper/raw = %.3f\n", (*found)->first.c_str(),
                        c["raw_ns"], c["wrapper_ns"], c["wrapper/raw"]);
        }
        if (plain != reporter.counters.end() && keyed != reporter.counters.end() && plain->second["raw_ns"] > 0
            && plain->second["wrapper_ns"] > 0)
            std::printf("%-28s keyed/plain: raw = %.3f  wrapper = %.3f\n", operation.name,
                        keyed->second["raw_ns"] / plain->second["raw_ns"],
                        keyed->second["wrapper_ns"] / plain->second["wrapper_ns"]);
    }
    // Raw statements first: the handle they were made on goes with the wrapper.
    files->raw[0].reset();
    files->raw[1].reset();
    files->wrapper[0].reset();
    files->wrapper[1].reset();
    delete files;
    benchmark::Shutdown();
    return 0;
}
