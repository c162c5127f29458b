#pragma once

#include <QWidget>

namespace brevastol {

// The red rounded line around an object that carries a problem. It lies over the
// object, 2 points outside its frame on every side, and lets every click through.
class ProblemMark : public QWidget {
    Q_OBJECT
public:
    static constexpr double outset = 2;
    static constexpr double cornerRadius = 6;
    static constexpr double lineWidth = 1.5;
    static constexpr double opacity = 0.85;

    explicit ProblemMark(QWidget *parent = nullptr);

    // Lies around this frame, given in the parent's coordinates.
    void surround(const QRect &frame);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
