/*
 * Edits the buttons of a list: rows on the left, the settings of the chosen one on the right. User
 * input goes from the widgets to m_model, and refresh() brings the state back into the widgets.
 * Which button is chosen is stored in m_sheet, so the signal handlers ask for its index when they
 * run. The widgets must exist before refresh() is called, which is why the constructor builds
 * everything first and fills it last.
 */
#include "databrowser/RowActionDetail.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SymbolImage.h"
#include "databrowser/ListConfiguratorModel.h"
#include "databrowser/ListDetailKit.h"
#include "databrowser/SymbolPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The values are page indexes in m_what, so their order must match the order in which makeDetail()
// adds the pages.
enum WhatPage { opensPage, asksPage, textPage, scriptPage };

// Appends a new page to the stack and returns its form. The page's index is simply the number of
// pages added before it, so the order of the calls matters.
QFormLayout *page(QStackedWidget *stack)
{
    auto *holder = new QWidget(stack);
    auto *form = new QFormLayout(holder);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    stack->addWidget(holder);
    return form;
}

const QString windowsFooter = QStringLiteral(
    "These three are windows the runtime brings, so a built application opens them for your customer. There is "
    "nothing to set up: no form to point at and no script to write.");

} // namespace

// The panel and its model work on the same sheet, held here by reference, so the sheet must
// outlive the panel.
RowActionDetail::RowActionDetail(ListConfiguratorModel &sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet), m_model(sheet)
{
    m_detail = new QStackedWidget;
    m_emptyPage = new QWidget(m_detail);
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    m_empty = new EmptyStateView(m_emptyPage);
    emptyLayout->addWidget(m_empty, 1);
    auto *emptyButtons = new QHBoxLayout;
    emptyButtons->addStretch(1);
    m_addStandard = new QPushButton(QStringLiteral("Add the usual three \u2014 New, Duplicate, Delete"), m_emptyPage);
    m_addScript = new QPushButton(QStringLiteral("Add a button that runs a script of my own"), m_emptyPage);
    emptyButtons->addWidget(m_addStandard);
    emptyButtons->addWidget(m_addScript);
    emptyButtons->addStretch(1);
    emptyLayout->addLayout(emptyButtons);
    emptyLayout->addSpacing(24);
    // The empty page takes index 0 and the settings index 1; refresh() selects the settings by
    // that number.
    m_detail->addWidget(m_emptyPage);
    m_detail->addWidget(makeDetail());

    m_pane = new EditorMasterDetail(QStringLiteral("Add button"), QStringLiteral("Remove the chosen button"), 210,
                                    nullptr, [this] { m_model.removeChosen(); }, std::nullopt, m_detail, this);
    m_pane->setMovingRows([this](int from, int to) { m_model.moveAction(from, to); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);

    // Each kind gets its own menu entry. The kind is captured by value because the loop variable
    // is gone by the time the entry is clicked.
    for (const RowAction::Kind kind : RowAction::Kind::allCases())
        m_pane->addingMenu()->addAction(SymbolImage::icon(kind.defaultSymbol()), RowActionDetailModel::menuTitle(kind),
                                        this, [this, kind] { m_model.add(kind); });
    // An invalid id means that no row is selected and clears the choice in the sheet. refresh()
    // blocks this signal while it rebuilds the rows, so only changes from outside that block
    // arrive here.
    connect(m_pane, &EditorMasterDetail::selectionChanged, this, [this](const QVariant &id) {
        ListDetailKit::showChoice(*m_pane);
        m_sheet.setChosenAction(id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt);
    });
    connect(m_addStandard, &QPushButton::clicked, this, [this] { m_model.addStandard(); });
    connect(m_addScript, &QPushButton::clicked, this, [this] { m_model.add(RowAction::Kind::script); });
    refresh();
}

QWidget *RowActionDetail::makeDetail()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 14, 18, 14);
    stack->setSpacing(14);

    // section() sets this pointer to the box it creates. The second call overwrites it, so the
    // first box has to be in the layout and filled by then.
    QWidget *box = nullptr;
    QFormLayout *button = ListDetailKit::section(content, QStringLiteral("The button"), &box);
    stack->addWidget(box);
    m_title = new QLineEdit(box);
    button->addRow(QStringLiteral("Title"), m_title);
    auto *symbolRow = new QWidget(box);
    auto *symbolLayout = new QHBoxLayout(symbolRow);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->setSpacing(8);
    m_symbol = new QPushButton(symbolRow);
    m_symbolBack = new QToolButton(symbolRow);
    m_symbolBack->setAutoRaise(true);
    m_symbolBack->setIcon(SymbolImage::icon(QStringLiteral("arrow.uturn.backward")));
    m_symbolBack->setToolTip(QStringLiteral("Back to the kind's own symbol"));
    symbolLayout->addWidget(m_symbol);
    symbolLayout->addWidget(m_symbolBack);
    symbolLayout->addStretch(1);
    button->addRow(QStringLiteral("Symbol"), symbolRow);
    auto *showsRow = new QWidget(box);
    auto *showsLayout = new QHBoxLayout(showsRow);
    showsLayout->setContentsMargins(0, 0, 0, 0);
    showsLayout->setSpacing(14);
    m_inBar = new QCheckBox(QStringLiteral("Button bar"), showsRow);
    m_inMenu = new QCheckBox(QStringLiteral("Right-click menu"), showsRow);
    showsLayout->addWidget(m_inBar);
    showsLayout->addWidget(m_inMenu);
    showsLayout->addStretch(1);
    button->addRow(QStringLiteral("Shows in"), showsRow);

    QFormLayout *what = ListDetailKit::section(content, QStringLiteral("What it does"), &box, &m_whatFooter);
    stack->addWidget(box);
    m_what = new QStackedWidget(box);
    what->addRow(m_what);
    // The four page() calls from here on create the pages in the order of WhatPage: opens 0, asks
    // 1, text 2, script 3.
    m_opens = new QComboBox;
    page(m_what)->addRow(QStringLiteral("Opens"), m_opens);
    m_asks = new QCheckBox(QStringLiteral("Ask first"));
    page(m_what)->addRow(m_asks);
    m_explanation = ListDetailKit::note(QString(), this, false, false);
    page(m_what)->addRow(m_explanation);
    // Kept in a variable because this page has several rows; another page() call would start a new
    // page.
    QFormLayout *script = page(m_what);
    // The validator set below takes letters, decimal digits, underscores, spaces and tabs, so
    // "send 2" can be typed but "a/b" cannot. An empty field is accepted as well.
    m_scriptName = new QLineEdit;
    m_scriptName->setPlaceholderText(QStringLiteral("sendReminder"));
    // The name becomes part of a file name.
    m_scriptName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\p{L}\\p{Nd}_ \\t]*")), m_scriptName));
    script->addRow(QStringLiteral("Name"), m_scriptName);
    m_needsSelection = new QCheckBox(QStringLiteral("Needs a selected row"));
    script->addRow(m_needsSelection);
    m_scriptRow = new QWidget;
    auto *scriptLayout = new QHBoxLayout(m_scriptRow);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    scriptLayout->setSpacing(8);
    m_scriptSymbol = new QLabel(m_scriptRow);
    m_write = new QPushButton(m_scriptRow);
    scriptLayout->addWidget(m_scriptSymbol);
    scriptLayout->addWidget(m_write);
    scriptLayout->addStretch(1);
    m_scriptLabel = new QLabel(QStringLiteral("Script"));
    script->addRow(m_scriptLabel, m_scriptRow);
    stack->addStretch(1);

    // Looked up anew for each signal, so an edit goes to the button chosen at that moment even
    // after rows were moved or removed. With nothing chosen the model is handed -1.
    const auto index = [this] { return m_model.chosenIndex().value_or(-1); };
    // textEdited, clicked and activated are emitted for user input, not for setText(),
    // setChecked() or setCurrentIndex(). That lets refresh() fill these widgets without writing
    // the values back into the model. A handler on textChanged or toggled would break this.
    connect(m_title, &QLineEdit::textEdited, this, [this, index](const QString &text) { m_model.setTitle(index(), text); });
    connect(m_symbol, &QPushButton::clicked, this, &RowActionDetail::chooseSymbol);
    connect(m_symbolBack, &QToolButton::clicked, this, [this, index] { m_model.setSymbol(index(), std::nullopt); });
    connect(m_inBar, &QCheckBox::clicked, this, [this, index](bool on) { m_model.setInBar(index(), on); });
    connect(m_inMenu, &QCheckBox::clicked, this, [this, index](bool on) { m_model.setInMenu(index(), on); });
    // Row 0 is the "Nothing" entry and stands for no form; from row 1 on the entry's text is the
    // form name itself.
    connect(m_opens, &QComboBox::activated, this, [this, index](int row) {
        m_model.setFormName(index(), row == 0 ? std::nullopt : std::optional<QString>(m_opens->itemText(row)));
    });
    connect(m_asks, &QCheckBox::clicked, this, [this, index](bool on) { m_model.setAsks(index(), on); });
    connect(m_scriptName, &QLineEdit::textEdited, this,
            [this, index](const QString &text) { m_model.renameScript(text, index()); });
    connect(m_needsSelection, &QCheckBox::clicked, this,
            [this, index](bool on) { m_model.setNeedsSelection(index(), on); });
    connect(m_write, &QPushButton::clicked, this, [this, index] { m_model.writeAndOpen(index()); });

    // The scroll area takes ownership of the content. Being resizable, it stretches the content to
    // the available width and scrolls when the height is too small.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

