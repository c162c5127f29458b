/*
 * Draws a square tile with rounded corners and a symbol in its middle, taking the accent from the
 * palette at each paint so that a changed palette shows at the next one.
 */
#include "projecteditors/SymbolTile.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "formdesigner/DesignPainting.h"

#include <QPainter>

namespace brevastol {

SymbolTile::SymbolTile(QString symbol, int side, double cornerRadius, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_cornerRadius(cornerRadius)
{
    setFixedSize(side, side);
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    const QColor accent = LookColors::from(palette()).accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignPainting::faded(accent, 0.12));
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // Half of what the symbol leaves over: a side of 44 gives 11 on each edge.
    const double inset = (width() - 22) / 2.0;
    SymbolImage::paint(painter, QRectF(inset, inset, 22, 22), m_symbol, accent, FontWeight::medium);
}

} // namespace brevastol
