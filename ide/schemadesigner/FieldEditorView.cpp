/*
 * Builds the modal sheet for editing the fields of one table and keeps its widgets in step with a
 * FieldEditorModel. A user's edit calls a setter or action on the model, and the model's changed
 * signal runs refresh(), which writes the model's state back into the widgets. Those write-backs
 * use signal blockers or rely on signals that only user input fires, so they do not return as
 * edits. The make functions and fillMenus() create the widgets refresh() dereferences, so they run
 * in the constructor before the first refresh. Escape and the window's close button also go
 * through the model, which ends the sheet by calling dismiss().
 */
#include "schemadesigner/FieldEditorView.h"

#include "Data/DatabaseSession.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/ElidedText.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Transfer/ExportDialogModel.h"
#include "Transfer/Import/ImportDialogModel.h"
#include "Transfer/Import/ImportProfileShelf.h"
#include "Transfer/Views/ExportDialogView.h"
#include "Transfer/Views/ImportDialogView.h"
#include "schemadesigner/FieldBlocks.h"
#include "schemadesigner/FieldEditorComputedBlock.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/FieldMarks.h"
#include "schemadesigner/SettingsBlock.h"
#include "workspace/ProjectWorkspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using ReportViewKit::Tone;

QLabel *help(const QString &text)
{
    QLabel *label = ReportViewKit::label(text, LookFont::TextStyle::caption, Tone::tertiary);
    label->setWordWrap(true);
    return label;
}

// A label on the leading side and its control on the trailing side.
QHBoxLayout *labelledRow(const QString &title, QWidget *control, QLabel **label = nullptr)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *text = new QLabel(title);
    text->setBuddy(control);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(control);
    // The caller gets the label back when it has to hide or change it later, as the "Decimal
    // places" row does.
    if (label)
        *label = text;
    return row;
}

// The import or export dialog over the field editor, with the model it draws kept alive
// until the view has gone.
class TransferHost : public QDialog {
public:
    TransferHost(QWidget *parent, const QString &title) : QDialog(parent)
    {
        setWindowModality(Qt::WindowModal);
        setWindowTitle(title);
        // Closing destroys the host, which turns the editor's m_transfer pointer null and lets
        // openTransfer() open another dialog.
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The view is deleted here because members are destroyed before the QWidget base deletes its
    // children. Left to the base, the view would outlive m_keepAlive and refer to a dialog model
    // already gone.
    ~TransferHost() override { delete m_view; }

    // Call once, after construction. The layout makes the view a child of this dialog, and
    // keepAlive holds whatever the view refers to without this class knowing its type.
    void hold(QWidget *view, std::shared_ptr<void> keepAlive)
    {
        m_view = view;
        m_keepAlive = std::move(keepAlive);
        layout()->addWidget(view);
        resize(sizeHint());
    }

private:
    QWidget *m_view = nullptr;
    std::shared_ptr<void> m_keepAlive;
};

} // namespace

