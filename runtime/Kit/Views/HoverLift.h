#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <functional>

class QWidget;

namespace brevastol {

// The small lift of a clickable picture or card under the pointer: while the object
// answers clicks (it has an onClick script), the pointer over it turns into the
// pointing hand and its drawing grows by a few percent about its centre, easing out
// over 0.12 seconds. Without a script, hovering changes nothing.
class HoverLift : public QObject {
    Q_OBJECT
public:
    static constexpr int milliseconds = 120;

    // `answersClicks` is asked each time the pointer comes; `grown` is the scale at
    // full lift (1.02 for a card, 1.03 for a picture).
    HoverLift(QWidget &widget, double grown, std::function<bool()> answersClicks);

    bool isHovered() const { return m_hovered; }
    // The scale to draw with at this moment.
    double scale() const { return 1 + (m_grown - 1) * m_amount; }

signals:
    // The scale moved.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovered(bool hovered);

    QWidget &m_widget;
    double m_grown;
    std::function<bool()> m_answersClicks;
    bool m_hovered = false;
    double m_amount = 0;
    QVariantAnimation m_animation;
};

} // namespace brevastol
