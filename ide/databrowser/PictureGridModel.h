#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace brevastol {

// The picture picker's grid as a list model: one row per asset name, its thumbnail
// asked for only when a cell is drawn.
class PictureGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Thumbnail = std::function<QImage(const QString &assetName)>;

    static constexpr int nameRole = Qt::UserRole + 1;
    static constexpr int chosenRole = Qt::UserRole + 2;
    static constexpr int thumbnailRole = Qt::UserRole + 3;

    PictureGridModel(Thumbnail thumbnail, QObject *parent = nullptr);

    void setNames(QStringList names);
    const QStringList &names() const { return m_names; }
    void setChosen(const std::optional<QString> &chosen);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    Thumbnail m_thumbnail;
    QStringList m_names;
    std::optional<QString> m_chosen;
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
