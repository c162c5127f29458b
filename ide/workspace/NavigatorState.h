#pragma once

#include "navigator/NavigatorGrouping.h"
#include "navigator/NavigatorLayout.h"
#include "workspace/NavigatorItem.h"

#include <QObject>
#include <functional>
#include <QMap>
#include <QSet>
#include <optional>

namespace brevastol {

// What the project navigator shows and how: the selection, the layout and groupings, the
// folders items are filed in, the sections shown and the groups folded. The lasting part
// (layout, groupings, folders, groups) is handed to `written` at every write, changed or
// not, before the change is announced; the workspace keeps it in the project.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class NavigatorState : public QObject {
    Q_OBJECT
public:
    explicit NavigatorState(QObject *parent = nullptr);
    ~NavigatorState() override;

    const std::optional<NavigatorItem> &selection() const { return m_selection; }
    void setSelection(std::optional<NavigatorItem> selection);
    NavigatorLayout navigatorLayout() const { return m_navigatorLayout; }
    void setNavigatorLayout(NavigatorLayout navigatorLayout);
    NavigatorGrouping tableGrouping() const { return m_tableGrouping; }
    void setTableGrouping(NavigatorGrouping tableGrouping);
    NavigatorGrouping formGrouping() const { return m_formGrouping; }
    void setFormGrouping(NavigatorGrouping formGrouping);
    NavigatorGrouping reportGrouping() const { return m_reportGrouping; }
    void setReportGrouping(NavigatorGrouping reportGrouping);
    const QMap<QString, QString> &tableFolders() const { return m_tableFolders; }
    void setTableFolders(QMap<QString, QString> tableFolders);
    const QMap<QString, QString> &formFolders() const { return m_formFolders; }
    void setFormFolders(QMap<QString, QString> formFolders);
    const QMap<QString, QString> &reportFolders() const { return m_reportFolders; }
    void setReportFolders(QMap<QString, QString> reportFolders);
    bool showsSchema() const { return m_showsSchema; }
    void setShowsSchema(bool showsSchema);
    bool showsForms() const { return m_showsForms; }
    void setShowsForms(bool showsForms);
    bool showsReports() const { return m_showsReports; }
    void setShowsReports(bool showsReports);
    bool showsScripts() const { return m_showsScripts; }
    void setShowsScripts(bool showsScripts);
    const QSet<QString> &collapsedGroups() const { return m_collapsedGroups; }
    void setCollapsedGroups(QSet<QString> collapsedGroups);
    const QSet<QString> &expandedGroups() const { return m_expandedGroups; }
    void setExpandedGroups(QSet<QString> expandedGroups);
    std::function<void()> written;

signals:
    void selectionChanged();
    void navigatorLayoutChanged();
    void tableGroupingChanged();
    void formGroupingChanged();
    void reportGroupingChanged();
    void tableFoldersChanged();
    void formFoldersChanged();
    void reportFoldersChanged();
    void showsSchemaChanged();
    void showsFormsChanged();
    void showsReportsChanged();
    void showsScriptsChanged();
    void collapsedGroupsChanged();
    void expandedGroupsChanged();

private:
    std::optional<NavigatorItem> m_selection = NavigatorItem::schema();
    NavigatorLayout m_navigatorLayout = NavigatorLayout::byTable;
    NavigatorGrouping m_tableGrouping = NavigatorGrouping::flat;
    NavigatorGrouping m_formGrouping = NavigatorGrouping::flat;
    NavigatorGrouping m_reportGrouping = NavigatorGrouping::byTable;
    QMap<QString, QString> m_tableFolders;
    QMap<QString, QString> m_formFolders;
    QMap<QString, QString> m_reportFolders;
    bool m_showsSchema = true;
    bool m_showsForms = true;
    bool m_showsReports = true;
    bool m_showsScripts = true;
    QSet<QString> m_collapsedGroups;
    QSet<QString> m_expandedGroups;
};

} // namespace brevastol
