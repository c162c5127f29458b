/*
 * Puts the saved reports into a list, and keeps the buttons, title and preview in step with the
 * manager. The manager holds all report state: user actions call it, its changed signal leads to
 * refresh, and refresh rebuilds the list and sets the other widgets from what the manager answers.
 * Rows carry the report's name as item data, which ties a click, a context menu or a selection
 * back to a report. The constructor must build both panes before the first refresh, since that
 * touches widgets of each. Editing takes a separate path, where editingStarted opens a sheet that
 * saves through a callback.
 */
#include "Reports/Views/ReportManagerView.h"

#include "Data/DatabaseSession.h"
#include "Kit/Views/EmptyStateView.h"
#include "Reports/Views/ReportEditorSheet.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Reports/Views/PDFPreview.h"
#include "Support/RuntimeText.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// Its presence also marks a row as a report: headings and "None" lines leave it unset, and the
// delegate and the context menu test for that.
constexpr int nameRole = Qt::UserRole + 1;

// Makes a fixed-height strip and hands back its layout through row, so the caller can fill it. The
// widget has no parent yet; the layout it is added to gives it one. Without the auto-filled
// background the strip would show whatever lies behind it.
QWidget *bar(int height, int horizontalPadding, QBoxLayout *&row, int spacing)
{
    auto *widget = new QWidget;
    widget->setFixedHeight(height);
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(QPalette::Window);
    row = new QHBoxLayout(widget);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);
    return widget;
}

constexpr int tableRole = Qt::UserRole + 2;
constexpr int shippedRole = Qt::UserRole + 3;

// One report in the list: its symbol beside its title and, under it, its table, in the
// selection's colours when chosen.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Report rows are 40 high for two lines of text. Other rows fall back to the base class, which
    // honours the item's own size hint, such as the 28 that fillList gives headings.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(nameRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        return {option.rect.width(), 40};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(nameRole).isValid()) {
            // Headings and "None" lines start where the reports' symbols do.
            QStyleOptionViewItem indented = option;
            indented.rect.adjust(10, 0, 0, 0);
            QStyledItemDelegate::paint(painter, indented, index);
            return;
        }
        QStyleOptionViewItem background = option;
        // The option is filled from the index first, then text and icon are taken out, so the
        // style draws just the background and selection. Left in, the title would be painted
        // twice, once by the style and once below.
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool chosen = option.state & QStyle::State_Selected;
        const LookColors colors = LookColors::from(option.palette);
        const QColor onChosen = option.palette.color(QPalette::HighlightedText);
        // In a row 40 high starting at 0, centre y is 19, so the 18-pixel symbol runs from y 10.
        // It spans x 10 to 28, and the text starts at 10 + 28 = 38, leaving a gap of 10.
        const QRect area = option.rect.adjusted(10, 0, -8, 0);
        const QString symbol = index.data(shippedRole).toBool() ? QStringLiteral("lock.doc") : QStringLiteral("doc.text");
        SymbolImage::paint(*painter, QRectF(area.left(), area.center().y() - 9, 18, 18), symbol,
                           chosen ? onChosen : colors.accent);
        const QRect text = area.adjusted(28, 4, 0, -4);
        QFont titleFont = LookFont::style(TextStyle::body).qfont();
        QFont tableFont = LookFont::style(TextStyle::caption).qfont();
        const QFontMetrics titleMetrics(titleFont);
        // The view uses the same painter for the rows that follow, so font and pen changes are
        // kept between save and restore.
        painter->save();
        painter->setFont(titleFont);
        painter->setPen(chosen ? onChosen : colors.label);
        // The title is cut with an ellipsis at the text width, measured with the same font it is
        // drawn in.
        painter->drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->setFont(tableFont);
        QColor tableColor = chosen ? onChosen : colors.tertiaryLabel;
        // On the highlight the table name can't use the grey label colour, so it takes the
        // selection's text colour at three-quarters strength to stay weaker than the title.
        if (chosen)
            tableColor.setAlphaF(0.75f);
        painter->setPen(tableColor);
        // The table name gets what the title leaves over: the text area is 40 - 8 = 32 high, so a
        // title line of 16 leaves 32 - 16 - 1 = 15.
        painter->drawText(QRect(text.left(), text.top() + titleMetrics.height() + 1, text.width(), text.height() - titleMetrics.height() - 1),
                          Qt::AlignLeft | Qt::AlignTop, index.data(tableRole).toString());
        painter->restore();
    }
};

