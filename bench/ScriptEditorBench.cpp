// The script editor's work on every keystroke, each against a plain scan of the same text
// in the same run: one completion request at the end of a script of 1,000 declarations
// that each build on the one before, and the colour runs of a 2,000-line script. Each
// has to fit in one frame (16 ms) so that typing never stutters.
#include "BenchScriptSchema.h"
#include "BenchSupport.h"
#include "ScriptTooling/ScriptPattern.h"
#include "scripteditor/CompletionEngine.h"
#include "scripteditor/ScriptColouring.h"

#include <QCoreApplication>

#include <cstdio>

using namespace brevastol;

namespace {

constexpr double frameMilliseconds = 16;

// A thousand declarations, each a step along a relationship from the one before.
QString chainedDeclarations()
{
    QString script = QStringLiteral("const v0 = database.Customers.first();\n");
    for (int i = 1; i <= 1000; ++i)
        script += QStringLiteral("const v%1 = v%2%3;\n")
                      .arg(i)
                      .arg(i - 1)
                      .arg(i % 2 ? QStringLiteral(".orders[0]") : QStringLiteral(".customer"));
    return script + QStringLiteral("v1000.");
}

// Two thousand lines of the things scripts say: queries, loops, comments, strings, numbers.
QString longScript()
{
    QString script;
    for (int i = 0; script.count(QLatin1Char('\n')) < 2000; ++i) {
        script += QStringLiteral("// Orders of customer %1, with their totals\n").arg(i);
        script += QStringLiteral("const c%1 = database.Customers.where(\"city\", \"=\", \"Kiel\").first();\n").arg(i);
        script += QStringLiteral("for (const o of c%1.orders) {\n").arg(i);
        script += QStringLiteral("    log(`Order ${o.number}: ${o.total * 1.19}`);\n");
        script += QStringLiteral("    if (o.total > 100 && o.missing === null) { o.total = 99.5; o.save(); }\n");
        script += QStringLiteral("}\n");
    }
    return script;
}

// The plain scan: one pattern over the whole text, finding every identifier.
qsizetype plainScan(const QString &text)
{
    static const ScriptPattern words(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]*"));
    return words.matches(text).size();
}

void completion(benchmark::State &state)
{
    CompletionEngine engine;
    engine.schema = bench::scriptShopSchema();
    const QString text = chainedDeclarations();
    qsizetype rows = 0;
    const auto [system, baseline] = bench::alternating(
        state, [&] { rows = engine.suggestions(text, text.size(), QString()).size(); },
        [&] { benchmark::DoNotOptimize(plainScan(text)); });
    if (rows == 0)
        state.SkipWithError("the chain did not type");
    state.counters["system_ms"] = system * 1e3 / double(state.iterations());
    state.counters["scan_ms"] = baseline * 1e3 / double(state.iterations());
    state.counters["system/scan"] = baseline > 0 ? system / baseline : 0;
}

void colouring(benchmark::State &state)
{
    ScriptColouring::Inputs inputs;
    inputs.schema = bench::scriptShopSchema();
    const QString text = longScript();
    qsizetype runs = 0;
    const auto [system, baseline] = bench::alternating(
        state, [&] { runs = ScriptColouring::colour(text, inputs).runs.size(); },
        [&] { benchmark::DoNotOptimize(plainScan(text)); });
    if (runs == 0)
        state.SkipWithError("nothing was coloured");
    state.counters["system_ms"] = system * 1e3 / double(state.iterations());
    state.counters["scan_ms"] = baseline * 1e3 / double(state.iterations());
    state.counters["system/scan"] = baseline > 0 ? system / baseline : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("CompletionAfter1000ChainedDeclarations", completion)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ColourRunsOf2000Lines", colouring)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per request, against one pattern scan of the same text:\n");
    for (const auto &[name, counters] : reporter.counters)
        std::printf("  %-40s %8.2f ms  scan %6.2f ms  system/scan %.1f\n", name.c_str(), counters.at("system_ms"),
                    counters.at("scan_ms"), counters.at("system/scan"));
    reporter.aim("CompletionAfter1000ChainedDeclarations", "system_ms",
                 "one completion request after 1,000 chained declarations (ms)", true, frameMilliseconds);
    reporter.aim("ColourRunsOf2000Lines", "system_ms", "colour runs of a 2,000-line script (ms)", true,
                 frameMilliseconds);
    benchmark::Shutdown();
    return 0;
}
