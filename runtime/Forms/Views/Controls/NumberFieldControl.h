#pragma once

#include "Forms/FormWindows/ValueDisplay.h"
#include "Forms/Views/FormWindows/FormControl.h"

class QLineEdit;

namespace brevastol {

// The number field: the object's number in the locale's format (money when the object
// holds money), at the trailing edge of the form's field frame. What is typed is read
// when the user commits it (Return, or leaving the field): a number that reads is
// stored as typed and shown rounded to the format's digits; anything else brings back
// what the field showed.
class NumberFieldControl : public FormControl {
    Q_OBJECT
public:
    explicit NumberFieldControl(FormObjectView &view);

    QLineEdit *field() const { return m_field; }
    ValueDisplay::NumberFormat format() const;
    void refresh() override;
    QWidget *focusTarget() override;
    // Reads what was typed into the value.
    void commit();

private:
    void show(bool evenWhileTyping);

    QLineEdit *m_field = nullptr;
    // The text last written by the field itself: while the user types, a refresh that
    // would show the same leaves the typing alone.
    QString m_shown;
};

} // namespace brevastol
