/*
 * Draws the data model as cards on a zoomable scene and keeps them in step with the workspace.
 * Changes to the schema, selection, colour filter, hover or drag run into one reconciling pass,
 * sync, which creates, updates and removes cards by table id and then hands the same card map to
 * the relationship lines and the link layer. A zoom change sets the view's transform first and
 * then runs that pass too. Automatic arrangement lets the model move the tables at once and
 * animates the cards from their old places; while an entry stands in m_arranging, sync leaves that
 * card's position alone. The toolbar and the empty state are plain children of the view, placed by
 * hand above the surface.
 */
#include "schemadesigner/SchemaCanvasView.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ProminentButton.h"
#include "Kit/Views/SymbolImage.h"
#include "Schema/Schema.h"
#include "schemadesigner/LinkDragLayer.h"
#include "schemadesigner/RelationshipLineLayer.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/SchemaCanvasToolbar.h"
#include "schemadesigner/TableCardView.h"
#include "shell/ShellFeatures.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"

#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace brevastol {

namespace {

constexpr int toolbarInset = 12;

// The rounded, softly filled panel behind the empty state.
class EmptyStatePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-point inset keeps the one-point outline inside the widget, because a pen is
        // centred on its path. At a width of 200 the path runs from 0.5 to 199.5 and the stroke
        // covers 0 to 200; without the inset its outer half would be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        QColor fill = colors.windowBackground;
        fill.setAlphaF(0.94f);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(colors.separator, 1));
        painter.drawPath(shape);
    }
};

// The colour below the canvas: a little further from the text colour than a window.
QColor underPageColor(const LookColors &colors)
{
    const QColor window = colors.windowBackground;
    // Both factors are below one, so the result is darker than the window in either appearance and
    // no channel leaves the range fromRgbF accepts. A channel of 0.2 becomes 0.13 in dark mode,
    // and one of 1.0 becomes 0.95 in light mode.
    const float kept = colors.isDark ? 0.65f : 0.95f;
    return QColor::fromRgbF(window.redF() * kept, window.greenF() * kept, window.blueF() * kept);
}

} // namespace

SchemaCanvasSurface::SchemaCanvasSurface(SchemaCanvasModel &canvas, QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_canvas(canvas)
{
    // A scene smaller than the viewport stays in the top-left corner instead of being centred.
    // With no anchor, Qt does not scroll by itself to hold a point in place when the transform or
    // the size changes.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCacheMode(QGraphicsView::CacheNone);
}

void SchemaCanvasSurface::drawBackground(QPainter *painter, const QRectF &rect)
{
    const LookColors colors = LookColors::from(palette());
    painter->fillRect(rect, underPageColor(colors));
    // One path of hairlines every 25 points over the part being drawn, faint enough to
    // guide without competing with the cards.
    const double step = SchemaCanvasModel::gridStep;
    // Grid lines stop at the scene's edge; beyond it only the flat fill above is visible.
    const QRectF area = rect.intersected(sceneRect());
    QPainterPath grid;
    // Rounding up to a multiple of the step ties the lines to scene coordinates, so partial
    // repaints join without a seam. With a step of 25 and an area starting at 30, the first line
    // is at ceil(1.2) * 25 = 50.
    for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step) {
        grid.moveTo(x, area.top());
        grid.lineTo(x, area.bottom());
    }
    for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step) {
        grid.moveTo(area.left(), y);
        grid.lineTo(area.right(), y);
    }
    QColor line = colors.secondaryLabel;
    line.setAlphaF(colors.isDark ? 0.12f : 0.07f);
    QPen pen(line, 0.5);
    // A pen that is not cosmetic scales with the zoom: half a point wide at scale 1, a full pixel
    // at scale 2 on a standard display.
    pen.setCosmetic(false);
    // The painter is handed back as it came, so switching antialiasing off affects the hairlines
    // alone.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen);
    painter->drawPath(grid);
    painter->restore();
}

void SchemaCanvasSurface::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first so that an item under the pointer receives the press. The
    // selection is cleared only for a left press with no item of any kind below it, so a right
    // click leaves the selection as it is.
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !itemAt(event->position().toPoint()))
        m_canvas.clearSelection();
}

void SchemaCanvasSurface::contextMenuEvent(QContextMenuEvent *event)
{
    if (itemAt(event->pos())) {
        // The base class offers the event to the items and reports back through its accepted flag.
        // If no item takes it, the canvas menu opens there as well.
        QGraphicsView::contextMenuEvent(event);
        if (event->isAccepted())
            return;
    }
    // The menu is opened with popup, which returns at once, so it has to live on the heap and
    // delete itself when it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Add Table"), this, [this] { m_canvas.addTable(); });
    menu->addAction(QStringLiteral("Arrange Automatically"), this, &SchemaCanvasSurface::arrangeRequested);
    if (ShellFeatures::sampleData) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Fill with Sample Data…"), this, [this] { m_canvas.fillWithSampleData(); });
    }
    menu->popup(event->globalPos());
    event->accept();
}

