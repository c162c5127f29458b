/*
 * Shows the project navigator as a tree of rows under a header with a filter and a layout menu,
 * and turns clicks, menus and sheets into calls on the workspace and on the two row sources,
 * m_tree and m_sections. rebuild() takes the rows from the source the layout selects and numbers
 * them into the flat list m_nodes; a model item carries its number, and node() leads from it back
 * to the row. Signals from the workspace schedule a rebuild or reapply expansion and selection in
 * place. m_restoring is held while the code itself expands or selects, so the view's signals are
 * not mistaken for the user's choices.
 */
#include "navigator/NavigatorView.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "navigator/AddMenuEntries.h"
#include "navigator/ColorLabel.h"
#include "navigator/FolderHeading.h"
#include "navigator/NamingRow.h"
#include "navigator/NavigatorRowDelegate.h"
#include "navigator/NavigatorSections.h"
#include "navigator/NavigatorTree.h"
#include "navigator/RenameFormSheet.h"
#include "navigator/SectionHeading.h"
#include "shell/ApplicationController.h"
#include "shell/EditorRegistry.h"
#include "workspace/EditorTab.h"
#include "workspace/NavigatorState.h"
#include "workspace/ProjectWorkspace.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The item data under this role is the row's position in m_nodes, not the row itself. The numbers
// hold for one build only, since rebuild() clears the model and the list together and counts from
// 0 again.
constexpr int nodeRole = Qt::UserRole + 1;

// Upper-cases the first letter and leaves the rest as it is, so "red" becomes "Red". Used for menu
// titles only; the label that is stored keeps its own spelling.
QString capitalised(const QString &label)
{
    return label.isEmpty() ? label : label.left(1).toUpper() + label.mid(1);
}

struct LayoutLook {
    QString title;
    QString symbol;
    QString help;
};

// Only the flat layout is tested for; whatever else comes in gets the by-table texts. A further
// layout would need its own branch here and its own action in the constructor's menu loop.
LayoutLook layoutLook(NavigatorLayout layout)
{
    if (layout == NavigatorLayout::flat)
        return {QStringLiteral("Separate lists"), QStringLiteral("list.dash"),
                QStringLiteral("Tables, forms, reports and scripts in four lists, each arranged on its own.")};
    return {QStringLiteral("By table"), QStringLiteral("list.bullet.indent"),
            QStringLiteral("Forms and reports sit inside the table they are about.")};
}

QToolButton *headerButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(13, 13));
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

