#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace brevastol::test {

// Runs the event loop until the condition holds, at most `milliseconds`; whether it held.
inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 15000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace brevastol::test