SchemaCanvasView::SchemaCanvasView(ProjectWorkspace &workspace, QWidget *parent)
    : EditorPage(parent), m_workspace(workspace), m_model(new SchemaCanvasModel(workspace, this)),
      m_scene(new QGraphicsScene(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_surface = new SchemaCanvasSurface(*m_model, m_scene, this);
    layout->addWidget(m_surface);
    m_toolbar = new SchemaCanvasToolbar(*m_model, this);
    m_emptyState = makeEmptyState();
    // Both layers must exist before the first sync, which calls them without a null check;
    // followZoom at the end of this constructor triggers it.
    m_lineLayer = new RelationshipLineLayer(*m_model, m_scene, this);
    m_linkLayer = new LinkDragLayer(workspace, m_scene, this);

    connect(m_toolbar, &SchemaCanvasToolbar::arrangeRequested, this, &SchemaCanvasView::arrangeAutomatically);
    connect(m_surface, &SchemaCanvasSurface::arrangeRequested, this, &SchemaCanvasView::arrangeAutomatically);

    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut. The context limits them to times when the focus is in this canvas or one of
    // its children.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_model, &SchemaCanvasModel::addFieldToSelectedTable);
    }

    connect(&workspace.schemaDocument(), &WorkspaceDocument::changed, this, &SchemaCanvasView::sync);
    connect(&workspace, &ProjectWorkspace::selectedTableIDChanged, this, &SchemaCanvasView::sync);
    connect(&workspace, &ProjectWorkspace::selectedRelationshipIDChanged, this, &SchemaCanvasView::sync);
    connect(&workspace, &ProjectWorkspace::canvasScaleChanged, this, &SchemaCanvasView::followZoom);
    connect(m_model, &SchemaCanvasModel::colorFilterChanged, this, &SchemaCanvasView::sync);
    connect(m_model, &SchemaCanvasModel::hoveredRelationshipIDChanged, this, &SchemaCanvasView::sync);
    connect(m_model, &SchemaCanvasModel::draggingTableIDChanged, this, &SchemaCanvasView::sync);
    followZoom();
}

SchemaCanvasView::~SchemaCanvasView() = default;

void SchemaCanvasView::registerEditor(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::schema, [](const EditorRegistry::Context &context, const EditorTab &) {
        return new SchemaCanvasView(context.workspace);
    });
}

void SchemaCanvasView::showTab(const EditorTab &)
{
    // One schema tab: nothing changes with it.
}

// The order follows the model's list, since the hash has none of its own. A shown table that has
// no card yet is left out.
QList<TableCardView *> SchemaCanvasView::cards() const
{
    QList<TableCardView *> list;
    for (const Table &table : m_model->shownTables()) {
        if (TableCardView *card = m_cards.value(table.id))
            list.append(card);
    }
    return list;
}

QWidget *SchemaCanvasView::makeEmptyState()
{
    auto *panel = new EmptyStatePanel(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(10);
    const LookColors colors = LookColors::from(palette());

    auto *symbol = new QLabel(panel);
    symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("square.grid.3x3"), QSize(40, 40),
                                                            colors.tertiaryLabel, devicePixelRatioF(),
                                                            FontWeight::regular)));
    symbol->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("No tables yet"), panel);
    title->setFont(LookFont::style(LookFont::TextStyle::title3).withWeight(FontWeight::medium).qfont());
    title->setAlignment(Qt::AlignCenter);
    auto *sentence = new QLabel(QStringLiteral("Add a table, then drag from its edge to another to connect them."), panel);
    sentence->setAlignment(Qt::AlignCenter);
    QPalette secondary = sentence->palette();
    secondary.setColor(QPalette::WindowText, colors.secondaryLabel);
    sentence->setPalette(secondary);
    m_emptyStateButton = new QPushButton(QStringLiteral("Add Table"), panel);
    m_emptyStateButton->setDefault(true);
    // The one prominent action of the empty canvas.
    ProminentButton::apply(m_emptyStateButton);
    connect(m_emptyStateButton, &QPushButton::clicked, m_model, &SchemaCanvasModel::addTable);

    column->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(sentence);
    column->addSpacing(4);
    column->addWidget(m_emptyStateButton, 0, Qt::AlignCenter);
    panel->adjustSize();
    return panel;
}

