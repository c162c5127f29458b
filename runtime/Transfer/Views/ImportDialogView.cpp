/*
 * Builds the import dialog's widgets once and then keeps them in step with the model. A file comes
 * in through the file dialog or a drop and goes to load(); choices in the settings go to the
 * model's setters, and each changed signal leads back to refresh(). That redraws the preview and
 * then shows one of two pages, the settings or the outcome of a finished run. The column rows are
 * the exception to building once: they are made again when the table, the file, its columns or the
 * fields differ from the shape kept in m_columnsShape, and otherwise only updated.
 */
#include "Transfer/Views/ImportDialogView.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Transfer/Views/TransferDialogFrame.h"
#include "Transfer/Views/TransferFormatControls.h"
#include "Transfer/Views/TransferNamingPrompt.h"
#include "Transfer/Views/TransferPresetList.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Transfer/Views/TransferWire.h"
#include "Support/RuntimeText.h"
#include "Transfer/Import/ImportDialogModel.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevastol {

using namespace TransferViewStyle;

namespace {

// Replaces the combo box's items only when they differ, so a popup or a choice in
// progress is not disturbed by a redraw that changed nothing.
void setItems(QComboBox *box, const QList<std::pair<QString, QVariant>> &items)
{
    // Different counts settle the matter and the loop is skipped; otherwise it stops at the first
    // pair that differs. The data is compared as well as the text, because two entries can share a
    // name and still stand for different ids.
    bool same = box->count() == items.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = box->itemText(int(i)) == items.at(i).first && box->itemData(int(i)) == items.at(i).second;
    if (same)
        return;
    // Clearing drops the current choice, and the first item added to an empty box becomes current.
    // The caller therefore has to call choose() afterwards, and to block the box's signals if it
    // must not react to these steps.
    box->clear();
    for (const auto &[text, data] : items)
        box->addItem(text, data);
}

// Data that is not in the list makes findData() return -1, which leaves the box with no choice
// instead of a wrong one.
void choose(QComboBox *box, const QVariant &data)
{
    box->setCurrentIndex(box->findData(data));
}

} // namespace

// The widgets of one column's row that later redraws have to reach. The pointers own nothing: the
// other widgets live inside the row widget and go with it. A row's position in m_columnRows is its
// column's position in the model's mapping.
struct ImportDialogView::ColumnRow {
    QWidget *row = nullptr;
    QLabel *name = nullptr;
    QLabel *sample = nullptr;
    TransferWire *wire = nullptr;
    QLabel *symbol = nullptr;
    QComboBox *field = nullptr;
};

