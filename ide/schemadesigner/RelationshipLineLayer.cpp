/*
 * Reconciles the line items in the scene with the schema's relationships. A sync finds both cards
 * by table name, makes or reuses the line stored under the relationship's id and hands it a
 * complete set of inputs; a line that was not kept leaves the scene. Lines report hover, selection
 * and deletion through callbacks that write to the canvas model or its workspace. Nothing in here
 * runs sync by itself, so the caller has to do so after a change.
 */
#include "schemadesigner/RelationshipLineLayer.h"

#include "Kit/LookColors.h"
#include "Schema/Schema.h"
#include "navigator/ColorLabel.h"
#include "schemadesigner/RelationshipLineItem.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/TableCardView.h"
#include "workspace/ProjectWorkspace.h"

#include <QGraphicsScene>
#include <QTimer>

namespace brevastol {

namespace {

// A table whose label maps to no hue gets the secondary label colour, so both ends of a line have
// a colour.
QColor tableColor(const Table &table, const LookColors &colors)
{
    if (const std::optional<LookColors::Hue> hue = colorHue(table.colorLabel))
        return colors.hue(*hue);
    return colors.secondaryLabel;
}

} // namespace

RelationshipLineLayer::RelationshipLineLayer(SchemaCanvasModel &canvas, QGraphicsScene *scene, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_scene(scene)
{
}

// The lines on the canvas belong to its scene.
RelationshipLineLayer::~RelationshipLineLayer() = default;

// Walks the schema rather than the hash, whose order is arbitrary, so the list follows the order
// of the relationships. Those without a line are skipped.
QList<RelationshipLineItem *> RelationshipLineLayer::lines() const
{
    QList<RelationshipLineItem *> list;
    for (const Relationship &relationship : m_canvas.workspace().schema().relationships) {
        if (RelationshipLineItem *line = m_lines.value(relationship.id))
            list.append(line);
    }
    return list;
}

void RelationshipLineLayer::sync(const QHash<QString, TableCardView *> &cards)
{
    ProjectWorkspace &workspace = m_canvas.workspace();
    const Schema &schema = workspace.schema();
    // Relationships refer to their tables by name, so the cards are indexed by name for the
    // lookups below.
    QHash<QString, TableCardView *> byName;
    for (TableCardView *card : cards)
        byName.insert(card->table().name, card);
    const LookColors colors = LookColors::current();
    const std::optional<QSet<QString>> highlighted = m_canvas.highlightedTableNames();
    const bool labels = workspace.canvasScale() >= SchemaCanvasModel::compactBelow;

    QSet<QString> keep;
    for (const Relationship &relationship : schema.relationships) {
        TableCardView *from = byName.value(relationship.tableA);
        TableCardView *to = byName.value(relationship.tableB);
        // Skipped before its id is kept, so a line that has lost a card is retired further down.
        if (!from || !to)
            continue;
        keep.insert(relationship.id);
        RelationshipLineItem *line = m_lines.value(relationship.id);
        if (!line) {
            line = new RelationshipLineItem;
            line->setZValue(zValue);
            const QString id = relationship.id;
            SchemaCanvasModel *canvas = &m_canvas;
            // Leaving clears the hover only while this line still holds it: if line B is entered
            // before line A reports leaving, the stored id is already B's and stays.
            line->onHover = [canvas, id](bool inside) {
                if (inside)
                    canvas->setHoveredRelationshipID(id);
                else if (canvas->hoveredRelationshipID() == id)
                    canvas->setHoveredRelationshipID(std::nullopt);
            };
            line->onSelect = [canvas, id] {
                canvas->workspace().setSelectedRelationshipID(id);
                canvas->workspace().setSelectedTableID(std::nullopt);
            };
            line->onDelete = [canvas, id] { canvas->workspace().deleteRelationship(id); };
            m_scene->addItem(line);
            m_lines.insert(relationship.id, line);
        }
        RelationshipLineItem::Inputs inputs;
        inputs.relationship = relationship;
        // Built from where the cards are now; a line follows a moving card only if sync runs again
        // during the move.
        inputs.path = RelationshipPath(QRectF(from->pos(), from->cardRect().size()), QRectF(to->pos(), to->cardRect().size()));
        inputs.sourceColor = tableColor(from->table(), colors);
        inputs.targetColor = tableColor(to->table(), colors);
        inputs.isSelected = workspace.selectedRelationshipID() == relationship.id;
        inputs.isHovered = m_canvas.hoveredRelationshipID() == relationship.id;
        // Without a highlighted set nothing dims. With only table A highlighted, a line from A to
        // B stays full and one from B to C dims.
        inputs.isDimmed = highlighted && !highlighted->contains(relationship.tableA)
                          && !highlighted->contains(relationship.tableB);
        inputs.showsLabel = labels;
        line->setInputs(inputs);
    }
    QSet<QString> retired;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        m_scene->removeItem(it.value());
        // removeItem() gives ownership back to the caller, so the item is parked here instead of
        // being deleted at once.
        m_retired.emplace_back(it.value());
        retired.insert(it.key());
        it = m_lines.erase(it);
    }
    if (retired.isEmpty())
        return;
    // Fires once control is back in the event loop, after the handler that may have led here has
    // returned. With this layer as its context, the call is dropped if the layer goes first.
    QTimer::singleShot(0, this, [this, retired] {
        m_retired.clear();
        // A line that went away under the pointer hears no leaving; nothing stays hovered.
        if (const std::optional<QString> &hovered = m_canvas.hoveredRelationshipID(); hovered && retired.contains(*hovered))
            m_canvas.setHoveredRelationshipID(std::nullopt);
    });
}

} // namespace brevastol

#include "moc_RelationshipLineLayer.cpp"
