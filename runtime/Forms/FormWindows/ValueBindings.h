#pragma once

#include "Forms/FormWindows/FormValue.h"
#include "FormModel/FormObject.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;

// The one way a control's edits reach an object's value: four bindings over the
// object's entry in the window's state (text, number, date, yes/no). A write stores the
// value, has the window write it into its record (unsaved) and reports onChanged
// afterwards. On top of them, the checks a script may veto: a validated write asks the
// object's onValidate script first and saves the record once the change has landed;
// leaving a text-entry control asks onValidate about the value as it stands and either
// saves, or puts back the value the control had when the focus arrived and takes the
// focus back.
//
// While the window does not dispatch events (a preview), the bindings still read and
// write the state and the record, but no script runs and nothing is saved. Main thread only.
class ValueBindings {
public:
    // Shared by the controls of one window. While one of them takes the focus back after
    // a refusal, the focus loss this causes in another is no leaving: without this, two
    // controls that both refuse would hand the focus to each other for ever.
    struct FocusGuard {
        bool isRestoring = false;
    };

    enum class FocusAnswer {
        // Nothing to do: no change, an inert window, or a loss caused by a restore.
        unchanged,
        accepted,
        // The value was put back: the control must take the focus back (takeFocusBack).
        refused
    };

    ValueBindings(ApplicationRuntime &runtime, FormInstance &instance, FormObject object, bool dispatchesEvents,
                  std::shared_ptr<FocusGuard> focusGuard = nullptr);

    // --- Reading: the state's value as the control's type

    // A text as it is, a number as its own digits (a yes/no as 1 or 0), a date as its
    // canonical timestamp; anything else "".
    static QString text(const FormValue &value) { return value.toText(); }
    QString stringValue() const;
    // A number (a yes/no as 1 or 0), or a text that is a whole C-locale number; else 0.
    double numberValue() const;
    // The date; the current moment when the value is none or not a date.
    QDateTime dateValue() const;
    // A yes/no as it is, a number when it is not 0; everything else no.
    bool boolValue() const;

    // --- Writing: nothing happens for a text, number or date equal to what is there

    void setStringValue(const QString &text);
    void setNumberValue(double number);
    void setDateValue(const QDateTime &date);
    // Every write goes on, even of the same value.
    void setBoolValue(bool value);
    // A file taken in, or none to empty the object. Every write goes on.
    void setFile(const std::optional<StoredFile> &file);

    // --- Validated writes: answer whether the value landed

    bool setValidatedString(const QString &text);
    bool setValidatedNumber(double number);
    bool setValidatedBool(bool value);

    // --- Focus of a text-entry control

    bool isFocused() const { return m_isFocused; }
    // The value when the focus last arrived; none before.
    const FormValue &valueWhenFocusArrived() const { return m_valueWhenFocusArrived; }
    // The control's focus went from one state to the other.
    FocusAnswer focusChanged(bool from, bool to);
    // Runs `focus`, which gives the control the focus again, as a restore: focus losses
    // it causes elsewhere in the window are not leavings.
    void takeFocusBack(const std::function<void()> &focus);

    // The object's event, through the rules of the object's view.
    void dispatch(FormEvent event, const std::optional<FormValue> &value = std::nullopt);

private:
    FormValue current() const;
    // Store, write into the record, report onChanged.
    void write(const FormValue &value);
    bool validated(const FormValue &proposed, const std::function<void()> &writeInner);
    // Asks onValidate about a proposed value: true unless the script returned false.
    bool validates(const FormValue &proposed);
    // After the current event, in every event loop.
    void postWriteThrough();

    ApplicationRuntime &m_runtime;
    FormInstance &m_instance;
    FormObject m_object;
    bool m_dispatchesEvents = false;
    std::shared_ptr<FocusGuard> m_focusGuard;
    bool m_isFocused = false;
    FormValue m_valueWhenFocusArrived;
};

} // namespace brevastol
