// Appends 100 000 lines to a project's console and the same texts to a QStringList, in the
// same run, and prints the time of each and the heap each holds afterwards. The console
// checks every line for the system's own chatter and keeps only the newest lines, so it
// may take longer per line but must hold a bounded amount of memory however long a test
// run talks.
#include "BenchProject.h"
#include "BenchSupport.h"
#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "workspace/ProjectWorkspace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <malloc.h>

using namespace brevastol;

namespace {

using brevastol::bench::threadSeconds;

constexpr int lineCount = 100000;

// What a test application prints: mostly its own lines, now and then a system line.
QString line(int i)
{
    if (i % 10 == 0)
        return QStringLiteral("2025-03-01 09:15:02.118+0100 Shop[41:7711] layout pass ") + QString::number(i);
    return QStringLiteral("Saved order ") + QString::number(i) + QStringLiteral(" for customer 42");
}

void appendToConsole(ProjectWorkspace &workspace)
{
    for (int i = 0; i < lineCount; ++i)
        workspace.appendConsole(ConsoleMessage::Kind::output, line(i));
}

void appendToList(QStringList &list)
{
    for (int i = 0; i < lineCount; ++i)
        list.append(line(i));
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

double consoleSeconds = 0;
double listSeconds = 0;

void appendBoth(benchmark::State &state)
{
    double console = 0, list = 0;
    bool consoleFirst = false;
    for (auto _ : state) {
        const auto timeConsole = [&] {
            ProjectWorkspace workspace(bench::emptyProject());
            const double start = threadSeconds();
            appendToConsole(workspace);
            console += threadSeconds() - start;
            benchmark::DoNotOptimize(workspace.console().size());
        };
        const auto timeList = [&] {
            QStringList lines;
            const double start = threadSeconds();
            appendToList(lines);
            list += threadSeconds() - start;
            benchmark::DoNotOptimize(lines.size());
        };
        if (consoleFirst) {
            timeConsole();
            timeList();
        } else {
            timeList();
            timeConsole();
        }
        consoleFirst = !consoleFirst;
    }
    consoleSeconds = console / double(state.iterations());
    listSeconds = list / double(state.iterations());
    state.counters["console_ms"] = consoleSeconds * 1e3;
    state.counters["list_ms"] = listSeconds * 1e3;
    state.counters["console/list"] = listSeconds > 0 ? consoleSeconds / listSeconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Console100kLines", appendBoth)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    // The heap each holds once every line is in, measured outside the timed runs.
    size_t consoleBytes = 0, listBytes = 0;
    {
        ProjectWorkspace workspace(bench::emptyProject());
        const size_t before = heapInUse();
        appendToConsole(workspace);
        consoleBytes = heapInUse() - before;
    }
    {
        QStringList lines;
        const size_t before = heapInUse();
        appendToList(lines);
        listBytes = heapInUse() - before;
    }

    std::printf("\n%d lines appended, CPU time of the thread and heap held afterwards:\n", lineCount);
    std::printf("  console      %8.2f ms  %10.1f KiB  (%lld lines kept)\n", consoleSeconds * 1e3,
                double(consoleBytes) / 1024, static_cast<long long>(ProjectWorkspace::consoleLimit));
    std::printf("  QStringList  %8.2f ms  %10.1f KiB\n", listSeconds * 1e3, double(listBytes) / 1024);
    std::printf("  console/list time %.2f, memory %.3f\n", listSeconds > 0 ? consoleSeconds / listSeconds : 0,
                listBytes > 0 ? double(consoleBytes) / double(listBytes) : 0);
    benchmark::Shutdown();
    return 0;
}
