#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace brevastol {

class FormObjectView;

// Ties the keyboard focus of a text-entry control to its object: an arrival remembers
// the value and reports onGettingFocus; leaving asks onValidate and either saves, or
// puts the remembered value back and takes the focus back. `commit`, when given, first
// hands what was typed to the bindings (a number field commits on leaving).
//
// The focus leaving with the window (another application comes to the front) or for a
// popup of the control's own (a date picker's calendar) is no leaving: the user has not
// moved on, and comes back to the same control.
class EditableFocus : public QObject {
    Q_OBJECT
public:
    // Watches the widget that takes the focus for `target`, and goes with `target`.
    EditableFocus(FormObjectView &view, QWidget *target, std::function<void()> commit = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FormObjectView &m_view;
    QWidget *m_target;
    std::function<void()> m_commit;
};

} // namespace brevastol
