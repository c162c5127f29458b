// Writing 10 000 new records from script, against the session's own saves of the same
// rows inside one transaction, in the same run:
// - database.Sale.insertMany(rows): one hook call, one transaction;
// - 10 000 record.save() calls from script, each its own write;
// - the same 10 000 save() calls inside database.transaction;
// - the baseline: DatabaseSession::create and save for each row in one transaction.
// The sides take turns in a rotating order and the table is emptied between them,
// outside the timing. Prints the figures after the runs.
#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"
#include "Scripting/ComputedFields.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include "BenchSupport.h"
#include "BenchBridge.h"

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

constexpr int rowCount = 10000;

using Setting = bench::ScriptedSales;

Setting *setting = nullptr;

void setUp()
{
    setting = bench::scriptedSales(0);
    // The rows exist before any timing, so every side writes the same values.
    setting->script->evaluate(QStringLiteral("globalThis.rows = Array.from({ length: %1 },"
                                             " (_, i) => ({ region: 'region ' + (i % 40), amount: i / 100 })); undefined")
                                  .arg(rowCount),
                              QStringLiteral("rows.js"));
}

void runScript(const QString &text)
{
    benchmark::DoNotOptimize(setting->bridge->run(text, QStringLiteral("bench.js")));
}

void insertMany()
{
    runScript(QStringLiteral("database.Sale.insertMany(rows)"));
}

void scriptSaves()
{
    runScript(QStringLiteral("for (const row of rows) { const s = database.Sale.create(); s.region = row.region;"
                             " s.amount = row.amount; s.save(); }"));
}

void scriptSavesInTransaction()
{
    runScript(QStringLiteral("database.transaction(() => { for (const row of rows) { const s = database.Sale.create();"
                             " s.region = row.region; s.amount = row.amount; s.save(); } })"));
}

void sessionSaves()
{
    DatabaseSession &session = *setting->session;
    session.transaction([&] {
        for (int i = 0; i < rowCount; ++i) {
            const RecordPointer sale = session.create(QStringLiteral("Sale"));
            sale->setStoredValue(SQLiteValue::text(QStringLiteral("region ") + QString::number(i % 40)), QStringLiteral("region"));
            sale->setStoredValue(SQLiteValue::integer(i), QStringLiteral("amount"));
            session.save(sale);
        }
    });
}

void emptyTable()
{
    setting->session->connection().execute(QStringLiteral("DELETE FROM \"Sale\""));
}

struct Side {
    const char *name;
    void (*run)();
    double seconds = 0;
};

std::array<Side, 4> sides{{{"insertMany", insertMany},
                           {"script saves", scriptSaves},
                           {"script saves in a transaction", scriptSavesInTransaction},
                           {"session saves in a transaction", sessionSaves}}};
double iterations = 0;

// Every side once per iteration, starting one further along each time, so load on the
// shared machine falls on all of them alike. Only the writing is timed.
void writeTenThousand(benchmark::State &state)
{
    for (Side &side : sides)
        side.seconds = 0;
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t step = 0; step < sides.size(); ++step) {
            Side &side = sides[(first + step) % sides.size()];
            const double start = threadSeconds();
            side.run();
            side.seconds += threadSeconds() - start;
            emptyTable();
        }
        first = (first + 1) % sides.size();
    }
    iterations = double(state.iterations());
    const double baseline = sides.back().seconds;
    for (const Side &side : sides) {
        const std::string name(side.name);
        state.counters[name + " ms"] = side.seconds * 1e3 / iterations;
        if (&side != &sides.back())
            state.counters[name + "/session"] = baseline > 0 ? side.seconds / baseline : 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("Write10k", writeTenThousand)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    if (iterations > 0) {
        const double baseline = sides.back().seconds;
        std::printf("\nCPU time of the thread per run, %d new records:\n", rowCount);
        for (const Side &side : sides)
            std::printf("  %-32s %9.3f ms  ×%.2f of the session's own saves\n", side.name,
                        side.seconds * 1e3 / iterations, baseline > 0 ? side.seconds / baseline : 0);
    }
    benchmark::Shutdown();
    setting->bridge.reset();
    delete setting;
    return 0;
}
