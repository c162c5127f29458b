/*
 * Keeps the state of one link drag and of the link it leaves behind, and announces each by its own
 * signal. Moves replace the drag; the release looks up the card under the point, may store a
 * pending link, and then clears the drag. The pending link stays until it is cleared or another
 * drop replaces it.
 */
#include "schemadesigner/LinkDrag.h"

#include "Schema/Schema.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "workspace/ProjectWorkspace.h"

#include <QUuid>

namespace brevastol {

LinkDragModel::LinkDragModel(ProjectWorkspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace) {}

QPointF LinkDragModel::origin(const QRectF &cardFrame)
{
    return {cardFrame.right(), cardFrame.center().y()};
}

std::optional<Table> LinkDragModel::tableAt(const Schema &schema, const QPointF &point, bool compact)
{
    for (const Table &table : schema.visibleTables()) {
        const QRectF grown = SchemaCanvasModel::cardFrame(table, compact)
                                 .adjusted(-dropMargin, -dropMargin, dropMargin, dropMargin);
        // Closed on every edge, like the frame it stands for.
        if (point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top()
            && point.y() <= grown.bottom())
            return table;
    }
    return std::nullopt;
}

std::optional<Table> LinkDragModel::tableAt(const QPointF &point) const
{
    // A card's frame depends on whether the canvas is compact, so the lookup follows the current
    // scale.
    return tableAt(m_workspace.schema(), point, m_workspace.canvasScale() < SchemaCanvasModel::compactBelow);
}

void LinkDragModel::updateLinkDrag(const QPointF &current, const Table &table, const QRectF &cardFrame)
{
    LinkDrag drag{table.id, origin(cardFrame), current};
    if (m_linkDrag == drag)
        return;
    m_linkDrag = std::move(drag);
    emit linkDragChanged();
}

void LinkDragModel::finishLinkDrag(const QPointF &at, const Table &table)
{
    const std::optional<Table> target = tableAt(at);
    // A drop on the source card or on empty canvas leaves an earlier pending link as it was.
    if (target && target->id != table.id) {
        m_pending = PendingRelationship{QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), table.name,
                                        target->name};
        emit pendingRelationshipChanged();
    }
    if (m_linkDrag) {
        m_linkDrag.reset();
        emit linkDragChanged();
    }
}

void LinkDragModel::clearPendingRelationship()
{
    // Ends the circle between model and sheet: the sheet's finished signal calls this, the signal
    // below makes LinkDragLayer reject the sheet, and a second finished stops here.
    if (!m_pending)
        return;
    m_pending.reset();
    emit pendingRelationshipChanged();
}

} // namespace brevastol

#include "moc_LinkDrag.cpp"
