#pragma once

#include "navigator/NavigatorNode.h"

#include <QStyledItemDelegate>
#include <functional>

namespace brevastol {

// Draws a navigator row from its node: the symbol, the title with its change dot, and at
// the trailing end the marks and the count; shows the help of whatever the pointer is on.
class NavigatorRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using NodeLookup = std::function<const NavigatorNode *(const QModelIndex &)>;

    explicit NavigatorRowDelegate(NodeLookup lookup, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int rowHeight = 24;
    // Where each mark of the node is drawn in a row of that rectangle, in the order of its marks.
    static QList<QRect> markRects(const QRect &row, const NavigatorNode &node);
    static QColor symbolColor(const NavigatorNode &node, const QPalette &palette);

private:
    NodeLookup m_lookup;
};

} // namespace brevastol
