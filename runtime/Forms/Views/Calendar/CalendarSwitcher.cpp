/*
 * Draws a row of capsule segments and turns pointer positions into segment indexes. Painting, hit
 * testing and the size hint all build on segmentWidth(), so what is drawn, what reacts and what
 * the layout reserves agree. Hover and selection are plain indexes, with -1 for no hover, and a
 * change to either only schedules a repaint.
 */
#include "Forms/Views/Calendar/CalendarSwitcher.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace brevastol {

namespace {

// Measuring and painting share this font; using another in one place would make titles overflow or
// sit off centre.
QFont titleFont()
{
    return LookFont::system(12, FontWeight::medium).qfont();
}

void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(path, color);
}

} // namespace

CalendarSwitcher::CalendarSwitcher(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and hovering would not show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CalendarSwitcher::setTitles(const QStringList &titles)
{
    if (titles == m_titles)
        return;
    m_titles = titles;
    // The width follows from the titles, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

// Does not call choose, so a host can set the selection from its own state without being called
// back.
void CalendarSwitcher::setSelected(qsizetype index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    update();
}

double CalendarSwitcher::segmentWidth(const QString &title) const
{
    return QFontMetricsF(titleFont()).horizontalAdvance(title) + 2 * padding;
}

QRectF CalendarSwitcher::segmentRect(qsizetype index) const
{
    if (index < 0 || index >= m_titles.size())
        return {};
    // Segments sit side by side after the inset. With text widths of 40 and 50 they are 66 and 76
    // wide, the second starts at 3 + 66 = 69, and the size hint is 6 + 66 + 76 = 148.
    double x = inset;
    for (qsizetype i = 0; i < index; ++i)
        x += segmentWidth(m_titles.at(i));
    return {x, inset, segmentWidth(m_titles.at(index)), height() - 2 * inset};
}

QSize CalendarSwitcher::sizeHint() const
{
    double width = 2 * inset;
    for (const QString &title : m_titles)
        width += segmentWidth(title);
    return {int(std::ceil(width)), 26};
}

qsizetype CalendarSwitcher::segmentAt(const QPointF &point) const
{
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        // QRectF counts its edges as inside, so a point on a shared border goes to the left
        // segment. The inset margin belongs to none.
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

void CalendarSwitcher::mouseMoveEvent(QMouseEvent *event)
{
    const qsizetype index = segmentAt(event->position());
    if (index != m_hovering) {
        m_hovering = index;
        update();
    }
}

void CalendarSwitcher::leaveEvent(QEvent *)
{
    m_hovering = -1;
    update();
}

void CalendarSwitcher::mousePressEvent(QMouseEvent *event)
{
    const qsizetype index = segmentAt(event->position());
    if (index < 0)
        return;
    // Set before the callback, so selected() already gives the new index inside choose.
    m_selected = index;
    update();
    if (choose)
        choose(index);
}

void CalendarSwitcher::paintEvent(QPaintEvent *)
{
    if (m_titles.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = LookColors::from(palette());
    QColor track = colors.quaternaryLabel;
    track.setAlphaF(track.alphaF() * 0.28 * 4);
    fillCapsule(painter, rect(), track);
    if (m_hovering >= 0 && m_hovering != m_selected) {
        QColor hover = colors.label;
        hover.setAlphaF(0.06);
        fillCapsule(painter, segmentRect(m_hovering).adjusted(1, 0, -1, 0), hover);
    }
    // setSelected() takes any index and a new title list may be shorter, so the range is checked
    // here; out of range, nothing is raised.
    if (m_selected >= 0 && m_selected < m_titles.size()) {
        const QRectF chosen = segmentRect(m_selected);
        QColor shadow(0, 0, 0);
        // Painted first and one pixel lower, so only a thin edge shows beneath the chosen segment.
        shadow.setAlphaF(0.12);
        fillCapsule(painter, chosen.translated(0, 1), shadow);
        fillCapsule(painter, chosen, colors.controlBackground);
    }
    painter.setFont(titleFont());
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        const QRectF segment = segmentRect(i);
        painter.setPen(i == m_selected ? colors.label : colors.secondaryLabel);
        painter.drawText(QRectF(segment.left(), segment.center().y() - 8, segment.width(), 16), Qt::AlignCenter,
                         m_titles.at(i));
    }
}

} // namespace brevastol

#include "moc_CalendarSwitcher.cpp"
