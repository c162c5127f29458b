/*
 * Watches a widget's enter and leave events and eases an amount between 0 and 1, from which
 * scale() is worked out. Each step asks the widget to repaint, so its own painting must read
 * scale() for the lift to show.
 */
#include "Kit/Views/HoverLift.h"

#include <QEasingCurve>
#include <QEvent>
#include <QWidget>

namespace brevastol {

// The widget is the parent, so this object goes with it.
HoverLift::HoverLift(QWidget &widget, double grown, std::function<bool()> answersClicks)
    : QObject(&widget), m_widget(widget), m_grown(grown), m_answersClicks(std::move(answersClicks))
{
    widget.setAttribute(Qt::WA_Hover);
    widget.installEventFilter(this);
    m_animation.setDuration(milliseconds);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_amount = value.toDouble();
        m_widget.update();
        emit changed();
    });
}

bool HoverLift::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_widget) {
        if (event->type() == QEvent::Enter)
            setHovered(m_answersClicks());
        else if (event->type() == QEvent::Leave)
            setHovered(false);
    }
    return QObject::eventFilter(watched, event);
}

void HoverLift::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (hovered)
        m_widget.setCursor(Qt::PointingHandCursor);
    else
        m_widget.unsetCursor();
    // Starts from the present amount, so leaving at 0.6 runs from 0.6 down to 0 without a jump.
    m_animation.stop();
    m_animation.setStartValue(m_amount);
    m_animation.setEndValue(hovered ? 1.0 : 0.0);
    m_animation.start();
}

} // namespace brevastol

#include "moc_HoverLift.cpp"
