// Computed fields through the database session, each against the same work done in SQL
// on the same connection in the same run:
// - 10 000 line saves inside one transaction, each line summed up by its invoice (100
//   invoices), against raw INSERTs and one UPDATE of each invoice's sum;
// - working every record of a 10 000-row and of a 100 000-row table out again
//   (total = price * quantity, stale before each round), against one raw UPDATE of the
//   same columns in one transaction. The aim is at most 10 times the raw UPDATE; how the
//   time grows from 10 000 to 100 000 rows is printed beside the raw UPDATE's own growth.
// Prints the figures after the runs.
#include "Scripting/ComputedFields.h"
#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include "BenchSupport.h"
#include "BenchTables.h"

using namespace brevastol;

namespace {

using bench::field;
using bench::threadSeconds;

// What the benchmarks share, built once by setUp(). Members are destroyed in reverse order, so
// with the folder first the sessions drop their hold on the files before the directory is removed.
struct Files {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> invoices;
    // Keyed by row count, 10000 and 100000, with a database file for each size.
    std::map<int, std::shared_ptr<DatabaseSession>> sales;
    // In order of creation, so index i holds the id of the invoice numbered i.
    QList<QUuid> invoiceIds;
};

// A pointer rather than a plain global, so that main can destroy the sessions while the
// QCoreApplication still exists; a global object would outlive it.
Files *files = nullptr;
// Milliseconds per round by printed name, the system first and the raw SQL second. The library may
// call a benchmark function several times while it settles the iteration count; a later call
// overwrites the entry, so the last one is printed.
std::map<std::string, std::pair<double, double>> figures;

// The invoice's total is declared as the sum of amount over the relationship "lines". The parts
// refer to one another by name, so renaming the relationship, a table or the key field means
// changing every string that mentions it.
Schema invoiceSchema()
{
    Table invoice;
    invoice.id = QStringLiteral("t.i");
    invoice.name = QStringLiteral("Invoice");
    Field total = field("total", FieldType::amount);
    total.computation = FieldComputation::makeAggregate(
        FieldComputation::Aggregate{FieldComputation::Aggregate::Function::sum, QStringLiteral("lines"), QStringLiteral("amount"), {}});
    invoice.fields = {field("number", FieldType::integer), total};
    Table line;
    line.id = QStringLiteral("t.l");
    line.name = QStringLiteral("Line");
    Field key = field("invoiceId", FieldType::uuid);
    // Ties the key to the relationship below, which names this same field in foreignKeyField.
    key.managedByRelationship = QStringLiteral("lines");
    line.fields = {field("amount", FieldType::amount), key};
    Relationship lines;
    lines.id = QStringLiteral("r.l");
    lines.name = QStringLiteral("lines");
    lines.tableA = QStringLiteral("Invoice");
    lines.tableB = QStringLiteral("Line");
    lines.nameFromA = QStringLiteral("lines");
    lines.nameFromB = QStringLiteral("invoice");
    lines.foreignKeyField = QStringLiteral("invoiceId");
    lines.deleteRule = Relationship::DeleteRule::cascade;
    Schema schema;
    schema.tables = {invoice, line};
    schema.relationships = {lines};
    return schema;
}

// Hides the shared builder of the same name inside this file and adds the computed total to it.
// Row 1005 as filled by setUp() has price 5.5 and quantity 4, so its total works out to 22.
Schema saleSchema()
{
    Field total = field("total", FieldType::decimal);
    total.computation = FieldComputation::makeExpression(QStringLiteral("price * quantity"));
    return bench::saleSchema({field("price", FieldType::decimal), field("quantity", FieldType::integer), total});
}

// Needs the computed fields installed first, since it saves records and makes the sessions the
// benchmarks use. None of its time is counted, as it runs before the benchmarks do.
void setUp()
{
    files = new Files;
    const Schema invoices = invoiceSchema();
    auto connection = std::make_unique<SQLiteConnection>(files->folder.filePath(QStringLiteral("invoices.sqlite")));
    for (const QString &statement : SchemaSQL::createEverything(invoices))
        connection->execute(statement);
    files->invoices = DatabaseSession::make(std::move(connection), invoices);
    files->invoices->transaction([] {
        for (int i = 0; i < 100; ++i) {
            RecordPointer invoice = files->invoices->create(QStringLiteral("Invoice"));
            invoice->setStoredValue(SQLiteValue::integer(i), QStringLiteral("number"));
            files->invoices->save(invoice);
            files->invoiceIds.append(invoice->id());
        }
    });

    for (const int rows : {10'000, 100'000}) {
        const QString path = files->folder.filePath(QStringLiteral("sales-%1.sqlite").arg(rows));
        // Only price and quantity are written; total is left out of the INSERT, and recomputeAll
        // clears it anyway before each timed side.
        auto sales = bench::createSaleFile(path, saleSchema(), rows, {QStringLiteral("price"), QStringLiteral("quantity")},
                                           [](int i, const QUuid &) {
                                               return QList<SQLiteValue>{SQLiteValue::real(i % 1000 + 0.5),
                                                                         SQLiteValue::integer(i % 7)};
                                           });
        // The connection moves into the session, so both sides later reach it through
        // session.connection().
        files->sales[rows] = DatabaseSession::make(std::move(sales), saleSchema());
    }
}

// Turns summed seconds into milliseconds per round: 0.6 s over 3 iterations is 200 ms. A raw time
// of zero gives a ratio of 0 instead of a division by zero.
void record(benchmark::State &state, const std::string &name, double systemSeconds, double rawSeconds)
{
    const double rounds = double(state.iterations());
    figures[name] = {systemSeconds * 1e3 / rounds, rawSeconds * 1e3 / rounds};
    state.counters["system_ms"] = systemSeconds * 1e3 / rounds;
    state.counters["raw_ms"] = rawSeconds * 1e3 / rounds;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
}

// Both sides insert into the same "Line" table and neither deletes, so an iteration leaves 20,000
// more lines, 200 for each invoice. Taking turns at going first spreads that growth over both
// sides.
void childSaves(benchmark::State &state)
{
    DatabaseSession &session = *files->invoices;
    SQLiteConnection &connection = session.connection();
    const auto [systemSeconds, rawSeconds] = bench::alternating(
        state,
        [&] {
            session.transaction([&] {
                for (int i = 0; i < 10'000; ++i) {
                    RecordPointer line = session.create(QStringLiteral("Line"));
                    line->setStoredValue(SQLiteValue::integer(i), QStringLiteral("amount"));
                    line->setStoredValue(UUIDStorage::value(files->invoiceIds.at(i % 100)), QStringLiteral("invoiceId"));
                    session.save(line);
                }
            });
        },
        [&] {
            connection.transaction([&] {
                const SQLiteValue now = SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"));
                for (int i = 0; i < 10'000; ++i)
                    connection.execute(QStringLiteral("INSERT INTO \"Line\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", "
                                                      "\"amount\", \"invoiceId\") VALUES (?, ?, ?, 1, ?, ?)"),
                                       {UUIDStorage::value(QUuid::createUuid()), now, now, SQLiteValue::integer(i),
                                        UUIDStorage::value(files->invoiceIds.at(i % 100))},
                                       true);
                // Runs after all the inserts, so an invoice is summed once per round and not once
                // per line. ?1 is bound once and used twice, and coalesce turns the NULL sum of an
                // invoice without lines into 0.
                for (const QUuid &id : std::as_const(files->invoiceIds))
                    connection.execute(QStringLiteral("UPDATE \"Invoice\" SET \"total\" = (SELECT coalesce(sum(\"amount\"), 0) "
                                                      "FROM \"Line\" WHERE \"invoiceId\" = ?1), \"revision\" = \"revision\" + 1 "
                                                      "WHERE \"id\" = ?1"),
                                       {UUIDStorage::value(id)}, true);
            });
        });
    record(state, "10k child saves, parent sums", systemSeconds, rawSeconds);
}

// Has its own loop in place of bench::alternating, because the totals must be cleared before each
// side without that time being counted. The row count must be one that setUp() filled, or at()
// throws.
void recomputeAll(benchmark::State &state, int rows)
{
    DatabaseSession &session = *files->sales.at(rows);
    SQLiteConnection &connection = session.connection();
    ComputedFieldEngine &engine = *session.computedFields();
    const auto makeStale = [&] { connection.execute(QStringLiteral("UPDATE \"Sale\" SET \"total\" = NULL")); };
    double systemSeconds = 0, rawSeconds = 0;
    bool systemFirst = false;
    const auto timed = [&](const std::function<void()> &side, double &seconds) {
        // Stays ahead of the clock reading. Without it the second side would start from totals the
        // first had just worked out.
        makeStale();
        const double start = threadSeconds();
        side();
        seconds += threadSeconds() - start;
    };
    const auto system = [&] { engine.recomputeAll(QStringLiteral("Sale"), {}); };
    // The same columns a save writes: the value, the modification time and the revision.
    const auto raw = [&] {
        // One statement covers the whole table, with the arithmetic left to SQLite.
        connection.transaction([&] {
            connection.execute(QStringLiteral("UPDATE \"Sale\" SET \"total\" = \"price\" * \"quantity\", "
                                              "\"modifiedAt\" = ?, \"revision\" = \"revision\" + 1"),
                               {SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"))});
        });
    };
    for (auto _ : state) {
        if (systemFirst) {
            timed(system, systemSeconds);
            timed(raw, rawSeconds);
        } else {
            timed(raw, rawSeconds);
            timed(system, systemSeconds);
        }
        systemFirst = !systemFirst;
    }
    // main looks these names up again to compare the two sizes, so the wording must stay the same
    // in both places.
    record(state, "recomputeAll " + std::to_string(rows) + " rows", systemSeconds, rawSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Comes before setUp(), which makes the sessions whose computedFields() recomputeAll
    // dereferences.
    ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("ChildSaves10kWithParentSum", childSaves)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RecomputeAll10k", [](benchmark::State &state) { recomputeAll(state, 10'000); })
        ->Unit(benchmark::kMillisecond);
    // Two fixed rounds replace the library's own choice of a count, and an even number lets each
    // side go first equally often.
    benchmark::RegisterBenchmark("RecomputeAll100k", [](benchmark::State &state) { recomputeAll(state, 100'000); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per round:\n");
    for (const auto &[name, times] : figures)
        std::printf("  %-32s system %10.3f ms  raw %10.3f ms  system/raw %.2f\n", name.c_str(), times.first,
                    times.second, times.second > 0 ? times.first / times.second : 0);
    std::printf("Aim: recomputeAll at most 10 times the raw UPDATE of the same values.\n");
    // Either entry is missing when a filter left its benchmark out, and the growth line is then
    // skipped. Growth is large over small: 50 ms against 600 ms prints 12 times.
    const auto small = figures.find("recomputeAll 10000 rows");
    const auto large = figures.find("recomputeAll 100000 rows");
    // The raw UPDATE's own growth from 10k to 100k rows is what the same writes cost the
    // database itself at the larger size.
    if (small != figures.end() && large != figures.end() && small->second.first > 0 && small->second.second > 0)
        std::printf("recomputeAll, 100k rows against 10k rows: %.2f times (the raw UPDATE: %.2f times)\n",
                    large->second.first / small->second.first, large->second.second / small->second.second);
    // These are the registered names, not the keys of figures. The reporter files its samples
    // under the function name alone, so the iteration suffix the library adds to the 100k run does
    // not matter here.
    for (const char *name : {"RecomputeAll10k", "RecomputeAll100k"})
        reporter.aim(name, "system/raw", std::string(name) + " / raw UPDATE", true, 10);
    benchmark::Shutdown();
    delete files;
    return 0;
}
