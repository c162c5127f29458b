#pragma once

#include <QWidget>

namespace brevastol {

// The small orange asterisk after the caption of an object that has to be filled in,
// with a tool tip that says so.
class RequiredMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 8;

    explicit RequiredMark(QWidget *parent = nullptr);

    QColor color() const;
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
