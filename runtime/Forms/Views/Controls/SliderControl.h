#pragma once

#include "FormModel/ObjectSettings.h"
#include "Forms/FormWindows/ValueWatch.h"
#include "Forms/Views/FormWindows/FormControl.h"

class QSlider;

namespace brevastol {

// The slider: between the object's minimum and maximum in steps of its step. It shows
// the stored number held inside the range and writes every move straight through, with
// no onValidate and no saving; a number stored outside the range stays until the user
// moves the knob.
class SliderControl : public FormControl {
    Q_OBJECT
public:
    explicit SliderControl(FormObjectView &view);

    QSlider *slider() const { return m_slider; }
    // The number the knob stands for.
    double shownNumber() const;
    void refresh() override;
    QWidget *focusTarget() override;

    // The slider's positions over a range: 0 at the lower bound, one per step, the last
    // at the upper bound. A step that is not a positive number, or one so small that
    // the positions would be countless, slides smoothly.
    struct Scale {
        ObjectSettings::Range range;
        int positions = 0;
        explicit Scale(const ObjectSettings::Range &range);
        double number(int position) const;
        int position(double number) const;
    };

private:
    Scale m_scale;
    QSlider *m_slider = nullptr;
    ValueWatch m_watch;
};

} // namespace brevastol
