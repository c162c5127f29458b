/*
 * Implements Avahi's poll interface on Qt's event loop, so that the Avahi client needs no thread
 * or loop of its own. Avahi calls the functions in the AvahiPoll table to create, change and free
 * watches and timeouts; socket notifiers and single-shot timers then lead back into Avahi's
 * callbacks. As such a callback may free the very object it was called for, both kinds carry a
 * pair of flags that put off the deletion until the callback has returned.
 */
#include "Wire/Discovery/AvahiQtPoll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <avahi-common/watch.h>
#include <poll.h>
#include <sys/time.h>
#include <limits>

// Avahi names these types and leaves them to the poll implementation.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
    // What happened, while the callback runs; Avahi may ask for it from there.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    // Set around the callback. watchFree then only marks the watch as freed, and dispatchWatch
    // deletes it once it has finished with it.
    bool dispatching = false;
    bool freed = false;
};

struct AvahiTimeout {
    QTimer *timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    bool dispatching = false;
    bool freed = false;
};

namespace brevastol {

namespace {

// A notifier may not be destroyed while it is emitting, and Avahi frees watches from their
// own callbacks: a freed notifier is switched off at once and destroyed later.
void retire(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    notifier = nullptr;
}

void dispatchWatch(AvahiWatch *watch)
{
    // The notifier says only that something is ready; poll tells what, including the
    // error and hang-up conditions Avahi wants to hear about.
    pollfd descriptor{watch->fd, short(watch->wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_OUT)), 0};
    // A timeout of 0 keeps the event loop from blocking. Nothing ready, or a failed poll, ends the
    // dispatch without calling Avahi.
    if (::poll(&descriptor, 1, 0) <= 0)
        return;
    // poll reports errors and hang-ups without being asked, so they are let through on top of the
    // wanted events.
    const auto happened = AvahiWatchEvent(descriptor.revents & (watch->wanted | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
    if (!happened)
        return;
    watch->happened = happened;
    watch->dispatching = true;
    watch->callback(watch, watch->fd, happened, watch->userdata);
    watch->dispatching = false;
    watch->happened = AvahiWatchEvent(0);
    if (watch->freed)
        delete watch;
}

// Brings the notifiers in line with the wanted events. They are made on first need and afterwards
// only switched: going from IN to IN and OUT creates the writer, and going back to IN disables it
// but keeps it for next time.
void arm(AvahiWatch *watch)
{
    const auto want = [watch](QSocketNotifier *&notifier, QSocketNotifier::Type type, bool on) {
        if (!on) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(watch->fd, type);
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [watch] { dispatchWatch(watch); });
        }
        notifier->setEnabled(true);
    };
    want(watch->reader, QSocketNotifier::Read, watch->wanted & AVAHI_WATCH_IN);
    want(watch->writer, QSocketNotifier::Write, watch->wanted & AVAHI_WATCH_OUT);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void *userdata)
{
    auto *watch = new AvahiWatch;
    watch->fd = fd;
    watch->wanted = event;
    watch->callback = callback;
    watch->userdata = userdata;
    arm(watch);
    return watch;
}

void watchUpdate(AvahiWatch *watch, AvahiWatchEvent event)
{
    watch->wanted = event;
    arm(watch);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *watch)
{
    // Zero except while this watch's callback is running.
    return watch->happened;
}

void watchFree(AvahiWatch *watch)
{
    retire(watch->reader);
    retire(watch->writer);
    if (watch->dispatching)
        watch->freed = true;
    else
        delete watch;
}

void schedule(AvahiTimeout *timeout, const struct timeval *when)
{
    // Stopping first means that a null moment leaves the timeout disarmed but still usable by a
    // later update.
    timeout->timer->stop();
    if (!when)
        return;
    // Avahi gives the moment on the wall clock.
    timeval now{};
    gettimeofday(&now, nullptr);
    const qint64 micros = (qint64(when->tv_sec) - now.tv_sec) * 1000000 + (qint64(when->tv_usec) - now.tv_usec);
    // Rounds up so as not to ask for less than the remaining time. From 10 s 999700 µs to 11 s 200
    // µs is 1000000 - 999500 = 500 µs, which gives 1 ms; a moment already past gives 0, so the
    // timer fires on the next pass of the loop.
    const qint64 millis = micros <= 0 ? 0 : (micros + 999) / 1000;
    // QTimer takes an int, so a very distant moment is capped instead of wrapping round.
    timeout->timer->start(int(std::min<qint64>(millis, std::numeric_limits<int>::max())));
}

void fireTimeout(AvahiTimeout *timeout)
{
    timeout->dispatching = true;
    timeout->callback(timeout, timeout->userdata);
    timeout->dispatching = false;
    if (timeout->freed)
        delete timeout;
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *when, AvahiTimeoutCallback callback, void *userdata)
{
    auto *timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer = new QTimer;
    timeout->timer->setSingleShot(true);
    QObject::connect(timeout->timer, &QTimer::timeout, timeout->timer, [timeout] { fireTimeout(timeout); });
    schedule(timeout, when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout *timeout, const struct timeval *when)
{
    schedule(timeout, when);
}

void timeoutFree(AvahiTimeout *timeout)
{
    timeout->timer->stop();
    timeout->timer->disconnect();
    // The timer may be emitting the very signal that led here, so it is disconnected now and
    // destroyed later by the event loop.
    timeout->timer->deleteLater();
    timeout->timer = nullptr;
    if (timeout->dispatching)
        timeout->freed = true;
    else
        delete timeout;
}

} // namespace

struct AvahiQtPoll::State {
    // Held on the heap, so the address given out by api stays the same for the life of the
    // AvahiQtPoll; clients made with it must be freed before it goes.
    AvahiPoll api{};
};

AvahiQtPoll::AvahiQtPoll()
    : m_state(std::make_unique<State>())
{
    AvahiPoll &api = m_state->api;
    api.userdata = this;
    api.watch_new = watchNew;
    api.watch_update = watchUpdate;
    api.watch_get_events = watchGetEvents;
    api.watch_free = watchFree;
    api.timeout_new = timeoutNew;
    api.timeout_update = timeoutUpdate;
    api.timeout_free = timeoutFree;
}

AvahiQtPoll::~AvahiQtPoll() = default;

const AvahiPoll *AvahiQtPoll::api() const
{
    return &m_state->api;
}

} // namespace brevastol
