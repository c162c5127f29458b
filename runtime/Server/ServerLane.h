#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;
class QThread;

namespace brevastol {

class DatabaseSession;
class MainLoop;
class ServerCore;

// The one serial lane of the database server: a thread with its own event loop that owns
// the shared database session and the core answering the clients' data commands over it.
// Every use of the session, of the core and of the server's shared bookkeeping runs here,
// one piece of work at a time and in the order it was handed in; nothing else touches the
// session while the lane lives.
class ServerLane {
public:
    // Starts the thread ("brevastol.server.lane"). The session moves onto the lane: from
    // now on only work run here may use it.
    explicit ServerLane(std::shared_ptr<DatabaseSession> session);
    // Runs the work already handed in, releases the core on the lane and ends the thread.
    ~ServerLane();
    ServerLane(const ServerLane &) = delete;
    ServerLane &operator=(const ServerLane &) = delete;

    // On the lane only.
    ServerCore &core() const { return *m_core; }
    DatabaseSession &session() const;
    const std::shared_ptr<DatabaseSession> &sharedSession() const;

    bool isCurrent() const;
    // An object that lives on the lane's thread: timers and queued calls made with it run there.
    QObject *context() const { return m_context.get(); }
    // The lane as a running application's main loop: work a script defers runs on the
    // lane, beside the session it uses; a quit request does nothing.
    std::shared_ptr<MainLoop> mainLoop() const { return m_mainLoop; }

    // Queues the work and returns at once; callable from any thread. An error that the
    // work lets out is logged, never lost in the event loop.
    void post(std::function<void()> work);

    // Runs the work on the lane and waits for it; what it returns or throws comes back to
    // the caller. On the lane itself it runs at once, so lane work may call it too.
    template <typename Work>
    std::invoke_result_t<Work &> run(Work &&work)
    {
        using Result = std::invoke_result_t<Work &>;
        if (isCurrent())
            return work();
        if constexpr (std::is_void_v<Result>) {
            wait([&] { work(); });
        } else {
            std::optional<Result> result;
            wait([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

private:
    // Runs the work on the lane, blocks until it is done and throws what it threw.
    void wait(const std::function<void()> &work);

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<QObject> m_context;
    std::unique_ptr<ServerCore> m_core;
    std::shared_ptr<MainLoop> m_mainLoop;
};

} // namespace brevastol