// Builds the header, then the model and view, then the connections, and fills the rows last, when
// everything rebuild() touches exists. m_sections is given *m_tree, so the header must declare
// m_tree before m_sections: members are initialised in the order of their declaration.
NavigatorView::NavigatorView(ProjectWorkspace &workspace, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_tree(new NavigatorTree(workspace, this)),
      m_sections(new NavigatorSections(*m_tree, this))
{
    setObjectName(QStringLiteral("NavigatorView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(30);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto *funnel = new QLabel(header);
    funnel->setPixmap(SymbolImage::icon(QStringLiteral("line.3.horizontal.decrease"),
                                        ReportViewKit::color(this, ReportViewKit::Tone::secondary))
                          .pixmap(12, 12));
    row->addWidget(funnel);
    m_filter = new QLineEdit(header);
    m_filter->setObjectName(QStringLiteral("navigator.filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setFrame(false);
    m_filter->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
    // Plain text in the header, not a field of its own colour.
    QPalette filterPalette = m_filter->palette();
    filterPalette.setColor(QPalette::Base, Qt::transparent);
    m_filter->setPalette(filterPalette);
    row->addWidget(m_filter, 1);
    m_clearFilter = headerButton(QStringLiteral("navigator.clearFilter"), header);
    m_clearFilter->setIcon(SymbolImage::icon(QStringLiteral("xmark.circle.fill"),
                                             ReportViewKit::color(this, ReportViewKit::Tone::tertiary)));
    m_clearFilter->setVisible(false);
    row->addWidget(m_clearFilter);
    m_arrange = headerButton(QStringLiteral("navigator.arrange"), header);
    m_arrange->setPopupMode(QToolButton::InstantPopup);
    // A tool button with a menu draws a small arrow of its own; the style sheet removes it so that
    // only the layout's symbol shows.
    m_arrange->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *arrangeMenu = new QMenu(m_arrange);
    arrangeMenu->setTitle(QStringLiteral("Arrange"));
    auto *layouts = new QActionGroup(arrangeMenu);
    layouts->setExclusive(true);
    // One checkable action for each layout, kept in m_separateLists or m_byTable so that
    // layoutChanged() can tick it. The action only writes the layout to the workspace; icon, tick
    // and rows follow from navigatorLayoutChanged, whoever made the change.
    for (const NavigatorLayout layout : NavigatorLayout::allCases()) {
        const LayoutLook look = layoutLook(layout);
        QAction *action = arrangeMenu->addAction(SymbolImage::icon(look.symbol), look.title);
        action->setCheckable(true);
        layouts->addAction(action);
        connect(action, &QAction::triggered, this, [this, layout] { m_workspace.setNavigatorLayout(layout); });
        (layout == NavigatorLayout::flat ? m_separateLists : m_byTable) = action;
    }
    m_arrange->setMenu(arrangeMenu);
    row->addWidget(m_arrange);
    stack->addWidget(header);
    stack->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    m_model = new QStandardItemModel(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("navigator.tree"));
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses its height for all, which spares it asking the delegate
    // for each. The widgets placed on rows by installWidgets() have to fit that same height.
    m_view->setUniformRowHeights(true);
    m_view->setIndentation(14);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate looks its row up through node() each time it needs it, so it reads the current
    // m_nodes after a rebuild. It must not keep the pointer it gets.
    m_view->setItemDelegate(new NavigatorRowDelegate([this](const QModelIndex &index) { return node(index); }, m_view));
    // Mouse presses in a scroll area go to its viewport, not to the tree view itself, so
    // eventFilter() has to watch the viewport to see them first.
    m_view->viewport()->installEventFilter(this);
    stack->addWidget(m_view, 1);

    // Typing goes to the tree, whose rowsChanged then schedules the rebuild. The clear button only
    // empties the field, which comes back through this same handler with an empty text and hides
    // the button again.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearFilter->setVisible(!text.isEmpty());
        m_tree->setFilter(text);
    });
    connect(m_clearFilter, &QToolButton::clicked, m_filter, &QLineEdit::clear);
    connect(m_tree, &NavigatorTree::rowsChanged, this, &NavigatorView::scheduleRebuild);
    connect(m_tree, &NavigatorTree::renamingChanged, this, &NavigatorView::showRenameSheet);
    connect(m_tree, &NavigatorTree::formGenerationRequested, this, &NavigatorView::showFormGenerator);
    connect(m_tree, &NavigatorTree::deletingChanged, this, &NavigatorView::showDeletionQuestion);
    connect(m_sections, &NavigatorSections::filingChanged, this, &NavigatorView::showFolderSheet);
    connect(m_sections, &NavigatorSections::addingFormChanged, this, &NavigatorView::showNewFormSheet);
    connect(m_sections, &NavigatorSections::addingReportChanged, this, &NavigatorView::showNewReportSheet);

    // What the rows show; the change dots follow the saved copies as well.
    for (const auto signal :
         {&ProjectWorkspace::schemaChanged, &ProjectWorkspace::formsChanged, &ProjectWorkspace::formScriptsChanged,
          &ProjectWorkspace::reportsChanged, &ProjectWorkspace::applicationScriptsChanged,
          &ProjectWorkspace::menuBarChanged, &ProjectWorkspace::stylesChanged,
          &ProjectWorkspace::applicationVariablesChanged, &ProjectWorkspace::savedSchemaChanged,
          &ProjectWorkspace::savedFormsChanged, &ProjectWorkspace::savedFormScriptsChanged,
          &ProjectWorkspace::savedReportsChanged, &ProjectWorkspace::savedMenuBarChanged,
          &ProjectWorkspace::errorLocationsChanged, &ProjectWorkspace::recordCountsChanged,
          &ProjectWorkspace::tableGroupingChanged, &ProjectWorkspace::formGroupingChanged,
          &ProjectWorkspace::reportGroupingChanged, &ProjectWorkspace::tableFoldersChanged,
          &ProjectWorkspace::formFoldersChanged, &ProjectWorkspace::reportFoldersChanged})
        connect(&workspace, signal, this, &NavigatorView::scheduleRebuild);
    connect(&workspace, &ProjectWorkspace::navigatorLayoutChanged, this, &NavigatorView::layoutChanged);
    connect(&workspace, &ProjectWorkspace::selectionChanged, this, &NavigatorView::syncSelection);
    // Brings the groups in line with the workspace without building rows anew. Storing a user's
    // click may itself raise these signals; the flag then keeps the resulting setExpanded() calls
    // from being stored a second time, and a run that is already under way is not entered again.
    const auto reapply = [this] {
        if (m_restoring)
            return;
        m_restoring = true;
        applyExpansion(QModelIndex());
        m_restoring = false;
    };
    connect(&workspace, &ProjectWorkspace::expandedGroupsChanged, this, reapply);
    connect(&workspace, &ProjectWorkspace::collapsedGroupsChanged, this, reapply);
    for (const auto signal : {&ProjectWorkspace::showsSchemaChanged, &ProjectWorkspace::showsFormsChanged,
                              &ProjectWorkspace::showsReportsChanged, &ProjectWorkspace::showsScriptsChanged})
        connect(&workspace, signal, this, reapply);
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &index) { expansionChanged(index, true); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &index) { expansionChanged(index, false); });
    // The selection model is the one setModel() created, so this connection has to come after it.
    // Giving the view another model later would leave the connection on the old selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &NavigatorView::selectionChosen);
    // The position arrives in viewport coordinates, which is why the viewport maps it to the
    // screen. exec() returns after the chosen action has run, and the menu, which contextMenu()
    // hands over to the caller, is then deleted at once.
    connect(m_view, &QTreeView::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QMenu *menu = contextMenu(m_view->indexAt(at))) {
            menu->exec(m_view->viewport()->mapToGlobal(at));
            delete menu;
        }
    });
    // layoutChanged() sets the icon and tick, and also schedules a rebuild. The direct rebuild()
    // after it fills the rows immediately and clears m_rebuildPending, so the scheduled one finds
    // nothing to do.
    layoutChanged();
    rebuild();
}

