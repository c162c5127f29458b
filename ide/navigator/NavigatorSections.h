#pragma once

#include "navigator/FormFiling.h"
#include "navigator/NavigatorGroup.h"
#include "navigator/NavigatorGrouping.h"
#include "navigator/NavigatorNode.h"
#include "workspace/NavigatorSection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

class NavigatorTree;
class ProjectWorkspace;

// The navigator's separate lists: the Application row, then the sections Schema, Forms,
// Reports and App Scripts, each arranged on its own, and the requests their rows and
// buttons make (filing an item, adding a form or a report). The rows are built afresh from
// the workspace by `nodes()`; the filter and the rename and delete requests are the tree's,
// so both layouts share them. Main thread only.
class NavigatorSections : public QObject {
    Q_OBJECT
public:
    explicit NavigatorSections(NavigatorTree &tree, QObject *parent = nullptr);

    // The rows, top to bottom: section headers with their groups and rows under them.
    QList<NavigatorNode> nodes() const;
    // The groups of a section as its grouping arranges them, before any filter; none for
    // the application scripts, which are never grouped.
    QList<NavigatorGroup> groups(NavigatorSection section) const;
    // The application scripts' file names in plain text order, before any filter.
    QStringList scriptNames() const;

    // --- Arrangement

    // The arrangements a section's menu offers, in the menu's order; none for the scripts.
    static QList<NavigatorGrouping> options(NavigatorSection section);
    static QString title(NavigatorGrouping grouping);
    static QString symbol(NavigatorGrouping grouping);
    static QString title(NavigatorSection section);
    // The section's stored arrangement; none for the scripts.
    std::optional<NavigatorGrouping> grouping(NavigatorSection section) const;
    // Stores it with the navigator settings; nothing for the scripts.
    void setGrouping(NavigatorSection section, NavigatorGrouping grouping);

    // --- Expansion: a section follows the workspace's flag of it, a group its title's entry
    // among the collapsed groups, shared by every section. Every row is open while a filter
    // is set, and folding one then stores nothing.

    bool expansion(const NavigatorNode &node) const;
    void setExpansion(const NavigatorNode &node, bool expanded);

    // --- Requests the navigator view answers with a sheet

    const std::optional<FormFiling> &filing() const { return m_filing; }
    void requestFiling(const QString &name, FormFiling::Kind kind);
    void endFiling();
    bool isAddingForm() const { return m_addingForm; }
    void setAddingForm(bool adding);
    bool isAddingReport() const { return m_addingReport; }
    // Does nothing while the data model has no visible table.
    void setAddingReport(bool adding);
    bool canAddReport() const;

signals:
    void filingChanged();
    void addingFormChanged();
    void addingReportChanged();

private:
    NavigatorNode sectionNode(NavigatorSection section) const;
    // The group's rows that pass the filter: all of them when its title does.
    QStringList listed(const NavigatorGroup &group) const;
    void appendGroups(NavigatorNode &section, const QList<NavigatorGroup> &groups,
                      const std::function<NavigatorNode(const QString &)> &row) const;
    NavigatorNode tableRow(const QString &name) const;
    NavigatorNode formRow(const QString &name) const;
    NavigatorNode reportRow(const QString &name) const;
    NavigatorNode scriptRow(const QString &name) const;
    QStringList tableOrder() const;

    NavigatorTree &m_tree;
    ProjectWorkspace &m_workspace;
    std::optional<FormFiling> m_filing;
    bool m_addingForm = false;
    bool m_addingReport = false;
};

} // namespace brevastol
