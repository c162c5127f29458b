/*
 * Forwards the user's pick from one soft popup to choose(), which comes from ChoiceControl, while
 * show() puts the choices and the current value into the popup. An event filter on the popup
 * brings stale choices up to date on a mouse or key press, before the popup itself handles that
 * press.
 */
#include "Forms/Views/Controls/PopupMenuControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SoftPopup.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace brevastol {

PopupMenuControl::PopupMenuControl(FormObjectView &view) : ChoiceControl(view)
{
    m_popup = new SoftPopup({}, QString(), view.object().settings.placeholder.value_or(QString()), true);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_popup);
    connect(m_popup, &SoftPopup::valueChosen, this, &PopupMenuControl::choose);
    // The menu offers the table's records as they are when it opens.
    m_popup->installEventFilter(this);
}

void PopupMenuControl::show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value)
{
    if (changed)
        m_popup->setChoices(choices);
    // Set on every call, since the value can change while the choices stay the same.
    m_popup->setValue(value);
}

bool PopupMenuControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        refreshIfStale();
    return ChoiceControl::eventFilter(watched, event);
}

QWidget *PopupMenuControl::focusTarget()
{
    return m_popup;
}

} // namespace brevastol

#include "moc_PopupMenuControl.cpp"
