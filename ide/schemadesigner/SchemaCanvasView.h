#pragma once

#include "shell/EditorRegistry.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>

class QGraphicsScene;
class QPushButton;
class QVariantAnimation;

namespace brevastol {

class LinkDragLayer;
class ProjectWorkspace;
class RelationshipLineLayer;
class SchemaCanvasModel;
class SchemaCanvasToolbar;
class TableCardView;

// The surface of the schema canvas: a scene in canvas points, zoomed by the view's
// transform about the top-left corner, with the 25-point grid drawn behind the cards.
// A click on empty canvas clears the selection; its context menu adds a table or
// arranges the cards.
class SchemaCanvasSurface : public QGraphicsView {
    Q_OBJECT
public:
    SchemaCanvasSurface(SchemaCanvasModel &canvas, QGraphicsScene *scene, QWidget *parent = nullptr);

signals:
    void arrangeRequested();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SchemaCanvasModel &m_canvas;
};

// The editor of the schema tab: the data model as cards on a zoomable canvas, with the
// floating toolbar and, while there is no table yet, an invitation to add one. The cards
// are kept by table id and updated from the workspace's changes, never rebuilt, so a
// drag in progress keeps its card. Ctrl+Return (and Ctrl+Enter) adds a field to the
// selected table.
class SchemaCanvasView : public EditorPage {
    Q_OBJECT
public:
    static constexpr int arrangeMilliseconds = 450;

    explicit SchemaCanvasView(ProjectWorkspace &workspace, QWidget *parent = nullptr);
    ~SchemaCanvasView() override;

    // Makes the schema canvas the editor of the schema tab.
    static void registerEditor(EditorRegistry &registry = EditorRegistry::shared());

    void showTab(const EditorTab &tab) override;

    SchemaCanvasModel &model() const { return *m_model; }
    SchemaCanvasSurface *surface() const { return m_surface; }
    SchemaCanvasToolbar *toolbar() const { return m_toolbar; }
    QWidget *emptyState() const { return m_emptyState; }
    QPushButton *emptyStateButton() const { return m_emptyStateButton; }
    TableCardView *card(const QString &tableID) const { return m_cards.value(tableID); }
    QList<TableCardView *> cards() const;
    RelationshipLineLayer &lineLayer() const { return *m_lineLayer; }
    LinkDragLayer &linkLayer() const { return *m_linkLayer; }

    // "Arrange Automatically": the model's positions at once, the cards easing there.
    void arrangeAutomatically();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void followZoom();
    void placeOverlays();
    QWidget *makeEmptyState();

    ProjectWorkspace &m_workspace;
    SchemaCanvasModel *m_model = nullptr;
    QGraphicsScene *m_scene = nullptr;
    SchemaCanvasSurface *m_surface = nullptr;
    SchemaCanvasToolbar *m_toolbar = nullptr;
    QWidget *m_emptyState = nullptr;
    QPushButton *m_emptyStateButton = nullptr;
    QHash<QString, TableCardView *> m_cards;
    RelationshipLineLayer *m_lineLayer = nullptr;
    LinkDragLayer *m_linkLayer = nullptr;
    QHash<QString, QPointer<QVariantAnimation>> m_arranging;
};

} // namespace brevastol