NavigatorView::~NavigatorView() = default;

void NavigatorView::layoutChanged()
{
    const NavigatorLayout layout = m_workspace.navigatorLayout();
    const LayoutLook look = layoutLook(layout);
    m_arrange->setIcon(SymbolImage::icon(look.symbol));
    m_arrange->setToolTip(look.help);
    // setChecked() does not emit triggered, so ticking the current layout here does not write it
    // to the workspace again.
    m_byTable->setChecked(layout == NavigatorLayout::byTable);
    m_separateLists->setChecked(layout == NavigatorLayout::flat);
    scheduleRebuild();
}

QList<NavigatorNode> NavigatorView::nodes() const
{
    return m_workspace.navigatorLayout() == NavigatorLayout::flat ? m_sections->nodes() : m_tree->nodes();
}

// The two layouts keep their groups' states apart: the sections judge by the whole row, the tree
// by its key and the default that goes with it.
bool NavigatorView::expansion(const NavigatorNode &rowNode) const
{
    if (m_workspace.navigatorLayout() == NavigatorLayout::flat)
        return m_sections->expansion(rowNode);
    return m_tree->expansion(rowNode.expansionKey, rowNode.expandedByDefault);
}

// Registers the function that makes the navigator pane for a window. Windows are told apart by the
// address of their navigator state, not by its contents, so the context must hold the workspace's
// own state object and not a copy. A window without a matching workspace gets an exception rather
// than an empty pane.
void NavigatorView::install()
{
    EditorRegistry::shared().navigator = [](const EditorRegistry::Context &context) -> QWidget * {
        // The pane acts through the workspace (adding, renaming, deleting go through the
        // project model); it is the one whose navigator state the window was given.
        for (const std::shared_ptr<ProjectWorkspace> &workspace : context.controller.workspaces()) {
            if (workspace && &workspace->navigatorState() == &context.navigator)
                return new NavigatorView(*workspace);
        }
        throw BrevastolError(QStringLiteral("The navigator found no open project for its window."));
    };
}

// Leads from a view index to its row, or to null for an invalid index, an item without a number or
// a number outside the list. The pointer goes into m_nodes and is good only until the next
// rebuild, so handlers that run later copy what they need from the row.
const NavigatorNode *NavigatorView::node(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    bool isNumber = false;
    const int number = index.data(nodeRole).toInt(&isNumber);
    if (!isNumber || number < 0 || size_t(number) >= m_nodes.size())
        return nullptr;
    return &m_nodes[size_t(number)];
}

// Finds the first row with this tag in m_nodes, then the item that carries its number, searching
// nested rows too. Rows without a tag never match. The result is an invalid index when the item is
// not among the current rows, for instance because the filter hides it.
QModelIndex NavigatorView::indexOf(const NavigatorItem &tag) const
{
    for (size_t number = 0; number < m_nodes.size(); ++number) {
        if (m_nodes[number].tag == tag) {
            const QModelIndexList found =
                m_model->match(m_model->index(0, 0), nodeRole, int(number), 1, Qt::MatchExactly | Qt::MatchRecursive);
            return found.value(0);
        }
    }
    return {};
}

// The role is tested as well as the section, so another kind of row that also names a section is
// not taken for its heading.
QModelIndex NavigatorView::indexOfSection(NavigatorSection section) const
{
    for (size_t number = 0; number < m_nodes.size(); ++number) {
        if (m_nodes[number].role == NavigatorNode::Role::section && m_nodes[number].section == section) {
            const QModelIndexList found =
                m_model->match(m_model->index(0, 0), nodeRole, int(number), 1, Qt::MatchExactly | Qt::MatchRecursive);
            return found.value(0);
        }
    }
    return {};
}

