#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

// The separator: a thin line across the middle of its frame, running the long way
// (vertical only when the frame is narrower than it is tall).
class SeparatorControl : public FormControl {
    Q_OBJECT
public:
    explicit SeparatorControl(FormObjectView &view);

    bool isVertical() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
