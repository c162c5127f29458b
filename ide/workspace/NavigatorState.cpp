/*
 * Stores each part of the navigator's state and announces a change with a signal of its own.
 * storeValue puts the new value into the member and tells whether to signal. The selection and the
 * section flags stop there, while the layout, groupings, folders and groups also call the optional
 * written callback between storing and signalling, so a view that reacts to the signal finds the
 * callback's work done.
 */
#include "workspace/NavigatorState.h"

#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

NavigatorState::NavigatorState(QObject *parent) : QObject(parent) {}

NavigatorState::~NavigatorState() = default;

void NavigatorState::setSelection(std::optional<NavigatorItem> selection)
{
    if (storeValue(m_selection, std::move(selection)))
        emit selectionChanged();
}

void NavigatorState::setNavigatorLayout(NavigatorLayout navigatorLayout)
{
    // The result waits in a local because the callback comes between the store and the signal. The
    // callback gets no argument and can read the new value through the getter.
    const bool changed = storeValue(m_navigatorLayout, navigatorLayout);
    if (written)
        written();
    if (changed)
        emit navigatorLayoutChanged();
}

void NavigatorState::setTableGrouping(NavigatorGrouping tableGrouping)
{
    const bool changed = storeValue(m_tableGrouping, tableGrouping);
    if (written)
        written();
    if (changed)
        emit tableGroupingChanged();
}

void NavigatorState::setFormGrouping(NavigatorGrouping formGrouping)
{
    const bool changed = storeValue(m_formGrouping, formGrouping);
    if (written)
        written();
    if (changed)
        emit formGroupingChanged();
}

void NavigatorState::setReportGrouping(NavigatorGrouping reportGrouping)
{
    const bool changed = storeValue(m_reportGrouping, reportGrouping);
    if (written)
        written();
    if (changed)
        emit reportGroupingChanged();
}

void NavigatorState::setTableFolders(QMap<QString, QString> tableFolders)
{
    // Replaces the complete map, so a caller that files one item has to pass the existing folders
    // along with it.
    const bool changed = storeValue(m_tableFolders, std::move(tableFolders));
    if (written)
        written();
    if (changed)
        emit tableFoldersChanged();
}

void NavigatorState::setFormFolders(QMap<QString, QString> formFolders)
{
    const bool changed = storeValue(m_formFolders, std::move(formFolders));
    if (written)
        written();
    if (changed)
        emit formFoldersChanged();
}

void NavigatorState::setReportFolders(QMap<QString, QString> reportFolders)
{
    const bool changed = storeValue(m_reportFolders, std::move(reportFolders));
    if (written)
        written();
    if (changed)
        emit reportFoldersChanged();
}

void NavigatorState::setShowsSchema(bool showsSchema)
{
    // Which sections are shown is not handed to written, and NavigatorSettings has no member for
    // it.
    if (storeValue(m_showsSchema, showsSchema))
        emit showsSchemaChanged();
}

void NavigatorState::setShowsForms(bool showsForms)
{
    if (storeValue(m_showsForms, showsForms))
        emit showsFormsChanged();
}

void NavigatorState::setShowsReports(bool showsReports)
{
    if (storeValue(m_showsReports, showsReports))
        emit showsReportsChanged();
}

void NavigatorState::setShowsScripts(bool showsScripts)
{
    if (storeValue(m_showsScripts, showsScripts))
        emit showsScriptsChanged();
}

void NavigatorState::setCollapsedGroups(QSet<QString> collapsedGroups)
{
    // A set here but a string list in NavigatorSettings, so the order of the groups carries no
    // meaning.
    const bool changed = storeValue(m_collapsedGroups, std::move(collapsedGroups));
    if (written)
        written();
    if (changed)
        emit collapsedGroupsChanged();
}

void NavigatorState::setExpandedGroups(QSet<QString> expandedGroups)
{
    // There is no absent state here, although NavigatorSettings has one; whoever loads the
    // settings has to turn absence into a set.
    const bool changed = storeValue(m_expandedGroups, std::move(expandedGroups));
    if (written)
        written();
    if (changed)
        emit expandedGroupsChanged();
}

} // namespace brevastol
