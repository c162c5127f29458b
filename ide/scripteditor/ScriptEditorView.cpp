/*
 * Builds the page that edits one script at a time, with a header, a find bar, the code editor and
 * a debug area, and keeps it in step with the workspace. showTab() picks the tab and load() fills
 * the editor; typing then goes through edited() into the script's document, and changes made
 * elsewhere come back through followScripts(). m_tab is the tab on show and m_loadedTab the one
 * whose text the editor holds; the two must match before text moves either way. updateInputs()
 * gathers what the editor needs to know around the script and ends in updateDebugging(), which
 * sets the gutter and the debug bar.
 */
#include "scripteditor/ScriptEditorView.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/SymbolImage.h"
#include "preferences/ManualWindowController.h"
#include "ScriptTooling/ScriptInstrumentation.h"
#include "scripteditor/BreakpointConditionSheet.h"
#include "scripteditor/BreakpointGutter.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/CodeFindBar.h"
#include "scripteditor/DebugBar.h"
#include "shell/ShellFeatures.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/RunControl.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/UndoHistory.h"
#include "workspace/WindowRequests.h"
#include "workspace/WorkspaceConsole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The header bar, on the material the editors' bars share.
class HeaderBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is read at each paint, so the bar follows a change of appearance without
        // being told.
        QPainter painter(this);
        painter.fillRect(rect(), EditorShell::material(palette()));
    }
};