FieldEditorView::FieldEditorView(ProjectWorkspace &workspace, const FieldEditorRequest &request, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_request(request)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Edit Field"));
    // The model must exist before the calls below, since makeDetail(), makeStrip() and
    // makeAccessory() build parts that use it. It is a child of the dialog, and its callback is
    // the route by which the sheet closes.
    m_model = new FieldEditorModel(workspace, request.tableID, request.fieldID, request.isNew, [this] { dismiss(); }, this);

    m_masterDetail = new EditorMasterDetail(QStringLiteral("Add a field"), QStringLiteral("Remove the chosen field"), 220,
                                            nullptr, [this] { m_model->removeField(); },
                                            QStringLiteral("More with this field"), makeDetail());
    // Needs m_masterDetail, whose menus it fills, and sets the move actions that refresh() enables
    // or disables.
    fillMenus();

    // Only a new field gets a "Keep field" button; an existing one is edited without a primary
    // title.
    const std::optional<QString> primary =
        request.isNew ? std::optional<QString>(QStringLiteral("Keep field")) : std::nullopt;
    m_shell = new EditorShell(m_model->symbol(), m_model->title(), m_model->subtitle(), EditorTint::schema(),
                              m_model->footer(), primary, true, [this] { m_model->keep(); }, [this] { m_model->close(); },
                              makeStrip(), m_masterDetail, makeAccessory());
    // May be null if the shell has no such tile; refresh() then skips the symbol.
    m_symbolTile = m_shell->findChild<EditorSymbolTile *>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // An invalid id means the list lost its selection. The row of the model's current field is
    // selected again, so the list and the detail side do not disagree.
    connect(m_masterDetail, &EditorMasterDetail::selectionChanged, this, [this](const QVariant &id) {
        if (id.isValid())
            m_model->choose(id.toString());
        else
            m_masterDetail->setSelection(m_model->fieldID());
    });
    // Connected before open(), so a signal sent while opening is not missed. The refresh() after
    // open() fills the widgets even if none was sent.
    connect(m_model, &FieldEditorModel::changed, this, &FieldEditorView::refresh);
    // Whatever holds the focus now shows the newly chosen field, not the one before.
    connect(m_model, &FieldEditorModel::fieldChosen, this, [this] {
        // refresh() leaves a focused name or note alone, so this handler is what replaces their
        // text when the field changes under the focus. Setting the text in code does not fire
        // textEdited, so the name is not sent back to the model.
        m_name->setText(m_model->typedName());
        const std::optional<Field> field = m_model->currentField();
        // Unlike textEdited, textChanged also fires for changes made in code. Unblocked, loading
        // the new field's note would call setNote() as if the user had typed it.
        const QSignalBlocker quiet(m_note);
        m_note->setPlainText(field ? field->note.value_or(QString()) : QString());
        m_computed->refresh();
    });
    m_model->open();
    refresh();
    resize(sheetWidth, sheetHeight);
}

// The model is a child of the dialog and is deleted only by the base destructor, after this body.
// If the transfer dialog has already closed, the guarded pointer is null and the delete does
// nothing.
FieldEditorView::~FieldEditorView()
{
    // The transfer dialog goes before the model its finishing reaches.
    delete m_transfer.data();
}

// Only the empty strip with its layout is made here; refreshStrip() supplies the contents.
QWidget *FieldEditorView::makeStrip()
{
    m_strip = new QWidget;
    m_strip->setFixedHeight(40);
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    return m_strip;
}

// Rebuilds the strip from nothing on each refresh: the caption, then either the column's values or
// one text saying why there are none.
void FieldEditorView::refreshStrip()
{
    // The cast holds because makeStrip() installs a QHBoxLayout and nothing here replaces it.
    auto *row = static_cast<QHBoxLayout *>(m_strip->layout());
    // A layout item does not own its widget, so both are deleted. takeAt(0) returns null once the
    // row is empty, which ends the loop.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addWidget(ReportViewKit::label(QStringLiteral("In this column"), LookFont::TextStyle::caption, Tone::tertiary));
    const QStringList &values = m_model->columnValues();
    if (values.isEmpty()) {
        QLabel *empty = ReportViewKit::label(m_model->columnEmptyText(), LookFont::TextStyle::callout, Tone::tertiary);
        row->addWidget(empty, 1);
        return;
    }
    const QFont mono = LookFont::monospaced(LookFont::style(LookFont::TextStyle::callout).size).qfont();
    for (const QString &value : values) {
        auto *text = new ElidedText(value);
        text->setFont(mono);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // With the low minimum and equal stretch, long values give way and share the width instead
        // of forcing the sheet wider.
        text->setMinimumWidth(10);
        row->addWidget(text, 1);
    }
}

QStringList FieldEditorView::stripTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_strip->layout()->count(); ++i) {
        QWidget *widget = m_strip->layout()->itemAt(i)->widget();
        if (const auto *label = qobject_cast<QLabel *>(widget))
            texts.append(label->text());
        else if (const auto *elided = qobject_cast<ElidedText *>(widget))
            texts.append(elided->text());
    }
    return texts;
}

// Without a database this returns null and m_import and m_export stay null, so users of
// importButton() and exportButton() must allow for that.
QWidget *FieldEditorView::makeAccessory()
{
    if (!m_model->hasDatabase())
        return nullptr;
    auto *accessory = new QWidget;
    auto *row = new QHBoxLayout(accessory);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_import = ReportViewKit::symbolButton(QStringLiteral("square.and.arrow.down"), m_model->importHelp());
    m_export = ReportViewKit::symbolButton(QStringLiteral("square.and.arrow.up"), m_model->exportHelp());
    row->addWidget(m_import);
    row->addWidget(m_export);
    connect(m_import, &QToolButton::clicked, this, [this] { openTransfer(true); });
    connect(m_export, &QToolButton::clicked, this, [this] { openTransfer(false); });
    return accessory;
}

