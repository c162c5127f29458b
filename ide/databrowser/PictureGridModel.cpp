/*
 * Supplies captions and thumbnails for a grid of asset names and paints the cells. The delegate
 * asks the model by role: the base class answers the name and the chosen mark, `extraData` the
 * caption and the image. The thumbnail function runs at each request and nothing is kept here, so
 * any caching is up to whoever supplies it. `cellSize` and `paint` share the same constants and
 * must change together.
 */
#include "databrowser/PictureGridModel.h"

#include "databrowser/PicturePickerModel.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

namespace {

// `inset` separates the cell's edge from the plate and the caption, `plateInset` the plate's edge
// from the thumbnail, and `gap` the plate from the caption.
constexpr int inset = 6;
constexpr int plateInset = 4;
constexpr int gap = 5;

QFont captionFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

PictureGridModel::PictureGridModel(Thumbnail thumbnail, QObject *parent)
    : NameGridModel(parent), m_thumbnail(std::move(thumbnail))
{
}

QVariant PictureGridModel::extraData(const QString &name, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return PicturePickerModel::fileName(name);
    case thumbnailRole:
        return m_thumbnail ? m_thumbnail(name) : QImage();
    default:
        return {};
    }
}

QSize PictureCellDelegate::cellSize(const QFont &font)
{
    // With a caption 14 high, a cell is 92 + 8 + 12 = 112 wide and 6 + 62 + 8 + 5 + 14 + 6 = 101
    // high.
    const int caption = QFontMetrics(captionFont(font)).height();
    return {thumbnailWidth + 2 * plateInset + 2 * inset,
            inset + thumbnailHeight + 2 * plateInset + gap + caption + inset};
}

void PictureCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const LookColors colors = LookColors::from(option.palette);
    const QSize size = cellSize(option.font);
    QRect cell(QPoint(0, 0), size);
    // The rectangle from the view may be larger than the cell, which keeps its own size in the
    // middle of it.
    cell.moveCenter(option.rect.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (index.data(PictureGridModel::chosenRole).toBool()) {
        QPainterPath selection;
        selection.addRoundedRect(QRectF(cell), 8, 8);
        // Naming the active group keeps the highlight the same when the window loses focus.
        painter->fillPath(selection, option.palette.color(QPalette::Active, QPalette::Highlight));
    }
    const QRectF plate(cell.left() + inset, cell.top() + inset, thumbnailWidth + 2 * plateInset,
                       thumbnailHeight + 2 * plateInset);
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 6, 6);
    QColor plateColor = colors.quaternaryLabel;
    // Scales the alpha the colour already has: 0.5 becomes 0.15.
    plateColor.setAlphaF(plateColor.alphaF() * 0.3);
    painter->fillPath(plateShape, plateColor);
    const QRectF box = plate.adjusted(plateInset, plateInset, -plateInset, -plateInset);
    const QImage image = index.data(PictureGridModel::thumbnailRole).value<QImage>();
    if (image.isNull()) {
        const double side = 26;
        SymbolImage::paint(*painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                           QStringLiteral("exclamationmark.triangle"), colors.hue(LookColors::Hue::orange));
    } else {
        // Fits the image into the box whole, shrinking or enlarging it: 184 × 92 pixels at ratio 2
        // are drawn at 92 × 46, leaving 8 above and below, while a 10 × 10 image grows to 62 × 62.
        const QSizeF drawn = QSizeF(image.size() / image.devicePixelRatio()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), drawn);
        target.moveCenter(box.center());
        painter->drawImage(target, image);
    }
    const QFont caption = captionFont(option.font);
    painter->setFont(caption);
    const QRectF textRect(cell.left() + inset, plate.bottom() + gap, cell.width() - 2 * inset,
                          QFontMetrics(caption).height());
    const bool chosen = index.data(PictureGridModel::chosenRole).toBool();
    painter->setPen(chosen ? option.palette.color(QPalette::Active, QPalette::HighlightedText) : colors.label);
    const QString text = QFontMetrics(caption).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                          int(textRect.width()));
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->restore();
}

QSize PictureCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.font);
}

} // namespace brevastol
