/*
 * Turns the focus events of one widget into focusChanged() calls on the object's bindings. On
 * leaving, the commit runs first, so that the answer is about the typed value and not the one
 * before it. A refusal hands the bindings a callback that returns the focus to the target. Once
 * the view is going, events pass by unreported.
 */
#include "Forms/Views/Controls/EditableFocus.h"

#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QFocusEvent>
#include <QPointer>

namespace brevastol {

namespace {

// The widget that really receives the focus: a spin box hands it to its line of text.
QWidget *focusReceiver(QWidget *widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

} // namespace

EditableFocus::EditableFocus(FormObjectView &view, QWidget *target, std::function<void()> commit)
    : QObject(target), m_view(view), m_target(target), m_commit(std::move(commit))
{
    focusReceiver(target)->installEventFilter(this);
}

bool EditableFocus::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || m_view.isGoing())
        return QObject::eventFilter(watched, event);
    ValueBindings &bindings = m_view.bindings();
    if (event->type() == QEvent::FocusIn) {
        bindings.focusChanged(bindings.isFocused(), true);
        return false;
    }
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    if (m_commit)
        m_commit();
    if (bindings.focusChanged(bindings.isFocused(), false) == ValueBindings::FocusAnswer::refused) {
        // The callback may run after the target is gone, so it holds a guarded pointer and not
        // m_target itself.
        const QPointer<QWidget> target = m_target;
        bindings.takeFocusBack([target] {
            if (target)
                target->setFocus(Qt::OtherFocusReason);
        });
    }
    return false;
}

} // namespace brevastol

#include "moc_EditableFocus.cpp"
