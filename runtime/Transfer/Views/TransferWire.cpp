/*
 * Draws a horizontal connector that ends in an arrowhead, and repaints when its live state
 * changes.
 */
#include "Transfer/Views/TransferWire.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QPainter>

namespace brevastol {

TransferWire::TransferWire(QWidget *parent) : QWidget(parent)
{
    setFixedSize(46, 16);
}

void TransferWire::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    update();
}

void TransferWire::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QColor color = m_live ? colors.accent : colors.quaternaryLabel;
    if (m_live)
        color.setAlphaF(0.5);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dash lengths count in pen widths, here 2.5 pixels drawn and 2.5 left out. Flat caps keep the
    // gaps that long.
    QPen pen(color, 1, m_live ? Qt::SolidLine : Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    if (!m_live)
        pen.setDashPattern({2.5, 2.5});
    painter.setPen(pen);
    const qreal middle = height() / 2.0;
    // At 46 by 16 the arrowhead fills x 34 to 40 and the line runs from 6 to 34, leaving 6 pixels
    // free on both sides.
    const QRectF arrow(width() - 6 - 6, middle - 3, 6, 6);
    painter.drawLine(QPointF(6, middle), QPointF(arrow.left(), middle));
    SymbolImage::paint(painter, arrow, QStringLiteral("arrowtriangle.right.fill"), color);
}

} // namespace brevastol
