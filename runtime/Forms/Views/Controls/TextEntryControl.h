#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

class QLineEdit;

namespace brevastol {

class FormFieldBezel;

// The text field and the password field: one line in the form's field frame, with the
// object's placeholder, writing every change of its text as it is typed. The password
// field shows dots; its value stays in the window and never reaches the record.
class TextEntryControl : public FormControl {
    Q_OBJECT
public:
    TextEntryControl(FormObjectView &view, bool isSecure);

    QLineEdit *field() const { return m_field; }
    void refresh() override;
    QWidget *focusTarget() override;

private:
    FormFieldBezel *m_bezel = nullptr;
    QLineEdit *m_field = nullptr;
};

} // namespace brevastol