void FieldEditorView::openTransfer(bool importing)
{
    // One transfer at a time: a second request while a dialog is open is ignored.
    if (m_transfer)
        return;
    // Both are checked before the host is created, so with no session or no table nothing is
    // shown.
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    const std::optional<Table> table = m_model->table();
    if (!session || !table)
        return;
    auto *host = new TransferHost(this, importing ? QStringLiteral("Import") : QStringLiteral("Export"));
    // The view that calls this is owned by the host, so the raw pointer is valid whenever the view
    // can use it.
    const auto dismiss = [host] { host->accept(); };
    if (importing) {
        // The import may report its result after the editor is gone; the guarded pointer then
        // reads null and the report is dropped.
        QPointer<FieldEditorModel> model(m_model);
        auto dialogModel = std::make_shared<ImportDialogModel>(*session, table->name, ImportProfileShelf::none(), nullptr,
                                                               std::nullopt, [model](const ImportResult &) {
                                                                   if (model)
                                                                       model->importFinished();
                                                               });
        // The dialog model is given the session by dereference, so the pair keeps both alive for
        // as long as the host. A pair destroys its second member first, so the dialog model goes
        // before the session.
        host->hold(new ImportDialogView(*dialogModel, dismiss),
                   std::make_shared<std::pair<std::shared_ptr<DatabaseSession>, std::shared_ptr<ImportDialogModel>>>(
                       session, dialogModel));
    } else {
        // An export does not alter the table, so its completion callback has nothing to tell the
        // field editor.
        auto dialogModel = std::make_shared<ExportDialogModel>(*session, table->name, QList<RecordPointer>(), nullptr,
                                                               std::nullopt, [](bool) {});
        host->hold(new ExportDialogView(*dialogModel, true, dismiss),
                   std::make_shared<std::pair<std::shared_ptr<DatabaseSession>, std::shared_ptr<ExportDialogModel>>>(
                       session, dialogModel));
    }
    m_transfer = host;
    // open() returns at once instead of waiting for the dialog, so m_transfer has to be what tells
    // later calls that it is still showing.
    host->open();
}

// Page 0 is the empty state and page 1 the field's blocks. refresh() selects them by these
// numbers, so the order of the addWidget() calls matters.
QWidget *FieldEditorView::makeDetail()
{
    m_detailStack = new QStackedWidget;
    auto *none = new EmptyStateView;
    none->setContent(QStringLiteral("tablecells"), QStringLiteral("No field chosen"), QString());
    m_detailStack->addWidget(none);

    m_blocks = new QWidget;
    auto *column = new QVBoxLayout(m_blocks);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(0);
    column->addWidget(new SettingsBlock(QStringLiteral("What it is"), makeWhatItIs()));
    column->addWidget(new SettingsBlock(QStringLiteral("Rules"), makeRules()));
    m_computed = new FieldEditorComputedBlock(*m_model);
    column->addWidget(new SettingsBlock(QStringLiteral("Computed"), m_computed));
    m_note = new QPlainTextEdit;
    m_note->setPlaceholderText(QStringLiteral("Shown in code completion and in the designer"));
    m_note->setTabChangesFocus(true);
    // For a plain text document, size().height() counts lines, not pixels, so it can be clamped to
    // between 2 and 4 lines and multiplied by the line spacing. A one-line note gets room for 2
    // lines; a note of 7 lines gets 4 and scrolls. The frame and document margins are added so
    // that the last line is not cut off.
    const auto fitNote = [this] {
        const int lines = std::clamp(int(m_note->document()->size().height()), 2, 4);
        m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * lines + 2 * m_note->frameWidth()
                               + int(m_note->document()->documentMargin() * 2));
    };
    connect(m_note, &QPlainTextEdit::textChanged, this, [this, fitNote] {
        fitNote();
        m_model->setNote(m_note->toPlainText());
    });
    fitNote();
    column->addWidget(new SettingsBlock(QStringLiteral("Note"), m_note));
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The blocks sit inside the scroll area, so refresh() can disable them for a system-managed
    // field while the area itself still scrolls.
    scroll->setWidget(m_blocks);
    m_detailStack->addWidget(scroll);
    return m_detailStack;
}

