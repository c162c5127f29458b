/*
 * Paints a rounded track and over it either the filled share or a moving stripe. The animation
 * m_stripe runs from 0 to 1 while an indeterminate bar is shown; each step stores its position in
 * m_stripeAt and asks for a repaint. A bar with a value needs no animation: refresh repaints it
 * and fraction reads the number anew.
 */
#include "Forms/Views/Display/ProgressControl.h"

#include "Kit/LookColors.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

ProgressControl::ProgressControl(FormObjectView &view) : FormControl(view)
{
    m_stripe.setStartValue(0.0);
    m_stripe.setEndValue(1.0);
    m_stripe.setDuration(stripeMilliseconds);
    m_stripe.setLoopCount(-1);
    connect(&m_stripe, &QVariantAnimation::valueChanged, this, [this](const QVariant &at) {
        m_stripeAt = at.toDouble();
        update();
    });
}

bool ProgressControl::isIndeterminate() const
{
    return view().object().settings.isIndeterminate.value_or(false);
}

std::optional<double> ProgressControl::fraction() const
{
    if (isIndeterminate())
        return std::nullopt;
    const double number = view().bindings().numberValue();
    // Clamping would let a NaN through, so a value that is no number is caught first and shows an
    // empty bar.
    if (std::isnan(number))
        return 0.0;
    return std::clamp(number, 0.0, 1.0);
}

QRectF ProgressControl::track() const
{
    // A frame lower than the track shrinks it; in a frame 20 high the track starts at 7.
    const double height = std::min(trackHeight, double(this->height()));
    return {0, (this->height() - height) / 2, double(width()), height};
}

void ProgressControl::refresh()
{
    update();
}

void ProgressControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = track();
    const double radius = bar.height() / 2;
    QPainterPath groove;
    groove.addRoundedRect(bar, radius, radius);
    painter.fillPath(groove, colors.quaternaryLabel);
    // The clip cuts off the parts of the stripe beyond the track's ends and keeps a very short
    // fill within the round corners.
    painter.setClipPath(groove);
    QRectF filled = bar;
    if (const std::optional<double> share = fraction()) {
        filled.setWidth(bar.width() * *share);
    } else {
        // The stripe enters at the left and leaves at the right.
        const double length = bar.width() * stripeLength;
        // On a track 100 wide the stripe is 30 long and its left edge goes from -30 through 35 to
        // 100.
        filled = QRectF(bar.left() - length + (bar.width() + length) * m_stripeAt, bar.top(), length, bar.height());
    }
    if (filled.width() > 0) {
        QPainterPath fill;
        fill.addRoundedRect(filled, radius, radius);
        painter.fillPath(fill, colors.accent);
    }
}

void ProgressControl::showEvent(QShowEvent *event)
{
    FormControl::showEvent(event);
    if (isIndeterminate())
        m_stripe.start();
}

void ProgressControl::hideEvent(QHideEvent *event)
{
    FormControl::hideEvent(event);
    // A hidden bar has no use for repaints; showEvent starts the stripe again.
    m_stripe.stop();
}

} // namespace brevastol

#include "moc_ProgressControl.cpp"
