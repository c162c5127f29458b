#include "Support/ResponsiveWait.h"

#include "Support/CancelToken.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <mutex>

namespace brevastol {

struct ResponsiveWait::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    // The nested loop while one runs; finish() wakes it from any thread.
    QPointer<QEventLoop> loop;
};

ResponsiveWait::ResponsiveWait(std::chrono::milliseconds limit)
    : m_state(std::make_shared<State>()), m_deadline(std::chrono::steady_clock::now() + limit)
{
}

ResponsiveWait::~ResponsiveWait() = default;

void ResponsiveWait::finish()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->finished = true;
    if (m_state->loop)
        QMetaObject::invokeMethod(m_state->loop.data(), &QEventLoop::quit, Qt::QueuedConnection);
    m_state->changed.notify_all();
}

ResponsiveWait::Outcome ResponsiveWait::wait(const std::shared_ptr<CancelToken> &token)
{
    const CancelToken::Scope scope(token);
    // Decides, under the lock, whether the wait is over and how.
    const auto outcome = [&]() -> std::optional<Outcome> {
        if (m_state->finished)
            return Outcome::finished;
        if (CancelToken::cancelledHere())
            return Outcome::cancelled;
        if (std::chrono::steady_clock::now() >= m_deadline)
            return Outcome::timedOut;
        return std::nullopt;
    };

    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        for (;;) {
            if (const auto over = outcome())
                return *over;
            m_state->changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                                step, m_deadline - std::chrono::steady_clock::now()));
        }
    }

    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(step);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        if (outcome())
            loop.quit();
    });
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        if (const auto over = outcome())
            return *over;
        m_state->loop = &loop;
    }
    ticks.start();
    loop.exec(QEventLoop::AllEvents);
    ticks.stop();
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->loop.clear();
    // The loop may also have been left by someone quitting every loop (the application
    // ending): that counts as a cancellation unless the work is done.
    return outcome().value_or(Outcome::cancelled);
}

} // namespace brevastol