QWidget *FieldEditorView::makeWhatItIs()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_name = new QLineEdit;
    m_name->setFixedWidth(240);
    layout->addLayout(labelledRow(QStringLiteral("Name"), m_name));

    m_type = new QComboBox;
    m_type->setFixedWidth(240);
    // Each item carries its type's case as data. Both the activated handler and refresh()
    // translate through that data, so the order of the list does not matter.
    for (FieldType type : FieldType::allCases())
        m_type->addItem(SymbolImage::icon(type.symbol()), type.displayName(), int(FieldType::Case(type)));
    layout->addLayout(labelledRow(QStringLiteral("Type"), m_type));

    m_scaleRow = new QWidget;
    auto *scaleLayout = new QHBoxLayout(m_scaleRow);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->setSpacing(10);
    m_scale = new QSpinBox;
    m_scale->setRange(0, FieldEditorModel::scaleMaximum);
    m_scaleSample = ReportViewKit::label(QString(), LookFont::TextStyle::callout, Tone::secondary);
    scaleLayout->addWidget(m_scale);
    scaleLayout->addWidget(m_scaleSample);
    // The label lies outside m_scaleRow, so it is fetched separately; refresh() has to hide both
    // for types without decimal places.
    auto *scaleRow = labelledRow(QStringLiteral("Decimal places"), m_scaleRow, &m_scaleLabel);
    layout->addLayout(scaleRow);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setTypedName(text); });
    // Fires on Return or when the focus leaves. The text is handed over and committed, then read
    // back, so the box shows the name the model settled on even if it differs from what was typed.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        m_model->setTypedName(m_name->text());
        m_model->commitName();
        m_name->setText(m_model->typedName());
    });
    // activated fires only for a choice made by the user, so setting the index in refresh() does
    // not call changeType().
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_model->changeType(FieldType(FieldType::Case(m_type->itemData(index).toInt()))); });
    // valueChanged also fires when code sets the value, which is why refresh() blocks the spin
    // box's signals.
    connect(m_scale, &QSpinBox::valueChanged, this, [this](int value) { m_model->changeScale(value); });
    return content;
}

QWidget *FieldEditorView::makeRules()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_required = new QCheckBox(QStringLiteral("Required"));
    layout->addWidget(m_required);
    layout->addWidget(help(QStringLiteral("A record cannot be saved while this is empty.")));
    layout->addSpacing(6);
    m_unique = new QCheckBox(QStringLiteral("Unique"));
    layout->addWidget(m_unique);
    m_uniqueHelp = help(QString());
    layout->addWidget(m_uniqueHelp);
    layout->addSpacing(6);
    m_indexed = new QCheckBox(QStringLiteral("Indexed"));
    layout->addWidget(m_indexed);
    layout->addWidget(help(QStringLiteral("Finding by this field stays fast as the table grows. Costs a little on every "
                                          "write, so it is for the fields that are searched, not for all of them.")));
    // clicked, unlike toggled, is not sent by setChecked(), so refresh() can set these three boxes
    // without a blocker.
    connect(m_required, &QCheckBox::clicked, this, [this](bool on) { m_model->setRequired(on); });
    connect(m_unique, &QCheckBox::clicked, this, [this](bool on) { m_model->setUnique(on); });
    connect(m_indexed, &QCheckBox::clicked, this, [this](bool on) { m_model->setIndexed(on); });
    return content;
}