// Creates the preview, the two content pages and the prompt before connecting the model, because
// refresh() writes to all of them. Its first call comes last and fills in what the makers left
// empty.
ImportDialogView::ImportDialogView(ImportDialogModel &model, std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_model(model), m_dismiss(std::move(dismiss))
{
    // Without this the widget receives no drag or drop events, and dragEnterEvent() and
    // dropEvent() would not be called.
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new TransferDialogFrame(QStringLiteral("square.and.arrow.down"), TransferDialogFrame::importTint(), this);
    layout->addWidget(m_frame);
    m_frame->setPreview(makePreview());

    m_contentStack = new QStackedWidget(this);
    auto *body = new QWidget(m_contentStack);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The list of saved imports exists only when the model has a store for them; refresh() checks
    // for it before use.
    if (m_model.presets())
        m_presetList = TransferPresetList::attach({QStringLiteral("square.and.arrow.down"), QStringLiteral("Save these settings"),
                                               QStringLiteral("Remove the chosen import"),
                                               QStringLiteral("More with saved imports"), T(QStringLiteral("Save these settings…")),
                                               T(QStringLiteral("Duplicate the chosen one"))}, m_model, bodyLayout, body);
    m_settingsScroll = new QScrollArea(body);
    m_settingsScroll->setWidgetResizable(true);
    m_settingsScroll->setFrameShape(QFrame::NoFrame);
    m_settingsScroll->setWidget(makeSettings());
    bodyLayout->addWidget(m_settingsScroll, 1);
    // This is page 0 of the stack. refresh() returns to it by that number, so it has to be added
    // before the outcome page.
    m_contentStack->addWidget(body);

    // The page and its layout last as long as the view, while refreshOutcome() replaces what the
    // layout holds on each redraw of a result.
    m_outcomeScroll = new QScrollArea(m_contentStack);
    m_outcomeScroll->setWidgetResizable(true);
    m_outcomeScroll->setFrameShape(QFrame::NoFrame);
    auto *outcome = new QWidget(m_outcomeScroll);
    m_outcomeLayout = new QVBoxLayout(outcome);
    m_outcomeLayout->setContentsMargins(16, 16, 16, 16);
    m_outcomeLayout->setSpacing(12);
    m_outcomeScroll->setWidget(outcome);
    m_contentStack->addWidget(m_outcomeScroll);
    m_frame->setContent(m_contentStack);

    m_prompt = new TransferNamingPrompt(
        {T(QStringLiteral("Name this import")),
         QStringLiteral("The mapping, the format, the encoding and the key field are kept. The file itself is not — next month it is a different file."),
         T(QStringLiteral("Name")), false},
        this);
    connect(m_prompt, &TransferNamingPrompt::nameEdited, this, [this](const QString &name) { m_model.setNewName(name); });
    connect(m_prompt, &TransferNamingPrompt::saveTriggered, this, [this] { m_model.saveProfile(); });
    connect(m_prompt, &TransferNamingPrompt::cancelTriggered, this, [this] { m_model.cancelNaming(); });

    connect(m_frame, &TransferDialogFrame::primaryTriggered, this, [this] { m_model.runImport(); });
    // The callback may be empty, and calling an empty std::function throws, hence the test.
    connect(m_frame, &TransferDialogFrame::dismissTriggered, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    connect(&m_model, &ImportDialogModel::changed, this, &ImportDialogView::refresh);
    refresh();
}

// Defaulted here and not inside the class, because destroying the stored rows needs the full
// definition of ColumnRow above.
ImportDialogView::~ImportDialogView() = default;

// Builds a stack of two pages: the sample grid as page 0 and the invitation to choose a file as
// page 1. refreshPreview() switches between them by these numbers, so the order in which they are
// added must stay.
QWidget *ImportDialogView::makePreview()
{
    const LookColors colors = LookColors::from(palette());
    auto *holder = new QWidget(this);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(14, 8, 14, 8);
    m_previewStack = new QStackedWidget(holder);
    layout->addWidget(m_previewStack);

    m_grid = new QTableWidget(m_previewStack);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is only for looking at: it cannot be edited, selected or reached with the Tab key,
    // so the keyboard goes straight to the settings.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setShowGrid(false);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->verticalHeader()->hide();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // This comes to 9.9 points; the header font is copied from it below and differs only in
    // weight.
    mono.setPointSizeF(11 * 0.75 * 1.2);
    m_grid->setFont(mono);
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    m_grid->horizontalHeader()->setDefaultSectionSize(130);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    QFont headerFont = mono;
    headerFont.setWeight(QFont::DemiBold);
    m_grid->horizontalHeader()->setFont(headerFont);
    m_previewStack->addWidget(m_grid);

    auto *empty = new QWidget(m_previewStack);
    // The same height refreshPreview() gives the whole stack while this page shows, so the two
    // values have to change together.
    empty->setFixedHeight(150);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setAlignment(Qt::AlignCenter);
    emptyLayout->setSpacing(6);
    auto *symbol = symbolLabel(QStringLiteral("doc.badge.plus"), colors.secondaryLabel, 32, empty);
    emptyLayout->addWidget(symbol, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(empty);
    QFont titleFont = m_emptyTitle->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_emptyTitle->setFont(titleFont);
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyDescription = new QLabel(empty);
    setTextColor(m_emptyDescription, colors.secondaryLabel);
    emptyLayout->addWidget(m_emptyDescription, 0, Qt::AlignHCenter);
    // Within this function the local button hides the free function choose() declared above.
    auto *choose = new QPushButton(T(QStringLiteral("Choose file…")), empty);
    emptyLayout->addWidget(choose, 0, Qt::AlignHCenter);
    connect(choose, &QPushButton::clicked, this, &ImportDialogView::pickFile);
    m_previewStack->addWidget(empty);
    return holder;
}

// Builds the file, destination and column groups and connects their controls to the model. The
// boxes start without items, and the column grid without rows; refreshSettings() and
// refreshColumns() fill them from the model.
QWidget *ImportDialogView::makeSettings()
{
    const LookColors colors = LookColors::from(palette());
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(18, 14, 18, 18);
    layout->setSpacing(14);

    auto *file = new QGroupBox(T(QStringLiteral("The file")), pane);
    auto *fileForm = new QFormLayout(file);
    fileForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(8);
    m_fileName = new QLabel(file);
    auto *chooseFile = new QPushButton(T(QStringLiteral("Choose…")), file);
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(chooseFile);
    fileRow->addStretch(1);
    fileForm->addRow(QStringLiteral("File"), fileRow);
    m_formatControls = new TransferFormatControls(fileForm, file);
    layout->addWidget(file);
    connect(chooseFile, &QPushButton::clicked, this, &ImportDialogView::pickFile);
    connect(m_formatControls, &TransferFormatControls::formatChosen, this, [this](TransferFormat f) { m_model.setFormat(f); });
    connect(m_formatControls, &TransferFormatControls::encodingChosen, this, [this](TransferEncoding e) { m_model.setEncoding(e); });
    connect(m_formatControls, &TransferFormatControls::delimiterChosen, this, [this](const QString &d) { m_model.setDelimiter(d); });
    connect(m_formatControls, &TransferFormatControls::headerRowChosen, this, [this](bool on) { m_model.setHasHeaderRow(on); });

    auto *where = new QGroupBox(T(QStringLiteral("Where it goes")), pane);
    auto *whereLayout = new QVBoxLayout(where);
    m_whereForm = new QFormLayout;
    m_whereForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_table = new QComboBox(where);
    m_keyField = new QComboBox(where);
    m_profile = new QComboBox(where);
    m_whereForm->addRow(QStringLiteral("Into"), m_table);
    m_whereForm->addRow(QStringLiteral("Match on"), m_keyField);
    m_whereForm->addRow(QStringLiteral("Saved import"), m_profile);
    whereLayout->addLayout(m_whereForm);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    m_saveSettings = new QPushButton(T(QStringLiteral("Save these settings…")), where);
    // Keeps the hidden button's space reserved, so the footer below does not jump when
    // refreshSettings() hides or shows it.
    QSizePolicy keepsPlace = m_saveSettings->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_saveSettings->setSizePolicy(keepsPlace);
    saveRow->addWidget(m_saveSettings);
    whereLayout->addLayout(saveRow);
    m_whereFooter = new QLabel(where);
    m_whereFooter->setWordWrap(true);
    m_whereFooter->setFont(captionFont(font()));
    setTextColor(m_whereFooter, colors.secondaryLabel);
    whereLayout->addWidget(m_whereFooter);
    layout->addWidget(where);
    // activated is sent when the user picks an entry, not when the code sets the index, so filling
    // the box does not come back as a choice. It is also sent when the same entry is picked again.
    connect(m_table, &QComboBox::activated, this, [this](int index) { m_model.setTable(m_table->itemData(index).toString()); });
    connect(m_keyField, &QComboBox::activated, this,
            [this](int index) { m_model.setKeyField(m_keyField->itemData(index).toString()); });
    // The first entry, for no saved import, carries an invalid QVariant, and that becomes an empty
    // optional for the model. The other entries carry the profile's id, so the name is never used
    // to find the profile.
    connect(m_profile, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_profile->itemData(index);
        m_model.applyProfile(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });
    connect(m_saveSettings, &QPushButton::clicked, this, [this] { m_model.beginNaming(); });

    m_columnsSection = new QGroupBox(pane);
    auto *columnsLayout = new QVBoxLayout(m_columnsSection);
    columnsLayout->setSpacing(4);
    auto *columnsHead = new QHBoxLayout;
    auto *columnsTitle = new QLabel(T(QStringLiteral("Columns")), m_columnsSection);
    QFont bold = columnsTitle->font();
    bold.setWeight(QFont::DemiBold);
    columnsTitle->setFont(bold);
    m_matchSummary = new QLabel(m_columnsSection);
    m_matchSummary->setFont(captionFont(font()));
    columnsHead->addWidget(columnsTitle);
    columnsHead->addStretch(1);
    columnsHead->addWidget(m_matchSummary);
    columnsLayout->addLayout(columnsHead);
    // Filled by refreshColumns(): row 0 holds the headings, and the mapping's column at position n
    // stands in row n + 1.
    m_columnsGrid = new QGridLayout;
    m_columnsGrid->setHorizontalSpacing(0);
    m_columnsGrid->setVerticalSpacing(0);
    columnsLayout->addLayout(m_columnsGrid);
    // A widget of its own around the icon and the text, so that one setVisible() hides both and
    // gives up their space.
    m_wrongTableRow = new QWidget(m_columnsSection);
    auto *warningLayout = new QHBoxLayout(m_wrongTableRow);
    warningLayout->setContentsMargins(0, 4, 0, 0);
    warningLayout->setSpacing(6);
    const QColor orange = colors.hue(LookColors::Hue::orange);
    warningLayout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), orange, 12, m_wrongTableRow),
                             0, Qt::AlignTop);
    m_wrongTable = new QLabel(m_wrongTableRow);
    m_wrongTable->setWordWrap(true);
    m_wrongTable->setFont(captionFont(font()));
    setTextColor(m_wrongTable, orange);
    warningLayout->addWidget(m_wrongTable, 1);
    columnsLayout->addWidget(m_wrongTableRow);
    layout->addWidget(m_columnsSection);
    layout->addStretch(1);
    return pane;
}

