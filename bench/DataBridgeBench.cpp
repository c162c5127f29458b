// Records in scripts over 10 000 rows, each against the session's own records(for:)
// on the same data in the same run:
// - materialising a whole-table query into script record objects (database.Sale.all());
// - reading one field of every record from script (a loop over that collection).
// The baseline materialises the same records natively and reads the same column.
// Prints the figures after the runs.
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaSQL.h"
#include "Scripting/ComputedFields.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "SQLite/UUIDStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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
    setting = bench::scriptedSales(rowCount);
}

std::map<std::string, std::pair<double, double>> figures;

// The two sides alternate inside one benchmark and are timed separately, so load on the
// shared machine falls on both alike.
void paired(benchmark::State &state, const std::string &name, const std::function<void()> &system,
            const std::function<void()> &native)
{
    const auto [systemSeconds, nativeSeconds] = brevastol::bench::alternating(state, system, native);
    const double runs = double(state.iterations());
    figures[name] = {systemSeconds * 1e3 / runs, nativeSeconds * 1e3 / runs};
    state.counters["script_ms"] = systemSeconds * 1e3 / runs;
    state.counters["native_ms"] = nativeSeconds * 1e3 / runs;
    state.counters["script/native"] = nativeSeconds > 0 ? systemSeconds / nativeSeconds : 0;
}

void nativeRecords(bool readField)
{
    const QList<RecordPointer> records = setting->session->records(Query(QStringLiteral("Sale")));
    qint64 total = 0;
    if (readField) {
        for (const RecordPointer &record : records)
            total += record->storedValue(QStringLiteral("amount")).integerValue().value_or(0);
    }
    benchmark::DoNotOptimize(total);
}

void materialise(benchmark::State &state)
{
    paired(
        state, "materialise 10k",
        [] {
            benchmark::DoNotOptimize(setting->bridge->run(QStringLiteral("database.Sale.all().length"), QStringLiteral("b.js")));
        },
        [] { nativeRecords(false); });
}

void readOneField(benchmark::State &state)
{
    paired(
        state, "read one field of 10k",
        [] {
            benchmark::DoNotOptimize(setting->bridge->run(
                // In a function of its own: a top-level `let` would be declared again on the
                // next run of the same context and fail.
                QStringLiteral("(() => { let t = 0; for (const s of database.Sale.all()) t += s.amount; return t; })()"),
                QStringLiteral("b.js")));
        },
        [] { nativeRecords(true); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    brevastol::ComputedFields::installAsDefault();
    benchmark::Initialize(&argc, argv);
    setUp();
    benchmark::RegisterBenchmark("Materialise10k", materialise)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadOneField10k", readOneField)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nCPU time of the thread per run, %d rows:\n", rowCount);
    for (const auto &[name, times] : figures)
        std::printf("  %-22s script %8.3f ms  native %8.3f ms  script/native %.2f\n", name.c_str(), times.first,
                    times.second, times.second > 0 ? times.first / times.second : 0);
    benchmark::Shutdown();
    setting->bridge.reset();
    delete setting;
    return 0;
}
