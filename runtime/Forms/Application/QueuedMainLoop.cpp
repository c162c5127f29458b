/*
 * Hands work to Qt's event queue, so post returns before the work runs, even on the application
 * object's own thread.
 */
#include "Forms/Application/QueuedMainLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace brevastol {

void QueuedMainLoop::post(std::function<void()> work)
{
    if (auto *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void QueuedMainLoop::requestQuit()
{
    if (m_quit)
        m_quit();
}

} // namespace brevastol