// Runs a modal dialog and blocks until it closes. Cancel and closing the dialog both give no
// value, while Rename gives the text exactly as typed, untrimmed and possibly empty, so the caller
// can tell a cancel from an empty name.
std::optional<QString> askForName(QWidget *parent, const QString &current)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(T(QStringLiteral("Rename report")));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(ReportViewKit::label(T(QStringLiteral("Rename report")), TextStyle::headline));
    auto *field = new QLineEdit(current);
    field->setPlaceholderText(T(QStringLiteral("Name")));
    field->setMinimumWidth(260);
    // With the old name selected, typing replaces it at once.
    field->selectAll();
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(T(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    QPushButton *rename = buttons->addButton(T(QStringLiteral("Rename")), QDialogButtonBox::AcceptRole);
    rename->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

} // namespace

ReportManagerView::ReportManagerView(ReportManager *manager, QStringList assetNames, QWidget *parent)
    : QWidget(parent), m_manager(manager), m_assetNames(std::move(assetNames))
{
    setMinimumSize(900, 620);
    // Both questions are public function members with dialogs as their defaults, so a caller can
    // replace them and run the PDF and rename actions without a modal window. The actions check
    // for an empty function before calling.
    choosePdfPath = [this](const QString &suggested) -> std::optional<QString> {
        QFileDialog panel(this, T(QStringLiteral("Save as PDF…")));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        // A name typed without the ending still makes a PDF file.
        panel.setDefaultSuffix(QStringLiteral("pdf"));
        panel.selectFile(suggested);
        // An accepted dialog without a file counts as a cancel, which also keeps front() from
        // being called on an empty list.
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().front();
    };
    askNewName = [this](const QString &current) { return askForName(this, current); };

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(makeSidebar());
    split->addWidget(makeDetail());
    // Only the detail pane has a stretch factor, so it takes the extra width when the window
    // grows. The sizes below are starting proportions, and the sidebar's own limits of 220 and 320
    // still apply.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});
    layout->addWidget(split);

    // Connected after both panes exist, because refresh uses their widgets. The direct call below
    // shows the manager's present state without waiting for its next change.
    connect(manager, &ReportManager::changed, this, &ReportManagerView::refresh);
    connect(manager, &ReportManager::editingStarted, this, &ReportManagerView::openSheet);
    refresh();
}

QWidget *ReportManagerView::makeSidebar()
{
    auto *sidebar = new QWidget;
    sidebar->setMinimumWidth(220);
    sidebar->setMaximumWidth(320);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("reports"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setItemDelegate(new EntryDelegate(m_list));
    // Passes the user's choice to the manager. While fillList runs, clearing the list and
    // restoring the selection fire this signal too; without the m_filling check those would reach
    // the manager as choices the user didn't make. An empty selection is passed on as no report.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_filling)
            return;
        const QList<QListWidgetItem *> chosen = m_list->selectedItems();
        m_manager->select(chosen.isEmpty() ? std::nullopt : std::optional(chosen.front()->data(nameRole).toString()));
    });
    // The position is in the viewport's coordinates, so itemAt can use it directly and the
    // viewport, not the list, must map it to the screen. Empty space, headings and "None" lines
    // get no menu.
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QListWidgetItem *item = m_list->itemAt(position);
        if (item && item->data(nameRole).isValid())
            showRowMenu(item->data(nameRole).toString(), m_list->viewport()->mapToGlobal(position));
    });
    column->addWidget(m_list, 1);
    column->addWidget(ReportViewKit::divider());

    QBoxLayout *row = nullptr;
    QWidget *footer = bar(34, 10, row, 8);
    m_print = new QPushButton(SymbolImage::icon(QStringLiteral("printer")), T(QStringLiteral("Print")));
    m_print->setObjectName(QStringLiteral("print"));
    m_print->setToolTip(T(QStringLiteral("Print the chosen report")));
    connect(m_print, &QPushButton::clicked, this, &ReportManagerView::printChosen);
    row->addWidget(m_print);
    m_pdf = ReportViewKit::symbolButton(QStringLiteral("arrow.down.doc"), T(QStringLiteral("Write the chosen report as a PDF")));
    m_pdf->setObjectName(QStringLiteral("pdf"));
    connect(m_pdf, &QToolButton::clicked, this, &ReportManagerView::writeChosenPdf);
    row->addWidget(m_pdf);
    row->addStretch(1);
    m_new = ReportViewKit::symbolButton(QStringLiteral("plus"), T(QStringLiteral("Build a new report")));
    m_new->setObjectName(QStringLiteral("new"));
    connect(m_new, &QToolButton::clicked, m_manager, &ReportManager::createNew);
    row->addWidget(m_new);
    m_remove = ReportViewKit::symbolButton(QStringLiteral("minus"), QString());
    m_remove->setObjectName(QStringLiteral("remove"));
    // The name is read at the time of the click, so the button acts on the current selection and
    // does nothing when there is none.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_manager->selectedName())
            m_manager->deleteReport(*m_manager->selectedName());
    });
    row->addWidget(m_remove);
    m_gear = ReportViewKit::symbolButton(QStringLiteral("gearshape"), T(QStringLiteral("More with reports")));
    m_gear->setObjectName(QStringLiteral("gear"));
    // A click opens the menu straight away, as the button has no action of its own; the style
    // sheet below hides the arrow Qt would add.
    m_gear->setPopupMode(QToolButton::InstantPopup);
    m_gear->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu doesn't take ownership, so the menu is made a child of the button to be deleted with
    // it.
    auto *menu = new QMenu(m_gear);
    // Starts without text or icon because both depend on the selected report; refresh fills them
    // in.
    m_editAction = menu->addAction(QString(), m_manager, &ReportManager::duplicateOrEdit);
    m_duplicateAction = menu->addAction(SymbolImage::icon(QStringLiteral("plus.square.on.square")), T(QStringLiteral("Duplicate")),
                                        this, [this] {
                                            if (m_manager->selectedName())
                                                m_manager->duplicate(*m_manager->selectedName());
                                        });
    m_renameAction = menu->addAction(SymbolImage::icon(QStringLiteral("character.cursor.ibeam")), T(QStringLiteral("Rename…")),
                                     this, &ReportManagerView::renameChosen);
    m_gear->setMenu(menu);
    row->addWidget(m_gear);
    column->addWidget(footer);
    return sidebar;
}

