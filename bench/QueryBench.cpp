// 50-row pages of orders over 100 000 rows, read through DatabaseSession::records()
// (query compiled, rows materialised into records, the live-record map kept and a query
// observer installed, as the running application has one), each against the same SQL
// written by hand and run with raw sqlite3 calls on the same file, reading the columns
// into plain values:
// - a join to the customer, a contains condition on the customer's name and a
//   case-insensitive order on the note;
// - a range of an indexed number in its order (the keyed page a list scrolls through).
// Each runs on a plain file and on an encrypted one, the raw side opening the same file
// with the same key. The two sides alternate page by page; each benchmark is repeated and
// its median counts. The aim is at most 1.25 times the raw statement. Prints system/raw
// ratios after the runs.
#include "Data/BrevastolRecord.h"
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>
#include "BenchSupport.h"
#include "BenchTables.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

// Fills two order files, one plain and one encrypted, and times pages read through the session
// against prepared raw statements on the same file. setUp builds one file per call and records it
// in allFiles; the registered lambda then points files at the right one, which the page functions
// and the query observer read. Each query exists twice, as a Query and as SQL text, and the two
// must change together for the ratio to mean anything. paired checks that both sides return full
// pages, lets them alternate and stores the counters that main prints and compares with the aim.
constexpr int orderCount = 100000;
constexpr int customerCount = 2000;

const char *const syllables[] = {"ka", "lo", "mi", "ren", "tu", "sa", "vel", "no", "ri", "da"};

// Turns the last three decimal digits into syllables, lowest digit first: 14 gives tu, lo, ka, so
// "tuloka". Higher digits are ignored, which leaves 1000 different words.
QString word(unsigned number)
{
    return QLatin1String(syllables[number % 10]) + QLatin1String(syllables[(number / 10) % 10])
        + QLatin1String(syllables[(number / 100) % 10]);
}

const char *const keyedSql =
    "SELECT \"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"number\", \"note\", "
    "\"customerId\" FROM \"Order\" WHERE \"number\" >= ? ORDER BY \"number\" ASC LIMIT 50";

// The counterpart of systemPage: same join, condition, order, limit and offset. The placeholder
// takes the whole pattern, percent signs included, and a backslash escapes a literal % or _ in it.
const char *const handWrittenSql =
    "SELECT \"Order\".\"id\", \"Order\".\"createdAt\", \"Order\".\"modifiedAt\", \"Order\".\"revision\", "
    "\"Order\".\"number\", \"Order\".\"note\", \"Order\".\"customerId\" FROM \"Order\" "
    "LEFT JOIN \"Customer\" AS \"join1\" ON \"join1\".\"id\" = \"Order\".\"customerId\" "
    "WHERE \"join1\".\"name\" LIKE ? ESCAPE '\\' ORDER BY \"Order\".\"note\" COLLATE NOCASE ASC LIMIT 50 OFFSET 100";

using bench::field;

struct Files {
    QTemporaryDir folder;
    Schema schema;
    std::shared_ptr<DatabaseSession> session;
    qint64 observed = 0;
    sqlite3 *raw = nullptr;
    sqlite3_stmt *rawPage = nullptr;
    sqlite3_stmt *rawKeyed = nullptr;
    // Statements are finalized before their connection closes; both calls accept null, so a partly
    // filled object can be destroyed too. The session and then the folder follow as members, in
    // reverse order of declaration, so the files are closed before they are deleted.
    ~Files()
    {
        sqlite3_finalize(rawPage);
        sqlite3_finalize(rawKeyed);
        sqlite3_close_v2(raw);
    }
};

// The file the running benchmark reads: the plain one or the encrypted one.
Files *files = nullptr;
// Index 0 is the plain file and index 1 the encrypted one, the same number that setUp passes to
// keyFor.
Files *allFiles[2] = {nullptr, nullptr};

using bench::keyFor;