// The file dialog returns an empty path when it is cancelled; the file loaded before then stays as
// it is.
void ImportDialogView::pickFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a text, CSV, JSON, XML or SQL file."));
    if (!path.isEmpty())
        m_model.load(path);
}

// Accepts anything that carries URLs, without looking at what they point to. A drag that is not
// accepted here gets no drop event; whether the URL is a local file is decided in dropEvent().
void ImportDialogView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Only the first URL counts, even when it cannot be used: with a web address first and a local
// file second, nothing is loaded. The drop is accepted either way.
void ImportDialogView::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // Several files dropped at once: only the first is read.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        m_model.load(urls.first().toLocalFile());
}

// Redraws the frame and the preview in both states, but only the page that is about to be seen.
// While an outcome shows, the settings keep their old contents, and they are brought up to date on
// the first redraw after it.
void ImportDialogView::refresh()
{
    m_frame->setTitle(m_model.title());
    m_frame->setSubtitle(m_model.subtitle());
    m_frame->setFooter(m_model.footerText());
    m_frame->setPrimary(m_model.primaryTitle(), m_model.isPrimaryEnabled());
    refreshPreview();
    // The outcome is rebuilt before the stack turns to it, so the page does not appear with the
    // result of an earlier run.
    if (m_model.content() == ImportDialogModel::Content::outcome) {
        refreshOutcome();
        m_contentStack->setCurrentWidget(m_outcomeScroll);
    } else {
        m_contentStack->setCurrentIndex(0);
        if (m_presetList)
            m_presetList->display(m_model.savedEntries(), m_model.chosenSaved(), m_model.removableName().has_value());
        refreshSettings();
    }
    refreshNaming();
}