QLabel *textLabel(const LookFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Titles and form names are shown as they are written; with automatic detection a name that
    // looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font.qfont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Stacks the widgets from top to bottom, then makes the connections. No tab is set yet, so the
// slots connected here return early until showTab() has been called. The editor has to exist
// before the find bar and the gutter, which are built on it.
ScriptEditorView::ScriptEditorView(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent), m_context(context), m_formScripts(context.document<FormScriptsDocument>()),
      m_applicationScripts(context.document<ApplicationScriptsDocument>()),
      m_schema(context.document<SchemaDocument>()), m_forms(context.document<FormsDocument>()),
      m_variables(context.document<VariablesDocument>())
{
    const LookColors colors = LookColors::from(palette());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new HeaderBar(this);
    header->setFixedHeight(38);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 12, 0);
    headerLayout->setSpacing(8);
    auto *symbol = new QLabel(header);
    symbol->setPixmap(SymbolImage::icon(QStringLiteral("curlybraces"), colors.accent).pixmap(QSize(16, 16)));
    headerLayout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = textLabel(LookFont::style(LookFont::TextStyle::headline), colors.label, header);
    m_subtitle = textLabel(LookFont::style(LookFont::TextStyle::caption), colors.secondaryLabel, header);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    headerLayout->addLayout(titles);
    m_backToForm = new QToolButton(header);
    m_backToForm->setText(QStringLiteral("Back to the form"));
    m_backToForm->setIcon(SymbolImage::icon(QStringLiteral("arrow.uturn.backward")));
    m_backToForm->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backToForm->setToolTip(QStringLiteral("Show the form this script belongs to"));
    m_backToForm->setFont(LookFont::system(11).qfont());
    connect(m_backToForm, &QToolButton::clicked, this, [this] {
        // The button shows only for form scripts, but the test also covers the time before the
        // first tab.
        if (m_tab && m_tab->kind() == EditorTab::Kind::formScript)
            m_context.tabs.openTab(EditorTab::form(m_tab->form()));
    });
    headerLayout->addWidget(m_backToForm, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    // Buttons are added after the stretch, so they gather at the far end of the header in the
    // order of the calls: Run, then Debug.
    const auto headerButton = [&](const QString &title, const QString &symbol, const QString &tip) {
        auto *button = new QToolButton(header);
        button->setText(title);
        button->setIcon(SymbolImage::icon(symbol));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setToolTip(tip);
        button->setFont(LookFont::system(11).qfont());
        headerLayout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    // With the feature off the button is never made, and updateHeader() has to skip its pointer.
    if (ShellFeatures::testRuns) {
        m_runButton = headerButton(QStringLiteral("Run"), QStringLiteral("play.fill"),
                                   QStringLiteral("Run this script against the development database"));
        connect(m_runButton, &QToolButton::clicked, this, [this] {
            if (m_tab)
                m_context.workspace.runScript(*m_tab);
        });
    }
    if (ShellFeatures::debugging) {
        m_debugButton = headerButton(QStringLiteral("Debug"), QStringLiteral("ladybug.fill"),
                                     QStringLiteral("Run it stopping at the breakpoints in the margin, and wherever the "
                                                    "code says pause() or debugger;"));
        connect(m_debugButton, &QToolButton::clicked, this, [this] {
            if (m_tab)
                m_context.workspace.debugScript(*m_tab);
        });
    }
    layout->addWidget(header);
    layout->addWidget(new EditorDivider(Qt::Horizontal, this));

    m_editor = new CodeEditor(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_findBar = new CodeFindBar(*m_editor, this);
    m_findBar->hide();
    layout->addWidget(m_findBar);
    layout->addWidget(m_editor, 1);
    const auto findKey = [this](QKeySequence::StandardKey key, auto action) {
        auto *shortcut = new QShortcut(key, this);
        // The keys work only while the focus is in this page or one of its children, so the same
        // keys can serve another page of the window. The find bar is the connection's context
        // object, so it has to be made before findKey is called.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_findBar, action);
    };
    findKey(QKeySequence::Find, [this] { m_findBar->open(); });
    findKey(QKeySequence::Replace, [this] { m_findBar->open(true); });
    findKey(QKeySequence::FindNext, [this] { m_findBar->findNext(); });
    findKey(QKeySequence::FindPrevious, [this] { m_findBar->findPrevious(); });
    // Giving the page the focus puts the cursor in the code.
    setFocusProxy(m_editor);
    // The area stays in the layout for good and is merely hidden; updateDebugging() puts a bar
    // into it and takes it out again.
    m_debugArea = new QWidget(this);
    auto *debugLayout = new QVBoxLayout(m_debugArea);
    debugLayout->setContentsMargins(0, 0, 0, 0);
    debugLayout->setSpacing(0);
    debugLayout->addWidget(new EditorDivider(Qt::Horizontal, m_debugArea));
    m_debugArea->hide();
    layout->addWidget(m_debugArea);

    m_gutter = new BreakpointGutter(m_editor);
    // The gutter's handlers read m_tab when they are called, not when they are set, so one gutter
    // serves whichever tab is on show.
    m_gutter->onToggle = [this](int line) {
        if (m_tab)
            m_context.workspace.toggleBreakpoint(line, *m_tab);
    };
    m_gutter->onRefuse = [this](int line) {
        if (m_tab)
            m_context.workspace.refuseBreakpoint(line, *m_tab);
    };
    m_gutter->onCondition = [this](int line) { openConditionSheet(line); };
    // A name has a live value only while the run is paused in this very script and the pause can
    // evaluate; otherwise the editor gets nothing.
    m_editor->liveValue = [this](const QString &name) -> std::optional<QString> {
        if (const std::optional<ScriptDebugger::Pause> pause = pauseHere(); pause && pause->evaluate)
            return pause->evaluate(name);
        return std::nullopt;
    };
    // Three things change the gutter: the text, the breakpoints and the pause. One slot works out
    // the whole state again for each of them.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &ScriptEditorView::updateDebugging);
    connect(&m_context.run, &RunControl::breakpointsByFileChanged, this, &ScriptEditorView::updateDebugging);
    connect(&m_context.run, &RunControl::debugPauseChanged, this, &ScriptEditorView::updateDebugging);

    m_editor->onJump = [this](const ScriptHelp::Target &target) {
        if (target.kind == ScriptHelp::Target::Kind::table) {
            m_context.tabs.openTab(EditorTab::data(target.name));
            return;
        }
        // A target that is not a table is taken as an object on a form: the form's tab is opened,
        // then the object's name is left as a request to reveal it.
        m_context.tabs.openTab(EditorTab::form(target.name));
        m_context.requests.setRevealFormObject(target.object);
    };
    if (ShellFeatures::manual) {
        // Alt+Return and the panels' book open the member's page of the manual.
        m_editor->openManual = [](const CompletionEngine::ManualLink &link) {
            ManualWindowController::shared().showGroup(link.group, link.command);
        };
    }
    connect(m_editor, &CodeEditor::scriptEdited, this, &ScriptEditorView::edited);

    // Removal is followed as well as change: the text of a removed script reads as empty, so the
    // editor is emptied with it.
    connect(&m_formScripts, &WorkspaceDocument::partsChanged, this, &ScriptEditorView::followScripts);
    connect(&m_formScripts, &WorkspaceDocument::partsRemoved, this, &ScriptEditorView::followScripts);
    connect(&m_applicationScripts, &WorkspaceDocument::partsChanged, this, &ScriptEditorView::followScripts);
    connect(&m_applicationScripts, &WorkspaceDocument::partsRemoved, this, &ScriptEditorView::followScripts);
    connect(&m_schema, &WorkspaceDocument::changed, this, &ScriptEditorView::updateInputs);
    connect(&m_variables, &WorkspaceDocument::changed, this, &ScriptEditorView::updateInputs);
    connect(&m_forms, &WorkspaceDocument::changed, this, [this] {
        updateHeader();
        updateInputs();
    });
    // The line and the message of an error are announced separately, and either signal gathers
    // both again.
    connect(&m_context.console, &WorkspaceConsole::errorLocationsChanged, this, &ScriptEditorView::updateInputs);
    connect(&m_context.console, &WorkspaceConsole::errorMessagesChanged, this, &ScriptEditorView::updateInputs);
}

// Asking for the tab that is already loaded does nothing. Loading it again would set the text anew
// and throw away the editor's undo steps.
void ScriptEditorView::showTab(const EditorTab &tab)
{
    if (m_tab == tab && m_loadedTab == tab)
        return;
    m_tab = tab;
    load();
}

// The second line of the header. File "Save.click.js" of form "Orders" gives "Orders · Save ·
// click"; a name that does not split into exactly two pieces gives the form alone, and a tab that
// is no form script gives an empty line, which updateHeader() hides.
QString ScriptEditorView::subtitle(const EditorTab &tab)
{
    if (tab.kind() != EditorTab::Kind::formScript)
        return {};
    QString file = tab.file();
    file.remove(QStringLiteral(".js"));
    const QStringList pieces = file.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return tab.form();
    return tab.form() + QStringLiteral(" · ") + pieces[0] + QStringLiteral(" · ") + pieces[1];
}

// Application scripts are looked up by name, other scripts by their path. A script the document
// does not hold reads as an empty text, the same as one that is blank.
QString ScriptEditorView::scriptText(const EditorTab &tab) const
{
    if (tab.kind() == EditorTab::Kind::script)
        return m_applicationScripts.value().value(tab.name());
    if (const std::optional<QString> path = tab.scriptPath())
        return m_formScripts.value().value(*path);
    return {};
}

// Needs m_tab to be set. The inputs go in before the text, so the new script is not judged by the
// form, tables and error line of the former tab.
void ScriptEditorView::load()
{
    // While the new text goes in, no tab owns the editor: its change is nobody's edit.
    m_loadedTab.reset();
    updateHeader();
    updateInputs();
    m_editor->setScript(scriptText(*m_tab));
    // Without this an undo in the text document could bring the former tab's script into this one.
    m_editor->document()->clearUndoRedoStacks();
    m_loadedTab = m_tab;
}

// Carries the editor's text into the document that owns the script. The guard drops changes that
// arrive while load() is swapping texts, which would otherwise store one tab's script under
// another.
void ScriptEditorView::edited()
{
    if (!m_tab || m_loadedTab != m_tab)
        return;
    const QString text = m_editor->toPlainText();
    // A text the document already holds is no edit (and marks nothing edited).
    if (text == scriptText(*m_tab))
        return;
    // The undo step is recorded while the document still holds the old text, so it has to stay
    // ahead of setPart().
    m_context.undo.record(QStringLiteral("Typing in ") + m_tab->title());
    if (m_tab->kind() == EditorTab::Kind::script)
        m_applicationScripts.setPart(m_tab->name(), text);
    else if (const std::optional<QString> path = m_tab->scriptPath())
        m_formScripts.setPart(*path, text);
}

// Takes over a change made outside the editor, such as an undo in the workspace. Both script
// documents report here, and paths that do not name the loaded script are ignored.
void ScriptEditorView::followScripts(const QStringList &paths)
{
    if (!m_tab || m_loadedTab != m_tab)
        return;
    const std::optional<QString> path = m_tab->scriptPath();
    if (!path || !paths.contains(*path))
        return;
    const QString text = scriptText(*m_tab);
    // What edited() has just stored comes back as a change with the same text. Setting it again
    // would disturb the editor in the middle of typing, so equal text is left alone.
    if (text != m_editor->toPlainText())
        m_editor->setScript(text);
}

void ScriptEditorView::updateHeader()
{
    if (!m_tab)
        return;
    m_title->setText(m_tab->title());
    const QString line = subtitle(*m_tab);
    m_subtitle->setText(line);
    m_subtitle->setVisible(!line.isEmpty());
    m_backToForm->setVisible(m_tab->kind() == EditorTab::Kind::formScript);
    // Only an application script runs by itself.
    for (QToolButton *button : {m_runButton, m_debugButton}) {
        // Either pointer is null when its feature was off as the page was built.
        if (button)
            button->setVisible(m_tab->kind() == EditorTab::Kind::script);
    }
}

// Starts from empty inputs each time, so whatever is not found now is cleared in the editor: once
// the console drops an error, its line and message go too.
void ScriptEditorView::updateInputs()
{
    if (!m_tab)
        return;
    CodeEditor::Inputs inputs;
    inputs.colouring.schema = m_schema.value();
    if (m_tab->kind() == EditorTab::Kind::formScript) {
        // A form that is not in the document leaves the field unset, and the script is then
        // coloured as one without a form.
        if (const auto form = m_forms.value().constFind(m_tab->form()); form != m_forms.value().cend())
            inputs.colouring.form = *form;
    }
    if (m_tab->kind() == EditorTab::Kind::tableScript)
        inputs.recordTable = m_tab->table();
    inputs.colouring.applicationVariables = m_variables.value();
    if (const std::optional<QString> path = m_tab->scriptPath()) {
        if (const auto line = m_context.console.errorLocations().constFind(*path);
            line != m_context.console.errorLocations().cend())
            inputs.colouring.errorLine = *line;
        if (const auto message = m_context.console.errorMessages().constFind(*path);
            message != m_context.console.errorMessages().cend())
            inputs.errorMessage = *message;
    }
    // The inputs must be in the editor before updateDebugging() runs, because it reads the error
    // line for the gutter back from there.
    m_editor->setInputs(std::move(inputs));
    updateDebugging();
}

// Answers the current pause only if it stopped in the script on show; a pause in another file
// counts as none here. The result is a copy, so it stays valid when the run moves on.
std::optional<ScriptDebugger::Pause> ScriptEditorView::pauseHere() const
{
    const std::optional<ScriptDebugger::Pause> &pause = m_context.run.debugPause();
    if (!m_tab || !pause || pause->file != m_tab->scriptPath())
        return std::nullopt;
    return pause;
}

void ScriptEditorView::updateDebugging()
{
    if (!m_tab)
        return;
    const QString text = m_editor->toPlainText();
    // Working out the breakable lines is tied to the text alone. Breakpoint and pause changes come
    // here as well, and textChanged can also fire for mere formatting, so the last text is kept
    // and compared.
    if (m_breakableText != text) {
        m_breakableText = text;
        m_breakableLines.update(text);
    }
    const std::optional<ScriptDebugger::Pause> pause = pauseHere();
    BreakpointGutterRules rules;
    rules.breakpoints = m_context.workspace.breakpointLines(*m_tab);
    rules.conditionalBreakpoints = m_context.workspace.conditionalBreakpointLines(*m_tab);
    rules.breakableLines = m_breakableLines.lines();
    rules.errorLine = m_editor->inputs().colouring.errorLine;
    // A pause without a positive line marks nothing in the gutter, though the debug bar still
    // shows it.
    if (pause && pause->line > 0)
        rules.pausedLine = pause->line;
    m_gutter->setRules(std::move(rules));

    if (!pause) {
        if (m_debugBar) {
            // The bar may be the sender of the change that removes it.
            m_debugBar->hide();
            // Deletion waits for the event loop, but the pointer is cleared at once, so a pause
            // that arrives in between gets a bar of its own.
            m_debugBar->deleteLater();
            m_debugBar = nullptr;
        }
        m_debugArea->hide();
        return;
    }
    if (m_debugBar) {
        // Typing while paused changes nothing the bar shows; another stop does.
        const ScriptDebugger::Pause &shown = m_debugBar->pause();
        // The bar is refreshed only when one of these members differs. If it comes to show another
        // member of the pause, that member has to join this comparison, or the bar will keep the
        // old value.
        if (shown.generation != pause->generation || shown.line != pause->line || shown.reason != pause->reason
            || shown.isPostMortem != pause->isPostMortem || shown.hitCount != pause->hitCount
            || shown.variables != pause->variables)
            m_debugBar->setPause(*pause);
    } else {
        m_debugBar = new DebugBar(m_context.workspace, m_context.run, *pause, m_debugArea);
        m_debugArea->layout()->addWidget(m_debugBar);
    }
    m_debugArea->show();
}

void ScriptEditorView::openConditionSheet(int line)
{
    if (!m_tab)
        return;
    // One sheet at a time: an open one is turned down before the next is made, so its unsaved
    // condition is dropped.
    if (m_conditionSheet)
        m_conditionSheet->reject();
    m_conditionSheet = new BreakpointConditionSheet(m_context.workspace, *m_tab, line, this);
    m_conditionSheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet deletes itself on closing, so the pointer has to be let go here. Comparing with
    // the captured sheet keeps an older one that finishes late from clearing the pointer to its
    // successor.
    connect(m_conditionSheet, &QDialog::finished, this, [this, sheet = m_conditionSheet] {
        if (m_conditionSheet == sheet)
            m_conditionSheet = nullptr;
    });
    // open() returns at once and blocks only this window, so what follows the sheet's end belongs
    // in the finished handler.
    m_conditionSheet->open();
}

} // namespace brevastol

#include "moc_ScriptEditorView.cpp"
