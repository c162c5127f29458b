/*
 * Draws the report being designed and turns pointer input into calls on the designer, keeping no
 * copy of the report beyond the object in hand. One chain of geometry methods, computed afresh
 * from the designer each time, serves both painting and hit testing: bandTop feeds bandRect, which
 * feeds the gutter, object, label and stepper rectangles. A left press decides between resizing,
 * moving, selecting and stepping a band's height; the moves and the release then follow the state
 * that press stored. The designer's signals close the loop by resizing and repainting the canvas.
 */
#include "Reports/Views/ReportCanvas.h"

#include "FormModel/Look/LookFont.h"
#include "Reports/Views/ReportObjectPreview.h"
#include "Reports/Design/CanvasSpace.h"
#include "Support/RuntimeText.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace brevastol {

namespace {

constexpr double stepperWidth = 11;
constexpr double stepperHeight = 16;
// Sheet points the pointer must travel before a press on the handle becomes a resize; at zoom 2
// that is 4 widget pixels.
constexpr double resizeThreshold = 2;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Takes the dash lengths in sheet points. Qt counts a dash pattern in pen widths, hence the
// division: 3 points on become 5 units with a 0.6 pen and 2.5 units with a 1.2 pen, and both look
// equally long.
QPen dashed(const QColor &color, double width, double on, double off)
{
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({on / width, off / width});
    return pen;
}

// A dashed outline drawn inside the rectangle.
void drawInside(QPainter &painter, const QRectF &rect, const QPen &pen)
{
    // A pen straddles its path, so the path moves in by half the width: a 1.5 pen is inset by 0.75
    // and its outer edge falls on the frame.
    const double inset = pen.widthF() / 2;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(inset, inset, -inset, -inset));
}

QFont captionFont(bool semibold = false)
{
    return LookFont::style(LookFont::TextStyle::caption).withWeight(semibold ? FontWeight::semibold : FontWeight::regular).qfont();
}

QFont smallCaptionFont()
{
    QFont font = LookFont::style(LookFont::TextStyle::caption2).qfont();
    font.setPixelSize(9);
    return font;
}

// Measures the wrapped title in semibold, the weight it gets when its band is selected, so that
// selecting a band does not shift its label. The width is the 146 points labelLayout gives a title
// that may wrap; 1000 is just ample room downwards.
double titleHeight(const QString &title)
{
    const QFontMetricsF metrics(captionFont(true));
    return metrics.boundingRect(QRectF(0, 0, ReportCanvas::gutterWidth - 4, 1000), Qt::AlignRight | Qt::TextWordWrap,
                                title)
        .height();
}

} // namespace

ReportCanvas::ReportCanvas(ReportDesigner *designer, QWidget *parent) : QWidget(parent), m_designer(designer)
{
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    m_manipulation.space = CanvasSpace::report();
    // A changed report may have other band heights or another paper, so the size is set first. The
    // update is needed as well: a change that leaves the size alone would not repaint by itself.
    connect(designer, &ReportDesigner::reportChanged, this, [this] {
        resizeToSheet();
        update();
    });
    connect(designer, &ReportDesigner::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(designer, &ReportDesigner::zoomChanged, this, [this] {
        resizeToSheet();
        update();
    });
    resizeToSheet();
}

// The scaled sheet, rounded up so that no fraction of a pixel is cut off. Paper 595 points wide
// gives 595 + 150 + 10 + 56 = 811, which at zoom 1.5 is 1216.5 and becomes 1217.
QSize ReportCanvas::sizeHint() const
{
    const double zoom = m_designer->zoom();
    return QSize(int(std::ceil((m_designer->paperSize().width() + gutterWidth + spacing + 2 * padding) * zoom)),
                 int(std::ceil((m_designer->drawnHeight() + 2 * padding) * zoom)));
}

void ReportCanvas::resizeToSheet()
{
    // The scroll area around the canvas scrolls over exactly the scaled sheet.
    setFixedSize(sizeHint());
}

QPointF ReportCanvas::paperOrigin() const
{
    return {padding + gutterWidth + spacing, padding};
}

QRectF ReportCanvas::paperRect() const
{
    return QRectF(paperOrigin(), QSizeF(m_designer->paperSize().width(), m_designer->drawnHeight()));
}

// Takes a place in the drawing order, not the band's index in the report that the other geometry
// methods take. It adds the drawn heights of the bands before that place: with the content
// starting at 64 and bands 40 and 100 high, place 2 starts at 204.
double ReportCanvas::bandTop(qsizetype placedIndex) const
{
    const QList<ReportDesigner::PlacedBand> bands = m_designer->bandsInOrder();
    double top = paperOrigin().y() + m_designer->report().margins.top;
    for (qsizetype i = 0; i < placedIndex && i < bands.size(); ++i)
        top += ReportDesigner::drawnHeight(bands.at(i).band);
    return top;
}

// Searches the drawing order for the report index, since the two orders may differ. A band that is
// not placed gives none, and gutterRect, objectRect and labelLayout pass that on as an empty
// result.
std::optional<QRectF> ReportCanvas::bandRect(qsizetype bandIndex) const
{
    const QList<ReportDesigner::PlacedBand> bands = m_designer->bandsInOrder();
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands.at(i).index == bandIndex) {
            return QRectF(paperOrigin().x() + m_designer->report().margins.left, bandTop(i), m_designer->contentWidth(),
                          ReportDesigner::drawnHeight(bands.at(i).band));
        }
    }
    return std::nullopt;
}