// Shows either the invitation or the sample grid. The grid is filled again from the start on each
// call, with no comparison as for the column rows, so its cost grows with the number of sample
// cells.
void ImportDialogView::refreshPreview()
{
    if (!m_model.showsSampleGrid()) {
        m_previewStack->setCurrentIndex(1);
        // A stacked widget takes the size its largest page asks for, so the height is set by hand
        // for whichever page is current; the grid page gets its own below.
        m_previewStack->setFixedHeight(150);
        m_emptyTitle->setText(m_model.emptyStateTitle());
        m_emptyDescription->setText(m_model.emptyStateDescription());
        return;
    }
    const LookColors colors = LookColors::from(palette());
    // Read without a test, so the model may answer showsSampleGrid() with true only when it has a
    // preview.
    const TransferEngine::Preview &preview = *m_model.preview();
    // The grid is as wide as the widest row. With three column names and a sample row of five
    // values it gets five columns, so the two surplus values can still be seen; their headers show
    // the table's default numbers 4 and 5.
    qsizetype columns = preview.columnNames.size();
    for (const QStringList &row : preview.sampleRows)
        columns = std::max(columns, row.size());
    m_grid->clear();
    m_grid->setColumnCount(int(columns));
    m_grid->setRowCount(int(preview.sampleRows.size()));
    // Without column names the header would show nothing but numbers, so it is hidden.
    m_grid->horizontalHeader()->setVisible(!preview.columnNames.isEmpty());
    m_grid->setHorizontalHeaderLabels(preview.columnNames);
    for (qsizetype r = 0; r < preview.sampleRows.size(); ++r) {
        const QStringList &row = preview.sampleRows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            // A value that is there but empty is drawn as a pale dash. A row shorter than the grid
            // gets no items beyond its end, and those cells stay blank, so the two cases can be
            // told apart.
            const bool empty = row.at(c).isEmpty();
            auto *item = new QTableWidgetItem(empty ? QStringLiteral("—") : ImportDialogModel::shownText(row.at(c)));
            item->setForeground(empty ? colors.tertiaryLabel : colors.label);
            m_grid->setItem(int(r), int(c), item);
        }
    }
    QPalette background = m_grid->palette();
    background.setColor(QPalette::Base, colors.textBackground);
    m_grid->setPalette(background);
    m_previewStack->setCurrentIndex(0);
    m_previewStack->setFixedHeight(m_model.previewHeight());
}

