/*
 * Builds the page for the application variables and ties its rows to the workspace. The rows hold
 * no link to the project themselves: bind() gives them callbacks for reading, writing, recording
 * undo steps and renaming, and each callback goes to the workspace. A change comes back through
 * the changed signal of the variables document, which makes the rows read the list again. A rename
 * runs in a fixed order: the undo step first, then the new name in the list, then renameVariable()
 * for the rest of the project and the report.
 */
#include "projecteditors/VariablesEditor.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Project/BrevastolProject.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignPainting.h"
#include "projecteditors/SymbolTile.h"
#include "projecteditors/VariableRows.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SettingsDocuments.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// One column of the strip at the bottom: how a script writes the value, whom it belongs to and
// when it is gone. The labels are children of the column, and the column is a child of the given
// parent, so nothing has to be deleted by hand.
QWidget *lifetime(const QString &how, const QString &owner, const QString &gone, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    QLabel *code = ReportViewKit::label(how, TextStyle::caption, Tone::primary, FontWeight::medium, column);
    QFont mono = LookFont::monospaced(LookFont::style(TextStyle::caption).size, FontWeight::medium).qfont();
    // Set after the label is made, so that it replaces the caption font; the size is taken from
    // the same caption style and the three lines still match.
    code->setFont(mono);
    lines->addWidget(code);
    lines->addWidget(ReportViewKit::label(owner, TextStyle::caption, Tone::secondary, FontWeight::regular, column));
    lines->addWidget(ReportViewKit::label(gone, TextStyle::caption2, Tone::tertiary, FontWeight::regular, column));
    return column;
}

} // namespace

// The document is held by reference and has to outlive the page.
VariablesEditor::VariablesEditor(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent), m_variables(context.document<VariablesDocument>())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 16, 16, 16);
    headerLine->setSpacing(12);
    headerLine->addWidget(new SymbolTile(QStringLiteral("tag"), 44, 10, header), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ReportViewKit::label(T(QStringLiteral("Variables")), TextStyle::title2, Tone::primary,
                                           FontWeight::semibold, header));
    // The thin space before the dash keeps "application.variable." from reading as a sentence end.
    QLabel *explanation = ReportViewKit::label(
        T(QStringLiteral("What this application remembers for as long as it runs. A script reads and writes them as "
                         "application.variable.\u2009— and a window that needs to remember something of its own "
                         "declares it in its own inspector instead, as form.variable.")),
        TextStyle::callout, Tone::secondary, FontWeight::regular, header);
    explanation->setWordWrap(true);
    explanation->setObjectName(QStringLiteral("explanation"));
    titles->addWidget(explanation);
    headerLine->addLayout(titles, 1);
    outer->addWidget(header);
    outer->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    m_rows = new VariableRows(false, this);
    // The callbacks are in place before the first refresh() at the end of the constructor.
    bind(m_rows->logic(), context.workspace);
    auto *rowsHolder = new QVBoxLayout;
    rowsHolder->setContentsMargins(16, 8, 16, 0);
    rowsHolder->addWidget(m_rows);
    outer->addLayout(rowsHolder, 1);
    outer->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    auto *lifetimes = new QHBoxLayout;
    lifetimes->setContentsMargins(16, 10, 16, 10);
    lifetimes->setSpacing(16);
    // The first text of each column is script code and stays out of T(); only the explanations are
    // translated.
    lifetimes->addWidget(lifetime(QStringLiteral("let"), T(QStringLiteral("this script")),
                                  T(QStringLiteral("gone when the script ends")), this));
    lifetimes->addWidget(lifetime(QStringLiteral("form.variable"), T(QStringLiteral("this window")),
                                  T(QStringLiteral("gone when the window closes")), this));
    lifetimes->addWidget(lifetime(QStringLiteral("application.variable"), T(QStringLiteral("this session")),
                                  T(QStringLiteral("gone when the application quits")), this));
    lifetimes->addStretch(1);
    outer->addLayout(lifetimes);

    // The rows follow the list whoever changed it: these rows, undo, a rename.
    connect(&m_variables, &WorkspaceDocument::changed, m_rows, &VariableRows::refresh);
    // The connection reports later changes only, so the first filling is done by hand.
    m_rows->refresh();
}

VariablesEditor::~VariablesEditor() = default;

void VariablesEditor::registerIn(EditorRegistry &registry)
{
    registry.setEditor(
        EditorRegistry::Editor::variables,
        [](const EditorRegistry::Context &context, const EditorTab &) { return new VariablesEditor(context); });
}

// The callbacks keep a reference to the workspace, which therefore has to outlive the rows. Being
// static, this needs no page and can serve other rows as well.
void VariablesEditor::bind(VariableRowsLogic &logic, ProjectWorkspace &workspace)
{
    // Asks the workspace at each call instead of keeping a copy, so the rows also see a list that
    // undo has put back.
    logic.read = [&workspace] { return workspace.applicationVariables(); };
    logic.write = [&workspace](const VariableRowsLogic::Variables &variables) {
        workspace.setApplicationVariables(variables);
    };
    // The step holds the list together with the scripts, so undo puts the list back.
    logic.willEdit = [&workspace](const QString &label) {
        workspace.recordUndo(label, Snapshot::Scope::designAndApplication);
    };
    // Recorded while the list and the scripts still say the old name; the rename's own
    // step then finds it on top and adds none.
    logic.willRename = [&workspace](const QString &from, const QString &) {
        workspace.recordUndo(QStringLiteral("Rename ") + from, Snapshot::Scope::designAndApplication);
    };
    // Runs after the new name is in the list and carries it through the rest of the project.
    logic.didRename = [&workspace](const QString &from, const QString &to) { renameVariable(workspace, from, to); };
}

// The undo step comes first because it has to hold the state before the rename; the report comes
// last because it needs the result.
void VariablesEditor::renameVariable(ProjectWorkspace &workspace, const QString &from, const QString &to)
{
    // An unchanged name leaves no undo step and no report behind.
    if (from == to)
        return;
    // Has the same label and scope as the step in willRename; a caller that comes here directly
    // gets its undo step from this line.
    workspace.recordUndo(QStringLiteral("Rename ") + from, Snapshot::Scope::designAndApplication);
    const SchemaRename::Report report = workspace.renameApplicationVariable(from, to);
    // Read only after the rename, so that the setter receives the list as the rename left it and
    // not an earlier one.
    workspace.setApplicationVariables(workspace.project().settings.variables());
    workspace.reportRename(report, from, to);
}

// The page has one view whatever the tab says, so showing it just reads the list again.
void VariablesEditor::showTab(const EditorTab &)
{
    m_rows->refresh();
}

} // namespace brevastol

#include "moc_VariablesEditor.cpp"
