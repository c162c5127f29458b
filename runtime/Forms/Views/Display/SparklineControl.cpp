/*
 * Turns the object's value into numbers, the numbers into points and the points into a line with a
 * final dot. Parsing, scaling and the choice of colour are left to Sparkline; this class supplies
 * the room and paints. Nothing is cached, so refresh just asks for a repaint and the value is read
 * again.
 */
#include "Forms/Views/Display/SparklineControl.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Controls/Sparkline.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QPainter>
#include <QPainterPath>

namespace brevastol {

SparklineControl::SparklineControl(FormObjectView &view) : FormControl(view) {}

QList<double> SparklineControl::values() const
{
    return Sparkline::values(view().instance().value(view().object().name));
}

QList<QPointF> SparklineControl::drawnPoints() const
{
    const double margin = Sparkline::dotDiameter / 2;
    // The points are fitted into a smaller room and then shifted by the margin. If the dot were 4
    // across, a frame of 100 by 20 would leave 96 by 16, moved by 2 each way. A tiny frame gives a
    // room of 0, not a negative one.
    const QSizeF room(std::max(0.0, width() - 2 * margin), std::max(0.0, height() - 2 * margin));
    QList<QPointF> points = Sparkline::points(values(), room);
    for (QPointF &point : points)
        point += QPointF(margin, margin);
    return points;
}

QColor SparklineControl::lineColor() const
{
    return Sparkline::color(view().object().settings.textColor, LookColors::from(palette()));
}

void SparklineControl::refresh()
{
    update();
}

void SparklineControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QPointF> points = drawnPoints();
    // One point makes no line, and the calls to first and last below need a list that isn't empty.
    if (points.size() < 2) {
        painter.setPen(LookColors::from(palette()).tertiaryLabel);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("—"));
        return;
    }
    const QColor color = lineColor();
    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPen pen(color, Sparkline::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double radius = Sparkline::dotDiameter / 2;
    painter.drawEllipse(points.last(), radius, radius);
}

} // namespace brevastol

#include "moc_SparklineControl.cpp"
