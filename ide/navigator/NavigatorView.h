#pragma once

#include "navigator/NamingRow.h"
#include "navigator/NavigatorNode.h"
#include "navigator/RenameFormSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <vector>

class QLineEdit;
class QMenu;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace brevastol {

class NavigatorTree;
class ProjectWorkspace;

// The left pane of the project window: the filter and the Arrange menu above the project's
// items by table. Choosing a row opens its editor; the rows' menus add, rename, colour and
// delete; new forms, reports and scripts are named in place. The rows are rebuilt after the
// workspace changes, once per turn of the event loop, and each group opens or closes as the
// workspace remembers it.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(ProjectWorkspace &workspace, QWidget *parent = nullptr);
    ~NavigatorView() override;

    // Makes the pane the project window's navigator.
    static void install();

    NavigatorTree &tree() const { return *m_tree; }
    QTreeView *treeView() const { return m_view; }
    QLineEdit *filterField() const { return m_filter; }
    QToolButton *clearFilterButton() const { return m_clearFilter; }
    QToolButton *arrangeButton() const { return m_arrange; }
    // The index of the row with the tag, or of the group with the key; invalid without one.
    QModelIndex indexOf(const NavigatorItem &tag) const;
    QModelIndex indexOfGroup(const QString &key) const;
    const NavigatorNode *node(const QModelIndex &index) const;
    // The menu a row's context menu shows; none for rows without one. The caller owns it.
    QMenu *contextMenu(const QModelIndex &index);
    // The naming row while one is shown.
    NamingRow *namingRow() const { return m_namingRow; }
    QMessageBox *deletionQuestion() const { return m_deletionQuestion; }
    RenameFormSheet *renameSheet() const { return m_renameSheet; }
    // Rebuilds now rather than after the current event.
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRebuild();
    void addRows(QStandardItem *parent, const QList<NavigatorNode> &nodes);
    void installWidgets(const QModelIndex &parent);
    QWidget *headingWidget(const NavigatorNode &node);
    void applyExpansion(const QModelIndex &parent);
    void syncSelection();
    void selectionChosen();
    void expansionChanged(const QModelIndex &index, bool expanded);
    void fillAddMenu(QMenu *menu, const NavigatorNode &heading);
    void showRenameSheet();
    void showDeletionQuestion();

    ProjectWorkspace &m_workspace;
    NavigatorTree *m_tree = nullptr;
    QLineEdit *m_filter = nullptr;
    QToolButton *m_clearFilter = nullptr;
    QToolButton *m_arrange = nullptr;
    QTreeView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    // The rows' nodes without their children, by the number each item carries.
    std::vector<NavigatorNode> m_nodes;
    QPointer<NamingRow> m_namingRow;
    QUuid m_focusedNewItem;
    QPointer<QMessageBox> m_deletionQuestion;
    QPointer<RenameFormSheet> m_renameSheet;
    bool m_rebuildPending = false;
    // While the rows are put back: selection and expansion are the workspace's, not the user's.
    bool m_restoring = false;
    bool m_started = false;
};

} // namespace brevastol
