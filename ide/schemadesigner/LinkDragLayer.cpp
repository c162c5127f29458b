/*
 * Ties the link drag model to the canvas. The handles feed the model, and the model's two signals
 * update the live line and open or close the relationship sheet. The sync method has to run again
 * when cards, the selection or the canvas scale change, because it creates missing handles and
 * hands each its current table, frame and chosen state.
 */
#include "schemadesigner/LinkDragLayer.h"

#include "schemadesigner/LinkDrag.h"
#include "schemadesigner/LinkDragHandle.h"
#include "schemadesigner/LinkDragLine.h"
#include "schemadesigner/RelationshipSheet.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/TableCardView.h"
#include "workspace/ProjectWorkspace.h"

#include <QGraphicsScene>

namespace brevastol {

LinkDragLayer::LinkDragLayer(ProjectWorkspace &workspace, QGraphicsScene *scene, QWidget *sheetParent)
    : QObject(sheetParent), m_workspace(workspace), m_sheetParent(sheetParent),
      m_model(new LinkDragModel(workspace, this)), m_liveLine(new LinkDragLine)
{
    m_liveLine->setZValue(liveLineZ);
    // The scene takes ownership of the line, while the model belongs to this object.
    scene->addItem(m_liveLine);
    connect(m_model, &LinkDragModel::linkDragChanged, this, [this] { m_liveLine->setDrag(m_model->linkDrag()); });
    connect(m_model, &LinkDragModel::pendingRelationshipChanged, this, &LinkDragLayer::followPending);
}

LinkDragLayer::~LinkDragLayer() = default;

LinkDragHandle *LinkDragLayer::handle(const QString &tableID) const
{
    return m_handles.value(tableID);
}

RelationshipSheet *LinkDragLayer::sheet() const
{
    return m_sheet;
}

void LinkDragLayer::sync(const QHash<QString, TableCardView *> &cards)
{
    const bool compact = m_workspace.canvasScale() < SchemaCanvasModel::compactBelow;
    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        TableCardView *card = it.value();
        LinkDragHandle *handle = m_handles.value(it.key());
        // A card that went away took its handle with it.
        if (!handle || handle->parentItem() != card) {
            handle = new LinkDragHandle(*m_model, card);
            m_handles.insert(it.key(), handle);
        }
        handle->setTable(card->table(), SchemaCanvasModel::cardFrame(card->table(), compact),
                         m_workspace.selectedTableID() == card->table().id);
    }
    // Only the entry is dropped here; the handle itself is a child of its card and is deleted with
    // it.
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (!it.value() || !cards.contains(it.key()))
            it = m_handles.erase(it);
        else
            ++it;
    }
}

void LinkDragLayer::followPending()
{
    const std::optional<PendingRelationship> &pending = m_model->pendingRelationship();
    if (!pending) {
        // The pointer turns null by itself once the closed sheet is deleted, so a sheet that is
        // already gone is not touched.
        if (m_sheet)
            m_sheet->reject();
        return;
    }
    // One sheet at a time: a pending link that changes while a sheet is open does not alter that
    // sheet.
    if (m_sheet)
        return;
    m_sheet = new RelationshipSheet(m_workspace, *pending, m_sheetParent);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the sheet, whichever way, ends the pending link: the next drop opens a fresh one.
    connect(m_sheet, &QDialog::finished, m_model, &LinkDragModel::clearPendingRelationship);
    // Returns at once instead of waiting for the answer, so the end of the sheet is learned from
    // its finished signal.
    m_sheet->open();
}

} // namespace brevastol

#include "moc_LinkDragLayer.cpp"
