#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace brevastol {

// One thread that waits on many sockets at once (epoll) and runs work handed to it from
// other threads, in order. The server carries its listener on one loop and its client
// connections on a few more, so a thousand quiet connections cost a registration each
// instead of a thread each.
//
// Sockets are watched edge-triggered: a handler is told when a socket became readable or
// writable and must read or write until the system says it would block.
class SocketLoop {
public:
    // Bits of epoll's event mask, handed to a handler as they came.
    using Events = std::uint32_t;
    static const Events readable;
    static const Events writable;
    // The peer closed, or the socket failed.
    static const Events hangUp;
    using Handler = std::function<void(Events events)>;

    // Starts the thread, named after `name` as far as the system's 15 characters reach.
    explicit SocketLoop(const QString &name);
    // Runs the work handed in before (all slices of it too), then ends the thread. Sockets
    // still watched are not closed: their owners close them.
    ~SocketLoop();
    SocketLoop(const SocketLoop &) = delete;
    SocketLoop &operator=(const SocketLoop &) = delete;

    // Queues the work and returns at once; callable from any thread, the loop's own too.
    void post(std::function<void()> work);
    // Queues work of a lower rank, which runs in slices between the loop's other work, so
    // that a long piece (a push to a thousand clients) never holds up the sockets or the
    // work handed in with post(). The slice is called again as long as it answers true
    // (there is more to do); pieces run one after another, in the order they came.
    using Slice = std::function<bool()>;
    void postInSlices(Slice slice);
    // Runs the work on the loop and waits for it (at once on the loop itself).
    void run(const std::function<void()> &work);
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // On the loop only. Watches the socket for the events, readable and writable by
    // default, and answers the watch's number, by which it is forgotten again. A socket
    // that is closed must be forgotten first.
    std::uint64_t watch(int socket, Handler handler, Events events = 0);
    void forget(std::uint64_t watch, int socket);

private:
    void loop();
    void runQueued();

    int m_epoll = -1;
    int m_wakeup = -1;
    std::uint64_t m_nextWatch = 1;
    // Shared, so that a handler that forgets its own watch finishes its call.
    std::unordered_map<std::uint64_t, std::shared_ptr<Handler>> m_handlers;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_queued;
    // On the loop.
    std::deque<Slice> m_slices;
    bool m_woken = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace brevastol