// The key must not be empty: rows that are no group have an empty expansionKey, and the first of
// them would match.
QModelIndex NavigatorView::indexOfGroup(const QString &key) const
{
    for (size_t number = 0; number < m_nodes.size(); ++number) {
        if (m_nodes[number].expansionKey == key) {
            const QModelIndexList found =
                m_model->match(m_model->index(0, 0), nodeRole, int(number), 1, Qt::MatchExactly | Qt::MatchRecursive);
            return found.value(0);
        }
    }
    return {};
}

// Gathers a burst of changes into one rebuild: if three signals arrive during one action, the
// first sets the flag and starts the timer and the other two return. Waiting for the event loop
// also keeps a button placed on a row from losing its row in the middle of its own click.
void NavigatorView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is down here when rebuild() was called directly in the meantime; the rows are
        // then already fresh.
        if (m_rebuildPending)
            rebuild();
    });
}

// Builds all rows again from the current row source and puts back what clearing the model loses:
// expansion, selection and scroll position. Rows come first, then the widgets, which need model
// indexes, then the expansion. m_restoring covers these steps so that nothing the view signals on
// the way is stored as the user's choice.
void NavigatorView::rebuild()
{
    m_rebuildPending = false;
    const int scrolled = m_view->verticalScrollBar()->value();
    m_restoring = true;
    // The widgets on the rows belong to the view and go with the old rows, so the pointer is
    // dropped before the model is cleared. installWidgets() sets it again if a naming row is still
    // there.
    m_namingRow = nullptr;
    m_model->clear();
    m_nodes.clear();
    addRows(m_model->invisibleRootItem(), nodes());
    installWidgets(QModelIndex());
    applyExpansion(QModelIndex());
    m_restoring = false;
    syncSelection();
    // Last of the restoring steps, because the open groups decide how far the list can scroll and
    // making a row current may scroll to it. If the list has become shorter, the scroll bar limits
    // the value to its new range.
    m_view->verticalScrollBar()->setValue(scrolled);
    // Each new item gets the keyboard focus once, when its row first shows.
    if (m_namingRow && m_tree->newItem() && m_tree->newItem()->id != m_focusedNewItem) {
        // Remembering the id lets later rebuilds during the same naming pass without moving the
        // focus or selecting the text again.
        m_focusedNewItem = m_tree->newItem()->id;
        for (size_t number = 0; number < m_nodes.size(); ++number) {
            if (m_nodes[number].role == NavigatorNode::Role::naming)
                m_view->scrollTo(m_model->match(m_model->index(0, 0), nodeRole, int(number), 1,
                                                Qt::MatchExactly | Qt::MatchRecursive)
                                     .value(0));
        }
        m_namingRow->field()->setFocus(Qt::OtherFocusReason);
        m_namingRow->field()->selectAll();
    }
}

// Adds the rows depth first and numbers them as they come. A group with two children followed by a
// second group gives the numbers 0, 1, 2 and 3: the first group, its two children, the second
// group. The number is read from the list's size, so it must be taken before the row is pushed and
// before the children are added.
void NavigatorView::addRows(QStandardItem *parent, const QList<NavigatorNode> &nodes)
{
    for (const NavigatorNode &node : nodes) {
        auto *item = new QStandardItem(node.title);
        item->setData(int(m_nodes.size()), nodeRole);
        item->setEditable(false);
        // setFlags() replaces all of an item's default flags, so rows can be neither edited nor
        // dragged. Only a row with a tag can be selected, since the tag is what selectionChosen()
        // passes on.
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (node.tag)
            flags |= Qt::ItemIsSelectable;
        item->setFlags(flags);
        // The list keeps each row without its children, as the nesting is already in the model and
        // the children get entries of their own.
        NavigatorNode flat = node;
        flat.children.clear();
        m_nodes.push_back(std::move(flat));
        parent->appendRow(item);
        addRows(item, node.children);
    }
}