// Copies the model's choices into the controls. For each box the items come first and the choice
// second, because replacing the items loses the choice. The boxes' signals are blocked meanwhile,
// so the steps in between do not get out.
void ImportDialogView::refreshSettings()
{
    const LookColors colors = LookColors::from(palette());
    const std::optional<QString> &path = m_model.path();
    m_fileName->setText(path ? QFileInfo(*path).fileName() : QStringLiteral("none"));
    setTextColor(m_fileName, path ? colors.label : colors.tertiaryLabel);
    m_formatControls->display(m_model.options());

    // This blocker and the one for the key field last until the end of the function, so they also
    // cover the call to refreshColumns().
    const QSignalBlocker tableBlocker(m_table);
    QList<std::pair<QString, QVariant>> tables;
    for (const QString &name : m_model.tableNames())
        tables.append({name, name});
    setItems(m_table, tables);
    choose(m_table, m_model.table());

    const QSignalBlocker keyBlocker(m_keyField);
    // The entry for no key field carries an empty string, and setKeyField() receives just that
    // when it is picked. It stands first, ahead of the fields, and is there even when the table
    // has no fields.
    QList<std::pair<QString, QVariant>> keys{{T(QStringLiteral("Nothing — add every row")), QString()}};
    for (const QString &name : m_model.fieldNames())
        keys.append({name, name});
    setItems(m_keyField, keys);
    choose(m_keyField, m_model.keyField());

    // Hiding the form row takes its label along. While it is hidden the box is not updated and
    // keeps its old entries, which is why the filling depends on the same answer.
    const bool picker = m_model.showsProfilePicker();
    m_whereForm->setRowVisible(m_profile, picker);
    if (picker) {
        const QSignalBlocker profileBlocker(m_profile);
        QList<std::pair<QString, QVariant>> profiles{{T(QStringLiteral("None")), QVariant()}};
        for (const ImportProfile &profile : m_model.shelfProfiles())
            profiles.append({profile.name, profile.id});
        setItems(m_profile, profiles);
        choose(m_profile, m_model.chosenProfile() ? QVariant(*m_model.chosenProfile()) : QVariant());
    }
    m_saveSettings->setVisible(m_model.showsSaveSettingsButton());
    m_saveSettings->setEnabled(m_model.canSaveSettings());
    m_whereFooter->setText(m_model.whereItGoesFooter());
    refreshColumns();
}