void setUp(int keyed)
{
    files = new Files;
    allFiles[keyed] = files;
    const QString path = files->folder.filePath(QStringLiteral("orders.sqlite"));
    Schema &schema = files->schema;
    Table customer;
    customer.id = QStringLiteral("t.c");
    customer.name = QStringLiteral("Customer");
    customer.fields = {field("name")};
    Table order;
    order.id = QStringLiteral("t.o");
    order.name = QStringLiteral("Order");
    Field key = field("customerId", FieldType::uuid);
    // Must equal the name of the relationship below, which in turn names customerId as its foreign
    // key field.
    key.managedByRelationship = QStringLiteral("Order.customer");
    Field number = field("number", FieldType::integer);
    // The index lets SQLite start a keyed page at its first number and read on in order, instead
    // of scanning and sorting the table.
    number.indexed = true;
    order.fields = {number, field("note"), field("scan", FieldType::file), key};
    schema.tables = {customer, order};
    Relationship relationship;
    relationship.id = QStringLiteral("r");
    relationship.name = QStringLiteral("Order.customer");
    relationship.tableA = QStringLiteral("Customer");
    relationship.tableB = QStringLiteral("Order");
    relationship.nameFromA = QStringLiteral("orders");
    // The query path "customer.name" in systemPage follows the relationship by this name.
    relationship.nameFromB = QStringLiteral("customer");
    relationship.foreignKeyField = QStringLiteral("customerId");
    relationship.deleteRule = Relationship::DeleteRule::nullify;
    schema.relationships = {relationship};

    auto connection = std::make_unique<SQLiteConnection>(path, keyFor(keyed));
    for (const QString &statement : SchemaSQL::createEverything(schema))
        connection->execute(statement);
    const SQLiteValue now = SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"));
    std::vector<QUuid> customers;
    // One transaction for all 102 000 inserts; otherwise each row would be committed by itself and
    // the preparation would take far longer.
    connection->transaction([&] {
        for (int i = 0; i < customerCount; ++i) {
            customers.push_back(QUuid::createUuid());
            // Multiplying by 7 spreads the names over all the words: 7 and 1000 share no factor,
            // so 2000 customers use each of the 1000 words twice. Customer 3 gets word(21),
            // "lomika", which the search for "lo" finds.
            connection->execute(QStringLiteral("INSERT INTO \"Customer\" VALUES (?, ?, ?, 1, ?)"),
                                {UUIDStorage::value(customers.back()), now, now, SQLiteValue::text(word(unsigned(i) * 7))}, true);
        }
        unsigned seed = 11;
        for (int i = 0; i < orderCount; ++i) {
            // A fixed seed with unsigned arithmetic, which wraps round on overflow without
            // undefined behaviour. Notes and customer links are therefore the same in both files
            // and on each run; only the UUIDs differ.
            seed = seed * 1103515245u + 12345u;
            // The columns are named because scan is left out. The number is the loop counter, so
            // the numbers run from 0 to 99999 without gaps, and nextKeyedStart depends on that.
            connection->execute(QStringLiteral("INSERT INTO \"Order\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", "
                                               "\"number\", \"note\", \"customerId\") VALUES (?, ?, ?, 1, ?, ?, ?)"),
                                {UUIDStorage::value(QUuid::createUuid()), now, now, SQLiteValue::integer(i),
                                 SQLiteValue::text(word(seed >> 8) + QLatin1Char(' ') + word(seed >> 16)),
                                 UUIDStorage::value(customers[size_t(seed % customerCount)])},
                                true);
        }
    });
    files->session = DatabaseSession::make(std::move(connection), schema);
    // Adds to whichever file is current when the query runs, not to the one this call set up. That
    // is the right one because the benchmark lambda sets files first.
    files->session->queryObserver = [](const DatabaseSession::QueryReport &report) { files->observed += report.rows; };

    if (sqlite3_open_v2(path.toUtf8().constData(), &files->raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the benchmark file");
    // The key has to be given straight after opening, before any statement reads the file. Its
    // length is passed in bytes of UTF-8. Where keyFor gives no key, the file is opened as plain.
    if (const auto key = keyFor(keyed)) {
        const QByteArray text = key->sqlcipherKeyText().toUtf8();
        if (sqlite3_key(files->raw, text.constData(), int(text.size())) != SQLITE_OK)
            throw std::runtime_error("the benchmark file refused its key");
    }
    // A negative cache size counts in KiB, so this is 64 MiB. The setting belongs to this
    // connection alone.
    sqlite3_exec(files->raw, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // Prepared once and kept, so a raw page costs only binding, stepping and reading. The flag
    // tells SQLite that the statement will be held for long.
    if (sqlite3_prepare_v3(files->raw, handWrittenSql, -1, SQLITE_PREPARE_PERSISTENT, &files->rawPage, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
    if (sqlite3_prepare_v3(files->raw, keyedSql, -1, SQLITE_PREPARE_PERSISTENT, &files->rawKeyed, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
}

const QString typedName = QStringLiteral("lo");

QList<RecordPointer> systemPage()
{
    return files->session->records(Query(QStringLiteral("Order"))
                                       .adding(QueryCondition::comparison(QStringLiteral("customer.name"),
                                                                          QueryOperator::contains, QVariant(typedName)))
                                       .ordered(QStringLiteral("note"))
                                       .limited(50)
                                       .skipping(100));
}

// Each page starts elsewhere, so the system cannot answer from records it still holds.
qint64 nextKeyedStart(qint64 &start)
{
    // The largest start is 99949, so a page always finds 50 rows up to number 99998. The step is
    // far longer than a page, so neighbouring pages do not overlap: 7919, 15838 and so on to
    // 95028, then 102947 - 99950 = 2997. Since 7919 and 99950 share no factor, no start repeats
    // until all have been used.
    start = (start + 7919) % (orderCount - 50);
    return start;
}

// Must ask for the same rows as keyedSql: numbers from the start upwards, in order, 50 at most.
QList<RecordPointer> systemKeyedPage(qint64 from)
{
    return files->session->records(
        Query(QStringLiteral("Order"))
            .adding(QueryCondition::comparison(QStringLiteral("number"), QueryOperator::greaterThanOrEqual, QVariant(from)))
            .ordered(QStringLiteral("number"))
            .limited(50));
}

using Cell = std::variant<std::monostate, qint64, double, QString, QByteArray>;

std::vector<std::vector<Cell>> rawRows(sqlite3_stmt *statement)
{
    std::vector<std::vector<Cell>> rows;
    // Declared outside the loop, because afterwards it tells a finished result from an error that
    // merely ended the stepping.
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<Cell> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                // Text and blobs are copied, because SQLite's own buffers are valid only until the
                // next step or reset.
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                                   sqlite3_column_bytes(statement, i)));
                break;
            case SQLITE_BLOB:
                row.emplace_back(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                                            sqlite3_column_bytes(statement, i)));
                break;
            default:
                // NULL ends up here and becomes the empty alternative, monostate.
                row.emplace_back();
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(files->raw));
    // Reset at once: a statement left open holds its read lock.
    sqlite3_reset(statement);
    return rows;
}

std::vector<std::vector<Cell>> rawPage()
{
    sqlite3_stmt *statement = files->rawPage;
    // Needs no escaping as long as typedName holds no %, _ or backslash; a name with one of these
    // would need it to match what contains looks for.
    const QByteArray pattern = "%" + typedName.toUtf8() + "%";
    // SQLITE_TRANSIENT makes SQLite copy the pattern, so the binding does not depend on the local
    // array. Binding works here because rawRows has reset the statement after the page before.
    sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    return rawRows(statement);
}

std::vector<std::vector<Cell>> rawKeyedPage(qint64 from)
{
    sqlite3_stmt *statement = files->rawKeyed;
    sqlite3_bind_int64(statement, 1, from);
    return rawRows(statement);
}


// The two sides alternate inside one benchmark and are timed separately, so load on the
// shared machine falls on both alike.
template <typename System, typename Raw>
void paired(benchmark::State &state, System &&system, Raw &&raw)
{
    // Runs each side once outside the timing, which also brings both past their first read. For
    // the keyed pages both starting points move on by one step here, so they stay level.
    if (system().size() != 50 || raw().size() != 50) {
        state.SkipWithError("a page does not hold 50 rows");
        return;
    }
    const auto [systemSeconds, rawSeconds] = brevastol::bench::alternating(
        state, [&] { benchmark::DoNotOptimize(system()); }, [&] { benchmark::DoNotOptimize(raw()); });
    // One iteration is one page per side, so the totals divided by this give microseconds per
    // page.
    const double pages = double(state.iterations());
    const double ratio = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
    state.counters["raw_us"] = rawSeconds * 1e6 / pages;
    state.counters["system_us"] = systemSeconds * 1e6 / pages;
    state.counters["system/raw"] = ratio;
}

void joinedPage(benchmark::State &state)
{
    paired(state, systemPage, rawPage);
}

void keyedPage(benchmark::State &state)
{
    // Both sides read the same pages in the same order.
    qint64 systemFrom = 0, rawFrom = 0;
    paired(
        state, [&] { return systemKeyedPage(nextKeyedStart(systemFrom)); },
        [&] { return rawKeyedPage(nextKeyedStart(rawFrom)); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each call leaves files on the file it has just made, so after both it points to the
    // encrypted one until a benchmark chooses.
    setUp(0);
    setUp(1);
    const std::pair<const char *, void (*)(benchmark::State &)> runs[] = {{"JoinedContainsPage", joinedPage},
                                                                          {"KeyedPage", keyedPage}};
    for (int keyed = 0; keyed < 2; ++keyed) {
        for (const auto &[name, run] : runs) {
            benchmark::RegisterBenchmark((std::string(name) + (keyed ? "/encrypted" : "/plain")).c_str(),
                                         [keyed, run = run](benchmark::State &state) {
                                             // The page functions and the observer read this
                                             // global, so it must be set before run is called.
                                             files = allFiles[keyed];
                                             run(state);
                                         })
                ->Repetitions(5);
        }
    }
    brevastol::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n50-row pages over %d orders through records(), CPU time of the thread, median of the repetitions:\n",
                orderCount);
    for (const auto &[run, counters] : reporter.counters) {
        // The repetitions are the same benchmark: their suffix says nothing here.
        const std::string name = run.substr(0, run.find("/repeats:"));
        // A counter that is missing, as after a skipped run, prints as 0 instead of ending the
        // program.
        const auto value = [&](const char *key) {
            const auto found = counters.find(key);
            return found == counters.end() ? 0.0 : found->second;
        };
        std::printf("  %-30s raw %9.1f us  system %9.1f us  system/raw %.3f (the aim is at most 1.25)\n", name.c_str(),
                    value("raw_us"), value("system_us"), value("system/raw"));
    }
    for (int keyed = 0; keyed < 2; ++keyed) {
        for (const auto &[name, run] : runs) {
            const std::string file = keyed ? "encrypted" : "plain";
            // The name must be put together just as at registration, for instance
            // "KeyedPage/plain", for the figure to be found.
            reporter.aim(std::string(name) + "/" + file, "system/raw",
                         std::string("50-row page through records(), ") + name + ", " + file + " / raw", true, 1.25);
        }
    }
    benchmark::Shutdown();
    // Closes the sessions and raw handles and removes both temporary folders while the application
    // object still exists.
    delete allFiles[0];
    delete allFiles[1];
    return 0;
}
