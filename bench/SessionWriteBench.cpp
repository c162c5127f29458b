// Writes through the database session, each against the same work done with raw
// sqlite3 calls on the session's own connection in the same run, on a plain and on an
// encrypted file:
// - 10 000 saves of new records inside one transaction against the same rows written by
//   one raw prepared INSERT in one transaction (the aim: at least 0.6 of the raw INSERT's
//   throughput) and in autocommit (one INSERT each);
// - 10 000 updates of stored records inside one transaction against the same updates in
//   autocommit (the aim: not slower per record inside the transaction), with the heap a
//   transaction keeps per changed record until it ends (the aim: under 500 bytes);
// - saving and loading a 1 MB and a 20 MB picture, against one raw INSERT and one raw
//   SELECT of the same blob.
// The raw INSERT writes every column a save writes: a new random id from the same source
// as the session's, the creation and change times formatted from the clock (as text in
// the same form, with snprintf, once per millisecond as the session does), the revision
// and the values. Both sides write into the same table, which is emptied outside the
// timing before each side runs, so neither writes into a table the other has grown.
// Figures are the CPU time of the thread; the sides take turns going first, across
// iterations and repetitions.
// Run with --benchmark_repetitions (scripts/bench.sh does): the aims are judged on the
// median of the repetitions. Prints the figures after the runs.
#include "Data/AttachmentStore.h"
#include "Data/DatabaseSession.h"
#include "Data/StoredFile.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include "BenchSupport.h"
#include "BenchTables.h"
#include "Scripting/ComputedFields.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

using bench::field;

// The region is indexed, as the key field of a lookup would be.
Schema makeSchema()
{
    Field region = field("region");
    region.indexed = true;
    return bench::saleSchema({region, field("amount", FieldType::amount), field("note"), field("receipt", FieldType::image)});
}

struct Files {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    // The session's own connection, for the raw side.
    sqlite3 *raw = nullptr;
};

Files *allFiles[2] = {nullptr, nullptr};
Files *files = nullptr;
const QString sale = QStringLiteral("Sale");

void setUp(int keyed)
{
    auto *made = new Files;
    allFiles[keyed] = made;
    const QString path = made->folder.filePath(QStringLiteral("sales.sqlite"));
    const Schema schema = makeSchema();
    auto connection = std::make_unique<SQLiteConnection>(path, bench::keyFor(keyed));
    for (const QString &statement : SchemaSQL::createEverything(schema))
        connection->execute(statement);
    AttachmentStore::attach(*connection, AttachmentStore::path(path), bench::keyFor(keyed));
    made->raw = connection->handle();
    made->session = DatabaseSession::make(std::move(connection), schema);
}