// Works in two stages. If the shape has changed, the headings and rows are thrown away and built
// again; after that, in either case, the rows take over the current mapping. Choosing another
// field changes only the mapping, so the box the user has just used survives the redraw.
void ImportDialogView::refreshColumns()
{
    m_columnsSection->setVisible(m_model.showsColumns());
    if (!m_model.showsColumns())
        return;
    const LookColors colors = LookColors::from(palette());
    const QList<ColumnMapping> &mapping = m_model.mapping();
    const QStringList fieldNames = m_model.fieldNames();
    // Lists what the rows are built from: the table, the file, the column names and the fields on
    // offer. The field chosen for a column is left out on purpose, since it is applied without a
    // rebuild.
    QStringList shape{m_model.table(), m_model.path().value_or(QString())};
    for (const ColumnMapping &entry : mapping)
        shape.append(entry.columnName);
    // Marks where the columns end and the fields begin. Without it, columns a, b with field c and
    // column a with fields b, c would both read a, b, c, and the change would be missed.
    shape.append(QStringLiteral("\n"));
    shape.append(fieldNames);

    if (shape != m_columnsShape) {
        m_columnsShape = shape;
        // takeAt() hands over the layout item but leaves the widget alive under its parent, so
        // both have to be disposed of. The widget is hidden at once because deleteLater() acts
        // only when control is back in the event loop, and until then the old rows would show
        // through the new ones. Deferring also matters when the redraw was started by a signal
        // from a box in one of these rows.
        while (QLayoutItem *item = m_columnsGrid->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        // The rows' widgets are on their way out, so the pointers to them are dropped before new
        // rows are added.
        m_columnRows.clear();

        auto *headings = new QWidget(m_columnsSection);
        auto *headingsLayout = new QHBoxLayout(headings);
        headingsLayout->setContentsMargins(4, 0, 4, 4);
        headingsLayout->setSpacing(0);
        // Makes an icon with a bold caption beside it. The text takes the remaining width, so the
        // icon stays at the left edge.
        const auto heading = [&](const QString &symbol, const QString &text) {
            auto *box = new QWidget(headings);
            auto *boxLayout = new QHBoxLayout(box);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            boxLayout->setSpacing(4);
            boxLayout->addWidget(symbolLabel(symbol, colors.secondaryLabel, 12, box));
            auto *label = new QLabel(text, box);
            QFont font = captionFont(label->font());
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
            setTextColor(label, colors.secondaryLabel);
            boxLayout->addWidget(label, 1);
            return box;
        };
        headingsLayout->addWidget(heading(QStringLiteral("doc.text.fill"),
                                          m_model.path() ? QFileInfo(*m_model.path()).fileName() : QStringLiteral("the file")),
                                  1);
        headingsLayout->addSpacing(46);
        QWidget *tableHeading = heading(QStringLiteral("tablecells.fill"), m_model.table());
        // The same width as the target box in each row below. Headings and rows also share the
        // side margins of 4, so the table's name stands directly over the field boxes.
        tableHeading->setFixedWidth(210);
        headingsLayout->addWidget(tableHeading);
        m_columnsGrid->addWidget(headings, 0, 0);

        for (qsizetype position = 0; position < mapping.size(); ++position) {
            ColumnRow row;
            row.row = new QWidget(m_columnsSection);
            // Tints the second, fourth and further even rows: positions 1 and 3 give a remainder
            // of 1. The tint is the label colour at 3.5 percent, so it suits light and dark
            // palettes alike.
            row.row->setAutoFillBackground(position % 2 == 1);
            if (position % 2 == 1) {
                QPalette stripe = row.row->palette();
                QColor tint = colors.label;
                tint.setAlphaF(0.035);
                stripe.setColor(QPalette::Window, tint);
                row.row->setPalette(stripe);
            }
            auto *rowLayout = new QHBoxLayout(row.row);
            rowLayout->setContentsMargins(4, 3, 4, 3);
            rowLayout->setSpacing(0);
            auto *column = new QHBoxLayout;
            column->setSpacing(10);
            row.name = new QLabel(mapping.at(position).columnName, row.row);
            QFont medium = row.name->font();
            medium.setWeight(QFont::Medium);
            row.name->setFont(medium);
            row.sample = new QLabel(row.row);
            row.sample->setFont(monoCaptionFont(font()));
            setTextColor(row.sample, colors.tertiaryLabel);
            row.sample->setMinimumWidth(12);
            // The sample's own length is ignored when the width is shared out, so a long value
            // cannot push the wire and the field box aside; it gets what the name leaves over.
            row.sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row.sample->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            column->addWidget(row.name);
            column->addSpacing(12);
            column->addWidget(row.sample, 1);
            rowLayout->addLayout(column, 1);
            row.wire = new TransferWire(row.row);
            rowLayout->addSpacing(6);
            rowLayout->addWidget(row.wire);
            rowLayout->addSpacing(6);
            auto *target = new QWidget(row.row);
            target->setFixedWidth(210);
            auto *targetLayout = new QHBoxLayout(target);
            targetLayout->setContentsMargins(0, 0, 0, 0);
            targetLayout->setSpacing(6);
            row.symbol = new QLabel(target);
            row.symbol->setFixedWidth(15);
            row.field = new QComboBox(target);
            // Leaving the column out is entry 0 with empty data and the separator is entry 1, so
            // the fields begin at 2. The loop that updates the rows relies on entry 0.
            row.field->addItem(T(QStringLiteral("Do not import")), QString());
            row.field->insertSeparator(1);
            for (const QString &name : fieldNames)
                row.field->addItem(name, name);
            targetLayout->addWidget(row.symbol);
            targetLayout->addWidget(row.field, 1);
            rowLayout->addWidget(target);
            // The position is captured, not the row, because row is a local copy that is gone when
            // the signal arrives. By then the row has been stored at that position. Empty data
            // means the column is left out and reaches the model as an empty optional.
            connect(row.field, &QComboBox::activated, this, [this, position](int index) {
                QComboBox *box = m_columnRows.at(size_t(position)).field;
                const QString name = box->itemData(index).toString();
                m_model.setMappingField(position, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
            });
            m_columnsGrid->addWidget(row.row, int(position) + 1, 0);
            m_columnRows.push_back(row);
        }
    }

    // Runs on each redraw, also right after a rebuild, and sets everything that depends on the
    // mapping. Both sizes limit the loop, so neither list is read past its end.
    for (size_t position = 0; position < m_columnRows.size() && position < size_t(mapping.size()); ++position) {
        const ColumnMapping &entry = mapping.at(qsizetype(position));
        ColumnRow &row = m_columnRows[position];
        const bool live = entry.fieldName.has_value();
        setTextColor(row.name, live ? colors.label : colors.tertiaryLabel);
        const std::optional<QString> sample = m_model.sample(entry);
        // The end of a long sample stays visible.
        const QString text = ImportDialogModel::shownText(sample.value_or(QString()));
        // A label that has not been laid out yet does not know its real width, so at least 160
        // pixels are assumed: a width of 100 counts as 160, one of 240 stays 240. The text is not
        // cut again when the label is resized, only on the next redraw; the tooltip holds all of
        // it.
        row.sample->setText(row.sample->fontMetrics().elidedText(text, Qt::ElideLeft, std::max(row.sample->width(), 160)));
        row.sample->setToolTip(text);
        row.wire->setLive(live);
        QString symbol = QStringLiteral("nosign");
        QString help = QStringLiteral("Left out");
        // A mapped column shows its field's type. If the model does not know the field, the icon
        // falls back to plain text and the tooltip is empty.
        if (live) {
            const std::optional<Field> field = m_model.field(*entry.fieldName);
            symbol = field ? field->type.symbol() : QStringLiteral("textformat");
            help = field ? field->type.displayName() : QString();
        }
        // Drawn for the screen's pixel ratio, so the 14-pixel icon stays sharp on a high-density
        // display.
        row.symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(14, 14), colors.secondaryLabel, devicePixelRatioF())));
        row.symbol->setToolTip(help);
        // The box is set from the model here, so its signals are held back. A mapped field missing
        // from the list gives -1, and the box then shows no choice, which differs from the entry
        // for leaving the column out.
        const QSignalBlocker blocker(row.field);
        row.field->setCurrentIndex(live ? row.field->findData(*entry.fieldName) : 0);
    }

    m_matchSummary->setText(m_model.matchSummary());
    setTextColor(m_matchSummary, m_model.isFullyMatched() ? colors.secondaryLabel : colors.hue(LookColors::Hue::orange));
    const std::optional<QString> warning = m_model.wrongTable();
    // The whole row goes when there is no warning, so the empty text set next is not seen.
    m_wrongTableRow->setVisible(warning.has_value());
    m_wrongTable->setText(warning.value_or(QString()));
}

