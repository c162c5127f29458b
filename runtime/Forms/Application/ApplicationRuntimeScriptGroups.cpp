// The natives behind `forms`, `application.quit` and `messages`: windows opened, found,
// brought forward and closed by name, the quit request, alerts and questions, the
// progress dialog and sounds.

#include "Forms/Application/ApplicationRuntime.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Application/SoundPlayer.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

namespace brevastol {

namespace {

using Neutral = NativeFunction::Neutral;

// A script's options object as a map; anything else is no options.
QVariantMap optionsOf(const NativeCall &call, size_t index)
{
    // An array counts as an object as well, so it is ruled out separately. The empty map lets
    // callers read an option without a check: a missing key yields an invalid QVariant.
    if (!call.isObject(index) || call.value(index).isArray())
        return {};
    return call.variant(index).toMap();
}

} // namespace

// MARK: forms and application.quit

void ApplicationRuntime::installOpenForm()
{
    // The handler captures the bare `this`, so it is registered together with m_lifetime. The
    // natives that capture only a weak pointer, such as `__quit` and `__alert`, are registered
    // without it.
    m_script->defineFunction(
        QStringLiteral("__openForm"), m_lifetime,
        [this](NativeCall &call) -> JSValueRef {
            RecordPointer record;
            // Undefined and null both leave the record pointer empty, and openForm() is then
            // called without a record. Any other value has to pass through the bridge.
            if (!call.isUndefined(1) && !call.isNull(1))
                record = m_bridge->record(call.argument(1));
            const FormValue result = openForm(call.text(0), record);
            return call.make(valueForJavaScript(result));
        },
        Neutral::nullValue);

    // Holds nothing: quitting is asked for once the running script and its event are over,
    // and the host then asks the application whether it may.
    m_script->defineFunction(QStringLiteral("__quit"), [loop = std::weak_ptr<MainLoop>(m_windowSystem.mainLoop)](NativeCall &call) {
        // The weak pointer is locked twice, once to post and once when the posted task runs,
        // because the loop can go away in between. The task captures the weak pointer, so a queued
        // quit request doesn't keep the loop alive.
        if (const std::shared_ptr<MainLoop> mainLoop = loop.lock())
            mainLoop->post([loop] {
                if (const std::shared_ptr<MainLoop> stillThere = loop.lock())
                    stillThere->requestQuit();
            });
        return call.undefined();
    });

    m_script->defineFunction(
        QStringLiteral("__isFormOpen"), m_lifetime,
        [this](NativeCall &call) {
            const QString name = call.text(0);
            // The comparison is exact, including case, and one matching window is enough.
            return call.make(std::any_of(m_openForms.cbegin(), m_openForms.cend(),
                                         [&](const auto &form) { return form->definition().name == name; }));
        },
        Neutral::falseValue);
    m_script->defineFunction(
        QStringLiteral("__openFormNames"), m_lifetime,
        [this](NativeCall &call) {
            QVariantList names;
            // There is one entry per open window, in the order of m_openForms: a form opened twice
            // is listed twice.
            for (const std::shared_ptr<FormInstance> &form : std::as_const(m_openForms))
                names.append(form->definition().name);
            return call.make(QVariant(names));
        },
        Neutral::emptyArray);
    m_script->defineFunction(
        QStringLiteral("__allFormNames"), m_lifetime,
        [this](NativeCall &call) {
            // The map's keys come in plain character order already.
            QVariantList names;
            for (const QString &name : m_forms.keys())
                names.append(name);
            return call.make(QVariant(names));
        },
        Neutral::emptyArray);
    m_script->defineFunction(
        QStringLiteral("__bringFormToFront"), m_lifetime,
        [this](NativeCall &call) {
            const std::shared_ptr<FormInstance> form = newestWindow(call.text(0));
            if (!form)
                return call.make(false);
            // A window without a controller is left where it is, yet the script still gets true:
            // the result says that the form is open, not that it was moved.
            if (const std::shared_ptr<FormWindowController> found = controller(*form))
                found->bringToFront();
            return call.make(true);
        },
        Neutral::falseValue);
    m_script->defineFunction(
        QStringLiteral("__windowNamed"), m_lifetime,
        [this](NativeCall &call) -> JSValueRef {
            const std::shared_ptr<FormInstance> form = newestWindow(call.text(0));
            if (!form)
                return call.undefined();
            // A failure while building the form object gives undefined, the same answer as for a
            // name with no open window, so the script can't tell the two apart.
            try {
                return call.make(QVariant::fromValue(makeFormObject(*form)));
            } catch (const std::exception &) {
                return call.undefined();
            }
        },
        Neutral::nullValue);
    m_script->defineFunction(
        QStringLiteral("__closeFormNamed"), m_lifetime,
        [this](NativeCall &call) {
            const QString name = call.text(0);
            // The matches are collected first so that closeWindow() is not called while
            // m_openForms is being walked. The shared pointers in this list also keep each form
            // alive until its own closing has returned.
            QList<std::shared_ptr<FormInstance>> closing;
            for (const std::shared_ptr<FormInstance> &form : std::as_const(m_openForms)) {
                if (form->definition().name == name)
                    closing.append(form);
            }
            for (const std::shared_ptr<FormInstance> &form : std::as_const(closing))
                closeWindow(*form);
            // True means that at least one window had the name. What closeWindow() did with it is
            // not looked at.
            return call.make(!closing.isEmpty());
        },
        Neutral::falseValue);
}

// Several windows can show the same form, and this picks the one nearest the end of m_openForms;
// `__closeFormNamed` takes them all instead. The result is null when none matches, so callers must
// test it.
std::shared_ptr<FormInstance> ApplicationRuntime::newestWindow(const QString &formName) const
{
    // The backward walk relies on newer windows standing later in the list: with Orders,
    // Customers, Orders it returns the third entry.
    for (auto it = m_openForms.crbegin(); it != m_openForms.crend(); ++it) {
        if ((*it)->definition().name == formName)
            return *it;
    }
    return nullptr;
}

// MARK: messages

void ApplicationRuntime::installDialogs()
{
    // The alerts hold nothing of the application and work as long as the window system does.
    const std::weak_ptr<ApplicationDialogs> dialogs = m_windowSystem.dialogs;
    m_script->defineFunction(QStringLiteral("__alert"), [dialogs](NativeCall &call) {
        // Once the dialogs are gone the message is dropped silently and the script carries on.
        if (const auto shown = dialogs.lock())
            shown->alert(call.text(0));
        return call.undefined();
    });
    m_script->defineFunction(QStringLiteral("__showError"), [dialogs](NativeCall &call) {
        if (const auto shown = dialogs.lock())
            shown->showError(call.text(0));
        return call.undefined();
    });
    m_script->defineFunction(
        QStringLiteral("__confirm"),
        [dialogs](NativeCall &call) -> JSValueRef {
            const std::shared_ptr<ApplicationDialogs> shown = dialogs.lock();
            const QString message = call.text(0);
            // Only a list of texts gives the buttons; anything else asks "OK" or "Cancel".
            std::optional<QStringList> titles;
            if (const ScriptValue buttons = call.value(1); buttons.isArray()) {
                // From here an empty optional means "not a list of texts", while an empty array
                // stays an engaged, empty list and goes to the overload that takes titles.
                titles.emplace();
                const qint64 count = qint64(buttons.property(QStringLiteral("length")).toNumber());
                // The test of `titles` ends the loop at the first entry that isn't a text;
                // otherwise a later text would be appended through an empty optional. For ["Yes",
                // 5, "No"] the reset happens at index 1, and the plain question is asked.
                for (qint64 index = 0; index < count && titles; ++index) {
                    const ScriptValue title = buttons.property(QString::number(index));
                    if (title.isString())
                        titles->append(title.toText());
                    else
                        titles.reset();
                }
            }
            // Without dialogs the plain question answers false, as if it had been declined.
            if (!titles)
                return call.make(shown && shown->confirm(message));
            const std::optional<qsizetype> chosen = shown ? shown->confirm(message, *titles) : std::nullopt;
            // The script receives the button's text rather than its position: index 1 of ["Save",
            // "Discard"] gives "Discard". No choice gives null.
            return chosen ? call.make(titles->at(*chosen)) : call.null();
        },
        Neutral::nullValue);
    m_script->defineFunction(
        QStringLiteral("__promptText"),
        [dialogs](NativeCall &call) -> JSValueRef {
            const std::shared_ptr<ApplicationDialogs> shown = dialogs.lock();
            const std::optional<QString> typed =
                shown ? shown->prompt(call.text(0), call.isString(1) ? call.text(1) : QString()) : std::nullopt;
            // An empty text that was entered is returned as a text; null is kept for no answer or
            // no dialogs.
            return typed ? call.make(*typed) : call.null();
        },
        Neutral::nullValue);

    m_script->defineFunction(
        QStringLiteral("__progressShow"), m_lifetime,
        [this](NativeCall &call) {
            // The dialog doesn't outlast the script: endScript() closes it when the outermost
            // script ends, while a nested script leaves it open.
            m_progressDialog.show(call.text(0), optionsOf(call, 1));
            return call.undefined();
        });
    m_script->defineFunction(
        QStringLiteral("__progressSet"), m_lifetime,
        [this](NativeCall &call) {
            m_progressDialog.set(call.text(0), call.variant(1));
            return call.undefined();
        });
    m_script->defineFunction(
        QStringLiteral("__progressGet"), m_lifetime,
        [this](NativeCall &call) {
            const QVariant value = m_progressDialog.read(call.text(0));
            return value.isValid() ? call.make(value) : call.null();
        },
        Neutral::nullValue);
    m_script->defineFunction(
        QStringLiteral("__progressClose"), m_lifetime,
        [this](NativeCall &call) {
            m_progressDialog.close();
            return call.undefined();
        });

    m_script->defineFunction(
        QStringLiteral("__beep"), m_lifetime,
        [this](NativeCall &call) {
            soundPlayer().beep();
            return call.undefined();
        });
    m_script->defineFunction(
        QStringLiteral("__playSound"), m_lifetime,
        [this](NativeCall &call) {
            const QVariant wait = optionsOf(call, 1).value(QStringLiteral("wait"));
            // Only a real boolean true waits. With {wait: 1} the type test fails and the sound
            // doesn't hold up the script, although toBool() alone would accept the 1.
            const bool waiting = wait.metaType() == QMetaType::fromType<bool>() && wait.toBool();
            // Waiting runs the application's events: the timers of every window tick meanwhile.
            const NestedRun nested(*this, waiting);
            return call.make(soundPlayer().play(call.text(0), waiting));
        },
        Neutral::falseValue);
}

} // namespace brevastol
