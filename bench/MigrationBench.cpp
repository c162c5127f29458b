// Rebuilding a table of 100 000 rows for a type change (text to integer, amount
// to a finer scale) through MigrationEngine::rebuild, against the same statements
// a rebuild consists of (create the new table, copy with conversion, drop the old
// indexes and table, rename, create the indexes) run with raw sqlite3 calls. Both
// start from an identical copy of the rows; only the work is timed.
#include "Migration/MigrationEngine.h"
#include "Migration/MigrationPlanner.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include "BenchSupport.h"
#include "Scripting/ComputedFields.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

// Times two ways of rebuilding the same Item table on one connection: a list of SQL statements and
// MigrationEngine::rebuild. setUp fills a Seed table once, asks the planner for the column mapping
// between the two schemas, and builds the raw statements from that mapping, so both sides convert
// values by the same rules. Before each timed part freshItems recreates Item from Seed, since a
// rebuild leaves it in the new shape. The rebuild function adds up the two times separately, and
// main prints the averages.
constexpr int rowCount = 100000;

Field makeField(const char *id, const char *name, FieldType type, qint64 scale = 2)
{
    Field f;
    f.id = QString::fromLatin1(id);
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.scale = scale;
    return f;
}

Schema before()
{
    Table item;
    item.id = QStringLiteral("t.item");
    item.name = QStringLiteral("Item");
    item.fields = {makeField("f.name", "Name", FieldType::text), makeField("f.qty", "Qty", FieldType::text),
                   makeField("f.price", "Price", FieldType::amount)};
    Schema s;
    s.tables = {item};
    return s;
}

// Starts from before(), so ids and names stay equal and only the types differ. The fields are
// picked by position: 1 is Qty and 2 is Price, so reordering the list in before() means changing
// these indexes too.
Schema after()
{
    Schema s = before();
    s.version = 2;
    s.tables[0].fields[1].type = FieldType::integer;
    s.tables[0].fields[2].scale = 3;
    return s;
}

void exec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before sqlite3_free, because the exception outlives SQLite's buffer.
        const std::string text = message ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

QTemporaryDir *folder = nullptr;
std::unique_ptr<SQLiteConnection> connection;
QList<MigrationStep::ColumnMapping> mapping;
QStringList rawStatements;

void setUp()
{
    folder = new QTemporaryDir;
    connection = std::make_unique<SQLiteConnection>(folder->filePath(QStringLiteral("bench.sqlite")));
    const Schema old = before();
    connection->execute(SchemaSQL::createTable(old.tables[0], old, QStringLiteral("Seed")));
    // The values go in by position: id, the two dates, the revision, then Name, Qty and Price.
    // Every tenth row gets the word 'some' as its Qty, so the conversion to integer also meets
    // text that is not a number. Row 123 gets 'item 123', 123 and 861; row 120 gets 'some' and
    // 840.
    exec(connection->handle(),
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO \"Seed\" SELECT randomblob(16), '2026-01-01T00:00:00.000Z', "
                        "'2026-01-01T00:00:00.000Z', 1, 'item ' || i, CASE WHEN i % 10 = 0 THEN 'some' ELSE i % 500 END, "
                        "i * 7 FROM n")
             .arg(rowCount));
    const MigrationPlan plan = MigrationPlanner::plan(before(), after());
    // Relies on the rebuild being the first step of the plan. A schema change that puts another
    // step before it would break this line.
    mapping = plan.steps.first().as<MigrationStep::RebuildTable>()->columnMapping;
    QStringList targets;
    QStringList values;
    // Both lists grow in the same pass, so the nth expression in the SELECT feeds the nth column
    // of the INSERT.
    for (const auto &column : mapping) {
        targets.append(quoteIdentifier(column.target));
        values.append(MigrationEngine::mappedValue(column));
    }
    const Schema target = after();
    const Table &table = target.tables[0];
    const QString copy = QStringLiteral("Copy");
    const QList<SchemaSQL::IndexDefinition> indexes = SchemaSQL::indexes(table, target);
    rawStatements = {QStringLiteral("DROP TABLE IF EXISTS \"Copy\""), SchemaSQL::createTable(table, target, copy),
                     QStringLiteral("INSERT INTO \"Copy\" (") + targets.join(QStringLiteral(", "))
                         + QStringLiteral(") SELECT ") + values.join(QStringLiteral(", "))
                         + QStringLiteral(" FROM \"Item\"")};
    // Index names are unique within a database, so an old index must be gone before one of the
    // same name is created below. IF EXISTS passes over names the old table did not have.
    for (const SchemaSQL::IndexDefinition &index : indexes)
        rawStatements.append(QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(index.name));
    // The old table has to go first, or the rename would meet a name already in use.
    rawStatements.append(QStringLiteral("DROP TABLE \"Item\""));
    rawStatements.append(QStringLiteral("ALTER TABLE \"Copy\" RENAME TO \"Item\""));
    // Created last, so the bulk copy does not have to maintain them row by row.
    for (const SchemaSQL::IndexDefinition &index : indexes)
        rawStatements.append(index.createStatement());
}

// A fresh Item table at the old shape, filled from the seed rows.
void freshItems()
{
    const Schema old = before();
    exec(connection->handle(), QStringLiteral("DROP TABLE IF EXISTS \"Item\"; DROP TABLE IF EXISTS \"Copy\";"));
    exec(connection->handle(), SchemaSQL::createTable(old.tables[0], old));
    // SELECT * works because Seed and Item come from the same createTable call on the same old
    // schema and so share their column order.
    exec(connection->handle(), QStringLiteral("INSERT INTO \"Item\" SELECT * FROM \"Seed\""));
}

void rebuild(benchmark::State &state)
{
    const Schema target = after();
    MigrationEngine engine(*connection);
    double rawSeconds = 0;
    double systemSeconds = 0;
    for (auto _ : state) {
        freshItems();
        double started = threadSeconds();
        for (const QString &statement : rawStatements)
            exec(connection->handle(), statement);
        rawSeconds += threadSeconds() - started;

        freshItems();
        // The clock is read again after freshItems, which keeps the refill out of the engine's
        // time.
        started = threadSeconds();
        engine.rebuild(QStringLiteral("Item"), mapping, target);
        systemSeconds += threadSeconds() - started;
    }
    const double runs = double(state.iterations());
    state.counters["raw_ms"] = rawSeconds * 1e3 / runs;
    state.counters["system_ms"] = systemSeconds * 1e3 / runs;
    state.counters["system/raw"] = rawSeconds > 0 ? systemSeconds / rawSeconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp();
    // A fixed count stops the library from searching for one; each iteration refills and rebuilds
    // the table twice.
    benchmark::RegisterBenchmark("RebuildForTypeChange", rebuild)->Iterations(3);
    brevastol::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nrebuild of %d rows, CPU time of the thread:\n", rowCount);
    for (const auto &[name, counters] : reporter.counters) {
        const auto value = [&](const char *key) {
            const auto found = counters.find(key);
            return found == counters.end() ? 0.0 : found->second;
        };
        std::printf("  %-24s raw %9.1f ms  system %9.1f ms  system/raw %.3f\n", name.c_str(), value("raw_ms"),
                    value("system_ms"), value("system/raw"));
    }
    benchmark::Shutdown();
    // The connection closes before the folder that holds its file is deleted. As a global it would
    // otherwise live on after main returns.
    connection.reset();
    delete folder;
    return 0;
}
