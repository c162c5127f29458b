#pragma once

#include <QWidget>

namespace brevastol {

class FormObjectView;

// The control inside an object's frame, made by the object view for the object's kind.
// It keeps no model state: it shows what the window's state holds, reads it again when
// told, and hands every edit to the object view's bindings.
class FormControl : public QWidget {
    Q_OBJECT
public:
    explicit FormControl(FormObjectView &view);

    FormObjectView &view() const { return m_view; }

    // Shows the object's value as the window's state now holds it. Never writes back:
    // the control's own change signals are blocked meanwhile.
    virtual void refresh() {}
    // The widget that takes the keyboard focus when a script asks for it; none for a
    // control that takes no focus.
    virtual QWidget *focusTarget() { return nullptr; }
    // The first text baseline, from the control's top, on which a caption on the leading
    // side stands. By default the middle of a line of the control's font, centred.
    virtual double firstBaseline() const;

private:
    FormObjectView &m_view;
};

} // namespace brevastol
