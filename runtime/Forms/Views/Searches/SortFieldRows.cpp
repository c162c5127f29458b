/*
 * Shows a sort order as a column of row widgets and turns clicks into a new order. Handlers copy
 * the current order, change the copy and pass it to edit(), which rebuilds the rows through
 * display() and then tells the caller. A row knows its place only by the index it was built with,
 * so a change of the order needs fresh rows.
 */
#include "Forms/Views/Searches/SortFieldRows.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

SortFieldRows::SortFieldRows(QStringList paths, Changed changed, QWidget *parent)
    : QWidget(parent), m_paths(std::move(paths)), m_changed(std::move(changed))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The rows have a layout of their own, so that clearing it leaves the add button below
    // untouched.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    layout->addLayout(m_rows);
    m_add = EditorViewKit::linkButton(QStringLiteral("arrow.up.arrow.down"), T(QStringLiteral("Add a field to sort by")),
                                      LookColors::from(palette()).accent, this);
    connect(m_add, &QPushButton::clicked, this, [this] {
        QList<QueryOrder> orders = m_orders;
        // A new field goes last, where it decides least. It starts with the first offered path, or
        // an empty one when none are offered.
        orders.append(QueryOrder(m_paths.isEmpty() ? QString() : m_paths.first(), false));
        edit(orders);
    });
    auto *addLine = new QHBoxLayout;
    addLine->addWidget(m_add);
    addLine->addStretch(1);
    layout->addLayout(addLine);
}

// Stores the order before building, because makeRow() reads its entry from m_orders. It does not
// call m_changed, so a caller can show an order without being told of it in return.
void SortFieldRows::display(const QList<QueryOrder> &orders)
{
    m_orders = orders;
    EditorViewKit::clearLayout(m_rows);
    for (qsizetype index = 0; index < m_orders.size(); ++index)
        m_rows->addWidget(makeRow(index));
}

// The one way a user's edit takes effect. Displaying first means orders() already answers the new
// order when the callback runs, so a caller comparing the two finds nothing left to show.
void SortFieldRows::edit(const QList<QueryOrder> &orders)
{
    display(orders);
    if (m_changed)
        m_changed(m_orders);
}

// Builds the widgets for one entry; index must lie within m_orders. The handlers capture it by
// value and check it again when they run, since the order may have become shorter by then.
QWidget *SortFieldRows::makeRow(qsizetype index)
{
    const LookColors colors = LookColors::from(palette());
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    // Counted from 1 for the reader: index 0 shows "1.".
    auto *position = new QLabel(QString::number(index + 1) + QLatin1Char('.'), row);
    position->setFont(TransferViewStyle::monoCaptionFont(font()));
    TransferViewStyle::setTextColor(position, colors.tertiaryLabel);
    position->setMinimumWidth(18);
    position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(position);

    auto *chooser = new QComboBox(row);
    chooser->setFixedWidth(220);
    chooser->addItems(m_paths);
    // A path that is not offered gives -1, which leaves the box without a selection while the
    // entry keeps its path.
    chooser->setCurrentIndex(int(m_paths.indexOf(m_orders.at(index).path)));
    // The activated signal comes from the user's choice only, so setting the index above does not
    // count as an edit.
    connect(chooser, &QComboBox::activated, this, [this, index, chooser](int chosen) {
        if (chosen < 0 || index >= m_orders.size())
            return;
        QList<QueryOrder> orders = m_orders;
        orders[index].path = chooser->itemText(chosen);
        edit(orders);
    });
    line->addWidget(chooser);

    // The two directions sit together as one switch.
    auto *segments = new QWidget(row);
    auto *pair = new QHBoxLayout(segments);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    // A button group is exclusive by default, so checking one direction unchecks the other. Id 0
    // stands for ascending and 1 for descending.
    auto *directions = new QButtonGroup(row);
    for (const bool descending : {false, true}) {
        auto *segment = new QToolButton(segments);
        segment->setIcon(SymbolImage::icon(descending ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up")));
        segment->setToolTip(descending ? T(QStringLiteral("Descending")) : T(QStringLiteral("Ascending")));
        segment->setCheckable(true);
        segment->setChecked(m_orders.at(index).descending == descending);
        directions->addButton(segment, descending ? 1 : 0);
        pair->addWidget(segment);
    }
    line->addWidget(segments);
    connect(directions, &QButtonGroup::idClicked, this, [this, index](int id) {
        // A click on the direction already in force also arrives here; it is dropped so that it
        // causes no rebuild and no report.
        if (index >= m_orders.size() || m_orders.at(index).descending == (id == 1))
            return;
        QList<QueryOrder> orders = m_orders;
        orders[index].descending = id == 1;
        edit(orders);
    });

    auto *remove = new QToolButton(row);
    remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    remove->setToolTip(T(QStringLiteral("Remove")));
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (index >= m_orders.size())
            return;
        QList<QueryOrder> orders = m_orders;
        // Later entries move up: removing index 1 of three makes the third the second, and the
        // rebuilt rows are numbered 1 and 2.
        orders.removeAt(index);
        edit(orders);
    });
    line->addWidget(remove);
    line->addStretch(1);
    return row;
}

} // namespace brevastol

#include "moc_SortFieldRows.cpp"
