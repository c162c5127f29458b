/*
 * Turns an editor tab into the widget that edits it. editor() maps the kind of a tab to a kind of
 * editor, makeEditor() looks up the factory stored under that kind, and the placeholder steps in
 * when no page comes of it. Factories have to be set on the shared registry before a tab of their
 * kind is opened, since a page already made is not replaced here.
 */
#include "shell/EditorRegistry.h"

#include "Kit/Views/EmptyStateView.h"
#include "Support/BrevastolError.h"
#include "workspace/ProjectWorkspace.h"
#include "Kit/Views/EmptyStateView.h"

#include <QVBoxLayout>

namespace brevastol {

EditorRegistry &EditorRegistry::shared()
{
    static EditorRegistry registry;
    return registry;
}

EditorRegistry::Context EditorRegistry::Context::of(ProjectWorkspace &workspace, ApplicationController &controller)
{
    // The values are matched to the fields of Context by position, so a field added or moved there
    // has to be added or moved here too.
    return Context{workspace.documents(),          workspace.undoHistory(),   workspace.workspaceConsole(),
                   workspace.developmentDatabase(), workspace.editorTabs(),   workspace.navigatorState(),
                   controller,                     workspace.runControl(),    workspace.project(),
                   workspace, workspace.windowRequests()};
}

WorkspaceDocument &EditorRegistry::Context::documentOfKind(const QString &kind) const
{
    if (WorkspaceDocument *found = documents.find(kind))
        return *found;
    throw BrevastolError(QStringLiteral("The workspace has no document of the kind “%1”.").arg(kind));
}

EditorRegistry::Editor EditorRegistry::editor(const std::optional<EditorTab> &forTab)
{
    if (!forTab)
        return Editor::nothingOpen;
    using Kind = EditorTab::Kind;
    switch (forTab->kind()) {
    case Kind::data: return Editor::data;
    // The four script kinds share one editor, so going from a form script to a menu script counts
    // as no change of editor.
    case Kind::script:
    case Kind::formScript:
    case Kind::tableScript:
    case Kind::menuScript: return Editor::script;
    case Kind::form: return Editor::form;
    case Kind::report: return Editor::report;
    case Kind::translations: return Editor::translations;
    case Kind::applicationSettings: return Editor::applicationSettings;
    case Kind::schema: return Editor::schema;
    case Kind::menu: return Editor::menu;
    case Kind::shortcuts: return Editor::shortcuts;
    case Kind::styles: return Editor::styles;
    case Kind::variables: return Editor::variables;
    case Kind::review: return Editor::review;
    }
    // Reached only by a kind the switch does not list; such a tab is treated like no tab.
    return Editor::nothingOpen;
}

void EditorRegistry::setEditor(Editor editor, EditorFactory factory)
{
    // An empty factory takes the kind out, so hasEditor() is true only for factories that can be
    // called.
    if (factory)
        m_editors.insert(int(editor), std::move(factory));
    else
        m_editors.remove(int(editor));
}

bool EditorRegistry::hasEditor(Editor editor) const
{
    return m_editors.contains(int(editor));
}

EditorPage *EditorRegistry::makeEditor(const Context &context, const EditorTab &tab) const
{
    // A factory may answer null to decline a tab; that ends at the placeholder too, so the result
    // is never null.
    if (const auto factory = m_editors.constFind(int(editor(tab))); factory != m_editors.cend()) {
        if (EditorPage *page = (*factory)(context, tab))
            return page;
    }
    return new PlaceholderEditor(tab);
}

PlaceholderEditor::PlaceholderEditor(const EditorTab &tab, QWidget *parent) : EditorPage(parent), m_tab(tab)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_state = new EmptyStateView;
    layout->addWidget(m_state);
    // Needs m_state, so it comes after the view is made.
    showTab(tab);
}

void PlaceholderEditor::showTab(const EditorTab &tab)
{
    m_tab = tab;
    m_state->setContent(tab.symbol(), tab.title(),
                        QStringLiteral("This version of Brevastol cannot show this editor yet."));
}

} // namespace brevastol

#include "moc_EditorRegistry.cpp"
