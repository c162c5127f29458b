#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

// The face of a timer object in a form that does not run (the designer's previews): a
// small rounded tile naming the timer. A running form shows nothing of its timers.
class TimerFace : public FormControl {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 5;
    static constexpr double symbolSize = 11;
    static constexpr double spacing = 4;

    explicit TimerFace(FormObjectView &view);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
