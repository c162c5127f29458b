/*
 * Paints one cell of the symbol grid from the name and chosen state that the model's roles give.
 * The tile is drawn once into a pixmap and taken from the pixmap cache afterwards; the focus ring
 * goes on top at each paint and stays out of the cache.
 */
#include "databrowser/SymbolGridModel.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace brevastol {

void SymbolCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString name = index.data(SymbolGridModel::nameRole).toString();
    const bool chosen = index.data(SymbolGridModel::chosenRole).toBool();
    const LookColors colors = LookColors::from(option.palette);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Name, chosen state, pixel ratio and two palette colours are in the key, so a change of theme
    // or screen draws a new tile instead of reusing the old one.
    const QString key = QStringLiteral("symbolpicker/%1/%2/%3/%4")
                            .arg(name, chosen ? QStringLiteral("1") : QStringLiteral("0"), QString::number(ratio),
                                 colors.label.name(QColor::HexArgb) + colors.accent.name(QColor::HexArgb));
    QPixmap cell;
    if (!QPixmapCache::find(key, &cell)) {
        // Sized in device pixels: at ratio 2 the 44-point cell is 88 pixels wide, and setting the
        // ratio lets the drawing below go on in points.
        cell = QPixmap(QSize(side, side) * ratio);
        cell.setDevicePixelRatio(ratio);
        cell.fill(Qt::transparent);
        QPainter tile(&cell);
        tile.setRenderHint(QPainter::Antialiasing);
        QColor fill = colors.quaternaryLabel;
        if (chosen)
            fill = colors.accent;
        else
            fill.setAlphaF(fill.alphaF() * 0.35);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 7, 7);
        tile.fillPath(shape, fill);
        const QColor ink = chosen ? QColor(Qt::white) : colors.label;
        // (44 - 20) / 2 leaves 12 points on each side of the symbol.
        const double offset = (side - symbolSide) / 2.0;
        SymbolImage::paint(tile, QRectF(offset, offset, symbolSide, symbolSide), name, ink);
        // Painting has to end before the pixmap is handed to the cache.
        tile.end();
        QPixmapCache::insert(key, cell);
    }
    // The 1 makes up for QRect's centre being rounded down: a cell from 0 to 43 has its centre at
    // 21, and 21 - 22 + 1 puts the tile at 0.
    const QRect target(option.rect.center().x() - side / 2 + 1, option.rect.center().y() - side / 2 + 1, side, side);
    painter->drawPixmap(target, cell);
    // A chosen tile is filled with the accent colour already, so a ring in that colour would not
    // show on it.
    if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_Selected && !chosen) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors.accent, 1.5));
        // Drawn in by half the 1.5 pen width, so the stroke stays inside the tile.
        painter->drawRoundedRect(QRectF(target).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
        painter->restore();
    }
}

QSize SymbolCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {side, side};
}

} // namespace brevastol