QWidget *ReportManagerView::makeDetail()
{
    auto *detail = new QWidget;
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QBoxLayout *row = nullptr;
    QWidget *reportBar = bar(40, 12, row, 10);
    m_title = ReportViewKit::label(QString(), TextStyle::headline);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    row->addWidget(m_title);
    // A label used as a container: the lock and its caption sit in a layout inside it, so refresh
    // can show or hide the whole mark with one call.
    m_shipped = new QLabel;
    m_shipped->setObjectName(QStringLiteral("shippedMark"));
    {
        auto *mark = new QHBoxLayout(m_shipped);
        mark->setContentsMargins(0, 0, 0, 0);
        mark->setSpacing(4);
        auto *lock = new QLabel;
        lock->setPixmap(SymbolImage::icon(QStringLiteral("lock"), ReportViewKit::color(this, Tone::secondary)).pixmap(12, 12));
        mark->addWidget(lock);
        mark->addWidget(ReportViewKit::label(T(QStringLiteral("Came with the application")), TextStyle::caption, Tone::secondary));
    }
    row->addWidget(m_shipped);
    row->addStretch(1);
    column->addWidget(reportBar);
    column->addWidget(ReportViewKit::divider());

    // Two pages share the space, the message and the PDF. refresh picks one by widget, so the
    // order they are added in matters only until its first call.
    m_previewArea = new QStackedWidget;
    m_empty = new EmptyStateView;
    m_preview = new PDFPreview;
    m_previewArea->addWidget(m_empty);
    m_previewArea->addWidget(m_preview);
    column->addWidget(m_previewArea, 1);
    return detail;
}

// Show events come again whenever the window is hidden and shown, but the manager is told just
// once. The flag is set before the call, so a show event arriving during appear() can't trigger it
// a second time.
void ReportManagerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_hasAppeared) {
        m_hasAppeared = true;
        m_manager->appear();
    }
}

