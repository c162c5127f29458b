/*
 * Edits the columns of a list: the list of columns on one side, a form for the chosen one on the
 * other. Widgets write straight to ListColumnDetailModel under the index chosen at that moment,
 * and refresh carries the model's state back into them. The chosen column itself lives in the
 * shared ListConfiguratorModel, known by its path. Since refresh may run while the user types or
 * drags, it blocks signals, leaves a focused field alone and rebuilds the rows only if they look
 * different.
 */
#include "databrowser/ListColumnDetail.h"

#include "FormModel/Look/FormBackground.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "databrowser/ListConfiguratorModel.h"
#include "databrowser/ListDetailKit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Matched by position with the labels Auto, Left, Center and Right of the alignment control, so
// both lists must keep the same order and length.
const QStringList alignmentValues{QStringLiteral("auto"), QStringLiteral("leading"), QStringLiteral("center"),
                                  QStringLiteral("trailing")};

// The way back from valueOf. "auto", like any text not listed, gives no alignment, which is how a
// column says that it has no choice of its own.
std::optional<ObjectAlignment> alignmentOf(const QString &value)
{
    if (value == QLatin1String("leading"))
        return ObjectAlignment::leading;
    if (value == QLatin1String("center"))
        return ObjectAlignment::center;
    if (value == QLatin1String("trailing"))
        return ObjectAlignment::trailing;
    return std::nullopt;
}

QString valueOf(const std::optional<ObjectAlignment> &alignment)
{
    // Auto is not an ObjectAlignment; it stands for the missing value and needs its own text so
    // that the control can show it as chosen.
    if (!alignment)
        return QStringLiteral("auto");
    switch (*alignment) {
    case ObjectAlignment::leading: return QStringLiteral("leading");
    case ObjectAlignment::center: return QStringLiteral("center");
    case ObjectAlignment::trailing: return QStringLiteral("trailing");
    }
    return QStringLiteral("auto");
}

} // namespace