// Builds the result page anew: a headline with an icon, and, if rows were left out, an explanation
// followed by a card for each of them. Nothing on the page is kept between calls, so no comparison
// with the former result is needed.
void ImportDialogView::refreshOutcome()
{
    const LookColors colors = LookColors::from(palette());
    // Empties the layout, including the stretch at its end, which has no widget and is only
    // deleted as an item. Leaving it in would put the new contents below the old stretch.
    while (QLayoutItem *item = m_outcomeLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Read without a test, so the model may report the outcome as its content only when a result
    // exists.
    const ImportResult &result = *m_model.result();
    auto *head = new QWidget(m_outcomeScroll->widget());
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(8);
    const bool clean = result.problems.isEmpty();
    headLayout->addWidget(symbolLabel(clean ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                                      colors.hue(clean ? LookColors::Hue::green : LookColors::Hue::orange), 18, head));
    auto *summary = new QLabel(result.summary(), head);
    QFont headline = summary->font();
    headline.setWeight(QFont::DemiBold);
    summary->setFont(headline);
    headLayout->addWidget(summary, 1);
    m_outcomeLayout->addWidget(head);
    if (!clean) {
        auto *explanation = new QLabel(
            QStringLiteral("These rows were left out. Nothing was guessed and nothing was dropped quietly — correct them in the file and import it again."),
            m_outcomeScroll->widget());
        explanation->setWordWrap(true);
        setTextColor(explanation, colors.secondaryLabel);
        m_outcomeLayout->addWidget(explanation);
        for (const ImportResult::RowProblem &problem : result.problems) {
            auto *card = new QFrame(m_outcomeScroll->widget());
            QColor fill = colors.quaternaryLabel;
            // Scales the colour's own transparency instead of replacing it: an alpha of 0.2
            // becomes 0.06. The style sheet below therefore needs the form of the colour name that
            // includes alpha.
            fill.setAlphaF(fill.alphaF() * 0.3);
            // Named, so that the card's own labels do not each get a card of their own.
            card->setObjectName(QStringLiteral("problemCard"));
            card->setStyleSheet(QStringLiteral("#problemCard { background: %1; border-radius: 6px; }").arg(fill.name(QColor::HexArgb)));
            auto *cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(8, 8, 8, 8);
            cardLayout->setSpacing(2);
            auto *line = new QLabel(T(QStringLiteral("Line %@"), QString::number(problem.line)), card);
            QFont lineFont = captionFont(line->font());
            lineFont.setWeight(QFont::DemiBold);
            line->setFont(lineFont);
            cardLayout->addWidget(line);
            auto *message = new QLabel(problem.message, card);
            message->setWordWrap(true);
            cardLayout->addWidget(message);
            // A problem that comes without values gets no third line, so its card ends with the
            // message.
            if (!problem.values.isEmpty()) {
                auto *values = new QLabel(card);
                values->setFont(monoCaptionFont(font()));
                setTextColor(values, colors.tertiaryLabel);
                const QString joined = problem.values.join(QStringLiteral(" · "));
                // Cut at a fixed 900 pixels, since the new label has no real width yet. The
                // tooltip keeps the joined values in full.
                values->setText(values->fontMetrics().elidedText(joined, Qt::ElideRight, 900));
                values->setToolTip(joined);
                cardLayout->addWidget(values);
            }
            m_outcomeLayout->addWidget(card);
        }
    }
    // Takes up the spare height, so that a short result stays at the top of the page instead of
    // being spread over it.
    m_outcomeLayout->addStretch(1);
}

// Brings the prompt in line with isNaming() on each redraw. An open prompt is only updated;
// opening it and moving the focus to the name field happen once, so typing is not interrupted by
// the redraws it causes.
void ImportDialogView::refreshNaming()
{
    if (!m_model.isNaming()) {
        if (m_prompt->isVisible())
            m_prompt->hide();
        return;
    }
    // The last argument, which the export dialog takes from its model, is fixed here, so an
    // unsuitable name is reported only through the problem text.
    m_prompt->display(m_model.newName(), m_model.namingProblem(), true);
    if (!m_prompt->isVisible()) {
        m_prompt->open();
        m_prompt->nameField()->setFocus();
    }
}

} // namespace brevastol

#include "moc_ImportDialogView.cpp"