// Puts real widgets on the headings, sections, commands and the naming row; the other roles are
// left to the delegate. It runs once addRows() has finished, so m_nodes no longer grows while
// pointers into it are in use. The view takes ownership of each widget it is given.
void NavigatorView::installWidgets(const QModelIndex &parent)
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const NavigatorNode *rowNode = node(index);
        if (rowNode && rowNode->role == NavigatorNode::Role::heading) {
            m_view->setIndexWidget(index, headingWidget(*rowNode));
        } else if (rowNode && rowNode->role == NavigatorNode::Role::section) {
            m_view->setIndexWidget(index, sectionWidget(*rowNode));
        } else if (rowNode && rowNode->role == NavigatorNode::Role::command) {
            m_view->setIndexWidget(index, commandWidget(*rowNode));
        } else if (rowNode && rowNode->role == NavigatorNode::Role::naming) {
            m_namingRow = new NamingRow(*m_tree, rowNode->symbol);
            m_view->setIndexWidget(index, m_namingRow);
        }
        installWidgets(index);
    }
}

// A heading without an add button gets only its title, symbol and count. The button either adds a
// loose form at once, for the "tree:loose" group, or opens a menu.
QWidget *NavigatorView::headingWidget(const NavigatorNode &heading)
{
    auto *widget = new FolderHeading(heading.title, heading.symbol, heading.count.value_or(0));
    if (heading.addButton.isEmpty())
        return widget;
    QToolButton *button = widget->addButton(heading.addButton, heading.addHelp);
    if (heading.expansionKey == QLatin1String("tree:loose")) {
        button->setPopupMode(QToolButton::DelayedPopup);
        connect(button, &QToolButton::clicked, m_tree, &NavigatorTree::addLooseForm);
        return widget;
    }
    // The handler below holds its own copy of the heading, because the row in m_nodes may be
    // replaced while the menu lives. The menu is a child of the button and goes with it.
    auto *menu = new QMenu(button);
    // Filled as it opens: the scripts it offers are the ones missing at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, heading] {
        menu->clear();
        fillAddMenu(menu, heading);
    });
    fillAddMenu(menu, heading);
    button->setMenu(menu);
    return widget;
}

// The grouping shown is the one at the time of building. A choice goes to m_sections, and the
// grouping signals connected in the constructor lead to a rebuild with a new heading.
QWidget *NavigatorView::sectionWidget(const NavigatorNode &section)
{
    const NavigatorSection which = section.section.value_or(NavigatorSection::scripts);
    auto *widget = new SectionHeading(section.title, NavigatorSections::options(which), m_sections->grouping(which),
                                      [this, which](NavigatorGrouping grouping) {
                                          m_sections->setGrouping(which, grouping);
                                      });
    if (QToolButton *button = widget->arrangeButton())
        button->setObjectName(QStringLiteral("navigator.arrange.") + section.title);
    return widget;
}

// The click only sets a flag in m_sections; the sheet opens from the signal that follows. Any
// command other than "navigator.newReport" asks for a new form, so a further command needs its own
// branch here.
QWidget *NavigatorView::commandWidget(const NavigatorNode &command)
{
    auto *button = new QToolButton;
    button->setObjectName(command.name);
    button->setText(command.title);
    button->setIcon(SymbolImage::icon(command.symbol, ReportViewKit::color(this, ReportViewKit::Tone::secondary)));
    button->setIconSize(QSize(12, 12));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::ArrowCursor);
    button->setEnabled(command.isEnabled);
    ReportViewKit::setTextColor(button, ReportViewKit::color(this, ReportViewKit::Tone::secondary));
    if (command.name == QLatin1String("navigator.newReport"))
        connect(button, &QToolButton::clicked, m_sections, [this] { m_sections->setAddingReport(true); });
    else
        connect(button, &QToolButton::clicked, m_sections, [this] { m_sections->setAddingForm(true); });
    // Only the button: the rest of the row chooses nothing.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

// Fills the menu according to the name of the heading's button: "add-script" offers the
// application scripts, a name beginning with "add-report." the reports of the table, and the rest
// its forms. The actions copy their entry and table, as both the list and the heading are gone
// when one is chosen.
void NavigatorView::fillAddMenu(QMenu *menu, const NavigatorNode &heading)
{
    QList<AddMenuEntries::Entry> entries;
    if (heading.addButton == QLatin1String("add-script")) {
        entries = m_tree->applicationScriptEntries();
        // The separator goes before the last entry, and only if there is another before it: three
        // entries give two, a line, then one, while a single entry stands without a line.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The standard names stand apart from "Other Script…", whatever the entries say.
            if (i == entries.size() - 1 && entries.size() >= 2)
                menu->addSeparator();
            const AddMenuEntries::Entry entry = entries.at(i);
            connect(menu->addAction(entry.title), &QAction::triggered, this,
                    [this, entry] { m_tree->choose(entry, std::nullopt); });
        }
        return;
    }
    entries = heading.addButton.startsWith(QLatin1String("add-report.")) ? AddMenuEntries::reportsOfTable()
                                                                          : AddMenuEntries::formsOfTable();
    for (const AddMenuEntries::Entry &entry : entries) {
        // The entry may ask for a separator, but one is never put at the top of an empty menu.
        if (entry.separatorBefore && !menu->isEmpty())
            menu->addSeparator();
        const std::optional<QString> table = heading.table;
        connect(menu->addAction(entry.title), &QAction::triggered, this,
                [this, entry, table] { m_tree->choose(entry, table); });
    }
}

