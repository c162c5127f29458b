/*
 * Draws one relationship line with its end marks and label, and passes pointer events on through
 * the callbacks onHover, onSelect and onDelete. New data enters through setInputs, which rebuilds
 * the curve and the hit band when the geometry has changed, fades towards a new opacity and asks
 * for a repaint. Painting and the bounding box then read the stored inputs and path, while the
 * pointer is tested against the stored hit band. Each callback may be empty and is checked before
 * it is called.
 */
#include "schemadesigner/RelationshipLineItem.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "schemadesigner/RelationshipForkShape.h"
#include "schemadesigner/RelationshipLineGeometry.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace brevastol {

namespace Geometry = RelationshipLineGeometry;

namespace {

QColor withAlpha(QColor color, double alpha)
{
    // Scales the alpha the colour already has: one at 0.5 with a factor of 0.9 ends at 0.45.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Shared by measuring and painting; with two different fonts the text would no longer fit its
// capsule.
QFont labelFont()
{
    return LookFont::style(LookFont::TextStyle::caption2).qfont();
}

} // namespace

RelationshipLineItem::RelationshipLineItem(QGraphicsItem *parent) : QGraphicsPathItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setPen(Qt::NoPen);
    m_fade.setDuration(fadeMilliseconds);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    // Each step of a fade writes the item's opacity; when no fade is running, setInputs writes it
    // directly.
    QObject::connect(&m_fade, &QVariantAnimation::valueChanged, [this](const QVariant &value) { setOpacity(value.toDouble()); });
}

void RelationshipLineItem::setInputs(const Inputs &inputs)
{
    // Unchanged inputs cost no repaint and do not disturb a running fade, so callers may repeat
    // them freely.
    if (m_inputs == inputs)
        return;
    // Covers what the bounding box and hit band depend on. The names and the kind count because
    // the label's text, and with it its width, is made from them; colours, emphasis and dimming
    // need only a repaint.
    const bool moved = !(m_inputs.path == inputs.path) || m_inputs.showsLabel != inputs.showsLabel
                       || m_inputs.relationship.nameFromA != inputs.relationship.nameFromA
                       || m_inputs.relationship.nameFromB != inputs.relationship.nameFromB
                       || m_inputs.relationship.kind != inputs.relationship.kind;
    // Must run while the old inputs are still stored: the scene needs the old bounding box, and
    // the label's part of it is computed from m_inputs.
    if (moved)
        prepareGeometryChange();
    m_inputs = inputs;
    if (moved) {
        setPath(Geometry::curve(m_inputs.path));
        m_hitShape = Geometry::hitShape(m_inputs.path);
    }
    const double opacity = m_inputs.isDimmed ? Geometry::dimmedOpacity : 1;
    // The fade's end value holds the opacity last aimed for. Comparing with it, not with the
    // current opacity, keeps an unrelated change during a fade from restarting it. The first
    // inputs are applied without a fade, so a new line does not flash in at the wrong opacity.
    const bool fades = m_hasInputs && opacity != m_fade.endValue().toDouble();
    m_hasInputs = true;
    if (fades) {
        m_fade.stop();
        // Starts from wherever the opacity is now: a fade turned round at 0.6 goes on from 0.6
        // without a jump.
        m_fade.setStartValue(this->opacity());
        m_fade.setEndValue(opacity);
        m_fade.start();
    } else if (m_fade.state() != QAbstractAnimation::Running) {
        // Recorded even without a fade, because the next call compares its target with this value.
        // A fade already running towards the same target is left to finish.
        m_fade.setEndValue(opacity);
        setOpacity(opacity);
    }
    update();
}

QRectF RelationshipLineItem::labelRect() const
{
    // A null rectangle adds nothing when boundingRect unites it with the line's box.
    if (!m_inputs.showsLabel)
        return {};
    const QFontMetricsF metrics(labelFont());
    const QString text = Geometry::label(m_inputs.relationship);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * Geometry::labelPaddingX,
                      metrics.height() + 2 * Geometry::labelPaddingY);
    QRectF rect(QPointF(), size);
    rect.moveCenter(Geometry::middle(m_inputs.path));
    return rect;
}

QRectF RelationshipLineItem::boundingRect() const
{
    // Comes to 9.5: the larger of 7 for the hit band and 8.5 for the fork with its stroke, plus 1
    // to spare. This also holds the dot's radius of 4. Larger marks need a larger reach, or they
    // leave traces when the line moves.
    const double reach = std::max(Geometry::hitWidth / 2, Geometry::forkSize / 2 + Geometry::forkWidth) + 1;
    return path().boundingRect().adjusted(-reach, -reach, reach, reach).united(labelRect());
}

