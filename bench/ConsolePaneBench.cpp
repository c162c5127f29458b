// Shows 100 000 console lines in the console pane and the same texts in a plain list view,
// in the same run: each is made, laid out at the pane's size and painted once. The console
// draws a symbol per line and wraps long lines, so its rows have heights of their own; the
// plain list has rows of one line.
#include "BenchProject.h"
#include "BenchSupport.h"
#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "shell/ConsoleView.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <cstdio>

using namespace brevastol;

namespace {

constexpr int lineCount = 100000;
constexpr QSize paneSize{1000, 300};

QString line(int i)
{
    return QStringLiteral("Saved order ") + QString::number(i) + QStringLiteral(" for customer 42");
}

// Made, laid out at the pane's size and painted.
void showOnce(QAbstractItemView &view)
{
    view.resize(paneSize);
    view.show();
    QCoreApplication::processEvents();
    view.scrollToBottom();
    benchmark::DoNotOptimize(view.grab().size());
}

void paintBoth(benchmark::State &state)
{
    ProjectWorkspace workspace(bench::emptyProject());
    QList<ConsoleMessage> messages;
    QStringList texts;
    for (int i = 0; i < lineCount; ++i) {
        messages.append({QUuid::createUuid(), i % 50 == 0 ? ConsoleMessage::Kind::warning : ConsoleMessage::Kind::output,
                         line(i), std::nullopt, false, 1});
        texts.append(line(i));
    }
    // Set as a whole: appending one by one would keep only the newest.
    workspace.setConsole(messages);
    const auto [console, list] = bench::alternating(
        state,
        [&] {
            ConsoleView view(workspace);
            showOnce(view);
        },
        [&] {
            QStringListModel model(texts);
            QListView view;
            view.setModel(&model);
            showOnce(view);
        });
    const double consoleMs = console / double(state.iterations()) * 1e3;
    const double listMs = list / double(state.iterations()) * 1e3;
    state.counters["console_ms"] = consoleMs;
    state.counters["listview_ms"] = listMs;
    state.counters["ratio"] = listMs > 0 ? consoleMs / listMs : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ConsolePane100kLines", paintBoth)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, counters] : reporter.counters) {
        std::printf("\n%s: console pane %.1f ms, plain list view %.1f ms, ratio %.2f\n", name.c_str(),
                    counters.at("console_ms"), counters.at("listview_ms"), counters.at("ratio"));
    }
    benchmark::Shutdown();
    return 0;
}
