/*
 * Stacks row widgets in a vertical layout and paints the rounded box and the separators behind
 * them from the rows' current positions. The layout is the only record of the rows: counting,
 * lookup and painting all read it.
 */
#include "Server/Views/InsetGroup.h"

#include "Server/Views/StatusViewKit.h"

#include <QPainter>
#include <QVBoxLayout>

namespace brevastol {

InsetGroup::InsetGroup(QWidget *parent) : QWidget(parent)
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
}

void InsetGroup::addRow(QWidget *row)
{
    row->setParent(this);
    row->setContentsMargins(12, 7, 12, 7);
    m_rows->addWidget(row);
}

void InsetGroup::clear()
{
    // takeAt() hands over the item but does not delete its widget, so the two are freed apart: the
    // item at once, the widget from the event loop.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // A row may hold the button being clicked right now.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

int InsetGroup::rowCount() const
{
    return m_rows->count();
}

QWidget *InsetGroup::row(int index) const
{
    QLayoutItem *item = m_rows->itemAt(index);
    return item ? item->widget() : nullptr;
}

void InsetGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = StatusViewKit::colors(this);
    painter.setPen(QPen(colors.separator, 1));
    painter.setBrush(colors.textBackground);
    // Half a pixel inwards keeps the one-pixel outline whole instead of cut in half by the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Lines sit on the top of each row but the first, so three rows get two lines.
    for (int i = 1; i < m_rows->count(); ++i) {
        const QWidget *row = this->row(i);
        if (!row || !row->isVisible())
            continue;
        painter.drawLine(QPointF(12, row->geometry().top()), QPointF(width() - 1, row->geometry().top()));
    }
}

} // namespace brevastol

#include "moc_InsetGroup.cpp"