// Rebuilds the list from scratch and takes the selection from the manager, not from the old items.
// clear() deletes those items, so no pointer to one may be kept across a refresh. m_filling must
// stay true from before clear() until the last row is selected.
void ReportManagerView::fillList()
{
    m_filling = true;
    m_list->clear();
    const auto section = [this](const QString &title) {
        auto *item = new QListWidgetItem(title.toUpper(), m_list);
        // Without flags the row can't be selected or clicked as a choice, so the selection handler
        // meets only rows that carry a name.
        item->setFlags(Qt::NoItemFlags);
        item->setFont(LookFont::style(TextStyle::caption2).withWeight(FontWeight::semibold).qfont());
        item->setForeground(ReportViewKit::color(this, Tone::tertiary));
        item->setSizeHint(QSize(0, 28));
    };
    const auto none = [this](const QString &text) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setFlags(Qt::NoItemFlags);
        item->setFont(LookFont::style(TextStyle::callout).qfont());
        item->setForeground(ReportViewKit::color(this, Tone::tertiary));
    };
    const auto rows = [this](const QList<ReportStore::Entry> &entries) {
        for (const ReportStore::Entry &entry : entries) {
            auto *item = new QListWidgetItem(entry.title, m_list);
            item->setData(nameRole, entry.name);
            item->setData(tableRole, entry.table);
            item->setData(shippedRole, entry.isShipped);
            item->setToolTip(entry.name);
            // With nothing selected the manager's name is an empty optional, which equals no
            // entry, so no row is marked.
            if (m_manager->selectedName() == entry.name)
                item->setSelected(true);
        }
    };
    section(T(QStringLiteral("Came with the application")));
    const QList<ReportStore::Entry> shipped = m_manager->shippedEntries();
    if (shipped.isEmpty())
        none(T(QStringLiteral("None")));
    rows(shipped);
    section(T(QStringLiteral("Your reports")));
    const QList<ReportStore::Entry> own = m_manager->userEntries();
    if (own.isEmpty())
        none(T(QStringLiteral("None yet")));
    rows(own);
    m_filling = false;
}

// Sets each widget from the manager's current state, whatever changed, so nothing here depends on
// which change came before. A shipped report can be printed, written as a PDF and duplicated, but
// not removed or renamed.
void ReportManagerView::refresh()
{
    fillList();
    const bool chosen = m_manager->hasSelection();
    const bool shipped = m_manager->selectionIsShipped();
    m_print->setEnabled(chosen);
    m_pdf->setEnabled(chosen);
    m_remove->setEnabled(chosen && !shipped);
    m_remove->setToolTip(shipped ? T(QStringLiteral("This one came with the application"))
                                 : T(QStringLiteral("Remove the chosen report")));
    m_editAction->setText(m_manager->editVerb());
    // The icon follows what the action will do: the duplicate symbol for a shipped report, the
    // pencil for one of the user's own.
    m_editAction->setIcon(SymbolImage::icon(shipped ? QStringLiteral("plus.square.on.square") : QStringLiteral("pencil")));
    m_editAction->setEnabled(chosen);
    m_duplicateAction->setEnabled(chosen);
    m_renameAction->setEnabled(chosen && !shipped);

    m_title->setText(m_manager->selectedTitle());
    m_shipped->setVisible(chosen && shipped);

    // A problem comes first, then a finished preview, then the hint. Preview data is therefore not
    // shown while the manager reports a problem.
    if (const std::optional<QString> &problem = m_manager->problem()) {
        m_empty->setContent(QStringLiteral("exclamationmark.triangle"), T(QStringLiteral("This report cannot be shown")),
                            *problem);
        m_previewArea->setCurrentWidget(m_empty);
    } else if (const std::optional<QByteArray> &data = m_manager->previewData()) {
        // The signal also arrives for changes that leave the PDF alone, so equal bytes are not
        // loaded into the preview again.
        if (m_preview->data() != *data)
            m_preview->setData(*data);
        m_previewArea->setCurrentWidget(m_preview);
    } else {
        // When the manager has a context, the hint speaks of seeing "these records" in a report;
        // otherwise it just points to the list.
        m_empty->setContent(QStringLiteral("doc.text"), T(QStringLiteral("No report chosen")),
                            m_manager->context() ? T(QStringLiteral("Choose a report to see these records in it."))
                                                 : T(QStringLiteral("Choose a report on the left.")));
        m_previewArea->setCurrentWidget(m_empty);
    }
}