ListColumnDetail::ListColumnDetail(ListConfiguratorModel &sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet), m_model(sheet)
{
    m_detail = new QStackedWidget;
    m_empty = new EmptyStateView(m_detail);
    // The order counts: the message is page 0 and the form page 1, and refresh shows the form by
    // that number.
    m_detail->addWidget(m_empty);
    m_detail->addWidget(makeDetail());
    m_pane = new EditorMasterDetail(QStringLiteral("Add column"), QStringLiteral("Remove the chosen column"), 210,
                                    nullptr, [this] { m_model.removeChosen(); }, std::nullopt, m_detail, this);
    // A drag gives row numbers, which can be used as column indexes because refresh adds the rows
    // in the order of the columns.
    m_pane->setMovingRows([this](int from, int to) { m_model.moveColumn(from, to); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);

    // Runs for the user's own choice of a row. An invalid id means that no row is chosen and is
    // passed on as no column.
    connect(m_pane, &EditorMasterDetail::selectionChanged, this, [this](const QVariant &id) {
        ListDetailKit::showChoice(*m_pane);
        m_sheet.setChosenColumn(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    // Filled each time it opens, since the paths on offer change as columns are added, removed or
    // pointed at another field. Each action keeps its own copy of the path, because it is
    // triggered long after the loop has ended.
    connect(m_pane->addingMenu(), &QMenu::aboutToShow, this, [this] {
        QMenu *menu = m_pane->addingMenu();
        menu->clear();
        for (const QString &path : m_model.offeredPaths())
            menu->addAction(path, this, [this, path] { m_model.addColumn(path); });
    });
    refresh();
}

QWidget *ListColumnDetail::makeDetail()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 14, 18, 14);
    stack->setSpacing(14);

    // Each call of section points this at a new box, so the box has to be added to the stack, and
    // its widgets made, before the next call.
    QWidget *box = nullptr;
    QFormLayout *contentForm = ListDetailKit::section(content, QStringLiteral("Content"), &box);
    stack->addWidget(box);
    m_field = new QComboBox(box);
    m_heading = new QLineEdit(box);
    m_footer = new QComboBox(box);
    // The entry for no summary comes first and carries no data. refresh counts on it being at
    // index 0.
    m_footer->addItem(ListColumnDetailModel::summaryTitle(std::nullopt));
    for (const ListColumnSummary summary : ListColumnSummary::allCases())
        m_footer->addItem(ListColumnDetailModel::summaryTitle(summary), summary.rawValue());
    contentForm->addRow(QStringLiteral("Field"), m_field);
    contentForm->addRow(QStringLiteral("Heading"), m_heading);
    contentForm->addRow(QStringLiteral("Footer"), m_footer);

    QFormLayout *layoutForm = ListDetailKit::section(content, QStringLiteral("Layout"), &box);
    stack->addWidget(box);
    auto *widthRow = new QWidget(box);
    auto *widthLayout = new QHBoxLayout(widthRow);
    widthLayout->setContentsMargins(0, 0, 0, 0);
    widthLayout->setSpacing(8);
    m_width = new QLineEdit(widthRow);
    m_width->setFixedWidth(62);
    m_width->setAlignment(Qt::AlignRight);
    
    widthLayout->addWidget(m_width);
    QLabel *dragNote = ListDetailKit::note(QStringLiteral("or drag the heading's edge"), widthRow, true);
    dragNote->setWordWrap(false);
    widthLayout->addWidget(dragNote);
    widthLayout->addStretch(1);
    layoutForm->addRow(QStringLiteral("Width"), widthRow);
    m_alignment = new SoftSegments({QStringLiteral("Auto"), QStringLiteral("Left"), QStringLiteral("Center"),
                                    QStringLiteral("Right")},
                                   alignmentValues, QStringLiteral("auto"), box);
    layoutForm->addRow(QStringLiteral("Alignment"), m_alignment);

    QFormLayout *editingForm = ListDetailKit::section(content, QStringLiteral("Editing"), &box, &m_editingFooter);
    stack->addWidget(box);
    m_editable = new QCheckBox(QStringLiteral("Let the end user type in this column"), box);
    editingForm->addRow(m_editable);
    auto *colorRow = new QWidget(box);
    auto *colorLayout = new QHBoxLayout(colorRow);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->setSpacing(8);
    m_colorMode = new SoftSegments({QStringLiteral("Automatic"), QStringLiteral("Custom")},
                                   {QStringLiteral("automatic"), QStringLiteral("custom")}, QStringLiteral("automatic"),
                                   colorRow);
    m_colorWell = new QPushButton(colorRow);
    m_colorWell->setFixedSize(44, 22);
    m_colorWell->setToolTip(QStringLiteral("Choose the column's colour"));
    colorLayout->addWidget(m_colorMode);
    colorLayout->addWidget(m_colorWell);
    colorLayout->addStretch(1);
    editingForm->addRow(QStringLiteral("Color"), colorRow);
    stack->addStretch(1);

    // Asked at every edit instead of being remembered, because the same widgets serve whichever
    // column is chosen. The result is -1 when none is, a state in which refresh shows the message
    // page in place of the form.
    const auto index = [this] { return m_model.chosenIndex().value_or(-1); };
    // The signals used here for the combo boxes, the heading and the check box come from the user
    // only, so values set by refresh are not written back to the model as edits.
    connect(m_field, &QComboBox::activated, this, [this, index](int row) {
        m_model.setPath(index(), m_field->itemText(row));
    });
    connect(m_heading, &QLineEdit::textEdited, this, [this, index](const QString &text) { m_model.setTitle(index(), text); });
    connect(m_footer, &QComboBox::activated, this, [this, index](int row) {
        m_model.setSummary(index(), ListColumnSummary::fromRawValue(m_footer->itemData(row).toString()));
    });
    // Taken over when typing is done, not at each key, or a column on its way to 120 would first
    // become 1 and then 12 wide.
    connect(m_width, &QLineEdit::editingFinished, this, [this, index] {
        bool ok = false;
        // Read with the same locale that refresh writes with, so a grouped number such as "1,200"
        // in English is understood. Text that is no number changes nothing in the model, and
        // refresh puts the stored width back unless the field still has the focus.
        const int width = QLocale().toInt(m_width->text(), &ok);
        if (ok)
            m_model.setWidth(index(), width);
        else
            refresh();
    });
    connect(m_alignment, &SoftSegments::valueChosen, this,
            [this, index](const QString &value) { m_model.setAlignment(index(), alignmentOf(value)); });
    connect(m_editable, &QCheckBox::clicked, this, [this, index](bool on) { m_model.setEditable(index(), on); });
    // Only switches between having a colour of its own and having none. The colour is picked
    // through the well, which refresh shows only while a custom one is set.
    connect(m_colorMode, &SoftSegments::valueChosen, this, [this, index](const QString &value) {
        m_model.setCustomColor(index(), value == QLatin1String("custom"));
    });
    connect(m_colorWell, &QPushButton::clicked, this, &ListColumnDetail::chooseColor);

    // The widget inside the scroll area, whereas the page added to the stack is the scroll area
    // returned below.
    m_form = content;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

void ListColumnDetail::chooseColor()
{
    // The button can only be pressed with a column chosen, but the index is still checked because
    // it is used to reach into the list of columns.
    const std::optional<qsizetype> index = m_model.chosenIndex();
    if (!index)
        return;
    const ListColumn column = m_model.columns()[*index];
    const QColor chosen = QColorDialog::getColor(FormBackground::color(column.backgroundColor.value_or(QString())),
                                                 this, QStringLiteral("Column Color"));
    // A cancelled dialog returns an invalid colour, and the column then keeps the one it has.
    if (chosen.isValid())
        m_model.setColor(*index, chosen);
}

void ListColumnDetail::refresh()
{
    const QList<ListColumn> columns = m_model.columns();
    const LookColors colors = LookColors::from(palette());
    {
        // Setting the selection below would otherwise raise selectionChanged and write the choice
        // back to the sheet in the middle of a redraw.
        const QSignalBlocker quiet(m_pane);
        // A fingerprint of what the rows show: the icon colour, then four texts a column, so two
        // columns give 1 + 2 × 4 = 9 entries. Width, alignment and background are left out because
        // no row shows them. Anything new drawn in a row must be added here too, or the row will
        // go stale.
        QStringList rows{colors.secondaryLabel.name()};
        for (const ListColumn &column : columns)
            rows << column.path << column.title << QString::number(column.isEditable.value_or(false))
                 << QString::number(bool(column.summary));
        // The rows are made again only when they change: a press on a row must find it
        // still there when the drag that moves it begins.
        if (rows != m_shownRows)
            m_pane->list()->clear();
        // Loops over an empty list when nothing changed. The first call always builds the rows,
        // because the fingerprint holds at least the colour while m_shownRows is still empty.
        for (const ListColumn &column : rows == m_shownRows ? QList<ListColumn>() : columns)
            ListDetailKit::addRow(*m_pane, column.path,
                                  column.isEditable.value_or(false) ? QStringLiteral("square.and.pencil")
                                                                    : QStringLiteral("text.alignleft"),
                                  colors.secondaryLabel, column.title, column.path,
                                  column.summary ? QStringLiteral("sum") : QString());
        m_pane->setSelection(m_sheet.chosenColumn() ? QVariant(*m_sheet.chosenColumn()) : QVariant());
        // Called by hand because the handler that normally does it is silenced by the blocker.
        ListDetailKit::showChoice(*m_pane);
        m_shownRows = rows;
    }
    const std::optional<qsizetype> index = m_model.chosenIndex();
    m_pane->removeButton()->setEnabled(index.has_value());
    // Nothing can be added once no path is left to offer, so the button does not open an empty
    // menu.
    m_pane->addButton()->setEnabled(!m_model.offeredPaths().isEmpty());
    if (!index) {
        m_empty->setContent(QStringLiteral("tablecells"), m_model.emptyTitle(), m_model.emptyDescription());
        m_detail->setCurrentWidget(m_empty);
        // Forgets the column shown last, so that the next one chosen fills the heading and the
        // width even if one of them still has the focus.
        m_shownIndex = -1;
        return;
    }
    const ListColumn &column = columns[*index];
    m_detail->setCurrentIndex(1);
    {
        const QSignalBlocker quiet(m_field);
        m_field->clear();
        // The column's own path is passed along, unlike for the add menu, because the box has to
        // list the field in use as well. Were it absent, findText would give -1 and the box would
        // stand empty.
        m_field->addItems(m_model.offeredPaths(column.path));
        m_field->setCurrentIndex(m_field->findText(column.path));
    }
    // A focused heading is not overwritten while the same column stays shown, which would move the
    // cursor under the user's typing. With column 2 shown and column 3 now chosen, the indexes
    // differ and the text is replaced in spite of the focus.
    if (m_heading->text() != column.title && (!m_heading->hasFocus() || m_shownIndex != *index))
        m_heading->setText(column.title);
    {
        const QSignalBlocker quiet(m_footer);
        m_footer->setCurrentIndex(column.summary ? m_footer->findData(column.summary->rawValue()) : 0);
    }
    // Half-typed digits are not in the model yet, so writing the stored width during typing would
    // wipe them out. The display is rounded to whole numbers: 119.6 shows as 120.
    if (!m_width->hasFocus() || m_shownIndex != *index)
        m_width->setText(QLocale().toString(qRound(column.width)));
    m_alignment->setValue(valueOf(column.alignment));
    // A dot means that the value comes from another table, as in "customer.name". Such a column
    // cannot be made editable here, so the box is disabled, though it still shows the stored
    // setting.
    const bool followsRelationship = column.path.contains(QLatin1Char('.'));
    m_editable->setChecked(column.isEditable.value_or(false));
    m_editable->setEnabled(!followsRelationship);
    m_colorMode->setValue(column.backgroundColor ? QStringLiteral("custom") : QStringLiteral("automatic"));
    m_colorWell->setVisible(column.backgroundColor.has_value());
    if (column.backgroundColor)
        m_colorWell->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 4px; }")
                                       .arg(FormBackground::color(*column.backgroundColor).name(),
                                            colors.separator.name()));
    m_editingFooter->setText(ListColumnDetailModel::editingFooter(column));
    // Set last, because the heading and width checks above compare with the column shown before
    // this call.
    m_shownIndex = *index;
}

} // namespace brevastol

#include "moc_ListColumnDetail.cpp"
