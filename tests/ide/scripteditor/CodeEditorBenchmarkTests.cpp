#include "ScriptEditorFixtures.h"
#include "scripteditor/CodeEditor.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

namespace brevastol::test {
namespace {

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

// Milliseconds per keystroke typed in the middle of the text, the repaint included.
double perKeystroke(QPlainTextEdit &editor, int keys)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
    QElapsedTimer timer;
    timer.start();
    for (int key = 0; key < keys; ++key) {
        QTest::keyClick(&editor, Qt::Key_X);
        editor.viewport()->repaint();
    }
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6 / keys;
}

// Measures what one keystroke costs in the code editor (name check, colour runs, repaint)
// against a bare text edit. Runs only when BREVASTOL_BENCHMARK is set; prints its table.
TEST(CodeEditorBenchmark, KeystrokesOnLongScripts)
{
    if (qEnvironmentVariableIsEmpty("BREVASTOL_BENCHMARK"))
        GTEST_SKIP() << "set BREVASTOL_BENCHMARK to measure";
    for (const int lines : {500, 2000, 10000}) {
        const QString script = longScript(lines);
        QPlainTextEdit bare;
        bare.resize(800, 600);
        bare.setPlainText(script);
        bare.show();
        CodeEditor code;
        CodeEditor::Inputs inputs;
        inputs.colouring.schema = shopSchema();
        code.setInputs(inputs);
        code.resize(800, 600);
        code.setScript(script);
        code.show();
        QCoreApplication::processEvents();
        const int keys = lines >= 10000 ? 5 : 20;
        const double bareTime = perKeystroke(bare, keys);
        const double codeTime = perKeystroke(code, keys);
        QElapsedTimer colouring;
        colouring.start();
        for (int key = 0; key < keys; ++key)
            ScriptColouring::colour(script, inputs.colouring);
        const double colouringTime = double(colouring.nsecsElapsed()) / 1e6 / keys;
        std::printf("%6d lines: code editor %8.2f ms (colouring alone %8.2f ms), bare text edit %6.2f ms per "
                    "keystroke\n",
                    lines, codeTime, colouringTime, bareTime);
    }
}

} // namespace
} // namespace brevastol::test
