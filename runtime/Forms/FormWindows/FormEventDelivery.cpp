/*
 * Passes form events to the runtime, either at once or through the main loop. The vetoable ones
 * run inside the caller's own call, while the rest travel in a posted closure.
 */
#include "Forms/FormWindows/FormEventDelivery.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"

#include <QPointer>

namespace brevastol {

void FormEventDelivery::deliver(FormEvent event, FormInstance &instance, const std::optional<QString> &objectName,
                                const std::optional<FormValue> &value, const QVariantMap &extras,
                                ApplicationRuntime &runtime)
{
    const std::shared_ptr<MainLoop> loop = runtime.windowSystem().mainLoop;
    if (!loop)
        return;
    const std::weak_ptr<const void> alive = runtime.lifetime();
    // Everything the script needs is copied, because the caller's references may be gone when this
    // runs. The runtime is captured by reference, so the lifetime token must be checked before it
    // is touched.
    loop->post([alive, &runtime, window = QPointer<FormInstance>(&instance), event, objectName, value, extras] {
        if (!alive.lock() || !window)
            return;
        runtime.dispatch(event, *window, objectName, value, extras);
    });
}

void FormEventDelivery::dispatch(FormEvent event, FormInstance &instance, const QString &objectName,
                                 const std::optional<FormValue> &value, ApplicationRuntime &runtime,
                                 bool dispatchesEvents)
{
    if (!dispatchesEvents)
        return;
    if (event.canVeto()) {
        runtime.dispatch(event, instance, objectName, value);
        return;
    }
    deliver(event, instance, objectName, value, {}, runtime);
}

} // namespace brevastol
