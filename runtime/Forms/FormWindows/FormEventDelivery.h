#pragma once

#include "Forms/FormWindows/FormValue.h"
#include "FormModel/FormEvent.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;

// Hands the events of form objects to their scripts. Every event but the three a script
// can refuse waits until the interface event that caused it has been handled: it is
// queued on the application's main loop, behind everything queued before it, and runs
// also inside the event loop of a modal window. Main thread only.
namespace FormEventDelivery {

// Queues the event's script ("‹object›.‹event›.js", or "form.‹event›.js" without an
// object). It runs later on the main thread, with the value as the proposed value; its
// answer is not used. Nothing runs when the window's state or the application is gone
// by then.
void deliver(FormEvent event, FormInstance &instance, const std::optional<QString> &objectName,
             const std::optional<FormValue> &value, const QVariantMap &extras, ApplicationRuntime &runtime);

// What an object's view does with one of its events: nothing at all while the window
// does not dispatch events (a preview); onClose, onBeforeSave and onValidate run at once,
// every other event is queued as above. A view that must honour a refusal asks the
// runtime itself.
void dispatch(FormEvent event, FormInstance &instance, const QString &objectName,
              const std::optional<FormValue> &value, ApplicationRuntime &runtime, bool dispatchesEvents);

} // namespace FormEventDelivery

} // namespace brevastol