std::optional<QRectF> ReportCanvas::gutterRect(qsizetype bandIndex) const
{
    const std::optional<QRectF> band = bandRect(bandIndex);
    if (!band)
        return std::nullopt;
    return QRectF(padding, band->top(), gutterWidth, band->height());
}

// An object's position counts from its band's upper left corner: in a band at (224, 64), an object
// at (10, 5) lies at (234, 69). Nothing is clipped, so an object may reach beyond its band. An
// index without a placed band returns before it is used on the report's list.
std::optional<QRectF> ReportCanvas::objectRect(qsizetype bandIndex, const QString &objectID) const
{
    const std::optional<QRectF> band = bandRect(bandIndex);
    if (!band)
        return std::nullopt;
    for (const ReportObject &object : m_designer->report().bands.at(bandIndex).objects) {
        if (object.id == objectID)
            return QRectF(band->left() + object.x, band->top() + object.y, object.width, object.height);
    }
    return std::nullopt;
}

// Centered on the corner, so half of the handle, 4 points, sticks out of the object on either
// axis.
QRectF ReportCanvas::handleRect(const QRectF &object) const
{
    return QRectF(object.right() - handleSide / 2, object.bottom() - handleSide / 2, handleSide, handleSide);
}

// Shared by paintGutter and stepperRects, so the arrows are pressed where they are drawn. With a
// title 14 points high the full label needs 2 + 14 + 1 + 16 = 33 points: a band 33 high still gets
// two rows, one 32 high is compact.
ReportCanvas::LabelLayout ReportCanvas::labelLayout(qsizetype bandIndex) const
{
    const std::optional<QRectF> gutter = gutterRect(bandIndex);
    if (!gutter)
        return {};
    const ReportBand &band = m_designer->report().bands.at(bandIndex);
    const double right = gutter->right() - 4;
    const double title = titleHeight(band.kind.displayName());
    LabelLayout layout;
    // A band too low for the title above its height shows both on one line, so that no
    // label runs into the next band's.
    layout.isCompact = gutter->height() < 2 + title + 1 + stepperHeight;
    const double rowTop = layout.isCompact ? gutter->top() + 1 : gutter->top() + 2 + title + 1;
    // The row is laid out from the right. The gutter ends at 178, so the stepper spans 163 to 174
    // and the points 127 to 161; a compact title gets what remains, 28 to 123.
    layout.stepper = QRectF(right - stepperWidth, rowTop, stepperWidth, stepperHeight);
    const double pointsWidth = 34;
    layout.points = QRectF(layout.stepper.left() - 2 - pointsWidth, rowTop, pointsWidth, stepperHeight);
    layout.title = layout.isCompact ? QRectF(gutter->left(), rowTop, layout.points.left() - 4 - gutter->left(), stepperHeight)
                                    : QRectF(gutter->left(), gutter->top() + 2, gutterWidth - 4, title);
    return layout;
}

// Two halves 8 points high that share the middle line. A press exactly on that line counts as up,
// because mousePressEvent asks the upper half first.
std::pair<QRectF, QRectF> ReportCanvas::stepperRects(qsizetype bandIndex) const
{
    const QRectF stepper = labelLayout(bandIndex).stepper;
    return {QRectF(stepper.left(), stepper.top(), stepper.width(), stepper.height() / 2),
            QRectF(stepper.left(), stepper.center().y(), stepper.width(), stepper.height() / 2)};
}

