/*
 * Paints a square tile from the symbol and tint it was built with, the gradient first and the
 * white symbol over it.
 */
#include "Kit/Views/EditorSymbolTile.h"

#include "Kit/Views/SymbolImage.h"

#include <QLinearGradient>
#include <QPainter>

namespace brevastol {

EditorSymbolTile::EditorSymbolTile(QString symbol, QColor tint, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_tint(std::move(tint))
{
    setFixedSize(side, side);
}

void EditorSymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faded = m_tint;
    // The fade scales the tint's own alpha: a tint at 0.5 ends at 0.36, not at 0.72.
    faded.setAlphaF(float(fadedStrength * m_tint.alphaF()));
    QLinearGradient fill(QPointF(0, 0), QPointF(side, side));
    fill.setColorAt(0, m_tint);
    fill.setColorAt(1, faded);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Half of what the symbol leaves free, (32 - 16) / 2 = 8 on each side.
    const double inset = (side - symbolSize) / 2.0;
    SymbolImage::paint(painter, QRectF(inset, inset, symbolSize, symbolSize), m_symbol, Qt::white, FontWeight::medium);
}

} // namespace brevastol

#include "moc_EditorSymbolTile.cpp"
