#pragma once

#include "FormModel/ObjectSettings.h"
#include "Forms/FormWindows/ValueWatch.h"
#include "Forms/Views/FormWindows/FormControl.h"

class QLabel;

namespace brevastol {

// The stepper: the object's number, formatted, beside a pair of arrows that step it up
// or down by the object's step within its range. Every step is offered to onValidate
// first; an accepted one lands and saves the record.
class StepperControl : public FormControl {
    Q_OBJECT
public:
    explicit StepperControl(FormObjectView &view);

    QLabel *label() const { return m_label; }
    QWidget *arrows() const { return m_arrows; }
    // The number as the stepper holds it: the stored number within the range.
    double shownNumber() const;
    bool canStepUp() const;
    bool canStepDown() const;
    // One step; answers whether it landed.
    bool stepUp();
    bool stepDown();

    void refresh() override;
    QWidget *focusTarget() override;

private:
    bool stepTo(double number);

    ObjectSettings::Range m_range;
    QLabel *m_label = nullptr;
    QWidget *m_arrows = nullptr;
    ValueWatch m_watch;
};

} // namespace brevastol
