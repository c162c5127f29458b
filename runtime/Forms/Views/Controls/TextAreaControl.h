#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

class QPlainTextEdit;

namespace brevastol {

// The text area: text over several lines, always in the body font whatever the object's
// style says, on the text background inside a thin rounded border. Every change of its
// text is written as it is typed.
class TextAreaControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 5;
    static constexpr double borderWidth = 1;

    explicit TextAreaControl(FormObjectView &view);

    QPlainTextEdit *editor() const { return m_editor; }
    void refresh() override;
    QWidget *focusTarget() override;
    double firstBaseline() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace brevastol
