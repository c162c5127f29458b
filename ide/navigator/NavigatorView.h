#pragma once

#include "formdesigner/FormGeneratorSheet.h"
#include "navigator/FolderSheet.h"
#include "navigator/NamingRow.h"
#include "navigator/NavigatorNode.h"
#include "navigator/NewFormSheet.h"
#include "navigator/NewReportSheet.h"
#include "navigator/RenameFormSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace brevastol {

class NavigatorSections;
class NavigatorTree;
class ProjectWorkspace;

// The left pane of the project window: the filter and the Arrange menu above the project's
// items, either by table or in four separate lists. Choosing a row opens its editor; the
// rows' menus add, rename, colour, file and delete; in the tree new forms, reports and
// scripts are named in place, in the lists the new-form and new-report sheets ask for them.
// The rows are rebuilt after the workspace changes, once per turn of the event loop, and
// each section and group opens or closes as the workspace remembers it.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(ProjectWorkspace &workspace, QWidget *parent = nullptr);
    ~NavigatorView() override;

    // Makes the pane the project window's navigator.
    static void install();

    NavigatorTree &tree() const { return *m_tree; }
    NavigatorSections &sections() const { return *m_sections; }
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
    FolderSheet *folderSheet() const { return m_folderSheet; }
    NewFormSheet *newFormSheet() const { return m_newFormSheet; }
    NewReportSheet *newReportSheet() const { return m_newReportSheet; }
    FormGeneratorSheet *formGenerator() const { return m_formGenerator; }
    // The header of a section of the separate lists; none in the tree.
    QModelIndex indexOfSection(NavigatorSection section) const;
    // Rebuilds now rather than after the current event.
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRebuild();
    void layoutChanged();
    QList<NavigatorNode> nodes() const;
    bool expansion(const NavigatorNode &node) const;
    QWidget *sectionWidget(const NavigatorNode &node);
    QWidget *commandWidget(const NavigatorNode &node);
    void addColorMenu(QMenu *menu, const QString &table);
    void showFolderSheet();
    void showNewFormSheet();
    void showNewReportSheet();
    void showFormGenerator(const QString &table, bool list);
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
    NavigatorSections *m_sections = nullptr;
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
    QPointer<FolderSheet> m_folderSheet;
    QPointer<NewFormSheet> m_newFormSheet;
    QPointer<NewReportSheet> m_newReportSheet;
    QPointer<FormGeneratorSheet> m_formGenerator;
    QAction *m_byTable = nullptr;
    QAction *m_separateLists = nullptr;
    bool m_rebuildPending = false;
    // While the rows are put back: selection and expansion are the workspace's, not the user's.
    bool m_restoring = false;
    bool m_started = false;
};

} // namespace brevastol