void RowActionDetail::chooseSymbol()
{
    const std::optional<qsizetype> index = m_model.chosenIndex();
    if (!index)
        return;
    // The picker works on a copy, so a dialog that ends without a result leaves the button as it
    // was. The value is empty for a button that uses its kind's symbol.
    std::optional<QString> symbol = m_model.actions()[*index].symbolName;
    if (SymbolPicker::choose(symbol, this))
        m_model.setSymbol(*index, symbol);
}

// Brings rows, selection and settings in line with the model, and can be called after any change.
// It rebuilds the rows only when they differ and leaves a text field alone while the user is
// typing in it.
void RowActionDetail::refresh()
{
    // A local copy that lives to the end of the method; the reference to the chosen action further
    // down points into it.
    const QList<RowAction> actions = m_model.actions();
    const LookColors colors = LookColors::from(palette());
    {
        // Clearing and selecting rows would otherwise trigger the selectionChanged handler, which
        // would overwrite the choice in the sheet in the middle of the update.
        const QSignalBlocker quiet(m_pane);
        // A fingerprint of what the list shows: the accent colour, then six strings for each
        // button, so two buttons give 13. Whatever addRow() below depends on has to be in here, or
        // a change to it would not reach the screen. The kind counts because it decides the red of
        // a delete button, inBar because it decides the menu symbol.
        QStringList rows{colors.accent.name()};
        for (const RowAction &action : actions)
            rows << action.id.toString() << action.effectiveSymbol() << action.effectiveTitle() << m_model.rowNote(action)
                 << QString::number(int(action.kind)) << QString::number(action.inBar);
        // The rows are made again only when they change: a press on a row must find it
        // still there when the drag that moves it begins.
        if (rows != m_shownRows)
            m_pane->list()->clear();
        // With an unchanged fingerprint the loop runs over an empty list and the existing rows
        // stay. Otherwise all rows are added to the list just cleared.
        for (const RowAction &action : rows == m_shownRows ? QList<RowAction>() : actions)
            ListDetailKit::addRow(*m_pane, action.id, action.effectiveSymbol(),
                                  action.kind == RowAction::Kind::delete_ ? QColor(0xE5, 0x48, 0x4D) : colors.accent,
                                  action.effectiveTitle(), m_model.rowNote(action),
                                  action.inBar ? QString() : QStringLiteral("contextualmenu.and.cursorarrow"),
                                  QStringLiteral("Only in the right-click menu"));
        // Done even when the rows were kept, since the choice can change without them. The handler
        // that normally calls showChoice() is silenced here, so it is called directly.
        m_pane->setSelection(m_sheet.chosenAction() ? QVariant(*m_sheet.chosenAction()) : QVariant());
        ListDetailKit::showChoice(*m_pane);
        m_shownRows = rows;
    }
    const std::optional<qsizetype> index = m_model.chosenIndex();
    m_pane->removeButton()->setEnabled(index.has_value());
    if (!index) {
        // An empty list and a list without a choice share this page. Only the empty one offers the
        // two buttons for a quick start.
        if (actions.isEmpty())
            m_empty->setContent(QStringLiteral("square.grid.2x2"), QStringLiteral("No buttons yet"),
                                RowActionDetailModel::emptyDescription());
        else
            m_empty->setContent(QStringLiteral("square.grid.2x2"), QStringLiteral("Nothing chosen"),
                                QStringLiteral("Pick a button on the left, or click one under the list."));
        m_addStandard->setVisible(actions.isEmpty());
        m_addScript->setVisible(actions.isEmpty());
        m_detail->setCurrentWidget(m_emptyPage);
        // No position equals -1, so the next button chosen counts as a different one and its texts
        // are filled in even if a field has the focus.
        m_shownIndex = -1;
        return;
    }
    const RowAction &action = actions[*index];
    // Compares the position with the one shown by the previous call.
    const bool sameAction = m_shownIndex == *index;
    m_detail->setCurrentIndex(1);
    m_title->setPlaceholderText(action.kind.defaultTitle());
    // Setting the text moves the cursor to the end, which would disturb typing, so a focused field
    // is skipped while the same position is shown. Going from position 0 to 2 replaces the text
    // despite the focus. A button without a title of its own shows an empty field with the kind's
    // title as placeholder.
    if (m_title->text() != action.title.value_or(QString()) && (!m_title->hasFocus() || !sameAction))
        m_title->setText(action.title.value_or(QString()));
    m_symbol->setIcon(SymbolImage::icon(action.effectiveSymbol()));
    m_symbol->setText(action.effectiveSymbol());
    // There is something to go back to only if the button has a symbol of its own; the symbol
    // shown beside it may be the kind's.
    m_symbolBack->setVisible(action.symbolName.has_value());
    m_inBar->setChecked(action.inBar);
    m_inMenu->setChecked(action.inMenu);

    switch (action.kind) {
    case RowAction::Kind::new_:
    case RowAction::Kind::duplicate: {
        m_what->setCurrentIndex(opensPage);
        const QSignalBlocker quiet(m_opens);
        // Filled anew on each call, so it follows the sheet's current form names.
        m_opens->clear();
        m_opens->addItem(QStringLiteral("Nothing \u2014 add the row in place"));
        m_opens->addItems(m_sheet.formNames());
        // With the forms "Orders" and "Invoices", "Invoices" is found at row 2. A form name that
        // is not in the list gives -1: the box then shows no entry, and the name stays in the
        // action.
        m_opens->setCurrentIndex(action.formName ? m_opens->findText(*action.formName) : 0);
        m_whatFooter->setText(action.kind == RowAction::Kind::new_
                                  ? QStringLiteral("A new record belongs to the record this form shows before it is "
                                                   "saved, so the relationship is set for you.")
                                  : QStringLiteral("A copy leaves out the unique and the computed fields \u2014 a "
                                                   "copied invoice number would be refused by the database."));
        break;
    }
    case RowAction::Kind::delete_:
        m_what->setCurrentIndex(asksPage);
        m_asks->setChecked(action.asksBeforeDeleting());
        m_whatFooter->setText(QStringLiteral("The whole selection goes in one transaction, and onDeleting keeps its "
                                             "veto. Deleting is the one action nobody should trigger by aiming badly."));
        break;
    case RowAction::Kind::refresh:
        m_what->setCurrentIndex(textPage);
        m_explanation->setText(QStringLiteral("Reads the list again. Nothing to set."));
        m_whatFooter->clear();
        break;
    case RowAction::Kind::script: {
        m_what->setCurrentIndex(scriptPage);
        const QString name = action.scriptName.value_or(QString());
        // The same rule as for the title: a name being typed is not overwritten.
        if (m_scriptName->text() != name && (!m_scriptName->hasFocus() || !sameAction))
            m_scriptName->setText(name);
        m_needsSelection->setChecked(action.actsOnARow());
        // Without a script file the whole row is hidden. With one, the symbol and the button text
        // tell whether it already holds code.
        const bool hasFile = m_model.scriptFile(action).has_value();
        const bool hasCode = m_model.scriptHasCode(action);
        m_scriptLabel->setVisible(hasFile);
        m_scriptRow->setVisible(hasFile);
        m_scriptSymbol->setPixmap(QPixmap::fromImage(SymbolImage::image(
            hasCode ? QStringLiteral("curlybraces.square.fill") : QStringLiteral("curlybraces.square"), QSize(16, 16),
            hasCode ? colors.accent : colors.tertiaryLabel, devicePixelRatioF())));
        m_write->setText(hasCode ? QStringLiteral("Edit\u2026") : QStringLiteral("Write it\u2026"));
        m_whatFooter->setText(m_model.scriptFooter(action));
        break;
    }
    // Takes the kinds without a case of their own. A newly added kind also ends up here and gets
    // the text about the runtime's windows until it has its own case.
    default:
        m_what->setCurrentIndex(textPage);
        m_explanation->setText(RowActionDetailModel::explanation(action.kind));
        m_whatFooter->setText(windowsFooter);
        break;
    }
    // Each branch above sets or clears the footer, so no text is left over from the button shown
    // before. An empty footer is hidden.
    m_whatFooter->setVisible(!m_whatFooter->text().isEmpty());
    // Stored last, because the comparisons above need the position from the previous call.
    m_shownIndex = *index;
}

} // namespace brevastol

#include "moc_RowActionDetail.cpp"
