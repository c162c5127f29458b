#pragma once

#include "databrowser/NameGridModel.h"

#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace brevastol {

// The picture picker's grid as a list model: one row per asset name, its thumbnail
// asked for only when a cell is drawn.
class PictureGridModel : public NameGridModel {
    Q_OBJECT
public:
    using Thumbnail = std::function<QImage(const QString &assetName)>;

    static constexpr int thumbnailRole = Qt::UserRole + 3;

    PictureGridModel(Thumbnail thumbnail, QObject *parent = nullptr);

protected:
    QVariant extraData(const QString &name, int role) const override;

private:
    Thumbnail m_thumbnail;
};

// Draws one picture cell: the thumbnail fitted into 92 × 62 on a soft rounded plate (an
// orange warning sign when the bytes are no picture), the file name under it, truncated
// in the middle, and the selection colour behind the chosen one.
class PictureCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int thumbnailWidth = 92;
    static constexpr int thumbnailHeight = 62;
    static QSize cellSize(const QFont &font);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace brevastol