sqlite3_stmt *rawStatement(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(files->raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
    return statement;
}

void rawExecute(const char *sql)
{
    if (sqlite3_exec(files->raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
}

void emptyTable()
{
    rawExecute("DELETE FROM \"Sale\"");
}

// The sides take turns going first; the turn outlives a run, so repetitions alternate too.
size_t turn = 0;

// Runs both sides once per iteration, each into an emptied table, and answers the thread
// seconds of the system, then of the raw side.
std::pair<double, double> alternatingFromEmpty(benchmark::State &state, const std::function<void()> &system,
                                               const std::function<void()> &raw)
{
    double seconds[2] = {0, 0};
    const std::function<void()> *sides[2] = {&system, &raw};
    for (auto _ : state) {
        for (size_t i = 0; i < 2; ++i) {
            const size_t side = (turn + i) % 2;
            emptyTable();
            const double start = threadSeconds();
            (*sides[side])();
            seconds[side] += threadSeconds() - start;
        }
        ++turn;
    }
    emptyTable();
    return {seconds[0], seconds[1]};
}

std::map<std::string, std::pair<double, double>> figures;
// The name of the benchmark that runs.
std::string running;

void paired(benchmark::State &state, const std::function<void()> &system, const std::function<void()> &raw)
{
    const auto [systemSeconds, rawSeconds] = alternatingFromEmpty(state, system, raw);
    const double rounds = double(state.iterations());
    figures[running] = {systemSeconds * 1e3 / rounds, rawSeconds * 1e3 / rounds};
    state.counters["system_ms"] = systemSeconds * 1e3 / rounds;
    state.counters["raw_ms"] = rawSeconds * 1e3 / rounds;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
    // The system's throughput as a share of the raw side's.
    state.counters["throughput/raw"] = systemSeconds > 0 ? rawSeconds / systemSeconds : 0;
}

void saveOne(int i)
{
    RecordPointer record = files->session->create(sale);
    record->setStoredValue(SQLiteValue::text(QStringLiteral("region ") + QString::number(i % 40)), QStringLiteral("region"));
    record->setStoredValue(SQLiteValue::integer(i), QStringLiteral("amount"));
    record->setStoredValue(SQLiteValue::text(QStringLiteral("note")), QStringLiteral("note"));
    files->session->save(record);
}

// The time now as the session writes it, 2026-12-18T09:30:00.123Z, made from the clock
// with snprintf; like the session's, made once per millisecond.
int nowText(char (&text)[32])
{
    static thread_local std::int64_t lastMillisecond = -1;
    static thread_local char last[32];
    static thread_local int lastSize = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t millisecond = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    if (millisecond != lastMillisecond) {
        tm parts{};
        gmtime_r(&now.tv_sec, &parts);
        lastSize = std::snprintf(last, sizeof last, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                                 parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                                 int(now.tv_nsec / 1'000'000));
        lastMillisecond = millisecond;
    }
    std::memcpy(text, last, sizeof text);
    return lastSize;
}

// Binds every column of a new row: the id, the times, the revision and the values.
void bindRow(sqlite3_stmt *statement, const QUuid &id, const QByteArray &region, int amount, const char *note)
{
    const QByteArray idBytes = UUIDStorage::data(id);
    char now[32];
    const int nowSize = nowText(now);
    sqlite3_reset(statement);
    sqlite3_bind_blob(statement, 1, idBytes.constData(), 16, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, now, nowSize, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, now, nowSize, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 4, 1);
    if (region.isNull())
        sqlite3_bind_null(statement, 5);
    else
        sqlite3_bind_text(statement, 5, region.constData(), int(region.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 6, amount);
    if (note)
        sqlite3_bind_text(statement, 7, note, int(std::strlen(note)), SQLITE_STATIC);
    else
        sqlite3_bind_null(statement, 7);
    sqlite3_bind_null(statement, 8);
}

void insertOne(sqlite3_stmt *statement, int i)
{
    bindRow(statement, UUIDStorage::newId(), (QStringLiteral("region ") + QString::number(i % 40)).toUtf8(), i, "note");
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
}

const char *const insertSql = "INSERT INTO \"Sale\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"region\", "
                              "\"amount\", \"note\", \"receipt\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

void savesInATransaction(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(insertSql);
    paired(
        state,
        [] {
            files->session->transaction([] {
                for (int i = 0; i < 10000; ++i)
                    saveOne(i);
            });
        },
        [&] {
            rawExecute("BEGIN IMMEDIATE");
            for (int i = 0; i < 10000; ++i)
                insertOne(statement, i);
            rawExecute("COMMIT");
        });
    sqlite3_finalize(statement);
}

void savesInAutocommit(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(insertSql);
    paired(
        state,
        [] {
            for (int i = 0; i < 10000; ++i)
                saveOne(i);
        },
        [&] {
            for (int i = 0; i < 10000; ++i)
                insertOne(statement, i);
        });
    sqlite3_finalize(statement);
}

// Stored records the update benchmark changes, each held as a form or a list would.
QList<RecordPointer> storedRecords(int count)
{
    QList<RecordPointer> records;
    files->session->transaction([&] {
        for (int i = 0; i < count; ++i) {
            RecordPointer record = files->session->create(sale);
            record->setStoredValue(SQLiteValue::text(QStringLiteral("region ") + QString::number(i % 40)),
                                   QStringLiteral("region"));
            record->setStoredValue(SQLiteValue::integer(i), QStringLiteral("amount"));
            files->session->save(record);
            records.append(record);
        }
    });
    return records;
}

void change(const QList<RecordPointer> &records, int round)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        records.at(i)->setStoredValue(SQLiteValue::integer(round * 100000 + i), QStringLiteral("amount"));
        records.at(i)->setStoredValue(SQLiteValue::text(QStringLiteral("note ") + QString::number(round)),
                                      QStringLiteral("note"));
        files->session->save(records.at(i));
    }
}

qsizetype heapInUse()
{
    return qsizetype(mallinfo2().uordblks);
}

// Both sides update the same stored rows, so the table keeps its size.
void updatesInATransaction(benchmark::State &state)
{
    constexpr int count = 10000;
    emptyTable();
    const QList<RecordPointer> records = storedRecords(count);
    int round = 0;
    qsizetype keptBytes = 0;
    int measured = 0;
    const auto [transactionSeconds, autocommitSeconds] = brevastol::bench::alternating(
        state,
        [&] {
            files->session->transaction([&] {
                const qsizetype before = heapInUse();
                change(records, ++round);
                keptBytes += heapInUse() - before;
                ++measured;
            });
        },
        [&] { change(records, ++round); });
    const double rounds = double(state.iterations());
    const double journalBytes = measured ? double(keptBytes) / measured / count : 0;
    state.counters["transaction_ms"] = transactionSeconds * 1e3 / rounds;
    state.counters["autocommit_ms"] = autocommitSeconds * 1e3 / rounds;
    state.counters["transaction/autocommit"] = autocommitSeconds > 0 ? transactionSeconds / autocommitSeconds : 0;
    state.counters["kept_bytes_per_record"] = journalBytes;
}

void attachment(benchmark::State &state, qsizetype size)
{
    StoredFile file;
    file.name = QStringLiteral("receipt.png");
    file.type = QStringLiteral("png");
    file.bytes = QByteArray(size, 'r');
    const SQLiteValue value = SQLiteValue::blob(file.storage());
    sqlite3_stmt *insert = rawStatement(insertSql);
    sqlite3_stmt *select = rawStatement("SELECT \"receipt\" FROM \"Sale\" WHERE \"id\" = ?");
    sqlite3_stmt *remove = rawStatement("DELETE FROM \"Sale\" WHERE \"id\" = ?");
    paired(
        state,
        [&] {
            RecordPointer record = files->session->create(sale);
            record->setStoredValue(value, QStringLiteral("receipt"));
            files->session->save(record);
            // The record forgets its loaded value on save, so this reads the file back.
            const SQLiteValue loaded = record->storedValue(QStringLiteral("receipt"));
            if (loaded.asBlob().size() != value.asBlob().size())
                throw std::runtime_error("the picture did not come back");
            files->session->deleteRecord(record);
        },
        [&] {
            const QUuid id = UUIDStorage::newId();
            const QByteArray idBytes = UUIDStorage::data(id);
            const QByteArray &bytes = value.asBlob();
            bindRow(insert, id, QByteArray(), 0, nullptr);
            sqlite3_bind_null(insert, 6);
            sqlite3_bind_blob64(insert, 8, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(files->raw));
            sqlite3_reset(select);
            sqlite3_bind_blob(select, 1, idBytes.constData(), 16, SQLITE_TRANSIENT);
            if (sqlite3_step(select) != SQLITE_ROW)
                throw std::runtime_error("the raw picture did not come back");
            const QByteArray loaded(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                                    sqlite3_column_bytes(select, 0));
            if (loaded.size() != bytes.size())
                throw std::runtime_error("the raw picture came back cut");
            sqlite3_reset(select);
            sqlite3_reset(remove);
            sqlite3_bind_blob(remove, 1, idBytes.constData(), 16, SQLITE_TRANSIENT);
            if (sqlite3_step(remove) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(files->raw));
        });
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_finalize(remove);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp(0);
    setUp(1);
    const std::pair<const char *, std::function<void(benchmark::State &)>> runs[] = {
        {"Save10kInTransaction", savesInATransaction},
        {"Save10kAutocommit", savesInAutocommit},
        {"Update10kTransactionAgainstAutocommit", updatesInATransaction},
        {"Attachment1MB", [](benchmark::State &state) { attachment(state, 1'000'000); }},
        {"Attachment20MB", [](benchmark::State &state) { attachment(state, 20'000'000); }},
    };
    for (const auto &[name, run] : runs) {
        for (int keyed = 0; keyed < 2; ++keyed) {
            const std::string full = std::string(name) + (keyed ? "/encrypted" : "/plain");
            benchmark::RegisterBenchmark(full.c_str(),
                                         [keyed, run = run, full](benchmark::State &state) {
                                             files = allFiles[keyed];
                                             running = full;
                                             try {
                                                 run(state);
                                             } catch (const std::exception &error) {
                                                 state.SkipWithError(error.what());
                                             }
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per round:\n");
    for (const auto &[name, times] : figures)
        std::printf("  %-42s system %10.3f ms  raw %10.3f ms  system/raw %.2f\n", name.c_str(), times.first,
                    times.second, times.second > 0 ? times.first / times.second : 0);
    for (const char *file : {"plain", "encrypted"}) {
        const std::string suffix = std::string("/") + file;
        reporter.aim("Save10kInTransaction" + suffix, "throughput/raw",
                     std::string("10k saves in a transaction, ") + file + ", throughput / raw INSERT", false, 0.6);
        reporter.aim("Update10kTransactionAgainstAutocommit" + suffix, "transaction/autocommit",
                     std::string("10k updates, ") + file + ", in a transaction / in autocommit", true, 1);
        reporter.aim("Update10kTransactionAgainstAutocommit" + suffix, "kept_bytes_per_record",
                     std::string("10k updates, ") + file + ", bytes a transaction keeps per record", true, 500);
    }
    benchmark::Shutdown();
    for (Files *each : allFiles)
        delete each;
    return 0;
}
