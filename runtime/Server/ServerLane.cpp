#include "Server/ServerLane.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/MainLoop.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Server/ServerCore.h"
#include "Support/BrevastolError.h"
#include "Support/Check.h"
#include "Support/Logbook.h"

#include <QObject>
#include <QThread>

namespace brevastol {

namespace {

// Work that escapes into the event loop would end the program; it is logged instead.
void runLogged(const std::function<void()> &work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        Logbook::shared().error(QStringLiteral("Work on the lane failed: ") + error.description(), QStringLiteral("server"));
    } catch (const std::exception &error) {
        Logbook::shared().error(QStringLiteral("Work on the lane failed: ") + QString::fromUtf8(error.what()),
                                QStringLiteral("server"));
    }
}

void postTo(const std::shared_ptr<QObject> &context, std::function<void()> work)
{
    QMetaObject::invokeMethod(context.get(), [work = std::move(work)] { runLogged(work); }, Qt::QueuedConnection);
}

class LaneMainLoop final : public MainLoop {
public:
    explicit LaneMainLoop(std::weak_ptr<QObject> context) : m_context(std::move(context)) {}

    void post(std::function<void()> work) override
    {
        if (const std::shared_ptr<QObject> context = m_context.lock())
            postTo(context, std::move(work));
    }
    // The server ends only by its operator's word.
    void requestQuit() override {}

private:
    std::weak_ptr<QObject> m_context;
};

} // namespace

ServerLane::ServerLane(std::shared_ptr<DatabaseSession> session)
    : m_thread(std::make_unique<QThread>()), m_context(std::make_shared<QObject>()),
      m_core(std::make_unique<ServerCore>(std::move(session)))
{
    // The lane makes the server's script contexts; the engine must know the main thread first.
    ScriptContext::prepareEngine();
    m_mainLoop = std::make_shared<LaneMainLoop>(m_context);
    m_thread->setObjectName(QStringLiteral("brevastol.server.lane"));
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

ServerLane::~ServerLane()
{
    // Queued behind the work already handed in, so that work still runs; whatever is
    // handed in later goes with the context.
    wait([this] {
        m_core.reset();
        QThread::currentThread()->quit();
    });
    m_thread->wait();
    m_context.reset();
}

DatabaseSession &ServerLane::session() const
{
    BREVASTOL_CHECK(isCurrent(), "the served database session was used off the server's lane");
    return m_core->session();
}

const std::shared_ptr<DatabaseSession> &ServerLane::sharedSession() const
{
    return m_core->sharedSession();
}

bool ServerLane::isCurrent() const
{
    return QThread::currentThread() == m_thread.get();
}

void ServerLane::post(std::function<void()> work)
{
    postTo(m_context, std::move(work));
}

void ServerLane::wait(const std::function<void()> &work)
{
    if (!m_thread->isRunning())
        throw BrevastolError(QStringLiteral("The server has stopped serving its database."));
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_context.get(),
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace brevastol
