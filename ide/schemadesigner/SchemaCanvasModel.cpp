/*
 * Works out what the schema canvas shows from the workspace's schema, selection and zoom, and
 * carries its actions back to the workspace. The queries keep no results, so a view has to ask
 * again after a change. Adding a field, arranging and dragging record their undo step here before
 * the first change. A drag is many moveCard() calls closed by one finishMove(), with m_dragTracker
 * holding its state in between. The colour filter, the hovered line and the dragged card are
 * announced by signals, each only when the value differs.
 */
#include "schemadesigner/SchemaCanvasModel.h"

#include "Schema/Schema.h"
#include "navigator/ColorLabel.h"
#include "schemadesigner/CanvasLayout.h"
#include "schemadesigner/FieldNames.h"
#include "workspace/EditorTab.h"
#include "workspace/FieldEditorRequest.h"
#include "workspace/ProjectWorkspace.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// An absent id and an id that no relationship bears give the same nullopt, so callers need not
// check for a stale selection first.
std::optional<Relationship> relationshipWithId(const Schema &schema, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const Relationship &relationship : schema.relationships) {
        if (relationship.id == *id)
            return relationship;
    }
    return std::nullopt;
}

// Drawing and dragging both use this place, so the first drag of a card without a stored position
// starts from where it is seen.
QPointF positionOf(const Table &table)
{
    if (table.canvasPosition)
        return {table.canvasPosition->x, table.canvasPosition->y};
    return {SchemaCanvasModel::unplacedCorner, SchemaCanvasModel::unplacedCorner};
}

} // namespace

SchemaCanvasModel::SchemaCanvasModel(ProjectWorkspace &workspace, QObject *parent)
    : QObject(parent), m_workspace(workspace)
{
}

QRectF SchemaCanvasModel::cardFrame(const Table &table, bool compact)
{
    const double height = compact ? headerHeight : CanvasLayout::cardHeightEstimate(table);
    return {positionOf(table), QSizeF(cardWidth, height)};
}

std::optional<QRectF> SchemaCanvasModel::cardFrame(const QString &forTableNamed) const
{
    const std::optional<Table> table = m_workspace.schema().table(forTableNamed);
    if (!table)
        return std::nullopt;
    return cardFrame(*table, isCompact());
}

bool SchemaCanvasModel::isCompact() const
{
    // The comparison is strict: at a scale equal to compactBelow the cards are still shown in
    // full.
    return m_workspace.canvasScale() < compactBelow;
}

// Only cards that come near the edge enlarge the surface. One at x 3900 ends at 4150 and pushes
// the right side to 4550, while one ending at 3600 or less leaves it at 4000. Since shownTables()
// is measured, a colour filter can make the surface smaller.
QRectF SchemaCanvasModel::sceneRect() const
{
    double right = canvasWidth;
    double bottom = canvasHeight;
    const bool compact = isCompact();
    for (const Table &table : shownTables()) {
        const QRectF frame = cardFrame(table, compact);
        right = std::max(right, frame.right() + sceneMargin);
        bottom = std::max(bottom, frame.bottom() + sceneMargin);
    }
    return {0, 0, right, bottom};
}

QString SchemaCanvasModel::zoomLabel(double scale)
{
    // Cut rather than rounded: 0.549 gives 54.9 and shows "54%".
    return QString::number(qint64(std::trunc(scale * 100))) + QLatin1Char('%');
}

double SchemaCanvasModel::zoomed(double scale, double step)
{
    // The step that hits a limit is shortened: 0.4 less 0.15 stops at 0.35, and the next step up
    // then leads to 0.5, not back to 0.4.
    return std::clamp(scale + step, smallestZoom, largestZoom);
}

QList<Table> SchemaCanvasModel::shownTables() const
{
    const Schema &schema = m_workspace.schema();
    const QList<Table> visible = schema.visibleTables();
    if (!m_colorFilter)
        return visible;
    QSet<QString> group;
    for (const Table &table : visible) {
        // The filter holds a value at this point, so a table without a colour label can't match
        // it.
        if (table.colorLabel == m_colorFilter)
            group.insert(table.name);
    }
    // Kept apart from the group so that the search goes one step only. If A has the colour, A is
    // related to B and B to C, then A and B are shown but C is not.
    QSet<QString> neighbours;
    for (const Relationship &relationship : schema.relationships) {
        if (group.contains(relationship.tableA))
            neighbours.insert(relationship.tableB);
        if (group.contains(relationship.tableB))
            neighbours.insert(relationship.tableA);
    }
    QList<Table> shown;
    // Going through the visible tables again keeps their order and drops neighbours that are
    // hidden, whose names may well be in the set.
    for (const Table &table : visible) {
        if (group.contains(table.name) || neighbours.contains(table.name))
            shown.append(table);
    }
    return shown;
}

