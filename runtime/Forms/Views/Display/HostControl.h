#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

// The control of an object whose view comes from elsewhere (a list, a related-record
// field, a calendar): it lays that view out to fill the object's frame, owns it, and
// hands it the keyboard focus a script asks for.
class HostControl : public FormControl {
    Q_OBJECT
public:
    HostControl(FormObjectView &view, QWidget *hosted);

    QWidget *hosted() const { return m_hosted; }
    QWidget *focusTarget() override;

private:
    QWidget *m_hosted = nullptr;
};

} // namespace brevastol
