/*
 * Paints a rounded ground whose tint follows the pointer and keeps an overlay child above
 * everything on it for the accent ring. Enter and leave events animate m_hoverAmount between 0 and
 * 1, and each step repaints the ground with a fill computed from that amount and the current
 * palette. The overlay reads the focused flag and the colours from its owner while painting, so a
 * change of the flag only has to repaint the overlay. The overlay must be raised again after
 * content is added, because a new child lands on top.
 */
#include "Kit/Views/SoftBackground.h"

#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

// Drawn over the content, so the ring stays visible over a text field lying on the ground.
class SoftBackground::Ring final : public QWidget {
public:
    explicit Ring(SoftBackground *owner) : QWidget(owner), m_owner(owner)
    {
        // The ring covers the whole widget, so without this it would take the clicks meant for the
        // content beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_owner->focused())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path moves in by half the width to keep the stroke
        // inside the widget. A ring 2 wide runs 1 inside the edge, with a corner radius smaller by
        // 1, and its outer corner then matches the ground's.
        const double half = SoftControl::focusRingWidth / 2;
        QPen pen(m_owner->colors().accent, SoftControl::focusRingWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF inside = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.drawRoundedRect(inside, SoftControl::radius - half, SoftControl::radius - half);
    }

private:
    SoftBackground *m_owner;
};

SoftBackground::SoftBackground(QWidget *parent) : SoftBackground(false, parent) {}

SoftBackground::SoftBackground(bool focused, QWidget *parent) : QWidget(parent), m_focused(focused)
{
    setAttribute(Qt::WA_Hover);
    // The resize handler uses m_ring unchecked, so it has to exist from construction on.
    m_ring = new Ring(this);
    m_ring->setGeometry(rect());
    m_hoverAnimation.setDuration(SoftControl::hoverMilliseconds);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toDouble();
        update();
    });
}

SoftBackground::~SoftBackground() = default;

void SoftBackground::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_ring->update();
}

QColor SoftBackground::fill() const
{
    return SoftControl::fill(m_hoverAmount, colors());
}

LookColors SoftBackground::colors() const
{
    return LookColors::from(palette());
}

void SoftBackground::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    // A widget that already has a layout refuses a second one, so the old one must go before the
    // new box is made.
    delete layout();
    if (!content)
        return;
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(content);
    m_ring->raise();
}

void SoftBackground::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Starting from the current amount avoids a jump when the pointer turns back midway: leaving
    // at 0.4 runs from 0.4 down to 0.
    m_hoverAnimation.stop();
    m_hoverAnimation.setStartValue(m_hoverAmount);
    m_hoverAnimation.setEndValue(hovering ? 1.0 : 0.0);
    m_hoverAnimation.start();
}

void SoftBackground::paintGround(QPainter &painter) const
{
    // Saving the state gives subclasses their painter back with its own pen, brush and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(rect()), SoftControl::radius, SoftControl::radius);
    painter.restore();
}

void SoftBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGround(painter);
}

void SoftBackground::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void SoftBackground::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void SoftBackground::resizeEvent(QResizeEvent *event)
{
    m_ring->setGeometry(rect());
    m_ring->raise();
    QWidget::resizeEvent(event);
}

} // namespace brevastol

#include "moc_SoftBackground.cpp"
