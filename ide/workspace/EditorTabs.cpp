/*
 * Keeps the open tabs and the active one in step while tabs are opened, closed or renamed. Each
 * operation edits a copy of the list and hands it to the setter, which needs the old list intact
 * to tell whether anything changed. The list is stored before the active tab, so a listener to
 * openTabsChanged can still see the previous active tab.
 */
#include "workspace/EditorTabs.h"

#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

EditorTabs::EditorTabs(QObject *parent) : QObject(parent) {}

EditorTabs::~EditorTabs() = default;

void EditorTabs::setOpenTabs(QList<EditorTab> openTabs)
{
    if (storeValue(m_openTabs, std::move(openTabs)))
        emit openTabsChanged();
}

void EditorTabs::setActiveTab(std::optional<EditorTab> activeTab)
{
    if (storeValue(m_activeTab, std::move(activeTab)))
        emit activeTabChanged();
}

void EditorTabs::setShowsInspector(bool showsInspector)
{
    if (storeValue(m_showsInspector, showsInspector))
        emit showsInspectorChanged();
}

void EditorTabs::openTab(const EditorTab &tab)
{
    if (!m_openTabs.contains(tab)) {
        QList<EditorTab> tabs = m_openTabs;
        tabs.append(tab);
        setOpenTabs(std::move(tabs));
    }
    // Comes after the list is stored, so whoever hears activeTabChanged finds the tab among the
    // open ones.
    setActiveTab(tab);
}

void EditorTabs::closeTab(const EditorTab &tab)
{
    QList<EditorTab> tabs = m_openTabs;
    tabs.removeAll(tab);
    setOpenTabs(std::move(tabs));
    // Closing a background tab ends here. With Schema, Menu and Styles open and Schema active,
    // closing Schema activates Styles.
    if (m_activeTab != tab)
        return;
    // The last tab, not the closed one's neighbour: the strip's end is where tabs were opened last.
    setActiveTab(m_openTabs.isEmpty() ? std::nullopt : std::optional<EditorTab>(m_openTabs.last()));
}

void EditorTabs::retargetTabs(const QString &renamingForm, const QString &to)
{
    // Renaming Start to Home turns "form:Start" into "form:Home" and
    // "formScript:Start/form.onOpen.js" into "formScript:Home/form.onOpen.js"; other tabs come
    // back unchanged and keep their place.
    const auto retargeted = [&](const EditorTab &tab) {
        if (tab.kind() == EditorTab::Kind::form && tab.name() == renamingForm)
            return EditorTab::form(to);
        if (tab.kind() == EditorTab::Kind::formScript && tab.form() == renamingForm)
            return EditorTab::formScript(to, tab.file());
        return tab;
    };
    QList<EditorTab> tabs;
    tabs.reserve(m_openTabs.size());
    for (const EditorTab &tab : std::as_const(m_openTabs))
        tabs.append(retargeted(tab));
    setOpenTabs(std::move(tabs));
    // The active tab is a separate copy, so it needs the same renaming to remain equal to its
    // entry in the list.
    if (m_activeTab)
        setActiveTab(retargeted(*m_activeTab));
}

void EditorTabs::removeTabsAndKeepOneActive(const std::function<bool(const EditorTab &)> &goes)
{
    QList<EditorTab> tabs = m_openTabs;
    tabs.removeIf(goes);
    setOpenTabs(std::move(tabs));
    if (m_activeTab && !m_openTabs.contains(*m_activeTab))
        setActiveTab(m_openTabs.isEmpty() ? std::nullopt : std::optional<EditorTab>(m_openTabs.last()));
}

} // namespace brevastol
