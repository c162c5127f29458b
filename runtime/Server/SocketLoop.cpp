/*
 * Runs one thread around epoll and an eventfd. Other threads reach it through a locked queue:
 * posting work writes to the eventfd, which wakes the wait, and the loop then drains the queue
 * between socket events. Handlers and slices belong to the loop's thread alone and so carry no
 * lock. Each round serves the ready sockets and queued work first, then at most one slice.
 * Stopping is itself a piece of queued work, so what was posted earlier runs before the thread
 * ends.
 */
#include "Server/SocketLoop.h"

#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace brevastol {

const SocketLoop::Events SocketLoop::readable = EPOLLIN;
const SocketLoop::Events SocketLoop::writable = EPOLLOUT;
const SocketLoop::Events SocketLoop::hangUp = EPOLLHUP | EPOLLERR | EPOLLRDHUP;

namespace {

// Watch numbers start at 1, so 0 in an event can only mean the eventfd.
constexpr std::uint64_t wakeupWatch = 0;

void logFailure(const char *where, const std::exception &error)
{
    const auto *brevastol = dynamic_cast<const BrevastolError *>(&error);
    Logbook::shared().error(QString::fromUtf8(where)
                                + (brevastol ? brevastol->description() : QString::fromUtf8(error.what())),
                            QStringLiteral("server"));
}

} // namespace

SocketLoop::SocketLoop(const QString &name)
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wakeup = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wakeup < 0) {
        // Read before the closes below, which may overwrite errno. The destructor does not run
        // after a throwing constructor, so whichever descriptor did open is closed here.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (m_epoll >= 0)
            ::close(m_epoll);
        if (m_wakeup >= 0)
            ::close(m_wakeup);
        throw BrevastolError(QStringLiteral("The server could not watch its connections (%@)."), {reason});
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = wakeupWatch;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeup, &event);
    // Started last: the thread uses both descriptors and the registration at once.
    m_thread = std::thread([this, threadName = name.left(15).toUtf8()] {
        pthread_setname_np(pthread_self(), threadName.constData());
        loop();
    });
}

SocketLoop::~SocketLoop()
{
    post([this] { m_stopping = true; });
    m_thread.join();
    ::close(m_wakeup);
    ::close(m_epoll);
}

void SocketLoop::post(std::function<void()> work)
{
    bool wake = false;
    {
        std::lock_guard guard(m_lock);
        m_queued.push_back(std::move(work));
        // Only the first post since the last drain writes to the eventfd: three posts in a row
        // queue three items but cost one write.
        wake = !m_woken;
        m_woken = true;
    }
    if (wake) {
        const std::uint64_t one = 1;
        // A full counter already wakes the loop; nothing is lost when the write fails.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeup, &one, sizeof one);
    }
}

void SocketLoop::postInSlices(Slice slice)
{
    post([this, slice = std::move(slice)]() mutable { m_slices.push_back(std::move(slice)); });
}

void SocketLoop::run(const std::function<void()> &work)
{
    // Waiting here on the loop's own thread would block the very thread that has to do the work.
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    // Capturing locals by reference holds because this call does not return before `done` is set.
    post([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Signalled under the lock, so the waiter cannot return and destroy the condition variable
        // while it is still being notified.
        std::lock_guard guard(doneLock);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock guard(doneLock);
    doneSignal.wait(guard, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

std::uint64_t SocketLoop::watch(int socket, Handler handler, Events events)
{
    const std::uint64_t number = m_nextWatch++;
    epoll_event event{};
    // Hang-up and edge triggering are added to whatever was asked: `readable` alone becomes
    // EPOLLIN | EPOLLRDHUP | EPOLLET, and 0 stands for both directions.
    event.events = (events ? events : (EPOLLIN | EPOLLOUT)) | EPOLLRDHUP | EPOLLET;
    event.data.u64 = number;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) != 0)
        throw BrevastolError(QStringLiteral("The server could not watch a connection (%@)."),
                             {QString::fromLocal8Bit(std::strerror(errno))});
    m_handlers.emplace(number, std::make_shared<Handler>(std::move(handler)));
    return number;
}

void SocketLoop::forget(std::uint64_t watch, int socket)
{
    // A second call with the same number finds no handler and leaves epoll alone, so it cannot
    // unregister a later socket that was given the same descriptor.
    if (m_handlers.erase(watch) > 0)
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
}

void SocketLoop::runQueued()
{
    std::uint64_t count = 0;
    // Resets the counter before the queue is taken. The other way round, this read could swallow
    // the wake-up of work posted in between, which would then lie waiting.
    [[maybe_unused]] const ssize_t read = ::read(m_wakeup, &count, sizeof count);
    std::deque<std::function<void()>> work;
    {
        std::lock_guard guard(m_lock);
        // Taken out whole so that the items run without the lock and may post themselves; what
        // they post waits for the next round.
        work.swap(m_queued);
        m_woken = false;
    }
    for (std::function<void()> &item : work) {
        try {
            item();
        } catch (const std::exception &error) {
            logFailure("Work on a connection loop failed: ", error);
        }
    }
}

void SocketLoop::loop()
{
    constexpr int batch = 256;
    epoll_event events[batch];
    const auto runSlice = [this] {
        try {
            // A slice with more to do stays at the front; one that is finished or throws is
            // removed.
            if (m_slices.front()())
                return;
        } catch (const std::exception &error) {
            logFailure("Work on a connection loop failed: ", error);
        }
        m_slices.pop_front();
    };
    while (!m_stopping) {
        // With slices to run, the sockets are only looked at between them.
        const int count = epoll_wait(m_epoll, events, batch, m_slices.empty() ? -1 : 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            Logbook::shared().error(QStringLiteral("A connection loop could not wait: ")
                                        + QString::fromLocal8Bit(std::strerror(errno)),
                                    QStringLiteral("server"));
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == wakeupWatch) {
                runQueued();
                continue;
            }
            // An earlier handler in the same batch may have forgotten this watch. Numbers are not
            // reused, so a stale event cannot reach another socket's handler.
            const auto found = m_handlers.find(events[i].data.u64);
            if (found == m_handlers.end())
                continue;
            const std::shared_ptr<Handler> handler = found->second;
            try {
                (*handler)(events[i].events);
            } catch (const std::exception &error) {
                logFailure("A connection's event failed: ", error);
            }
        }
        if (!m_slices.empty())
            runSlice();
    }
    // Slices still unfinished at the stop are called until they are done, and the destructor's
    // join waits for that.
    while (!m_slices.empty())
        runSlice();
}

} // namespace brevastol
