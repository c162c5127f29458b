// What the script context costs: a native function called from a script against a plain
// JavaScript function in the same loop (and against the engine's bare callback), and
// evaluating a small expression through the context against the engine's own call.
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptContext.h"

#include <JavaScriptCore/JavaScript.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace brevastol;

namespace {

// Times five benchmarks that each prepare a script context before their timing loop, so setup
// stays out of the figures. Three run the same loop script and differ only in how step is
// supplied: through the context, as script code, or as a bare engine callback. The other two
// evaluate a + b, once through the context and once by direct engine calls. The reporter gathers
// the time of each run under its benchmark's name and divides the pairs after the last one.
const QString loopScript = QStringLiteral(
    "var sum = 0; for (var i = 0; i < 1000000; i++) { sum += step(i); } sum");

void nativeCallsFromScript(benchmark::State &state)
{
    ScriptContext context;
    // The loop script looks step up as a global, so it has to exist before the first evaluation.
    context.defineFunction(QStringLiteral("step"), [](NativeCall &call) { return call.make(call.number(0) + 1); });
    for (auto _ : state)
        benchmark::DoNotOptimize(context.evaluate(loopScript, QStringLiteral("bench.js")).toNumber());
    // Must equal the iteration count written into the loop script, or the calls per second come
    // out wrong.
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void plainFunctionCallsFromScript(benchmark::State &state)
{
    ScriptContext context;
    context.evaluate(QStringLiteral("function step(x) { return x + 1; }"), QStringLiteral("bench.js"));
    for (auto _ : state)
        benchmark::DoNotOptimize(context.evaluate(loopScript, QStringLiteral("bench.js")).toNumber());
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The engine's bare callback, without this layer's checks and conversions: shows what the
// wrapper itself adds to each call.
JSValueRef bareStep(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                    JSValueRef *exception)
{
    // A call without arguments counts as 0 and so returns 1. A failed conversion is reported to
    // the script through the exception pointer.
    const double value = count > 0 ? JSValueToNumber(context, arguments[0], exception) : 0;
    return JSValueMakeNumber(context, value + 1);
}

void engineCallbacksFromScript(benchmark::State &state)
{
    ScriptContext context;
    // The create call hands over a reference, which is given back once the function and the
    // property have been made with the name.
    JSStringRef name = JSStringCreateWithUTF8CString("step");
    JSObjectSetProperty(context.context(), JSContextGetGlobalObject(context.context()), name,
                        JSObjectMakeFunctionWithCallback(context.context(), name, bareStep), kJSPropertyAttributeNone,
                        nullptr);
    JSStringRelease(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(context.evaluate(loopScript, QStringLiteral("bench.js")).toNumber());
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void evaluateSmallExpression(benchmark::State &state)
{
    ScriptContext context;
    context.evaluate(QStringLiteral("var a = 20, b = 22;"), QStringLiteral("bench.js"));
    for (auto _ : state)
        benchmark::DoNotOptimize(context.evaluate(QStringLiteral("a + b"), QStringLiteral("bench.js")).toNumber());
}

void engineEvaluateSmallExpression(benchmark::State &state)
{
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    // Creates and releases both strings on each call, so that cost is part of the measured time.
    // The result becomes a double at once, so no engine value outlives the call.
    auto evaluate = [&](const char *text) {
        JSStringRef source = JSStringCreateWithUTF8CString(text);
        JSStringRef url = JSStringCreateWithUTF8CString("bench.js");
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(context, source, nullptr, url, 1, &exception);
        JSStringRelease(url);
        JSStringRelease(source);
        return JSValueToNumber(context, result, nullptr);
    };
    // The variables are globals of this context and stay visible to each later evaluation of a +
    // b.
    evaluate("var a = 20, b = 22;");
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate("a + b"));
    JSGlobalContextRelease(context);
}

// The ratios divide times in each benchmark's own unit, so both halves of a pair need the same
// one: milliseconds for the loops, microseconds for the expressions.
BENCHMARK(nativeCallsFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFunctionCallsFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(engineCallbacksFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(evaluateSmallExpression)->Unit(benchmark::kMicrosecond);
BENCHMARK(engineEvaluateSmallExpression)->Unit(benchmark::kMicrosecond);

// Prints each measurement against its baseline once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // A later report under the same name replaces the earlier time.
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        // Ratios wait until here because a baseline may run after the benchmark measured against
        // it. The names have to match the registered functions exactly.
        ConsoleReporter::Finalize();
        ratio("nativeCallsFromScript", "plainFunctionCallsFromScript");
        ratio("nativeCallsFromScript", "engineCallbacksFromScript");
        ratio("evaluateSmallExpression", "engineEvaluateSmallExpression");
    }

private:
    void ratio(const std::string &measured, const std::string &baseline)
    {
        // A filter on the command line can leave out either half, and then nothing is printed.
        // Testing with count first keeps the index operator from inserting a zero entry.
        if (m_times.count(measured) && m_times.count(baseline) && m_times[baseline] > 0)
            std::printf("%s / %s = %.2f\n", measured.c_str(), baseline.c_str(), m_times[measured] / m_times[baseline]);
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so anything left is a mistake and ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
