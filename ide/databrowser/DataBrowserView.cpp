/*
 * Draws the data tab: a header bar over a stack that shows either the records table or a message.
 * Button clicks go to DataBrowserModel, whose changed signal leads to refresh, which sets every
 * header control from the model and then lets refreshContent pick the page. The table's selection
 * travels the other way, into the model, and comes back as the count text and the state of the
 * delete button. m_shownReloads remembers the last reload count drawn, so plain redraws leave the
 * records table alone. Schema and runtime changes set it to -1 to force an update.
 */
#include "databrowser/DataBrowserView.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Forms/Views/Searches/SearchEditorView.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SymbolImage.h"
#include "Schema/Schema.h"
#include "databrowser/DataBrowserModel.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The button shows its icon only, so the title serves as the accessible name and also as the
// tooltip when no help text is given.
QToolButton *barButton(const QString &symbol, const QString &title, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolImage::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setText(title);
    button->setAccessibleName(title);
    button->setToolTip(help.isEmpty() ? title : help);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

QWidget *shortDivider(QWidget *parent)
{
    auto *divider = new EditorDivider(Qt::Vertical, parent);
    divider->setFixedSize(1, 16);
    return divider;
}

} // namespace

// The model gets references into the context's workspace, and the error callback holds one too, so
// the workspace must outlive this page.
DataBrowserView::DataBrowserView(const EditorRegistry::Context &context, const QString &tableName, QWidget *parent)
    : EditorPage(parent), m_parts(context),
      m_model(std::make_unique<DataBrowserModel>(context.database, context.document<SchemaDocument>(),
                                                 context.workspace.transfer(),
                                                 [&workspace = context.workspace](const std::exception &error) {
                                                     workspace.showError(error);
                                                 },
                                                 tableName))
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("dataBrowserHeader"));
    header->setFixedHeight(headerHeight);
    // Without this the header would not paint the Window colour set in its palette just below.
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, EditorShell::material(palette()));
    header->setPalette(headerPalette);
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(12, 0, 12, 0);
    bar->setSpacing(8);

    m_name = new QLabel(header);
    QFont headline = m_name->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() + 1);
    m_name->setFont(headline);
    m_count = new QLabel(header);
    QFont caption = m_count->font();
    caption.setPointSizeF(caption.pointSizeF() - 1);
    m_count->setFont(caption);
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, LookColors::from(palette()).secondaryLabel);
    m_count->setPalette(countPalette);

    // Text, icon, tooltip and checked state are left out here because refresh takes them from the
    // model. The same goes for the export button's tooltip, which changes with the selection.
    m_lock = new QToolButton(header);
    m_lock->setAutoRaise(true);
    m_lock->setCheckable(true);
    m_lock->setIconSize(QSize(14, 14));
    m_lock->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add = barButton(QStringLiteral("plus"), QStringLiteral("Add"), {}, header);
    m_delete = barButton(QStringLiteral("minus"), QStringLiteral("Delete"), {}, header);
    m_reload = barButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"), {}, header);
    m_find = barButton(QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("Find & Sort\u2026"),
                       QStringLiteral("Conditions, an order, and a name to find it under next time."), header);
    m_everything = barButton(QStringLiteral("xmark.circle"), QStringLiteral("Show everything again"),
                             QStringLiteral("Drops the search \u2014 every row again, newest first."), header);
    m_import = barButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import\u2026"),
                         QStringLiteral("Read a file into this table \u2014 with a preview before anything is written."),
                         header);
    m_export = barButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Export\u2026"), {}, header);

    bar->addWidget(m_name);
    bar->addWidget(m_count);
    bar->addStretch(1);
    bar->addWidget(m_lock);
    bar->addWidget(shortDivider(header));
    bar->addWidget(m_add);
    bar->addWidget(m_delete);
    bar->addWidget(m_reload);
    bar->addWidget(shortDivider(header));
    bar->addWidget(m_find);
    bar->addWidget(m_everything);
    bar->addWidget(shortDivider(header));
    bar->addWidget(m_import);
    bar->addWidget(m_export);

    // The message page is made once and stays in the stack for good. The records table joins it
    // only when refreshContent has a runtime to build it on.
    m_content = new QStackedWidget(this);
    m_empty = new EmptyStateView(m_content);
    m_content->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(new EditorDivider(Qt::Horizontal, this));
    layout->addWidget(m_content, 1);

    // Uses clicked, which only a user's press raises. The toggled signal would also fire from
    // setChecked in refresh and send the model's own state back to it.
    connect(m_lock, &QToolButton::clicked, this, [this](bool on) { m_model->setUnlocked(on); });
    connect(m_add, &QToolButton::clicked, this, [this] { m_model->addRecord(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { m_model->deleteSelection(); });
    connect(m_reload, &QToolButton::clicked, this, [this] { m_model->reload(); });
    connect(m_find, &QToolButton::clicked, this, &DataBrowserView::findAndSort);
    connect(m_everything, &QToolButton::clicked, this, [this] { m_model->showEverything(); });
    connect(m_import, &QToolButton::clicked, this, [this] { m_model->startImport(); });
    connect(m_export, &QToolButton::clicked, this, [this] { m_model->startExport(); });
    // Limited to this page and its children, so that several open data tabs do not compete for the
    // same key sequence.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataBrowserView::findAndSort);

    connect(m_model.get(), &DataBrowserModel::changed, this, &DataBrowserView::refresh);
    // A changed data model may add or take away the table, or open the database.
    connect(&context.document<SchemaDocument>(), &WorkspaceDocument::changed, this, [this] {
        // The model's count starts at 0 and only rises, so -1 never equals it. With 3 reloads
        // drawn and 3 in the model, refreshContent would stop early; after this line it updates
        // the columns to the changed schema.
        m_shownReloads = -1;
        refresh();
    });
    // Opening the database again replaces the runtime without raising the model's reload count, so
    // the stored count is spoiled here as well.
    connect(&context.database, &DevelopmentDatabase::editingRuntimeChanged, this, [this] {
        m_shownReloads = -1;
        refresh();
    });

    // The recount emits nothing when there is no session or no such table, so refresh is called
    // directly to draw the page in those cases too.
    m_model->recount();
    refresh();
}

// Left to the QWidget base, the children would be deleted only after m_model had been destroyed
// along with the other members.
DataBrowserView::~DataBrowserView()
{
    // The records table hands its selection to the model until it goes, so it goes first.
    delete m_content;
}

void DataBrowserView::install(EditorRegistry &registry)
{
    // The tab's name is the table's name. A page may later be given another tab through showTab,
    // so nothing may be tied to the name passed here.
    registry.setEditor(EditorRegistry::Editor::data, [](const EditorRegistry::Context &context, const EditorTab &tab) {
        return new DataBrowserView(context, tab.name());
    });
}

void DataBrowserView::showTab(const EditorTab &tab)
{
    m_model->setTableName(tab.name());
}

void DataBrowserView::refresh()
{
    m_name->setText(m_model->tableName());
    m_count->setText(m_model->countText());
    // The user's click has already flipped the button by itself; setting it again from the model
    // keeps the two in step whatever changed the lock.
    m_lock->setChecked(m_model->isUnlocked());
    m_lock->setText(m_model->lockTitle());
    m_lock->setIcon(SymbolImage::icon(m_model->lockSymbol()));
    m_lock->setToolTip(m_model->lockHelp());
    m_add->setEnabled(m_model->canAdd());
    m_delete->setEnabled(m_model->canDelete());
    m_everything->setVisible(m_model->finding().has_value());
    m_export->setToolTip(m_model->exportHelp());
    refreshContent();
}

void DataBrowserView::refreshContent()
{
    // The reasons for not showing rows are checked in order: a failed count, a table gone from the
    // schema, a database that will not open. Each puts its message in the same empty page and
    // returns.
    const Schema &schema = m_parts.document<SchemaDocument>().value();
    const std::optional<Table> table = schema.table(m_model->tableName());
    if (m_model->loadError()) {
        m_empty->setContent(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Cannot show the data"),
                            *m_model->loadError());
        m_content->setCurrentWidget(m_empty);
        return;
    }
    if (!table) {
        m_empty->setContent(QStringLiteral("tablecells"), QStringLiteral("No such table"), QString());
        m_content->setCurrentWidget(m_empty);
        return;
    }
    // The session is asked for only when no runtime is there yet. The runtime is then read again,
    // because opening may have failed.
    if (!m_parts.database.editingRuntime())
        m_parts.database.ensureSession();
    const std::shared_ptr<ApplicationRuntime> runtime = m_parts.database.editingRuntime();
    if (!runtime) {
        m_empty->setContent(QStringLiteral("cylinder.split.1x2"), QStringLiteral("The database is not open"), QString());
        m_content->setCurrentWidget(m_empty);
        return;
    }
    // A change of selection or count alone ends here. Rebuilding on every changed signal would
    // load the rows again each time the user picks one.
    if (m_table && m_model->reloadCount() == m_shownReloads) {
        m_content->setCurrentWidget(m_table);
        return;
    }
    // Stored before the table is touched. Should setting its columns or query change the
    // selection, the model's changed signal leads back into this method, and that nested call then
    // ends at the check above.
    m_shownReloads = m_model->reloadCount();
    // The lock decides here whether the columns can be typed in, which is why unlocking raises the
    // reload count although no row has changed.
    const QList<ListColumn> columns = ListColumn::everyField(*table, schema, m_model->isUnlocked());
    // One table per runtime: a database opened again brings another one.
    if (m_table && m_tableRuntime != runtime.get()) {
        m_content->removeWidget(m_table);
        // Deleted later rather than at once, because this code can be running inside one of the
        // table's own selection signals. Clearing m_table makes the next block build a new one.
        m_table->deleteLater();
        m_table = nullptr;
    }
    if (!m_table) {
        RecordTableView::Options options;
        options.allowsMultipleSelection = true;
        m_table = new RecordTableView(*runtime, m_model->currentQuery(), columns, options, m_content);
        // Kept only to compare which runtime the table was built on; it is never used to reach the
        // runtime and does not keep it alive.
        m_tableRuntime = runtime.get();
        connect(m_table, &RecordTableView::selectionChanged, this,
                [this](const QList<RecordPointer> &records) { m_model->setSelection(records); });
        m_content->addWidget(m_table);
    } else {
        m_table->setColumns(columns);
    }
    // An existing table may still hold the query of another table name or an earlier search, so it
    // is set on every rebuild.
    m_table->setQuery(m_model->currentQuery());
    // One more than the model's count, so even the first table, built at count 0, is given 1.
    m_table->setReloadCount(m_model->reloadCount() + 1);
    m_content->setCurrentWidget(m_table);
}

void DataBrowserView::findAndSort()
{
    if (!m_parts.database.editingRuntime())
        m_parts.database.ensureSession();
    // Held for the whole method, so the runtime stays alive while the dialog runs its own event
    // loop, even if the database is opened again meanwhile.
    const std::shared_ptr<ApplicationRuntime> runtime = m_parts.database.editingRuntime();
    if (!runtime || !m_model->tableExists())
        return;
    QDialog sheet(window());
    sheet.setWindowTitle(QStringLiteral("Find & Sort"));
    sheet.resize(940, 720);
    // The editor's callback only stores the search and closes the sheet. It is applied after exec
    // has returned, so the browser reloads with the dialog out of the way, and a cancelled dialog
    // leaves this empty and the current search untouched.
    std::optional<SavedSearch> found;
    SearchEditorModel search(
        *runtime, m_model->tableName(), m_model->finding(),
        [&found, &sheet](const SavedSearch &chosen, const QList<RecordPointer> &) {
            found = chosen;
            sheet.accept();
        },
        [&sheet] { sheet.reject(); });
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SearchEditorView(search, &sheet));
    sheet.exec();
    if (found)
        m_model->applySearch(*found);
}

} // namespace brevastol

#include "moc_DataBrowserView.cpp"