// Safe to run repeatedly: each pass compares the full list of shown tables with the cards at hand.
// The order matters: cards are updated first, stale ones removed next, and the layers see the map
// last, when it holds no card that is about to be deleted.
void SchemaCanvasView::sync()
{
    const bool compact = m_model->isCompact();
    const QList<Table> shown = m_model->shownTables();
    QSet<QString> keep;
    const std::optional<QString> &selected = m_workspace.selectedTableID();
    const std::optional<QString> &dragging = m_model->draggingTableID();
    qreal z = 0;
    for (const Table &table : shown) {
        keep.insert(table.id);
        TableCardView *card = m_cards.value(table.id);
        if (!card) {
            card = new TableCardView(*m_model, table);
            m_scene->addItem(card);
            m_cards.insert(table.id, card);
        }
        card->setTable(table);
        card->setCompact(compact);
        // An empty optional never equals an id, so with no selection every card is set to not
        // chosen. The lifted state on the next line works the same way.
        card->setChosen(selected == table.id);
        card->setLifted(dragging == table.id);
        card->setDimmed(m_model->isDimmed(table.name));
        card->setHighlightedFields(m_model->highlightedFields(table.name));
        // A later card lies above an earlier one, and the card being moved above all.
        card->setZValue(dragging == table.id ? 1e6 : z);
        // The counter also advances for the dragged card, so the others keep their layers. With
        // three cards and the second one dragged, the values are 0, 1e6 and 2.
        z += 1;
        const QPointF at = SchemaCanvasModel::cardFrame(table, compact).topLeft();
        // A card being animated is moved by its animation alone; setting it here would make it
        // jump to the target. A missing entry and a pointer whose animation has been deleted both
        // count as not animated.
        if (!m_arranging.value(table.id))
            card->setPos(at);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // Its menu or name field may be what removed it: it goes after the current event.
        TableCardView *card = it.value();
        // Removing the item hands ownership from the scene to this code, so the deferred delete is
        // the only one.
        m_scene->removeItem(card);
        card->deleteLater();
        it = m_cards.erase(it);
    }
    m_lineLayer->sync(m_cards);
    m_linkLayer->sync(m_cards);
    m_scene->setSceneRect(m_model->sceneRect());
    m_emptyState->setVisible(m_workspace.schema().visibleTables().isEmpty());
    placeOverlays();
}

void SchemaCanvasView::followZoom()
{
    const double scale = m_workspace.canvasScale();
    // The transform is replaced, not multiplied, so repeated calls do not add up. The sync that
    // follows asks the model again whether cards are compact.
    m_surface->setTransform(QTransform::fromScale(scale, scale));
    sync();
}

void SchemaCanvasView::arrangeAutomatically()
{
    QHash<QString, QPointF> before;
    // Positions are noted before the model changes, because a sync set off by that change puts
    // resting cards straight at their targets. For a card still in motion this is its present
    // place, so a second arrangement continues from there.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        before.insert(it.key(), it.value()->pos());
    m_model->arrangeAutomatically();
    const bool compact = m_model->isCompact();
    for (const Table &table : m_model->shownTables()) {
        TableCardView *card = m_cards.value(table.id);
        if (!card || !before.contains(table.id))
            continue;
        const QPointF to = SchemaCanvasModel::cardFrame(table, compact).topLeft();
        const QPointF from = before.value(table.id);
        if (from == to)
            continue;
        // An animation stopped before its end does not emit finished, so its handler cannot remove
        // the entry that the new animation takes over below.
        if (QVariantAnimation *running = m_arranging.value(table.id))
            running->stop();
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(arrangeMilliseconds);
        // A slight overshoot, settling back: the cards land rather than stop.
        QEasingCurve easing(QEasingCurve::OutBack);
        easing.setOvershoot(0.8);
        animation->setEasingCurve(easing);
        animation->setStartValue(from);
        animation->setEndValue(to);
        // Puts the card back at its start before the next repaint, in case a sync has already
        // moved it.
        card->setPos(from);
        // The handlers look the card up by id on each call, because it may be removed while the
        // animation runs. A tick for a removed card moves nothing.
        const QString id = table.id;
        connect(animation, &QVariantAnimation::valueChanged, this, [this, id](const QVariant &value) {
            if (TableCardView *moving = m_cards.value(id))
                moving->setPos(value.toPointF());
            m_lineLayer->sync(m_cards);
        });
        connect(animation, &QVariantAnimation::finished, this, [this, id] {
            // The entry has to go before sync runs, or sync would still treat the card as moving
            // and not set its final position.
            m_arranging.remove(id);
            sync();
        });
        m_arranging.insert(id, animation);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void SchemaCanvasView::resizeEvent(QResizeEvent *event)
{
    EditorPage::resizeEvent(event);
    placeOverlays();
}

void SchemaCanvasView::placeOverlays()
{
    // These widgets are in no layout, so this runs after each resize and each sync. A 300 by 200
    // panel in an 800 by 600 view lands at (250, 200). The panel is raised last and so lies above
    // the toolbar where they overlap.
    m_toolbar->adjustSize();
    m_toolbar->move(toolbarInset, toolbarInset);
    m_toolbar->raise();
    m_emptyState->adjustSize();
    const QSize size = m_emptyState->sizeHint();
    m_emptyState->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    m_emptyState->raise();
}

} // namespace brevastol

#include "moc_SchemaCanvasView.cpp"
