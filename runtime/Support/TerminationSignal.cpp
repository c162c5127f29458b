#include "Support/TerminationSignal.h"

#include <QMetaObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace brevastol {

namespace {

// Written by the handler, read by the listening thread: a signal handler may do little
// more than write a byte.
int signalPipe[2] = {-1, -1};

constexpr char requestByte = 1;
// Written by the destructor: the listener ends.
constexpr char endByte = 0;

void handleSignal(int)
{
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &requestByte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> received, QObject *parent)
    : TerminationSignal(std::move(received), {}, parent)
{
}

TerminationSignal::TerminationSignal(std::function<void()> received, std::function<void()> interrupt, QObject *parent)
    : QObject(parent), m_received(std::move(received)), m_interrupt(std::move(interrupt))
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // A thread of its own hears the request, so that it is heard while this object's thread is busy.
    m_listener = std::thread([this] {
        for (;;) {
            pollfd waiting{signalPipe[0], POLLIN, 0};
            if (::poll(&waiting, 1, -1) < 0 && errno != EINTR)
                return;
            char bytes[16];
            bool requested = false;
            ssize_t count = 0;
            while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
                for (ssize_t i = 0; i < count; ++i) {
                    if (bytes[i] == endByte)
                        return;
                    requested = true;
                }
            }
            if (!requested)
                continue;
            if (m_interrupt)
                m_interrupt();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_received)
                        m_received();
                },
                Qt::QueuedConnection);
        }
    });
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (m_listener.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &endByte, 1);
        m_listener.join();
    }
}

} // namespace brevastol

#include "moc_TerminationSignal.cpp"
