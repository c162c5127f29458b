/*
 * Carries a control's edits into the form's state and record and runs the scripts around them.
 * Plain setters end in one write that stores the value, copies it to the record and then reports
 * the change. Validated setters ask the script first, then use the plain setter and post a save
 * for later. Focus changes take a second path, which saves at once when the value is accepted and
 * restores the remembered value when it is refused. Controls holding the same focus guard see each
 * other's restores through it.
 */
#include "Forms/FormWindows/ValueBindings.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormEventDelivery.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Support/BrevastolError.h"

#include <QPointer>

namespace brevastol {

namespace {

// Saves the window's changed record now that a change has landed; a failed save is
// reported, and the value stays in the state and the unsaved record.
void saveThrough(ApplicationRuntime &runtime, FormInstance &form)
{
    if (const std::optional<BrevastolError> failure = runtime.attemptWriteThrough(form, false))
        runtime.report(*failure);
}

} // namespace

// Without a guard from the caller the object makes its own, so the focus methods can use
// m_focusGuard without a null check.
ValueBindings::ValueBindings(ApplicationRuntime &runtime, FormInstance &instance, FormObject object,
                             bool dispatchesEvents, std::shared_ptr<FocusGuard> focusGuard)
    : m_runtime(runtime), m_instance(instance), m_object(std::move(object)), m_dispatchesEvents(dispatchesEvents),
      m_focusGuard(focusGuard ? std::move(focusGuard) : std::make_shared<FocusGuard>())
{
}

FormValue ValueBindings::current() const
{
    return m_instance.value(m_object.name);
}

// MARK: Reading

QString ValueBindings::stringValue() const
{
    return text(current());
}

double ValueBindings::numberValue() const
{
    return current().toNumber();
}

QDateTime ValueBindings::dateValue() const
{
    return current().toDate().value_or(QDateTime::currentDateTimeUtc());
}

bool ValueBindings::boolValue() const
{
    return current().toBool();
}

// MARK: Writing

void ValueBindings::write(const FormValue &value)
{
    // The state is set first because writeValueToRecord is given the object's name and not the
    // value; onChanged comes last so that its script finds state and record already updated.
    m_instance.setValue(m_object.name, value);
    m_instance.writeValueToRecord(m_object.name);
    dispatch(FormEvent::onChanged);
}

void ValueBindings::setFile(const std::optional<StoredFile> &file)
{
    write(file ? FormValue(*file) : FormValue());
}

void ValueBindings::setStringValue(const QString &text)
{
    // The comparison is made on the text form: typing "5" over the number 5 writes nothing, and
    // the value stays a number.
    if (ValueBindings::text(current()) == text)
        return;
    write(FormValue(text));
}

void ValueBindings::setNumberValue(double number)
{
    // The kind has to match as well, so a text "5" is replaced by the number 5 although
    // numberValue reads 5 from both.
    if (const FormValue now = current(); now.kind() == FormValue::number && now == FormValue(number))
        return;
    write(FormValue(number));
}

void ValueBindings::setDateValue(const QDateTime &date)
{
    if (const FormValue now = current(); now.kind() == FormValue::date && now == FormValue(date))
        return;
    write(FormValue(date));
}

void ValueBindings::setBoolValue(bool value)
{
    write(FormValue(value));
}

// MARK: Validated writes

bool ValueBindings::validates(const FormValue &proposed)
{
    return m_runtime.dispatch(FormEvent::onValidate, m_instance, m_object.name, proposed);
}

bool ValueBindings::validated(const FormValue &proposed, const std::function<void()> &writeInner)
{
    if (!m_dispatchesEvents) {
        writeInner();
        return true;
    }
    // A refusal leaves everything as it was: the control, drawn again, shows the old value.
    if (!validates(proposed))
        return false;
    writeInner();
    // Posted even when the inner setter found an equal value and wrote nothing.
    postWriteThrough();
    return true;
}

bool ValueBindings::setValidatedString(const QString &text)
{
    return validated(FormValue(text), [&] { setStringValue(text); });
}

bool ValueBindings::setValidatedNumber(double number)
{
    return validated(FormValue(number), [&] { setNumberValue(number); });
}

bool ValueBindings::setValidatedBool(bool value)
{
    return validated(FormValue(value), [&] { setBoolValue(value); });
}

void ValueBindings::postWriteThrough()
{
    const std::shared_ptr<MainLoop> loop = m_runtime.windowSystem().mainLoop;
    if (!loop)
        return;
    // This object, the window or the runtime may be gone when the task runs, so it captures no
    // this and checks the other two before using the runtime reference.
    loop->post([alive = m_runtime.lifetime(), &runtime = m_runtime, window = QPointer<FormInstance>(&m_instance)] {
        if (alive.lock() && window)
            saveThrough(runtime, *window);
    });
}

// MARK: Focus

ValueBindings::FocusAnswer ValueBindings::focusChanged(bool from, bool to)
{
    // The new state is kept before any early return, so isFocused stays right in a preview too.
    // The old one catches repeats: a second change from false to true runs no second
    // onGettingFocus.
    const bool wasFocused = m_isFocused;
    m_isFocused = to;
    if (!m_dispatchesEvents || from == to || wasFocused == to)
        return FocusAnswer::unchanged;
    if (to) {
        m_valueWhenFocusArrived = current();
        dispatch(FormEvent::onGettingFocus);
        return FocusAnswer::accepted;
    }
    // The focus left because another control is taking it back: that is no leaving.
    if (m_focusGuard->isRestoring)
        return FocusAnswer::unchanged;
    if (validates(current())) {
        dispatch(FormEvent::onLosingFocus);
        // The save and its scripts run before the object's onLosingFocus script.
        saveThrough(m_runtime, m_instance);
        return FocusAnswer::accepted;
    }
    // This bypasses write, so putting the old value back reports no onChanged.
    m_instance.setValue(m_object.name, m_valueWhenFocusArrived);
    m_instance.writeValueToRecord(m_object.name);
    m_runtime.reveal(m_object.name, m_instance);
    return FocusAnswer::refused;
}

void ValueBindings::takeFocusBack(const std::function<void()> &focus)
{
    // Restoring the earlier flag instead of clearing it keeps an outer restore in force when calls
    // nest.
    const bool wasRestoring = m_focusGuard->isRestoring;
    m_focusGuard->isRestoring = true;
    focus();
    m_focusGuard->isRestoring = wasRestoring;
}

void ValueBindings::dispatch(FormEvent event, const std::optional<FormValue> &value)
{
    FormEventDelivery::dispatch(event, m_instance, m_object.name, value, m_runtime, m_dispatchesEvents);
}

} // namespace brevastol