// Goes through the whole tree and sets each group to its stored or default state. Callers hold
// m_restoring, because setExpanded() raises the same signals as a user's click. Rows with neither
// a key nor a section are left alone, but their children are still visited.
void NavigatorView::applyExpansion(const QModelIndex &parent)
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const NavigatorNode *rowNode = node(index);
        if (rowNode && (!rowNode->expansionKey.isEmpty() || rowNode->section))
            m_view->setExpanded(index, expansion(*rowNode));
        applyExpansion(index);
    }
}

void NavigatorView::expansionChanged(const QModelIndex &index, bool expanded)
{
    if (m_restoring)
        return;
    const NavigatorNode *rowNode = node(index);
    if (!rowNode || (rowNode->expansionKey.isEmpty() && !rowNode->section))
        return;
    // Nothing is stored under a filter, so the groups return to their earlier state once it is
    // cleared.
    if (!m_tree->filter().isEmpty()) {
        // Every group stays open while a filter is set.
        if (!expanded)
            QTimer::singleShot(0, this, [this] {
                // Runs after the view has finished collapsing the row. If the filter has been
                // cleared by then, expansion() answers with the stored states, so the result fits
                // either way.
                m_restoring = true;
                applyExpansion(QModelIndex());
                m_restoring = false;
            });
        return;
    }
    if (m_workspace.navigatorLayout() == NavigatorLayout::flat)
        m_sections->setExpansion(*rowNode, expanded);
    else
        m_tree->setExpansion(rowNode->expansionKey, rowNode->expandedByDefault, expanded);
}

// Shows the workspace's selection in the view. If its row is not there, only the view's selection
// is cleared: the flag keeps selectionChosen() from passing that on, so the workspace keeps its
// choice and the row is selected again when it returns.
void NavigatorView::syncSelection()
{
    // The earlier value is put back instead of false, so a call made while the flag is already
    // held does not release it too soon.
    const bool wasRestoring = m_restoring;
    m_restoring = true;
    const std::optional<NavigatorItem> &selection = m_workspace.selection();
    const QModelIndex index = selection ? indexOf(*selection) : QModelIndex();
    if (index.isValid())
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_view->selectionModel()->clearSelection();
    m_restoring = wasRestoring;
}

// Passes the user's choice to the tree, which stores and opens it. An empty selection is passed on
// as none.
void NavigatorView::selectionChosen()
{
    if (m_restoring)
        return;
    const QModelIndexList chosen = m_view->selectionModel()->selectedIndexes();
    const NavigatorNode *rowNode = chosen.isEmpty() ? nullptr : node(chosen.first());
    m_tree->select(rowNode ? rowNode->tag : std::nullopt);
}