std::optional<QSet<QString>> SchemaCanvasModel::highlightedTableNames() const
{
    const Schema &schema = m_workspace.schema();
    // A selected relationship takes precedence over a selected table. An id that no longer names a
    // relationship falls through to the table, and from there to nullopt.
    if (const auto relationship = relationshipWithId(schema, m_workspace.selectedRelationshipID()))
        return QSet<QString>{relationship->tableA, relationship->tableB};
    if (const std::optional<QString> &id = m_workspace.selectedTableID()) {
        if (const std::optional<Table> table = m_workspace.table(*id)) {
            QSet<QString> names{table->name};
            for (const Relationship &relationship : schema.relationships) {
                if (relationship.tableA == table->name)
                    names.insert(relationship.tableB);
                if (relationship.tableB == table->name)
                    names.insert(relationship.tableA);
            }
            return names;
        }
    }
    return std::nullopt;
}

bool SchemaCanvasModel::isDimmed(const QString &tableName) const
{
    // No highlight at all and a highlight without this table are different cases: only the second
    // dims the card.
    const std::optional<QSet<QString>> highlighted = highlightedTableNames();
    return highlighted && !highlighted->contains(tableName);
}

QSet<QString> SchemaCanvasModel::highlightedFields(const QString &forTable) const
{
    // A hovered id displaces the selected one altogether; should it name no relationship, no field
    // is marked and the selection is not tried instead.
    const std::optional<QString> &id = m_hoveredRelationshipID ? m_hoveredRelationshipID
                                                               : m_workspace.selectedRelationshipID();
    const auto relationship = relationshipWithId(m_workspace.schema(), id);
    QSet<QString> fields;
    if (!relationship)
        return fields;
    // The foreign key field is looked for on table B only. With customers as A, orders as B and
    // the key customer_id, the customers card marks id, and the orders card marks customer_id and
    // id.
    if (relationship->tableB == forTable && relationship->foreignKeyField)
        fields.insert(*relationship->foreignKeyField);
    if (relationship->tableA == forTable || relationship->tableB == forTable)
        fields.insert(QStringLiteral("id"));
    return fields;
}

QStringList SchemaCanvasModel::colorGroups() const
{
    QSet<QString> carried;
    for (const Table &table : m_workspace.schema().visibleTables()) {
        if (table.colorLabel)
            carried.insert(*table.colorLabel);
    }
    QStringList groups;
    // The outer loop runs over the fixed list because a QSet has no order of its own; a label
    // outside that list is left out.
    for (const QString &label : colorLabels()) {
        if (carried.contains(label))
            groups.append(label);
    }
    return groups;
}

void SchemaCanvasModel::setColorFilter(std::optional<QString> label)
{
    if (m_colorFilter == label)
        return;
    m_colorFilter = std::move(label);
    emit colorFilterChanged();
}

void SchemaCanvasModel::setHoveredRelationshipID(std::optional<QString> id)
{
    if (m_hoveredRelationshipID == id)
        return;
    m_hoveredRelationshipID = std::move(id);
    emit hoveredRelationshipIDChanged();
}

void SchemaCanvasModel::setDraggingTableID(std::optional<QString> id)
{
    // moveCard() calls this for every pointer movement, so without this check the signal would be
    // sent each time instead of once when the drag starts.
    if (m_draggingTableID == id)
        return;
    m_draggingTableID = std::move(id);
    emit draggingTableIDChanged();
}

void SchemaCanvasModel::fillWithSampleData()
{
    std::optional<QString> table;
    if (const std::optional<QString> &selected = m_workspace.selectedTableID()) {
        for (const Table &candidate : m_workspace.schema().tables) {
            if (candidate.id == *selected) {
                table = candidate.name;
                break;
            }
        }
    }
    // Set before the flag, so whatever reacts to the flag already finds the table. Without a
    // selection, nullopt is passed and so replaces the table of an earlier request.
    m_workspace.setSampleDataTable(table);
    m_workspace.setIsFillingWithSampleData(true);
}

void SchemaCanvasModel::addTable()
{
    m_workspace.addTable(m_workspace.freeCanvasPosition());
}