QPointF ReportCanvas::toWidget(const QPointF &sheet) const
{
    return sheet * m_designer->zoom();
}

// Pointer positions pass through here before they meet the geometry, which knows nothing of the
// zoom: at zoom 2 the widget point (400, 120) is (200, 60) on the sheet. The zoom must not be 0.
QPointF ReportCanvas::toSheet(const QPointF &widget) const
{
    return widget / m_designer->zoom();
}

// The hit carries a copy of the object, so a drag keeps the object as it was at the press while
// the report changes.
std::optional<ReportCanvas::Hit> ReportCanvas::objectAt(const QPointF &sheet) const
{
    // What is drawn last lies on top.
    const QList<ReportDesigner::PlacedBand> bands = m_designer->bandsInOrder();
    for (qsizetype i = bands.size() - 1; i >= 0; --i) {
        const QList<ReportObject> &objects = bands.at(i).band.objects;
        for (qsizetype j = objects.size() - 1; j >= 0; --j) {
            const std::optional<QRectF> rect = objectRect(bands.at(i).index, objects.at(j).id);
            if (rect && rect->normalized().contains(sheet))
                return Hit{objects.at(j), bands.at(i).index};
        }
    }
    return std::nullopt;
}

// MARK: Painting

void ReportCanvas::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    // Filled before the painter is scaled, because rect() is in widget pixels. ReportEditorView
    // gives the scroll area the same shade, so no edge shows where the canvas ends.
    painter.fillRect(rect(), colors.windowBackground.darker(108));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(m_designer->zoom(), m_designer->zoom());
    paintGutter(painter, colors);
    // The sheet is white paper in a dark window too: what is drawn on it (frames, band lines,
    // placeholders) takes the light look, or it would vanish into the white.
    paintPaper(painter, LookColors::light());
}

void ReportCanvas::paintGutter(QPainter &painter, const LookColors &colors) const
{
    const QList<ReportDesigner::PlacedBand> bands = m_designer->bandsInOrder();
    for (const ReportDesigner::PlacedBand &placed : bands) {
        // The index comes from the drawing order itself, so gutterRect finds the band and can be
        // dereferenced unchecked. The same holds for bandRect wherever these loops use it.
        const QRectF gutter = *gutterRect(placed.index);
        const bool selected = m_designer->selectedBandID() == placed.band.id;
        const QString title = placed.band.kind.displayName();
        const LabelLayout layout = labelLayout(placed.index);
        const QFont titleFont = captionFont(selected);
        painter.setFont(titleFont);
        painter.setPen(selected ? colors.accent : colors.secondaryLabel);
        if (layout.isCompact) {
            const QString shown = QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, layout.title.width());
            painter.drawText(layout.title, Qt::AlignRight | Qt::AlignVCenter, shown);
        } else {
            painter.drawText(layout.title, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, title);
        }

        const QRectF stepper = layout.stepper;
        const auto [up, down] = stepperRects(placed.index);
        painter.setFont(smallCaptionFont());
        painter.setPen(colors.tertiaryLabel);
        // The fraction is cut, not rounded: 42.9 shows as 42 pt. The clamp keeps a huge height
        // within the range of qint64, where the conversion would otherwise be undefined.
        const QString points = QString::number(qint64(std::trunc(std::clamp(placed.band.height, -1e9, 1e9))))
                               + QStringLiteral(" pt");
        painter.drawText(layout.points, Qt::AlignRight | Qt::AlignVCenter, points);
        // A mini stepper: a rounded bezel with an arrow up and an arrow down.
        painter.setPen(QPen(colors.separator, 0.5));
        painter.setBrush(colors.controlBackground);
        painter.drawRoundedRect(stepper.adjusted(0.25, 0.25, -0.25, -0.25), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.secondaryLabel);
        // Both arrows move half a point towards the middle line. With y growing downwards, the
        // upper one has its tip at -1.5 and its base at 1.5, and the lower one is its mirror
        // image.
        const QPointF c1 = up.center() + QPointF(0, 0.5);
        const QPointF c2 = down.center() - QPointF(0, 0.5);
        painter.drawPolygon(QPolygonF({c1 + QPointF(-2.5, 1.5), c1 + QPointF(2.5, 1.5), c1 + QPointF(0, -1.5)}));
        painter.drawPolygon(QPolygonF({c2 + QPointF(-2.5, -1.5), c2 + QPointF(2.5, -1.5), c2 + QPointF(0, 1.5)}));

        painter.fillRect(QRectF(gutter.left(), gutter.bottom() - 0.5, gutter.width(), 0.5), colors.separator);
    }
}