// Builds the menu for a row, or returns null for an index without a row and for roles that have no
// menu. The caller owns the result. The flat layout offers folders, which the by-table layout
// lacks; the latter offers the add entries on a table and the deletion of application scripts.
QMenu *NavigatorView::contextMenu(const QModelIndex &index)
{
    const NavigatorNode *rowNode = node(index);
    if (!rowNode)
        return nullptr;
    // Copied because the event loop runs while the menu is open: a rebuild in that time would
    // leave rowNode pointing at a cleared list, while the actions keep the name.
    const QString name = rowNode->name;
    auto *menu = new QMenu(this);
    if (m_workspace.navigatorLayout() == NavigatorLayout::flat) {
        switch (rowNode->role) {
        case NavigatorNode::Role::table:
            connect(menu->addAction(QStringLiteral("Show Data")), &QAction::triggered, this,
                    [this, name] { m_workspace.openTab(EditorTab::data(name)); });
            connect(menu->addAction(QStringLiteral("Show in Diagram")), &QAction::triggered, this,
                    [this, name] { m_tree->showTableInDiagram(name); });
            addColorMenu(menu, name);
            connect(menu->addAction(QStringLiteral("Put in Folder…")), &QAction::triggered, this,
                    [this, name] { m_sections->requestFiling(name, FormFiling::Kind::table); });
            menu->addSeparator();
            connect(menu->addAction(QStringLiteral("Delete Table")), &QAction::triggered, this,
                    [this, name] { m_tree->deleteTable(name); });
            return menu;
        case NavigatorNode::Role::form:
            connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, this,
                    [this, name] { m_tree->requestRename(name); });
            connect(menu->addAction(QStringLiteral("Duplicate")), &QAction::triggered, this,
                    [this, name] { m_workspace.duplicateForm(name); });
            connect(menu->addAction(QStringLiteral("Put in Folder…")), &QAction::triggered, this,
                    [this, name] { m_sections->requestFiling(name, FormFiling::Kind::form); });
            menu->addSeparator();
            // Unlike tables and reports, a form is not deleted directly: this only records the
            // request, and showDeletionQuestion() asks first.
            connect(menu->addAction(QStringLiteral("Delete Form…")), &QAction::triggered, this,
                    [this, name] { m_tree->requestDeletion(name); });
            return menu;
        case NavigatorNode::Role::report:
            connect(menu->addAction(QStringLiteral("Put in Folder…")), &QAction::triggered, this,
                    [this, name] { m_sections->requestFiling(name, FormFiling::Kind::report); });
            menu->addSeparator();
            connect(menu->addAction(QStringLiteral("Delete Report")), &QAction::triggered, this,
                    [this, name] { m_workspace.deleteReport(name); });
            return menu;
        default: delete menu; return nullptr;
        }
    }
    switch (rowNode->role) {
    case NavigatorNode::Role::table: {
        connect(menu->addAction(QStringLiteral("Show Data")), &QAction::triggered, this,
                [this, name] { m_workspace.openTab(EditorTab::data(name)); });
        connect(menu->addAction(QStringLiteral("Show in Diagram")), &QAction::triggered, this,
                [this, name] { m_tree->showTableInDiagram(name); });
        menu->addSeparator();
        for (const AddMenuEntries::Entry &entry : AddMenuEntries::formsOfTable() + AddMenuEntries::reportsOfTable()) {
            connect(menu->addAction(entry.title), &QAction::triggered, this,
                    [this, entry, name] { m_tree->choose(entry, name); });
        }
        menu->addSeparator();
        addColorMenu(menu, name);
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Delete Table")), &QAction::triggered, this,
                [this, name] { m_tree->deleteTable(name); });
        break;
    }
    case NavigatorNode::Role::form:
        connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, this,
                [this, name] { m_tree->requestRename(name); });
        connect(menu->addAction(QStringLiteral("Duplicate")), &QAction::triggered, this,
                [this, name] { m_workspace.duplicateForm(name); });
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Delete Form…")), &QAction::triggered, this,
                [this, name] { m_tree->requestDeletion(name); });
        break;
    case NavigatorNode::Role::report:
        connect(menu->addAction(QStringLiteral("Delete Report")), &QAction::triggered, this,
                [this, name] { m_workspace.deleteReport(name); });
        break;
    case NavigatorNode::Role::applicationScript:
        connect(menu->addAction(QStringLiteral("Delete Script…")), &QAction::triggered, this,
                [this, name] { m_tree->deleteApplicationScript(name); });
        break;
    default: delete menu; return nullptr;
    }
    return menu;
}

// Ticks the table's present color, read once as the menu is built; an unknown table leaves all
// labels unticked. Each label in colorLabels() must have a hue in colorHue(), since the value is
// used without a test. The actions pass on the label as stored, not its capitalised title.
void NavigatorView::addColorMenu(QMenu *menu, const QString &name)
{
    QMenu *colors = menu->addMenu(QStringLiteral("Color"));
    connect(colors->addAction(QStringLiteral("None")), &QAction::triggered, this,
            [this, name] { m_tree->setColorLabel(std::nullopt, name); });
    const std::optional<Table> table = m_workspace.schema().table(name);
    for (const QString &label : colorLabels()) {
        const std::optional<LookColors::Hue> hue = colorHue(label);
        QAction *action = colors->addAction(
            SymbolImage::icon(QStringLiteral("circle.fill"), LookColors::from(palette()).hue(*hue)), capitalised(label));
        action->setCheckable(true);
        action->setChecked(table && table->colorLabel == label);
        connect(action, &QAction::triggered, this, [this, label, name] { m_tree->setColorLabel(label, name); });
    }
}

// Opens a sheet only while a filing is requested and none is up, so a signal that reports the end
// of a filing opens nothing. open() returns at once, and finished is emitted whether the sheet is
// accepted or cancelled, so the request ends in both cases.
void NavigatorView::showFolderSheet()
{
    if (!m_sections->filing() || m_folderSheet)
        return;
    auto *sheet = new FolderSheet(m_workspace, *m_sections->filing(), this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, m_sections, &NavigatorSections::endFiling);
    m_folderSheet = sheet;
    sheet->open();
}

