#pragma once

#include "Forms/FormWindows/ValueWatch.h"
#include "Forms/Views/FormWindows/FormControl.h"

class QLineEdit;

namespace brevastol {

class SoftBackground;

// The search field: a magnifying glass and a plain line of text on a soft ground. Every
// keystroke is the value at once and reports onChanged; leaving the field asks
// onValidate as every text entry does. Its text stays in the window and never reaches
// the record.
class SearchFieldControl : public FormControl {
    Q_OBJECT
public:
    explicit SearchFieldControl(FormObjectView &view);

    QLineEdit *field() const { return m_field; }
    SoftBackground *ground() const { return m_ground; }
    void refresh() override;
    QWidget *focusTarget() override;

    static constexpr int padding = 8;
    static constexpr int spacing = 5;
    static constexpr double symbolSize = 11;

private:
    SoftBackground *m_ground = nullptr;
    QLineEdit *m_field = nullptr;
    ValueWatch m_watch;
};

} // namespace brevastol
