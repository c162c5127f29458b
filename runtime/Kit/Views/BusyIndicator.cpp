/*
 * Draws a ring of fading ticks and turns it with a repeating timer. Each timeout moves m_step on
 * by one, wrapping at `ticks`, and asks for a repaint; paintEvent() derives every tick's opacity
 * from that step alone. At 80 ms a step, a full turn takes 640 ms.
 */
#include "Kit/Views/BusyIndicator.h"

#include "Kit/LookColors.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace brevastol {

BusyIndicator::BusyIndicator(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    auto *timer = new QTimer(this);
    timer->setInterval(80);
    connect(timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % ticks;
        update();
    });
    timer->start();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = m_side / 2.0;
    QColor color = LookColors::from(palette()).secondaryLabel;
    QPen pen(color, std::max(1.5, m_side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < ticks; ++i) {
        // Steps since tick i was the brightest; adding `ticks` keeps the remainder from going
        // negative. With m_step 1 and i 3 the age is 6, giving an opacity of about 0.31.
        const int age = (m_step - i + ticks) % ticks;
        color.setAlphaF(float(1.0 - 0.8 * age / double(ticks - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        const double angle = 2 * M_PI * i / ticks;
        painter.drawLine(QPointF(std::sin(angle) * radius * 0.45, -std::cos(angle) * radius * 0.45),
                         QPointF(std::sin(angle) * radius * 0.9, -std::cos(angle) * radius * 0.9));
    }
}

} // namespace brevastol

#include "moc_BusyIndicator.cpp"
