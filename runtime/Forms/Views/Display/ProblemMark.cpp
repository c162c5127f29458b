#include "Forms/Views/Display/ProblemMark.h"

#include "Kit/LookColors.h"

#include <QPainter>
#include <cmath>

namespace brevastol {

namespace {

// The widget reaches a whole pixel further than the line, so its outer half is drawn too.
constexpr int margin = int(ProblemMark::outset) + 1;

} // namespace

ProblemMark::ProblemMark(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ProblemMark::surround(const QRect &frame)
{
    setGeometry(frame.adjusted(-margin, -margin, margin, margin));
}

QColor ProblemMark::color() const
{
    QColor red = LookColors::from(palette()).hue(LookColors::Hue::red);
    red.setAlphaF(float(opacity));
    return red;
}

void ProblemMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), lineWidth));
    painter.setBrush(Qt::NoBrush);
    // The line is centred on the rectangle 2 points outside the object's frame.
    const double inset = margin - outset;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
}

} // namespace brevastol

#include "moc_ProblemMark.cpp"
