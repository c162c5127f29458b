#pragma once

#include "shell/EditorRegistry.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "ScriptTooling/ScriptInstrumentation.h"
#include "workspace/EditorTab.h"

#include <QSet>

#include <optional>

class QLabel;
class QToolButton;

namespace brevastol {

class ApplicationScriptsDocument;
class BreakpointConditionSheet;
class BreakpointGutter;
class CodeEditor;
class CodeFindBar;
class DebugBar;
class FormScriptsDocument;
class FormsDocument;
class SchemaDocument;
class VariablesDocument;

// The editor of a script tab (application, form, table and menu scripts): a header with
// the script's title, the form, object and event of a form script and a way back to the
// form, over the code editor. It loads the tab's script from its document and writes
// every edit back, but only while the tab it loaded is the one shown, so that a late
// change of one script never lands in the next while the tabs switch.
class ScriptEditorView : public EditorPage {
    Q_OBJECT
public:
    explicit ScriptEditorView(const EditorRegistry::Context &context, QWidget *parent = nullptr);

    void showTab(const EditorTab &tab) override;

    // "Invoices · saveButton · onClick" for a form's event script; the form's name for any
    // other file of a form; nothing for the other kinds of script.
    static QString subtitle(const EditorTab &tab);

    const EditorTab &tab() const { return *m_tab; }
    const std::optional<EditorTab> &loadedTab() const { return m_loadedTab; }
    CodeEditor *editor() const { return m_editor; }
    CodeFindBar *findBar() const { return m_findBar; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QToolButton *backToFormButton() const { return m_backToForm; }
    QToolButton *runButton() const { return m_runButton; }
    QToolButton *debugButton() const { return m_debugButton; }
    BreakpointGutter *gutter() const { return m_gutter; }
    // Shown while the debugger stands in this tab's script; none otherwise.
    DebugBar *debugBar() const { return m_debugBar; }
    // The condition sheet while it is open.
    BreakpointConditionSheet *conditionSheet() const { return m_conditionSheet; }
    void openConditionSheet(int line);

private:
    QString scriptText(const EditorTab &tab) const;
    void load();
    void edited();
    void followScripts(const QStringList &paths);
    void updateHeader();
    void updateInputs();
    // The gutter, the live values and the debug bar, from the breakpoints and the pause.
    void updateDebugging();
    std::optional<ScriptDebugger::Pause> pauseHere() const;

    EditorRegistry::Context m_context;
    FormScriptsDocument &m_formScripts;
    ApplicationScriptsDocument &m_applicationScripts;
    SchemaDocument &m_schema;
    FormsDocument &m_forms;
    VariablesDocument &m_variables;
    std::optional<EditorTab> m_tab;
    std::optional<EditorTab> m_loadedTab;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_backToForm = nullptr;
    CodeEditor *m_editor = nullptr;
    CodeFindBar *m_findBar = nullptr;
    QToolButton *m_runButton = nullptr;
    QToolButton *m_debugButton = nullptr;
    BreakpointGutter *m_gutter = nullptr;
    QWidget *m_debugArea = nullptr;
    DebugBar *m_debugBar = nullptr;
    BreakpointConditionSheet *m_conditionSheet = nullptr;
    // The lines that take a breakpoint, for the text they were found in.
    ScriptInstrumentation::BreakableLineTracker m_breakableLines;
    std::optional<QString> m_breakableText;
};

} // namespace brevastol
