#include "Forms/FormWindowController.h"

#include "Forms/ApplicationRuntime.h"
#include "Forms/FormWindowHost.h"
#include "Forms/FormInstance.h"

namespace brevastol {

FormWindowController::FormWindowController(std::shared_ptr<FormInstance> instance, ApplicationRuntime &runtime)
    : m_instance(std::move(instance)), m_runtime(runtime)
{
}

void FormWindowController::show()
{
    const std::shared_ptr<FormWindowHost> host = m_runtime.windowSystem().windows;
    if (!host || m_hasWindow || m_isFinished)
        return;
    FormWindowEvents events;
    events.closeRequested = [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock())
            self->windowShouldClose();
    };
    events.activationChanged = [weakSelf = weak_from_this()](bool isActive) {
        // Losing the active state is told only while the window is still up.
        if (const auto self = weakSelf.lock(); self && (isActive || self->m_hasWindow))
            self->m_runtime.formActivationChanged(self->m_instance, isActive);
    };
    if (!host->createWindow(m_instance, windowStyle(m_instance->definition()), std::move(events)))
        return;
    m_hasWindow = true;
    host->present(m_instance->id());
}

void FormWindowController::bringToFront()
{
    const std::shared_ptr<FormWindowHost> host = m_runtime.windowSystem().windows;
    if (host && m_hasWindow)
        host->bringToFront(m_instance->id());
}

void FormWindowController::runModal()
{
    const std::shared_ptr<FormWindowHost> host = m_runtime.windowSystem().windows;
    if (!host || !m_hasWindow)
        return;
    const auto keepAlive = shared_from_this();
    m_isRunningModal = true;
    // The script that opened the window waits below; the window's own scripts and every
    // window's timers run in the modal run.
    const ApplicationRuntime::NestedRun nested(m_runtime);
    host->runModal(m_instance->id());
    m_isRunningModal = false;
}

void FormWindowController::finish()
{
    if (m_isFinished)
        return;
    m_isFinished = true;
    // The runtime forgets this controller on the way; it must last until the end.
    const auto keepAlive = shared_from_this();
    if (const std::shared_ptr<FormWindowHost> host = m_runtime.windowSystem().windows) {
        if (m_isRunningModal)
            host->stopModal(m_instance->id());
        if (m_hasWindow)
            host->closeWindow(m_instance->id());
    }
    m_hasWindow = false;
    m_runtime.formDidClose(m_instance);
}

bool FormWindowController::windowShouldClose()
{
    if (m_isFinished)
        return true;
    const auto keepAlive = shared_from_this();
    if (isForceClosing || m_runtime.formMayClose(m_instance)) {
        finish();
        return true;
    }
    return false;
}

} // namespace brevastol