void NavigatorView::showNewFormSheet()
{
    if (!m_sections->isAddingForm() || m_newFormSheet)
        return;
    auto *sheet = new NewFormSheet(m_workspace, this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, m_sections, [this] { m_sections->setAddingForm(false); });
    m_newFormSheet = sheet;
    sheet->open();
}

// The request comes with the signal and is kept nowhere, so there is nothing to end when the sheet
// closes. A request that arrives while a generator is up is dropped. open() makes the dialog
// window modal by itself.
void NavigatorView::showFormGenerator(const QString &table, bool list)
{
    if (m_formGenerator)
        return;
    auto *sheet = new FormGeneratorSheet(m_workspace, table,
                                         list ? FormBuilder::Recipe::Shape::list : FormBuilder::Recipe::Shape::entry,
                                         this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_formGenerator = sheet;
    sheet->open();
}

void NavigatorView::showNewReportSheet()
{
    if (!m_sections->isAddingReport() || m_newReportSheet)
        return;
    auto *sheet = new NewReportSheet(m_workspace, this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, m_sections, [this] { m_sections->setAddingReport(false); });
    m_newReportSheet = sheet;
    sheet->open();
}

// The sheet is given the name the form had when the rename was requested. Closing it in any way
// ends the request in the tree.
void NavigatorView::showRenameSheet()
{
    if (!m_tree->renaming() || m_renameSheet)
        return;
    auto *sheet = new RenameFormSheet(m_workspace, m_tree->renaming()->oldName, this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, m_tree, &NavigatorTree::endRenaming);
    m_renameSheet = sheet;
    sheet->open();
}

void NavigatorView::showDeletionQuestion()
{
    if (!m_tree->deleting() || m_deletionQuestion)
        return;
    auto *question = new QMessageBox(this);
    question->setObjectName(QStringLiteral("DeleteFormQuestion"));
    question->setIcon(QMessageBox::Warning);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setText(QStringLiteral("Delete “") + *m_tree->deleting() + QStringLiteral("”?"));
    question->setInformativeText(QStringLiteral("The form and its event scripts are removed. Any forms.open call that "
                                                "names it will stop working. This can be undone with Undo."));
    QPushButton *remove = question->addButton(QStringLiteral("Delete Form"), QMessageBox::DestructiveRole);
    QPushButton *cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // A destructive choice is never the default.
    question->setDefaultButton(cancel);
    // Escape and closing the window count as this button, so they end in endDeletion().
    question->setEscapeButton(cancel);
    // confirmDeletion() both deletes the form and ends the request, so exactly one of the two
    // calls is made. The form's name is not passed along: the tree still holds it, which is why
    // the request must stay set until the question is answered.
    connect(question, &QMessageBox::finished, m_tree, [this, question, remove] {
        if (question->clickedButton() == remove)
            m_tree->confirmDeletion();
        else
            m_tree->endDeletion();
    });
    m_deletionQuestion = question;
    question->open();
}

// Does its work on the first showing only; hiding and showing the pane again does not open the
// database anew. The timer lets the show event finish before the database is opened.
void NavigatorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // So the tables show their record counts from the start; a database that cannot be
    // opened leaves them without, and says why elsewhere.
    QTimer::singleShot(0, this, [this] {
        if (!m_workspace.session()) {
            try {
                m_workspace.openDevelopmentDatabase();
            } catch (const std::exception &) {
            }
        }
        // Called whether or not the opening succeeded. New counts reach the rows through
        // recordCountsChanged and a rebuild.
        m_workspace.refreshRecordCounts();
    });
}

// Catches presses before the view acts on them; returning true keeps the press from changing the
// selection. The problem marks are tried first, because the later test would swallow a press on a
// row without a tag before its mark was looked at.
bool NavigatorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_view->indexAt(at);
        if (const NavigatorNode *rowNode = node(index)) {
            const QList<QRect> marks = NavigatorRowDelegate::markRects(m_view->visualRect(index), *rowNode);
            // The rectangles must come in the order of the row's marks, as one number serves both
            // lists. The area that reacts is larger than the mark, by 2 pixels at each side and 4
            // above and below: a mark of 10 by 10 answers within 14 by 18.
            for (qsizetype i = 0; i < marks.size(); ++i) {
                if (rowNode->marks.at(i).kind == NavigatorNode::Mark::Kind::problemButton &&
                    marks.at(i).adjusted(-2, -4, 2, 4).contains(at)) {
                    m_workspace.openTab(EditorTab::review());
                    return true;
                }
            }
            // A row that stands for nothing (a heading, a menu) selects nothing, and so
            // leaves the chosen row chosen; its disclosure arrow lies outside this rectangle.
            if (!rowNode->tag && m_view->visualRect(index).contains(at))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_NavigatorView.cpp"