void FieldEditorView::fillMenus()
{
    QMenu *adding = m_masterDetail->addingMenu();
    m_addField = new QAction(QStringLiteral("Field"), this);
    // Both the main Return key and the keypad's Enter are accepted with Ctrl.
    m_addField->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    m_addField->setShortcutContext(Qt::WindowShortcut);
    connect(m_addField, &QAction::triggered, this, [this] { m_model->addFields({FieldEditorModel::plainBlueprint()}); });
    adding->addAction(m_addField);
    // Reachable by its keys while the menu is closed, too.
    addAction(m_addField);
    adding->addSeparator();
    // The block is copied into the handler because the loop's reference is gone by the time the
    // entry is chosen.
    for (const FieldBlocks::Block &block : FieldBlocks::blocks()) {
        QAction *entry = adding->addAction(SymbolImage::icon(block.symbol), FieldBlocks::menuTitle(block), this,
                                           [this, block] { m_model->addFields(block.fields); });
        entry->setObjectName(block.name);
    }
    QMenu *more = m_masterDetail->moreMenu();
    more->addAction(QStringLiteral("Duplicate"), this, [this] { m_model->duplicateField(); });
    more->addSeparator();
    // The argument is an offset in the field order: -1 is one place up and 1 is one place down.
    // refresh() asks canMove() with the same values.
    m_moveUp = more->addAction(QStringLiteral("Move up"), this, [this] { m_model->moveField(-1); });
    m_moveDown = more->addAction(QStringLiteral("Move down"), this, [this] { m_model->moveField(1); });
}

void FieldEditorView::refreshList()
{
    const std::optional<Table> table = m_model->table();
    const QList<Field> fields = table ? table->visibleFields() : QList<Field>();
    // A signature of everything a row displays: id, name, type and mark symbols, with \x1f between
    // parts and \x1e after each field. A required and indexed field adds "asterisk" and "key"
    // after its type. If only the note changes, the signature stays equal and the rows are kept.
    QString shape;
    for (const Field &field : fields) {
        shape += field.id + QLatin1Char('\x1f') + field.name + QLatin1Char('\x1f') + field.type.rawValue();
        for (const FieldMarks::Mark &mark : FieldMarks::marks(field))
            shape += QLatin1Char('\x1f') + mark.symbol;
        shape += QLatin1Char('\x1e');
    }
    QListWidget *list = m_masterDetail->list();
    if (shape != m_listShape) {
        m_listShape = shape;
        // Clearing and refilling would otherwise send out selection changes for rows that are only
        // being replaced.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const Field &field : fields) {
            QListWidgetItem *item = m_masterDetail->addRow(field.name, field.id, field.type.symbol());
            // The marks ride on the row's trailing end; clicks go through to the list.
            auto *marksRow = new QWidget;
            marksRow->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *marksLayout = new QHBoxLayout(marksRow);
            marksLayout->setContentsMargins(0, 0, 8, 0);
            marksLayout->addStretch(1);
            marksLayout->addWidget(new FieldMarks(field), 0, Qt::AlignVCenter);
            list->setItemWidget(item, marksRow);
        }
    }
    // Runs even when the rows were kept, because the chosen field can change without changing the
    // signature.
    m_masterDetail->setSelection(m_model->fieldID());
    // The marks are painted pixmaps and do not follow the selection by themselves. The selected
    // row's marks take the highlighted text colour and the others the pale label colour.
    const QColor quiet = LookColors::from(list->palette()).tertiaryLabel;
    const QColor chosen = list->palette().color(QPalette::HighlightedText);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (auto *marks = list->itemWidget(item) ? list->itemWidget(item)->findChild<FieldMarks *>() : nullptr)
            marks->setColor(item->isSelected() ? chosen : quiet);
    }
}

QStringList FieldEditorView::listedFields() const
{
    QStringList names;
    for (int row = 0; row < m_masterDetail->list()->count(); ++row)
        names.append(m_masterDetail->list()->item(row)->text());
    return names;
}

