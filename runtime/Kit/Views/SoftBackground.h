#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace brevastol {

struct LookColors;

// The faint rounded ground of the soft controls: stronger while the pointer is over it,
// with an accent ring inside its edge while it is marked focused (the ring never makes
// the control larger). Content placed on it fills it, lies over the ground and under
// the ring. Hover changes ease out over a short moment.
class SoftBackground : public QWidget {
    Q_OBJECT
public:
    explicit SoftBackground(QWidget *parent = nullptr);
    explicit SoftBackground(bool focused, QWidget *parent = nullptr);
    ~SoftBackground() override;

    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    bool isHovering() const { return m_hovering; }
    // From 0 (resting) to 1 (hovering), following the pointer with the animation.
    double hoverAmount() const { return m_hoverAmount; }
    // The ground's colour at this moment.
    QColor fill() const;

    // Lays the content out to fill the ground. The ground takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // The colours of this widget's appearance.
    LookColors colors() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Draws the ground; subclasses that paint their own face call it first.
    void paintGround(QPainter &painter) const;

private:
    class Ring;
    void setHovering(bool hovering);

    bool m_focused = false;
    bool m_hovering = false;
    double m_hoverAmount = 0;
    QVariantAnimation m_hoverAnimation;
    Ring *m_ring = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace brevastol