void ReportCanvas::paintPaper(QPainter &painter, const LookColors &colors) const
{
    const ReportDefinition &report = m_designer->report();
    const QRectF paper = paperRect();
    // The sheet lifted off the desk: a soft shadow, 3 points down.
    for (int step = 9; step >= 1; step -= 2) {
        // Five outlines, 4.5 to 0.5 points larger than the paper, are laid over each other with an
        // alpha of 14 each. Near the paper more of them overlap, so the shadow darkens inwards;
        // the white sheet then covers the middle.
        QPainterPath shadow;
        shadow.addRoundedRect(paper.translated(0, 3).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0),
                              step / 2.0, step / 2.0);
        painter.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.28 / 5)));
    }
    painter.fillRect(paper, Qt::white);

    const QPointF content = paper.topLeft() + QPointF(report.margins.left, report.margins.top);
    const ReportPageLayout layout = report.pageLayout();
    if (layout.kind() == ReportPageLayout::labels && layout.grid()) {
        const LabelGrid grid = *layout.grid();
        // A grid too large to count outlines only what a sheet can show.
        const qint64 cells = std::min<qint64>(grid.cellsPerPage(), 2000);
        for (qint64 cell = 0; cell < cells; ++cell) {
            const QRectF frame = grid.frame(cell).translated(content);
            if (cell == 0)
                drawInside(painter, frame, dashed(withAlpha(colors.accent, 0.55), 1.2, 3, 3));
            else
                drawInside(painter, frame, dashed(withAlpha(colors.secondaryLabel, 0.28), 0.6, 3, 3));
        }
    }
    // The area inside the margins. The drawn height is that of the whole paper, so the top and
    // bottom margins are taken off.
    drawInside(painter,
               QRectF(content, QSizeF(m_designer->contentWidth(),
                                      m_designer->drawnHeight() - report.margins.top - report.margins.bottom)),
               dashed(withAlpha(colors.accent, 0.3), 1, 4, 4));

    // With no object selected this is none, which equals no object's id, so every frame gets the
    // faint dashed outline and no handle.
    const std::optional<QString> &selectedID = m_designer->selectedID();
    for (const ReportDesigner::PlacedBand &placed : m_designer->bandsInOrder()) {
        const QRectF band = *bandRect(placed.index);
        if (m_designer->selectedBandID() == placed.band.id)
            painter.fillRect(band, withAlpha(colors.accent, 0.06));
        // List order puts later objects on top. objectAt walks the same order backwards, so the
        // two must change together or a click would pick an object that lies underneath.
        for (const ReportObject &object : placed.band.objects) {
            const QRectF frame = *objectRect(placed.index, object.id);
            ReportObjectPreview::paint(painter, object, m_designer->styles(), placed.band.styleID, frame, colors);
            if (selectedID == object.id) {
                drawInside(painter, frame, QPen(colors.accent, 1.5));
                painter.fillRect(handleRect(frame), colors.accent);
            } else {
                drawInside(painter, frame, dashed(withAlpha(colors.secondaryLabel, 0.3), 0.5, 3, 3));
            }
        }
        painter.fillRect(QRectF(band.left(), band.bottom() - 0.5, band.width(), 0.5), withAlpha(colors.separator, 0.7));
    }
}

// MARK: The pointer

void ReportCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF sheet = toSheet(event->position());
    // The handle is tested before any object, because it overlaps the selected object and reaches
    // past its corner. Otherwise a press there would start a move, or pick a neighbor lying under
    // the handle.
    if (const std::optional<ReportDesigner::SelectedObject> selected = m_designer->selectedObject()) {
        const std::optional<QRectF> frame = objectRect(selected->bandIndex, selected->object.id);
        if (frame && handleRect(*frame).contains(sheet)) {
            m_resized = Hit{selected->object, selected->bandIndex};
            m_resizeStart = sheet;
            m_isResizing = false;
            return;
        }
    }
    if (const std::optional<Hit> hit = objectAt(sheet)) {
        m_dragged = hit;
        // The selecting callback gets its own copies of the id and band index, while the two drag
        // callbacks read m_dragged and do nothing once it is reset.
        const QString id = hit->object.id;
        const qsizetype bandIndex = hit->bandIndex;
        m_manipulation.onSelect = [this, id, bandIndex] { m_designer->selectObject(id, bandIndex); };
        m_manipulation.onDrag = [this](QSizeF translation) {
            if (m_dragged)
                m_designer->move(m_dragged->object, m_dragged->bandIndex, translation);
        };
        m_manipulation.onDragEnded = [this] {
            if (m_dragged)
                m_designer->endMove(m_dragged->object, m_dragged->bandIndex);
        };
        // The callbacks are set before the manipulation hears of the press, so none left from an
        // earlier object can run for this one.
        m_manipulation.pointerPressed(sheet);
        return;
    }
    // Reached when the press met neither the handle nor an object. An arrow changes the height by
    // 4 points, say from 60 to 64 or 56, without selecting the band; the rest of the gutter
    // selects it.
    for (const ReportDesigner::PlacedBand &placed : m_designer->bandsInOrder()) {
        if (bandRect(placed.index)->contains(sheet)) {
            m_designer->selectBand(placed.band.id);
            return;
        }
        if (gutterRect(placed.index)->contains(sheet)) {
            const auto [up, down] = stepperRects(placed.index);
            if (up.contains(sheet))
                m_designer->setBandHeight(placed.index, placed.band.height + 4);
            else if (down.contains(sheet))
                m_designer->setBandHeight(placed.index, placed.band.height - 4);
            else
                m_designer->selectBand(placed.band.id);
            return;
        }
    }
    // The free paper, such as its margins, clears the selection. A press on the desk around the
    // sheet leaves it as it is.
    if (paperRect().contains(sheet))
        m_designer->clearSelection();
}

void ReportCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF sheet = toSheet(event->position());
    if (m_resized && m_resizeStart) {
        // Measured from the press, not from the last move, and handed over with the object as it
        // was then. Going from (100, 100) over (110, 105) to (120, 108) sends (10, 5) and then
        // (20, 8), so steps do not add up twice.
        const QSizeF translation(sheet.x() - m_resizeStart->x(), sheet.y() - m_resizeStart->y());
        // The threshold counts only until the resize has begun. After that the pointer may come
        // back close to its start and the object still follows.
        if (!m_isResizing && std::hypot(translation.width(), translation.height()) < resizeThreshold)
            return;
        m_isResizing = true;
        m_designer->resize(m_resized->object, m_resized->bandIndex, translation);
        return;
    }
    if (m_dragged)
        m_manipulation.pointerMoved(sheet);
}

void ReportCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on the handle that never passed the threshold changed nothing, so there is no resize
    // to end; the state is cleared either way.
    if (m_resized) {
        if (m_isResizing)
            m_designer->endResize();
        m_resized.reset();
        m_resizeStart.reset();
        m_isResizing = false;
        return;
    }
    if (m_dragged) {
        // The release goes first, because the callback that ends the move still needs m_dragged.
        m_manipulation.pointerReleased(qint64(event->timestamp()));
        m_dragged.reset();
    }
}

void ReportCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<Hit> hit = objectAt(toSheet(event->pos()));
    if (!hit)
        return;
    QMenu menu(this);
    // The actions capture these copies by value, so they act on the object under the pointer when
    // the menu opened, whatever is selected.
    const ReportObject object = hit->object;
    const qsizetype bandIndex = hit->bandIndex;
    menu.addAction(T(QStringLiteral("Duplicate")), this, [this, object, bandIndex] {
        m_designer->duplicate(object, bandIndex);
    });
    menu.addSeparator();
    menu.addAction(T(QStringLiteral("Delete")), this, [this, object, bandIndex] { m_designer->remove(object, bandIndex); });
    menu.exec(event->globalPos());
}

bool ReportCanvas::event(QEvent *event)
{
    // Looked up at the moment of the request, since the tip depends on the object under the
    // pointer. Returning true ends the event here, so QWidget does not show a tip of its own.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<Hit> hit = objectAt(toSheet(help->pos())))
            QToolTip::showText(help->globalPos(), hit->object.name + QStringLiteral(" — ") + hit->object.kind.displayName(),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace brevastol

#include "moc_ReportCanvas.cpp"