QPainterPath RelationshipLineItem::shape() const
{
    // Kept from setInputs instead of being stroked anew, since the scene asks for the shape on
    // pointer lookups.
    return m_hitShape;
}

void RelationshipLineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    const LookColors colors = widget ? LookColors::from(widget->palette()) : LookColors::current();
    const bool emphasised = isEmphasised();
    const RelationshipPath &ends = m_inputs.path;
    painter->setRenderHint(QPainter::Antialiasing);

    // The line, its colour running from the first table's to the second's.
    const Geometry::Stroke stroke = Geometry::lineStroke(m_inputs.relationship.kind, emphasised);
    // An emphasised line is accent-coloured along its whole length; the tables' colours are used
    // only when it is not.
    QBrush brush(colors.accent);
    if (!emphasised) {
        QLinearGradient gradient(ends.start, ends.end);
        gradient.setColorAt(0, withAlpha(m_inputs.sourceColor, Geometry::colorOpacity));
        gradient.setColorAt(1, withAlpha(m_inputs.targetColor, Geometry::colorOpacity));
        brush = QBrush(gradient);
    }
    QPen line(brush, stroke.width, Qt::SolidLine, stroke.cap, Qt::MiterJoin);
    line.setMiterLimit(10);
    if (stroke.isDashed()) {
        line.setDashPattern(stroke.dashes);
        line.setDashOffset(0);
    }
    painter->strokePath(path(), line);

    // The dot at the first table, the crow's foot at the second.
    painter->setPen(Qt::NoPen);
    painter->setBrush(emphasised ? colors.accent : m_inputs.sourceColor);
    painter->drawEllipse(ends.start, Geometry::dotSize / 2, Geometry::dotSize / 2);
    // The frame is centred on the line's end, so an end at (200, 50) gives a fork from 193.5 to
    // 206.5 across and from 43.5 to 56.5 down.
    QRectF forkFrame(QPointF(), QSizeF(Geometry::forkSize, Geometry::forkSize));
    forkFrame.moveCenter(ends.end);
    QPen fork(emphasised ? colors.accent : m_inputs.targetColor, Geometry::forkWidth, Qt::SolidLine, Qt::RoundCap,
              Qt::MiterJoin);
    fork.setMiterLimit(10);
    painter->strokePath(ForkShape{ForkShape::forPath(ends.startIsHorizontal)}.path(forkFrame), fork);

    if (!m_inputs.showsLabel)
        return;
    const QRectF capsule = labelRect();
    painter->save();
    // Only the words go quiet: a capsule faded with them lets the line run through the
    // middle of the text, which then reads as struck through.
    painter->setBrush(withAlpha(colors.windowBackground, 0.9));
    // The pen is still off from the dot, so the capsule is filled without an outline; a radius of
    // half the height makes its ends round.
    painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // Multiplied with the opacity already on the painter, so the label of a dimmed line stays
    // dimmed: 0.18 times 0.7 gives about 0.13. The restore below undoes it.
    painter->setOpacity(painter->opacity() * (emphasised ? 1 : Geometry::quietLabelOpacity));
    painter->setFont(labelFont());
    painter->setPen(emphasised ? colors.accent : colors.secondaryLabel);
    painter->drawText(capsule, Qt::AlignCenter, Geometry::label(m_inputs.relationship));
    painter->restore();
}

QMenu *RelationshipLineItem::makeMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    // The menu may outlive the line (deleting it removes the line): it keeps its own copy.
    const std::function<void()> deleteIt = onDelete;
    QAction *action = menu->addAction(SymbolImage::icon(QStringLiteral("trash"), LookColors::current().hue(LookColors::Hue::red)),
                                      QStringLiteral("Delete Relationship"));
    // The menu is the context object, so the connection lasts as long as the menu and not the
    // line.
    QObject::connect(action, &QAction::triggered, menu, [deleteIt] {
        if (deleteIt)
            deleteIt();
    });
    return menu;
}

void RelationshipLineItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (onHover)
        onHover(true);
}

void RelationshipLineItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (onHover)
        onHover(false);
}

void RelationshipLineItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Taken, so the release comes here and the canvas underneath keeps its selection.
    event->accept();
}

void RelationshipLineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A press that is dragged off the band and released elsewhere selects nothing. Both the
    // position and the band are in the item's own coordinates.
    if (event->button() == Qt::LeftButton && m_hitShape.contains(event->pos()) && onSelect)
        onSelect();
}

void RelationshipLineItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QMenu *menu = makeMenu(event->widget());
    // The popup call below returns while the menu is still open, so the menu has to delete itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->screenPos());
    event->accept();
}

} // namespace brevastol