// output without a path prints, while writeChosenPdf gives the same method a path to get a file.
// It works on the manager's selection, so a row's menu has to select its report first.
void ReportManagerView::printChosen()
{
    m_manager->output(std::nullopt);
}

void ReportManagerView::writeChosenPdf()
{
    // Checked here as well as through the disabled button, since this method is public and is also
    // called from the context menu.
    if (!m_manager->hasSelection() || !choosePdfPath)
        return;
    if (const std::optional<QString> path = choosePdfPath(m_manager->suggestedPdfName()))
        m_manager->output(*path);
}

void ReportManagerView::renameChosen()
{
    // The selection check must come before selectedName() is dereferenced below. Shipped reports
    // are refused here too, not just by the greyed-out action.
    if (!m_manager->hasSelection() || m_manager->selectionIsShipped() || !askNewName)
        return;
    if (const std::optional<QString> name = askNewName(*m_manager->selectedName()))
        m_manager->rename(*name);
}

// The menu is for the row under the pointer, which need not be the selected one. Output and rename
// work on the manager's selection, so those entries select the report first; duplicate, edit and
// delete take the name directly and leave selecting to the manager. The actions hold their own
// copy of the name, so it outlives a list rebuild.
void ReportManagerView::showRowMenu(const QString &name, const QPoint &globalPosition)
{
    const bool own = !m_manager->isShipped(name);
    QMenu menu(this);
    menu.addAction(SymbolImage::icon(QStringLiteral("printer")), T(QStringLiteral("Print")), this, [this, name] {
        m_manager->select(name);
        printChosen();
    });
    menu.addAction(SymbolImage::icon(QStringLiteral("arrow.down.doc")), T(QStringLiteral("Save as PDF…")), this,
                   [this, name] {
                       m_manager->select(name);
                       writeChosenPdf();
                   });
    menu.addSeparator();
    menu.addAction(SymbolImage::icon(QStringLiteral("plus")), T(QStringLiteral("New report")), m_manager,
                   &ReportManager::createNew);
    menu.addAction(SymbolImage::icon(QStringLiteral("plus.square.on.square")), T(QStringLiteral("Duplicate")), this,
                   [this, name] { m_manager->duplicate(name); });
    // Shipped reports get no Edit, Rename or Delete; Duplicate above is the way to a version the
    // user can change.
    if (own) {
        menu.addAction(SymbolImage::icon(QStringLiteral("pencil")), T(QStringLiteral("Edit")), this,
                       [this, name] { m_manager->edit(name); });
        menu.addAction(SymbolImage::icon(QStringLiteral("character.cursor.ibeam")), T(QStringLiteral("Rename…")), this,
                       [this, name] {
                           // Asks before selecting, so a cancelled rename leaves the selection as
                           // it was. A missing askNewName counts as a cancel.
                           if (const std::optional<QString> newName = askNewName ? askNewName(name) : std::nullopt) {
                               m_manager->select(name);
                               m_manager->rename(*newName);
                           }
                       });
        menu.addSeparator();
        QAction *remove = menu.addAction(SymbolImage::icon(QStringLiteral("trash"), QColor(255, 59, 48)),
                                         T(QStringLiteral("Delete")), this, [this, name] { m_manager->deleteReport(name); });
        remove->setObjectName(QStringLiteral("delete"));
    }
    // Blocks until the menu closes, which is why the menu can live on the stack.
    menu.exec(globalPosition);
}

void ReportManagerView::openSheet()
{
    if (!m_manager->editing())
        return;
    if (m_sheet)
        m_sheet->close();
    ReportManager *manager = m_manager;
    // The sheet gets the report and what it needs to edit it, and hands the result to the
    // callback, whose return value is the manager's answer to the save. The callback holds the
    // manager itself, not this view.
    auto *sheet = new ReportEditorSheet(*manager->editing(), manager->schema(), manager->styles(), m_assetNames,
                                        [manager](const ReportDefinition &report) { return manager->save(report); },
                                        this);
    // The sheet deletes itself when it closes, and as m_sheet is a QPointer it then turns null, so
    // sheet() returns null once the sheet is gone.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::rejected, manager, &ReportManager::cancelEditing);
    m_sheet = sheet;
    // Unlike exec(), open() returns at once, so m_sheet and the connection are set up before it is
    // shown.
    sheet->open();
}

} // namespace brevastol

#include "moc_ReportManagerView.cpp"
