#include "workspace/NavigatorState.h"

#include <utility>

namespace brevastol {

namespace {

// Stores the value; true when it differs from the one it replaced.
template <typename T>
bool store(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

NavigatorState::NavigatorState(QObject *parent) : QObject(parent) {}

NavigatorState::~NavigatorState() = default;

void NavigatorState::setSelection(std::optional<NavigatorItem> selection)
{
    if (store(m_selection, std::move(selection)))
        emit selectionChanged();
}

void NavigatorState::setNavigatorLayout(NavigatorLayout navigatorLayout)
{
    const bool changed = store(m_navigatorLayout, navigatorLayout);
    if (written)
        written();
    if (changed)
        emit navigatorLayoutChanged();
}

void NavigatorState::setTableGrouping(NavigatorGrouping tableGrouping)
{
    const bool changed = store(m_tableGrouping, tableGrouping);
    if (written)
        written();
    if (changed)
        emit tableGroupingChanged();
}

void NavigatorState::setFormGrouping(NavigatorGrouping formGrouping)
{
    const bool changed = store(m_formGrouping, formGrouping);
    if (written)
        written();
    if (changed)
        emit formGroupingChanged();
}

void NavigatorState::setReportGrouping(NavigatorGrouping reportGrouping)
{
    const bool changed = store(m_reportGrouping, reportGrouping);
    if (written)
        written();
    if (changed)
        emit reportGroupingChanged();
}

void NavigatorState::setTableFolders(QMap<QString, QString> tableFolders)
{
    const bool changed = store(m_tableFolders, std::move(tableFolders));
    if (written)
        written();
    if (changed)
        emit tableFoldersChanged();
}

void NavigatorState::setFormFolders(QMap<QString, QString> formFolders)
{
    const bool changed = store(m_formFolders, std::move(formFolders));
    if (written)
        written();
    if (changed)
        emit formFoldersChanged();
}

void NavigatorState::setReportFolders(QMap<QString, QString> reportFolders)
{
    const bool changed = store(m_reportFolders, std::move(reportFolders));
    if (written)
        written();
    if (changed)
        emit reportFoldersChanged();
}

void NavigatorState::setShowsSchema(bool showsSchema)
{
    if (store(m_showsSchema, showsSchema))
        emit showsSchemaChanged();
}

void NavigatorState::setShowsForms(bool showsForms)
{
    if (store(m_showsForms, showsForms))
        emit showsFormsChanged();
}

void NavigatorState::setShowsReports(bool showsReports)
{
    if (store(m_showsReports, showsReports))
        emit showsReportsChanged();
}

void NavigatorState::setShowsScripts(bool showsScripts)
{
    if (store(m_showsScripts, showsScripts))
        emit showsScriptsChanged();
}

void NavigatorState::setCollapsedGroups(QSet<QString> collapsedGroups)
{
    const bool changed = store(m_collapsedGroups, std::move(collapsedGroups));
    if (written)
        written();
    if (changed)
        emit collapsedGroupsChanged();
}

void NavigatorState::setExpandedGroups(QSet<QString> expandedGroups)
{
    const bool changed = store(m_expandedGroups, std::move(expandedGroups));
    if (written)
        written();
    if (changed)
        emit expandedGroupsChanged();
}

} // namespace brevastol
