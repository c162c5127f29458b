/*
 * Draws a bar of equal segments and a pill whose position is a fractional segment index, so that
 * it can lie between two segments while it moves. The number of values sets the geometry, and the
 * chosen segment is looked up from the current value each time rather than stored. Both setValue()
 * and a completed click go through moveToValue(), which decides between gliding and jumping; only
 * the click then emits the signal. Each animation step writes m_pill and repaints.
 */
#include "Kit/Views/SoftSegments.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

SoftSegments::SoftSegments(QWidget *parent) : QWidget(parent)
{
    m_pillAnimation.setDuration(SoftControl::segmentMilliseconds);
    m_pillAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_pillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &position) {
        m_pill = position.toDouble();
        update();
    });
}

SoftSegments::SoftSegments(QStringList labels, QStringList values, QString value, QWidget *parent)
    : SoftSegments(parent)
{
    m_labels = std::move(labels);
    m_values = std::move(values);
    m_value = std::move(value);
    // The index is looked up in the values just stored, so this comes last. The pill starts in
    // place without a glide.
    m_pill = double(chosenIndex());
}

void SoftSegments::setLabels(const QStringList &labels)
{
    m_labels = labels;
    update();
}

void SoftSegments::setValues(const QStringList &values)
{
    m_values = values;
    // A running glide would go on writing positions that belong to the old list, so it stops
    // before the pill is placed anew.
    m_pillAnimation.stop();
    m_pill = double(chosenIndex());
    update();
}

void SoftSegments::setValue(const QString &value)
{
    moveToValue(value);
}

QList<SoftControl::Segment> SoftSegments::segments() const
{
    return SoftControl::segments(m_labels, m_values, m_value);
}

qsizetype SoftSegments::chosenIndex() const
{
    // Gives -1 when the value is not in the list, and the first match when it occurs twice.
    return m_values.indexOf(m_value);
}

LookColors SoftSegments::colors() const
{
    return LookColors::from(palette());
}

QRectF SoftSegments::segmentRect(qsizetype index) const
{
    if (m_values.isEmpty() || index < 0 || index >= m_values.size())
        return {};
    // Widths stay fractional so that the segments fill the bar exactly: 100 shared by 3 gives
    // 33.33 each.
    const double width = double(this->width()) / double(m_values.size());
    return QRectF(width * double(index), 0, width, height());
}

QRectF SoftSegments::pillRect() const
{
    // The value is checked as well as the position, so no pill shows for a value outside the list.
    if (m_pill < 0 || m_values.isEmpty() || chosenIndex() < 0)
        return {};
    const double width = double(this->width()) / double(m_values.size());
    const double inset = SoftControl::pillInset;
    // In segments 100 wide, a position of 0.5 puts the left edge at 50 before the inset, halfway
    // between the first two segments.
    return QRectF(width * m_pill, 0, width, height()).adjusted(inset, inset, -inset, -inset);
}

qsizetype SoftSegments::segmentAt(const QPointF &point) const
{
    if (m_values.isEmpty() || !QRectF(rect()).contains(point))
        return -1;
    const double width = double(this->width()) / double(m_values.size());
    // The bar's right edge still counts as inside, so a bar 300 wide with 3 segments can yield 300
    // / 100 = 3; the clamp turns that into the last index, 2.
    return std::clamp(qsizetype(point.x() / width), qsizetype(0), m_values.size() - 1);
}

QSize SoftSegments::sizeHint() const
{
    const QFontMetrics metrics(LookFont::system(SoftControl::segmentTitleSize, FontWeight::medium).qfont());
    int widest = 0;
    for (const SoftControl::Segment &segment : segments())
        widest = std::max(widest, metrics.horizontalAdvance(segment.title));
    // Each segment must fit the widest title, since all share one width: 3 values with a widest
    // title of 40 ask for 3 * 60 = 180.
    return {std::max(int(m_values.size()) * (widest + 20), 80), 24};
}

void SoftSegments::moveToValue(const QString &value)
{
    // The old index has to be read before m_value changes, because chosenIndex() depends on it.
    const qsizetype from = chosenIndex();
    m_value = value;
    const qsizetype to = chosenIndex();
    m_pillAnimation.stop();
    // The pill glides only between two existing, different segments of a visible bar; otherwise it
    // jumps, and an index of -1 hides it. A change in mid-glide continues from the present
    // position, so a pill at 0.6 goes on from there.
    if (from >= 0 && to >= 0 && from != to && isVisible()) {
        m_pillAnimation.setStartValue(m_pill >= 0 ? m_pill : double(from));
        m_pillAnimation.setEndValue(double(to));
        m_pillAnimation.start();
    } else {
        m_pill = double(to);
    }
    update();
}

void SoftSegments::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors look = colors();

    // The bar's ground does not answer the pointer.
    painter.setPen(Qt::NoPen);
    painter.setBrush(SoftControl::fill(false, look));
    painter.drawRoundedRect(QRectF(rect()), SoftControl::radius, SoftControl::radius);

    const QRectF pill = pillRect();
    if (!pill.isEmpty()) {
        // A soft shadow under the pill: a few widening rings, fainter outwards, one point down.
        const QRectF shadow = pill.translated(0, SoftControl::pillShadowOffset);
        const int rings = 3;
        for (int i = rings; i >= 1; --i) {
            // With a blur of 6 the rings spread by 6, 4 and 2, half of it on each side. Each
            // carries a third of the strength, and they overlap most near the pill, which makes
            // the shadow darkest there.
            const double spread = SoftControl::pillShadowBlur * double(i) / rings;
            QColor shade(0, 0, 0);
            shade.setAlphaF(float(SoftControl::pillShadowStrength / rings));
            painter.setBrush(shade);
            painter.drawRoundedRect(shadow.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                    SoftControl::pillRadius + spread / 2, SoftControl::pillRadius + spread / 2);
        }
        painter.setBrush(look.controlBackground);
        painter.drawRoundedRect(pill, SoftControl::pillRadius, SoftControl::pillRadius);
    }

    painter.setFont(LookFont::system(SoftControl::segmentTitleSize, FontWeight::medium).qfont());
    const QList<SoftControl::Segment> all = segments();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRectF area = segmentRect(i).adjusted(SoftControl::pillInset + 2, 0, -SoftControl::pillInset - 2, 0);
        painter.setPen(all[i].isChosen ? look.label : look.secondaryLabel);
        const QString title = painter.fontMetrics().elidedText(all[i].title, Qt::ElideRight, int(area.width()));
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, title);
    }
}

void SoftSegments::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = segmentAt(event->position());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SoftSegments::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qsizetype index = segmentAt(event->position());
    const qsizetype pressed = m_pressed;
    // Cleared before any early return below, so that a press counts for one release only.
    m_pressed = -1;
    event->accept();
    // A click counts only when press and release hit the same segment; dragging off it cancels.
    // The test for a negative index is needed too, since two misses would both be -1 and compare
    // equal.
    if (index < 0 || index != pressed)
        return;
    const QString chosen = m_values[index];
    moveToValue(chosen);
    // Emitted after the value is stored, and also when the segment was already the chosen one.
    emit valueChosen(chosen);
}

} // namespace brevastol

#include "moc_SoftSegments.cpp"