// Header, list and strip are updated whether or not a field is chosen. Without one, the function
// stops after showing the empty page, and the hidden blocks keep their old values until a field is
// chosen.
void FieldEditorView::refresh()
{
    const std::optional<Field> field = m_model->currentField();
    m_shell->titleLabel()->setText(m_model->title());
    m_shell->setSubtitle(m_model->subtitle());
    m_shell->setFooter(m_model->footer());
    // A tile is swapped for a new one when the symbol differs. replaceWidget() returns the old
    // layout item, which then belongs to the caller, and leaves the old widget alive, so both are
    // deleted. If no layout is found or the swap fails, the new tile is discarded and the old one
    // stays.
    if (m_symbolTile && static_cast<EditorSymbolTile *>(m_symbolTile)->symbol() != m_model->symbol()) {
        auto *tile = new EditorSymbolTile(m_model->symbol(), EditorTint::schema());
        if (QLayout *header = m_symbolTile->parentWidget() ? m_symbolTile->parentWidget()->layout() : nullptr) {
            if (QLayoutItem *replaced = header->replaceWidget(m_symbolTile, tile)) {
                delete replaced;
                delete m_symbolTile;
                m_symbolTile = tile;
            } else {
                delete tile;
            }
        } else {
            delete tile;
        }
    }
    refreshList();
    m_masterDetail->removeButton()->setEnabled(m_model->canRemove());
    m_moveUp->setEnabled(m_model->canMove(-1));
    m_moveDown->setEnabled(m_model->canMove(1));
    refreshStrip();

    m_detailStack->setCurrentIndex(field ? 1 : 0);
    if (!field)
        return;
    m_blocks->setEnabled(!field->isSystemManaged());
    // Skipped while the user is typing, since setting the text would move the cursor. The
    // fieldChosen and editingFinished handlers bring a focused box up to date.
    if (!m_name->hasFocus() && m_name->text() != m_model->typedName())
        m_name->setText(m_model->typedName());
    {
        const QSignalBlocker quiet(m_type);
        m_type->setCurrentIndex(m_type->findData(int(FieldType::Case(field->type))));
    }
    const bool scaled = field->type == FieldType::decimal || field->type == FieldType::amount;
    m_scaleRow->setVisible(scaled);
    m_scaleLabel->setVisible(scaled);
    {
        // Without this, showing another field's scale would reach changeScale() as if the user had
        // set it.
        const QSignalBlocker quiet(m_scale);
        m_scale->setValue(int(field->scale));
    }
    m_scaleSample->setText(QStringLiteral("shows ") + FieldEditorModel::sampleText(*field));
    m_required->setChecked(field->required);
    m_unique->setChecked(field->unique);
    m_unique->setEnabled(!field->isComputed());
    m_uniqueHelp->setText(field->isComputed()
                              ? QStringLiteral("A field that works itself out cannot also be unique.")
                              : QStringLiteral("No two records may hold the same value. Existing duplicates stop the "
                                               "change when the application next runs."));
    m_indexed->setChecked(field->indexed);
    const QString note = field->note.value_or(QString());
    // The focus check protects typing in progress, and the comparison avoids resetting the cursor
    // and undo history when the text already matches.
    if (!m_note->hasFocus() && m_note->toPlainText() != note) {
        const QSignalBlocker quiet(m_note);
        m_note->setPlainText(note);
    }
    m_computed->refresh();
}

// Return in a name or number field commits that field and leaves the sheet open.
static bool isReturnInLineField(const QKeyEvent &key, const QWidget *focus)
{
    const bool isReturn = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Requiring no modifiers leaves Ctrl+Return free for the action that adds a field. With no
    // focused widget the cast gives null and the answer is false.
    return isReturn && key.modifiers() == Qt::NoModifier && qobject_cast<const QLineEdit *>(focus);
}

bool FieldEditorView::event(QEvent *event)
{
    // The sheet's Return shortcut (its default button) would take the key before the field
    // sees it; claiming it here lets the key reach the field.
    if (event->type() == QEvent::ShortcutOverride && isReturnInLineField(*static_cast<QKeyEvent *>(event), focusWidget())) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

// A line edit passes Return on to its parent after finishing its edit. QDialog would then press
// the default button, so the key is consumed here.
void FieldEditorView::keyPressEvent(QKeyEvent *event)
{
    if (isReturnInLineField(*event, focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FieldEditorView::dismiss()
{
    // Set before done(), because closing the dialog can lead back into reject(), which must then
    // let the base class finish.
    m_dismissed = true;
    done(QDialog::Accepted);
}

// Before dismissal, a rejection only asks the model to close, and the sheet stays up until the
// model calls dismiss(). Afterwards it goes straight to QDialog, which avoids asking the model
// twice.
void FieldEditorView::reject()
{
    if (m_dismissed) {
        QDialog::reject();
        return;
    }
    m_model->close();
}

} // namespace brevastol

#include "moc_FieldEditorView.cpp"
