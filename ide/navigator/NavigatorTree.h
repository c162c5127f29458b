#pragma once

#include "navigator/AddMenuEntries.h"
#include "navigator/FormRename.h"
#include "navigator/NavigatorNode.h"
#include "workspace/NavigatorItem.h"
#include "workspace/NewNavigatorItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;
struct Table;

// The navigator's outline of a project by table, and what the navigator does with it: the
// filter, the new item being named in place, the pending rename and deletion requests, the
// groups' expansion and opening what is chosen. The rows are built afresh from the
// workspace by `nodes()`; the tree keeps only the navigator's passing state. Main thread only.
class NavigatorTree : public QObject {
    Q_OBJECT
public:
    explicit NavigatorTree(ProjectWorkspace &workspace, QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

    // Exactly as typed; empty means none.
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // Whether a word passes the filter: contained in it, whatever the letter case.
    bool matches(const QString &word) const;

    // The rows, top to bottom.
    QList<NavigatorNode> nodes();
    // The visible tables that get a group, in plain text order.
    QList<Table> listedTables() const;
    QStringList formNames(const QString &ofTable) const;
    QStringList reportNames(const QString &ofTable) const;
    QStringList looseForms() const;
    QStringList looseReports() const;
    QStringList applicationScriptNames() const;
    // The entries of the application scripts' add menu.
    QList<AddMenuEntries::Entry> applicationScriptEntries() const;

    // A group's state; every group is open while a filter is set.
    bool expansion(const QString &key, bool expandedByDefault) const;
    // Stores it in the workspace; nothing while a filter is set.
    void setExpansion(const QString &key, bool expandedByDefault, bool expanded);
    // The key's default, from the keys of the tree.
    static bool expandedByDefault(const QString &key);

    // --- Naming a new item in place

    const std::optional<NewNavigatorItem> &newItem() const { return m_newItem; }
    // The typed text: announced to nobody, so typing rebuilds nothing.
    void setNewItemName(const QString &name);
    // A new item with a name that is not only spaces and tabs.
    bool canCreate() const;
    // Creates the item being named before (when it can be) and names this one in its group.
    void beginNaming(const NewNavigatorItem &item);
    // Creates it under the trimmed name; a blank name only ends the naming.
    void commitNaming();
    void leaveNaming();
    void addLooseForm();
    // What an add-menu entry does for the table whose menu it is in (none for the scripts).
    void choose(const AddMenuEntries::Entry &entry, const std::optional<QString> &table);

    // --- Requests the navigator view answers with a sheet or a question

    const std::optional<FormRename> &renaming() const { return m_renaming; }
    void requestRename(const QString &form);
    void endRenaming();
    const std::optional<QString> &deleting() const { return m_deleting; }
    void requestDeletion(const QString &form);
    // Deletes the form waiting for it, if any, and ends the question.
    void confirmDeletion();
    void endDeletion();

    // --- Row actions

    // Stores the selection, then opens what it stands for.
    void select(const std::optional<NavigatorItem> &item);
    void open(const NavigatorItem &item);
    void showTableInDiagram(const QString &table);
    void setColorLabel(const std::optional<QString> &label, const QString &table);
    void deleteTable(const QString &table);
    void deleteApplicationScript(const QString &name);

    // "Name", "Other Script…"'s name and the like are the view's; these are the trimming rule.
    static QString trimmed(const QString &name);
    // Plain text order: code points after canonical composition, letter case significant.
    static bool plainLess(const QString &a, const QString &b);
    static void sortPlain(QStringList &names);

signals:
    // The rows changed: a new filter, or a new item to name or no longer.
    void rowsChanged();
    void renamingChanged();
    // An assistant entry asks for the form generator over the table: an entry form when
    // `list` is false.
    void formGenerationRequested(const QString &table, bool list);
    void deletingChanged();

private:
    NavigatorNode applicationGroup();
    NavigatorNode menuGroup();
    NavigatorNode scriptsGroup();
    NavigatorNode tableGroup(const Table &table, const QStringList &forms, const QStringList &reports);
    NavigatorNode looseGroup();
    NavigatorNode formRow(const QString &name);
    NavigatorNode reportRow(const QString &name);
    NavigatorNode scriptRow(const QString &name);
    NavigatorNode namingRow() const;
    NavigatorNode translationsRow(const std::optional<QString> &table) const;
    static QList<NavigatorNode::Mark> placementMarks(const QString &path);
    bool hasProblems(const QString &scriptPath);

    ProjectWorkspace &m_workspace;
    QString m_filter;
    std::optional<NewNavigatorItem> m_newItem;
    std::optional<FormRename> m_renaming;
    std::optional<QString> m_deleting;
};

} // namespace brevastol
