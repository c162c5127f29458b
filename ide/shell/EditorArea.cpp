/*
 * Shows one editor at a time and swaps it as the active tab changes. follow() runs once at
 * construction and then on each change, handing the tab to the current page if its kind fits, else
 * building a new one.
 */
#include "shell/EditorArea.h"

#include "shell/NothingOpenView.h"
#include "workspace/EditorTabs.h"
#include "workspace/ProjectWorkspace.h"

#include <QVBoxLayout>

namespace brevastol {

EditorArea::EditorArea(ProjectWorkspace &workspace, EditorRegistry::Context context, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&context.tabs, &EditorTabs::activeTabChanged, this, &EditorArea::follow);
    follow();
}

void EditorArea::follow()
{
    const std::optional<EditorTab> &tab = m_context.tabs.activeTab();
    const EditorRegistry::Editor editor = EditorRegistry::editor(tab);
    // m_editor starts as nothingOpen, so without the test of m_current the first call without a
    // tab would return with nothing on show.
    if (m_current && editor == m_editor) {
        if (auto *page = qobject_cast<EditorPage *>(m_current); page && tab)
            page->showTab(*tab);
        return;
    }
    if (m_current) {
        layout()->removeWidget(m_current);
        m_current->hide();
        // Deleted later, since the change may come from an event the old editor is still handling.
        m_current->deleteLater();
    }
    m_editor = editor;
    if (tab)
        m_current = EditorRegistry::shared().makeEditor(m_context, *tab);
    else
        m_current = new NothingOpenView(m_workspace);
    layout()->addWidget(m_current);
}

} // namespace brevastol

#include "moc_EditorArea.cpp"
