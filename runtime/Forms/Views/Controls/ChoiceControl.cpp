/*
 * Keeps a list of choices level with the database by remembering the write generation it was
 * worked out at. refresh() works the list out again, hands it with the current value to the
 * subclass's show(), then lets the watch see that value. Showing, activation and painting go
 * through refreshIfStale(), which does nothing while the generation stands still. A pick runs the
 * other way, from choose() to the bindings' validated setter.
 */
#include "Forms/Views/Controls/ChoiceControl.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Controls/PopupChoices.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace brevastol {

ChoiceControl::ChoiceControl(FormObjectView &view) : FormControl(view), m_watch(view.bindings()) {}

void ChoiceControl::refresh()
{
    DatabaseSession &session = view().runtime().session();
    QList<SoftControl::Choice> choices = PopupChoices::of(view().object(), session);
    m_choicesGeneration = session.writeGeneration();
    const bool changed = choices != m_choices;
    if (changed)
        m_choices = std::move(choices);
    const QString value = view().bindings().stringValue();
    show(m_choices, changed, value);
    m_watch.see(value);
}

void ChoiceControl::refreshIfStale()
{
    if (view().runtime().session().writeGeneration() != m_choicesGeneration)
        refresh();
}

void ChoiceControl::choose(const QString &value)
{
    if (!view().bindings().setValidatedString(value))
        refresh();
}

void ChoiceControl::showEvent(QShowEvent *event)
{
    FormControl::showEvent(event);
    refreshIfStale();
}

void ChoiceControl::changeEvent(QEvent *event)
{
    FormControl::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshIfStale();
}

void ChoiceControl::paintEvent(QPaintEvent *event)
{
    FormControl::paintEvent(event);
    // Drawing again after a write shows the table's records as they now are; the
    // buttons are not remade while they are being painted.
    if (view().runtime().session().writeGeneration() != m_choicesGeneration) {
        // The zero timer fires once control is back in the event loop, after this paint. Several
        // paints may queue several calls; the first brings the generation level.
        QTimer::singleShot(0, this, [self = QPointer<ChoiceControl>(this)] {
            if (self)
                self->refreshIfStale();
        });
    }
}

} // namespace brevastol

#include "moc_ChoiceControl.cpp"
