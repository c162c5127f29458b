/*
 * Beeps through QApplication, directly or by a queued call, depending on the calling thread.
 */
#include "Support/Views/AlertSound.h"

#include <QApplication>
#include <QThread>

namespace brevastol::AlertSound {

void play()
{
    // The cast gives null for a console application as well.
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    if (QThread::currentThread() == application->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(application, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

} // namespace brevastol::AlertSound
