#include "Forms/FormWindows/FormWindowController.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormWindowHost.h"
#include "Forms/FormWindows/FormInstance.h"

#include <QTimer>

namespace brevastol {

FormWindowController::FormWindowController(std::shared_ptr<FormInstance> instance, ApplicationRuntime &runtime)
    : m_instance(std::move(instance)), m_runtime(runtime)
{
}

FormWindowController::~FormWindowController() = default;

void FormWindowController::show()
{
    const std::shared_ptr<FormWindowHost> host = m_runtime.windowSystem().windows;
    if (!host || m_hasWindow || m_isFinished)
        return;
    FormWindowEvents events;
    events.resized = [weakSelf = weak_from_this()](const QSizeF &contentSize) {
        if (const auto self = weakSelf.lock())
            self->resized(contentSize);
    };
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
    // A window closed before its size settled runs no resize script. The resize script
    // itself may be what closes the window, so the timer goes once its signal is over.
    if (m_resizeSettling) {
        m_resizeSettling->stop();
        m_resizeSettling.release()->deleteLater();
    }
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

void FormWindowController::resized(const QSizeF &contentSize)
{
    if (!m_hasWindow || m_isFinished)
        return;
    m_instance->setCurrentSize(contentSize);
    if (!m_resizeSettling) {
        m_resizeSettling = std::make_unique<QTimer>();
        m_resizeSettling->setSingleShot(true);
        m_resizeSettling->setInterval(resizeSettleMilliseconds);
        // The timer goes with the controller, so a run never outlives it.
        QObject::connect(m_resizeSettling.get(), &QTimer::timeout, [this] {
            const auto keepAlive = shared_from_this();
            m_runtime.dispatch(FormEvent::onResized, *m_instance);
        });
    }
    // Each change starts the wait again.
    m_resizeSettling->start();
}

} // namespace brevastol
