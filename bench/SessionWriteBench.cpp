// Writes through the database session, each against the same work done with raw
// sqlite3 calls in the same run:
// - 10 000 saves of new records inside one transaction (the aim is at most 3 times the
//   raw prepared INSERTs in one transaction) and in autocommit (one INSERT each);
// - 10 000 updates of stored records inside one transaction against the same updates in
//   autocommit (the aim: not slower per record inside the transaction), with the heap a
//   transaction keeps per changed record until it ends (the aim: under 500 bytes);
// - saving and loading a 1 MB and a 20 MB picture, against one raw INSERT and one raw
//   SELECT of the same blob.
// Prints the figures after the runs.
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

// The region is indexed, as the key field of a lookup would be; both sides have the index.
Schema makeSchema()
{
    Field region = field("region");
    region.indexed = true;
    return bench::saleSchema({region, field("amount", FieldType::amount), field("note"), field("receipt", FieldType::image)});
}

struct Files {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    sqlite3 *raw = nullptr;
    ~Files() { sqlite3_close_v2(raw); }
};

Files *files = nullptr;
const QString sale = QStringLiteral("Sale");

void setUp()
{
    files = new Files;
    const QString path = files->folder.filePath(QStringLiteral("sales.sqlite"));
    const Schema schema = makeSchema();
    auto connection = std::make_unique<SQLiteConnection>(path);
    for (const QString &statement : SchemaSQL::createEverything(schema))
        connection->execute(statement);
    AttachmentStore::attach(*connection, AttachmentStore::path(path), std::nullopt);
    files->session = DatabaseSession::make(std::move(connection), schema);

    // The baseline writes into a table made by the same statements in its own file, with
    // the durability of the session's connection: WAL, synchronous NORMAL.
    const QString rawPath = files->folder.filePath(QStringLiteral("raw.sqlite"));
    {
        SQLiteConnection made(rawPath);
        for (const QString &statement : SchemaSQL::createEverything(schema))
            made.execute(statement);
    }
    if (sqlite3_open_v2(rawPath.toUtf8().constData(), &files->raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the baseline file");
    sqlite3_exec(files->raw, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;",
                 nullptr, nullptr, nullptr);
}

sqlite3_stmt *rawStatement(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(files->raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
    return statement;
}

std::map<std::string, std::pair<double, double>> figures;

void paired(benchmark::State &state, const std::string &name, const std::function<void()> &system,
            const std::function<void()> &raw)
{
    const auto [systemSeconds, rawSeconds] = brevastol::bench::alternating(state, system, raw);
    const double rounds = double(state.iterations());
    figures[name] = {systemSeconds * 1e3 / rounds, rawSeconds * 1e3 / rounds};
    state.counters["system_ms"] = systemSeconds * 1e3 / rounds;
    state.counters["raw_ms"] = rawSeconds * 1e3 / rounds;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
}

void saveOne(int i)
{
    RecordPointer record = files->session->create(sale);
    record->setStoredValue(SQLiteValue::text(QStringLiteral("region ") + QString::number(i % 40)), QStringLiteral("region"));
    record->setStoredValue(SQLiteValue::integer(i), QStringLiteral("amount"));
    record->setStoredValue(SQLiteValue::text(QStringLiteral("note")), QStringLiteral("note"));
    files->session->save(record);
}

void insertOne(sqlite3_stmt *statement, int i)
{
    const QByteArray id = UUIDStorage::data(QUuid::createUuid());
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    const QByteArray region = (QStringLiteral("region ") + QString::number(i % 40)).toUtf8();
    sqlite3_reset(statement);
    sqlite3_bind_blob(statement, 1, id.constData(), 16, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, now.constData(), int(now.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, now.constData(), int(now.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 4, 1);
    sqlite3_bind_text(statement, 5, region.constData(), int(region.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 6, i);
    sqlite3_bind_text(statement, 7, "note", 4, SQLITE_STATIC);
    sqlite3_bind_null(statement, 8);
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
}

const char *const insertSql = "INSERT INTO \"Sale\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"region\", "
                              "\"amount\", \"note\", \"receipt\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

void savesInATransaction(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(insertSql);
    paired(
        state, "10k saves, one transaction",
        [] {
            files->session->transaction([] {
                for (int i = 0; i < 10000; ++i)
                    saveOne(i);
            });
        },
        [&] {
            sqlite3_exec(files->raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = 0; i < 10000; ++i)
                insertOne(statement, i);
            sqlite3_exec(files->raw, "COMMIT", nullptr, nullptr, nullptr);
        });
    sqlite3_finalize(statement);
}

void savesInAutocommit(benchmark::State &state)
{
    sqlite3_stmt *statement = rawStatement(insertSql);
    paired(
        state, "10k saves, autocommit",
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

double journalBytes = 0;
std::pair<double, double> updateTimes;

void updatesInATransaction(benchmark::State &state)
{
    constexpr int count = 10000;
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
    journalBytes = measured ? double(keptBytes) / measured / count : 0;
    updateTimes = {transactionSeconds * 1e3 / rounds, autocommitSeconds * 1e3 / rounds};
    state.counters["transaction_ms"] = transactionSeconds * 1e3 / rounds;
    state.counters["autocommit_ms"] = autocommitSeconds * 1e3 / rounds;
    state.counters["transaction/autocommit"] = autocommitSeconds > 0 ? transactionSeconds / autocommitSeconds : 0;
    state.counters["kept_bytes_per_record"] = journalBytes;
}

void attachment(benchmark::State &state, qsizetype size, const std::string &name)
{
    StoredFile file;
    file.name = QStringLiteral("receipt.png");
    file.type = QStringLiteral("png");
    file.bytes = QByteArray(size, 'r');
    const SQLiteValue value = SQLiteValue::blob(file.storage());
    sqlite3_stmt *insert = rawStatement(insertSql);
    sqlite3_stmt *select = rawStatement("SELECT \"receipt\" FROM \"Sale\" WHERE \"id\" = ?");
    paired(
        state, name,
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
            const QByteArray id = UUIDStorage::data(QUuid::createUuid());
            const QByteArray &bytes = value.asBlob();
            sqlite3_reset(insert);
            sqlite3_bind_blob(insert, 1, id.constData(), 16, SQLITE_TRANSIENT);
            sqlite3_bind_blob64(insert, 8, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(select);
            sqlite3_bind_blob(select, 1, id.constData(), 16, SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW) {
                const QByteArray loaded(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                                        sqlite3_column_bytes(select, 0));
                benchmark::DoNotOptimize(loaded);
            }
            sqlite3_reset(select);
            sqlite3_exec(files->raw, "DELETE FROM \"Sale\"", nullptr, nullptr, nullptr);
        });
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("Save10kInTransaction", savesInATransaction)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Save10kAutocommit", savesInAutocommit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Update10kTransactionAgainstAutocommit", updatesInATransaction)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Attachment1MB", [](benchmark::State &state) {
        attachment(state, 1'000'000, "1 MB picture, save and load");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Attachment20MB", [](benchmark::State &state) {
        attachment(state, 20'000'000, "20 MB picture, save and load");
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCPU time of the thread per round:\n");
    for (const auto &[name, times] : figures)
        std::printf("  %-30s system %10.3f ms  raw %10.3f ms  system/raw %.2f\n", name.c_str(), times.first,
                    times.second, times.second > 0 ? times.first / times.second : 0);
    std::printf("10k updates: in one transaction %.3f ms, in autocommit %.3f ms, transaction/autocommit %.2f\n",
                updateTimes.first, updateTimes.second, updateTimes.second > 0 ? updateTimes.first / updateTimes.second : 0);
    std::printf("Heap kept by a transaction per changed record until it ends: %.0f bytes (aim: under 500)\n",
                journalBytes);
    std::printf("Aims: 10k saves in one transaction at most 3 times the raw INSERTs; updates inside a transaction "
                "not slower per record than in autocommit.\n");
    benchmark::Shutdown();
    delete files;
    return 0;
}