void SchemaCanvasModel::addFieldToSelectedTable()
{
    const std::optional<QString> &id = m_workspace.selectedTableID();
    if (!id)
        return;
    const std::optional<Table> table = m_workspace.table(*id);
    if (!table)
        return;
    Field field;
    field.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    field.name = FieldNames::newFieldName(m_workspace.schema(), table->name);
    field.type = FieldType::text;
    field.scale = 2;
    // Recorded ahead of the change, so the step stands for the table without the new field.
    m_workspace.recordUndo(QStringLiteral("Add Field"));
    m_workspace.updateTable(table->id, [&](Table &edited) { edited.fields.append(field); });
    // Comes last because it refers to the field by id, and the field is in the table only after
    // updateTable().
    m_workspace.setFieldEditorRequest(FieldEditorRequest{table->id, field.id, true});
}

void SchemaCanvasModel::arrangeAutomatically()
{
    const QMap<QString, QPointF> positions = CanvasLayout::automaticPositions(m_workspace.schema());
    // One step that Undo takes back: the arrangement replaces every place the developer
    // gave a card by hand. A canvas already arranged records none.
    bool moves = false;
    for (auto it = positions.cbegin(); it != positions.cend() && !moves; ++it) {
        const std::optional<Table> table = m_workspace.table(it.key());
        // A table without a stored position always counts as moving, even if its automatic place
        // equals the corner where it is drawn. An id that the workspace doesn't know is passed
        // over.
        moves = table && table->canvasPosition != CanvasPoint{it.value().x(), it.value().y()};
    }
    if (!moves)
        return;
    m_workspace.recordUndo(QStringLiteral("Arrange Automatically"));
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        m_workspace.moveTable(it.key(), CanvasPoint{it.value().x(), it.value().y()});
}

void SchemaCanvasModel::deleteSelectedTable()
{
    // The id is copied rather than bound by reference, so it stays intact should the deletion
    // change the selection.
    if (const std::optional<QString> id = m_workspace.selectedTableID())
        m_workspace.deleteTable(*id);
}

void SchemaCanvasModel::zoom(double by)
{
    m_workspace.setCanvasScale(zoomed(m_workspace.canvasScale(), by));
}

void SchemaCanvasModel::showActualSize()
{
    m_workspace.setCanvasScale(1);
}

void SchemaCanvasModel::clearSelection()
{
    m_workspace.setSelectedTableID(std::nullopt);
    m_workspace.setSelectedRelationshipID(std::nullopt);
}

void SchemaCanvasModel::selectTable(const QString &id)
{
    m_workspace.setSelectedTableID(id);
    // Needed because highlightedTableNames() looks at the relationship first: a line left selected
    // would keep its own two tables highlighted instead of this one's neighbours.
    m_workspace.setSelectedRelationshipID(std::nullopt);
}

void SchemaCanvasModel::openTableData(const QString &id)
{
    m_workspace.setSelectedTableID(id);
    // The tab is opened by name, so the id must still lead to a table; otherwise only the
    // selection changes.
    if (const std::optional<Table> table = m_workspace.table(id))
        m_workspace.openTab(EditorTab::data(table->name));
}

void SchemaCanvasModel::moveCard(const QString &id, const QSizeF &translation)
{
    const std::optional<Table> table = m_workspace.table(id);
    if (!table)
        return;
    // True only for the first movement, so the whole drag is one undo step. The question has to
    // come before the tracker takes in the translation below.
    if (!m_dragTracker.isDragging())
        m_workspace.recordUndo(QStringLiteral("Move ") + table->name);
    setDraggingTableID(id);
    // The translation covers the whole way since the pointer went down, while the table's position
    // already contains the earlier movements, so the two can't simply be added: from 100,
    // translations of 10 and then 20 would lead to 110 and 130 instead of 120.
    const QPointF position = m_dragTracker.position(positionOf(*table), translation);
    m_workspace.moveTable(id, CanvasPoint{position.x(), position.y()});
}

void SchemaCanvasModel::finishMove(const QString &id)
{
    setDraggingTableID(std::nullopt);
    const std::optional<Table> table = m_workspace.table(id);
    // The table can vanish or lose its position during the drag. The tracker must be reset even
    // then, or it would still count as dragging and the next drag would record no undo step.
    if (!table || !table->canvasPosition) {
        m_dragTracker.cancel();
        return;
    }
    const QPointF snapped = m_dragTracker.finish(positionOf(*table));
    // Records no undo step of its own: the snap belongs to the one from the first moveCard().
    m_workspace.moveTable(id, CanvasPoint{snapped.x(), snapped.y()});
}

} // namespace brevastol

#include "moc_SchemaCanvasModel.cpp"
