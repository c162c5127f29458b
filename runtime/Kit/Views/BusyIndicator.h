#pragma once

#include <QWidget>

namespace brevastol {

// An indeterminate progress indicator: ticks around a circle, the brightest one going round,
// in the secondary label colour.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int ticks = 8;
    int m_side;
    int m_step = 0;
};

} // namespace brevastol
