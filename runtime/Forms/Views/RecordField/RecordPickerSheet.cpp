/*
 * Runs a window-modal dialog on top of a picker model and keeps its table in step with that model.
 * present loads the model, fills the table and opens the dialog; typing in the search field hands
 * the text to the model and fills the table again. Table row n stands for rows().at(n) of the
 * model, so fill and selectionEdited have to work on the same list. The selection is kept in the
 * model by record id, and the table only mirrors it.
 */
#include "Forms/Views/RecordField/RecordPickerSheet.h"

#include "Kit/LookColors.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevastol {

RecordPickerSheet::RecordPickerSheet(RecordPickerSheetModel model, QWidget *parent)
    : QDialog(parent), m_model(std::move(model))
{
    setWindowTitle(m_model.table().name);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(480, 380);
    resize(560, 460);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(T(QStringLiteral("Search")));
    layout->addWidget(m_search);

    const QList<ListColumn> &extra = m_model.extraColumns();
    // Column 0 is taken by the label field, so extra column i sits at i + 1: two extra columns
    // make a table of three. The headings below follow the same order.
    m_table = new QTableWidget(0, int(extra.size()) + 1, this);
    QStringList headings{m_model.columnTitle(m_model.labelField())};
    for (const ListColumn &column : extra)
        headings.append(RecordPickerSheetModel::heading(column));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(m_table, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_status = new QLabel(this);
    m_status->setFont(TransferViewStyle::captionFont(font()));
    TransferViewStyle::setTextColor(m_status, LookColors::from(palette()).secondaryLabel);
    bottom->addWidget(m_status);
    bottom->addStretch(1);
    auto *cancel = new QPushButton(T(QStringLiteral("Cancel")), this);
    // Push buttons in a QDialog are auto-default, so without this Cancel would take over Return
    // from "Choose" while it has the focus.
    cancel->setAutoDefault(false);
    m_choose = new QPushButton(T(QStringLiteral("Choose")), this);
    m_choose->setDefault(true);
    bottom->addWidget(cancel);
    bottom->addWidget(m_choose);
    layout->addLayout(bottom);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setSearchText(text);
        fill();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &RecordPickerSheet::selectionEdited);
    // The press that starts a double click has already selected the row, so selectionEdited has
    // told the model about it before this runs.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { chooseSelected(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, &RecordPickerSheet::chooseSelected);
}

void RecordPickerSheet::present()
{
    // Loading comes first so that the dialog appears with its rows in place. open() returns at
    // once, which lets the focus move to the search field while the sheet is up.
    load();
    open();
    m_search->setFocus(Qt::OtherFocusReason);
}

void RecordPickerSheet::load()
{
    m_model.load();
    fill();
}

void RecordPickerSheet::fill()
{
    // Emptying and refilling the table changes its selection. Without the blocker, selectionEdited
    // would write those passing states into the model and lose the selection that is restored
    // below.
    const QSignalBlocker quiet(m_table);
    const QList<RecordPointer> &rows = m_model.rows();
    const QList<ListColumn> &extra = m_model.extraColumns();
    m_table->clearContents();
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        BrevastolRecord &record = *rows.at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(m_model.text(record, m_model.labelField())));
        for (int column = 0; column < extra.size(); ++column)
            m_table->setItem(row, column + 1, new QTableWidgetItem(m_model.text(record, extra.at(column).path)));
    }
    m_table->clearSelection();
    if (const std::optional<int> selected = m_model.selectedRow()) {
        m_table->selectRow(*selected);
        m_table->scrollToItem(m_table->item(*selected, 0));
    }
    m_status->setText(m_model.statusText());
    // selectionEdited cannot run while the table's signals are blocked, so the button has to be
    // brought up to date here as well.
    m_choose->setEnabled(m_model.selection().has_value());
}

void RecordPickerSheet::selectionEdited()
{
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    const QList<RecordPointer> &rows = m_model.rows();
    // Single selection of whole rows leaves at most one range, whose top row is the selected row.
    // The bounds check comes before rows.at, which needs a valid index.
    if (ranges.isEmpty() || ranges.first().topRow() >= rows.size())
        m_model.setSelection(std::nullopt);
    else
        m_model.setSelection(rows.at(ranges.first().topRow())->id());
    m_choose->setEnabled(m_model.selection().has_value());
}

void RecordPickerSheet::chooseSelected()
{
    // A selection kept from an earlier search whose record is no longer listed chooses nothing.
    if (m_model.chooseSelected())
        accept();
}

} // namespace brevastol

#include "moc_RecordPickerSheet.cpp"
