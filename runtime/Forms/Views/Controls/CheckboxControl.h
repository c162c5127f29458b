#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

class QCheckBox;

namespace brevastol {

// The checkbox, titled with the object's text or else its name. A click is offered to
// the object's onValidate script first; a refused one leaves the box as it was.
class CheckboxControl : public FormControl {
    Q_OBJECT
public:
    explicit CheckboxControl(FormObjectView &view);

    QCheckBox *box() const { return m_box; }
    void refresh() override;
    QWidget *focusTarget() override;

private:
    QCheckBox *m_box = nullptr;
};

} // namespace brevastol
