// One keystroke typed in the middle of a script in the code editor, with all the work it
// sets off in a script tab: the name check and the colour runs, the completion refresh it
// posts, the lines the margin offers breakpoints on, and the repaint. Against the same
// keystroke in a bare text edit in the same run, for scripts of 500, 2,000 and 10,000
// lines. A keystroke has to fit in one frame (16.7 ms) so that typing never stutters.
#include "BenchScriptSchema.h"
#include "BenchSupport.h"
#include "ScriptTooling/ScriptInstrumentation.h"
#include "scripteditor/BreakpointGutter.h"
#include "scripteditor/CodeEditor.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QKeyEvent>

#include <cstdio>
#include <string>

using namespace brevastol;

namespace {

constexpr double frameMilliseconds = 16.7;

// A script of the given length that uses the data model the way real scripts do.
QString longScript(int lines)
{
    QString script;
    for (int line = 0; line < lines; line += 5) {
        script += QStringLiteral("// Totals of the customers in town %1.\n").arg(line);
        script += QStringLiteral("let orders%1 = database.Orders.where(\"total\", \">\", %1).all();\n").arg(line);
        script += QStringLiteral("for (const order of orders%1) {\n").arg(line);
        script += QStringLiteral("    log(order.number + \" \" + order.customer.name);\n");
        script += QStringLiteral("}\n");
    }
    return script;
}

void placeCaretInTheMiddle(QPlainTextEdit &editor)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
}

void typeOneKey(QPlainTextEdit &editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&editor, &release);
    // What the keystroke left for the event loop: the completion refresh and the repaint.
    QCoreApplication::processEvents();
}

void keystroke(benchmark::State &state, int lines)
{
    const QString script = longScript(lines);
    QPlainTextEdit bare;
    bare.resize(800, 600);
    bare.setPlainText(script);
    bare.show();
    ScriptInstrumentation::BreakableLineTracker breakable;
    CodeEditor code;
    CodeEditor::Inputs inputs;
    inputs.colouring.schema = bench::scriptShopSchema();
    code.setInputs(inputs);
    // The margin of a script tab, whose breakable lines follow every change of the text.
    auto *gutter = new BreakpointGutter(&code);
    QObject::connect(&code, &QPlainTextEdit::textChanged, gutter, [&code, gutter, &breakable] {
        BreakpointGutterRules rules = gutter->rules();
        rules.breakableLines = breakable.update(code.toPlainText());
        gutter->setRules(std::move(rules));
    });
    code.resize(800, 600);
    code.setScript(script);
    code.show();
    QCoreApplication::processEvents();
    placeCaretInTheMiddle(bare);
    placeCaretInTheMiddle(code);
    const auto [system, baseline] =
        bench::alternating(state, [&] { typeOneKey(code); }, [&] { typeOneKey(bare); });
    state.counters["system_ms"] = system * 1e3 / double(state.iterations());
    state.counters["bare_ms"] = baseline * 1e3 / double(state.iterations());
    state.counters["system/bare"] = baseline > 0 ? system / baseline : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const int lines : {500, 2000, 10000})
        benchmark::RegisterBenchmark(("KeystrokeIn" + std::to_string(lines) + "Lines").c_str(), keystroke, lines)
            ->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of the thread per keystroke, against a bare text edit:\n");
    for (const auto &[name, counters] : reporter.counters)
        std::printf("  %-24s %8.2f ms  bare %6.2f ms  system/bare %.1f\n", name.c_str(), counters.at("system_ms"),
                    counters.at("bare_ms"), counters.at("system/bare"));
    reporter.aim("KeystrokeIn2000Lines", "system_ms", "one keystroke in a 2,000-line script (ms)", true, frameMilliseconds);
    benchmark::Shutdown();
    return 0;
}
