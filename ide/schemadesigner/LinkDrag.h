#pragma once

#include "Schema/Table.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;
struct Schema;

// A link drag under way: from the middle of the right edge of the source card to the
// pointer.
struct LinkDrag {
    QString sourceTableID;
    QPointF origin;
    QPointF current;

    bool operator==(const LinkDrag &) const = default;
};

// A drop on another table, waiting in the relationship sheet. Every drop gets a fresh id,
// so every sheet starts with fresh choices.
struct PendingRelationship {
    QString id;
    QString sourceTable;
    QString targetTable;

    bool operator==(const PendingRelationship &) const = default;
};

// The link drag of the schema canvas, without a widget: the drag's state, where a drop
// lands, and the pending link a drop leaves for the relationship sheet. Nothing here
// changes the data model. Main thread only.
class LinkDragModel : public QObject {
    Q_OBJECT
public:
    // A drop this far outside a card's frame still reaches the card.
    static constexpr double dropMargin = 6;
    // The pointer moves this far before a press on the handle becomes a drag.
    static constexpr double minimumDistance = 2;

    explicit LinkDragModel(ProjectWorkspace &workspace, QObject *parent = nullptr);

    // Where the live line starts: the middle of the card frame's right edge.
    static QPointF origin(const QRectF &cardFrame);
    // The first visible table, in data model order, whose card frame grown by 6 points
    // holds the point. Cards the colour filter hides still count, and the first in order
    // wins where cards overlap, whichever is drawn on top.
    static std::optional<Table> tableAt(const Schema &schema, const QPointF &point, bool compact);
    std::optional<Table> tableAt(const QPointF &point) const;

    const std::optional<LinkDrag> &linkDrag() const { return m_linkDrag; }
    const std::optional<PendingRelationship> &pendingRelationship() const { return m_pending; }

    // Each move of the pointer once the drag has begun.
    void updateLinkDrag(const QPointF &current, const Table &table, const QRectF &cardFrame);
    // The release: a drop on another table leaves a pending link; every release ends the drag.
    void finishLinkDrag(const QPointF &at, const Table &table);
    // The sheet closed, whichever way.
    void clearPendingRelationship();

signals:
    void linkDragChanged();
    void pendingRelationshipChanged();

private:
    ProjectWorkspace &m_workspace;
    std::optional<LinkDrag> m_linkDrag;
    std::optional<PendingRelationship> m_pending;
};

} // namespace brevastol
