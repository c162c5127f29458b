#pragma once

#include "Reports/Design/DragTracker.h"
#include "Schema/Table.h"

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;
struct Schema;

// What the schema canvas shows and does, without a widget: which tables get a card and
// where, what is highlighted or dimmed, the zoom, and the canvas's actions (new tables and
// fields, moving cards on the 25-point grid, automatic arrangement, deleting, the colour
// filter). It reads and changes the data model, the selection and the zoom only through
// the workspace; its own state is the card move in progress, the hovered line and the
// colour filter, none of which is stored with the project. Main thread only.
class SchemaCanvasModel : public QObject {
    Q_OBJECT
public:
    // The surface the canvas always offers at zoom 1, in canvas points.
    static constexpr double canvasWidth = 4000;
    static constexpr double canvasHeight = 3000;
    // Room left beyond the farthest card, so a card moved past the usual surface can still
    // be scrolled to and dragged further.
    static constexpr double sceneMargin = 400;
    static constexpr double gridStep = 25;
    // Below this zoom every card shows its header alone.
    static constexpr double compactBelow = 0.7;
    static constexpr double smallestZoom = 0.35;
    static constexpr double largestZoom = 2;
    static constexpr double zoomStep = 0.15;
    static constexpr double cardWidth = 250;
    static constexpr double headerHeight = 36;
    // Where a table without a stored position is drawn.
    static constexpr double unplacedCorner = 80;

    explicit SchemaCanvasModel(ProjectWorkspace &workspace, QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

    // --- Geometry

    // The card's rectangle: at the table's position (80, 80 without one), 250 wide, 36 high
    // when compact, else 26 × max(n, 1) + 68 for n visible fields.
    static QRectF cardFrame(const Table &table, bool compact);
    std::optional<QRectF> cardFrame(const QString &forTableNamed) const;
    bool isCompact() const;
    // The whole scrollable surface in canvas points: 4000 × 3000, grown to hold every shown
    // card with a margin beyond it.
    QRectF sceneRect() const;
    // The zoom as the toolbar shows it: the percentage cut toward zero, "54%".
    static QString zoomLabel(double scale);
    // The zoom a step leads to, kept between 35 % and 200 %.
    static double zoomed(double scale, double step);

    // --- What is shown

    // The visible tables, or under a colour filter the tables of that colour and those
    // directly related to them, in data model order.
    QList<Table> shownTables() const;
    // The selected relationship's two tables, else the selected table and its neighbours,
    // else none (nothing is dimmed).
    std::optional<QSet<QString>> highlightedTableNames() const;
    bool isDimmed(const QString &tableName) const;
    // The fields marked on a card for the hovered line, else the selected relationship.
    QSet<QString> highlightedFields(const QString &forTable) const;
    // The six colour labels that visible tables carry, in their fixed order.
    QStringList colorGroups() const;

    // --- View state

    const std::optional<QString> &colorFilter() const { return m_colorFilter; }
    void setColorFilter(std::optional<QString> label);
    const std::optional<QString> &hoveredRelationshipID() const { return m_hoveredRelationshipID; }
    void setHoveredRelationshipID(std::optional<QString> id);
    const std::optional<QString> &draggingTableID() const { return m_draggingTableID; }
    const DragTracker &dragTracker() const { return m_dragTracker; }

    // --- Actions

    // A new table at the first free spot, selected.
    void addTable();
    // "fieldN" appended to the selected table, with the field editor asked for it.
    void addFieldToSelectedTable();
    // Every visible table to its automatic position, at once; views animate the change.
    void arrangeAutomatically();
    void deleteSelectedTable();
    // The sample-data sheet asked for, showing the selected table first (hidden ones too).
    void fillWithSampleData();
    void zoom(double by);
    void showActualSize();
    void clearSelection();
    // A click on a card's strip, also at the start of every drag of it.
    void selectTable(const QString &id);
    // A double click on a card's strip: the table's data tab.
    void openTableData(const QString &id);
    // One move of a card's drag, with the pointer's whole translation since it went down.
    void moveCard(const QString &id, const QSizeF &translation);
    // The drag ended: the card snaps to the grid.
    void finishMove(const QString &id);

signals:
    void colorFilterChanged();
    void hoveredRelationshipIDChanged();
    void draggingTableIDChanged();

private:
    void setDraggingTableID(std::optional<QString> id);

    ProjectWorkspace &m_workspace;
    DragTracker m_dragTracker{gridStep};
    std::optional<QString> m_draggingTableID;
    std::optional<QString> m_hoveredRelationshipID;
    std::optional<QString> m_colorFilter;
};

} // namespace brevastol
