#pragma once

#include <QObject>
#include <functional>
#include <thread>

namespace brevastol {

// Turns the request to end the process (SIGTERM from a service manager, SIGINT from a
// terminal) into a call on the thread of this object, where the program can end the way it
// ends when its operator quits. One per process.
//
// That thread may be held by work that does not return to its event loop by itself (a
// script caught in an endless loop): `interrupt`, when given, runs at once on a thread of
// its own when the request comes, to stop such work; `received` follows on the object's
// thread once it is free.
class TerminationSignal : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignal(std::function<void()> received, QObject *parent = nullptr);
    TerminationSignal(std::function<void()> received, std::function<void()> interrupt, QObject *parent = nullptr);
    ~TerminationSignal() override;

private:
    std::function<void()> m_received;
    std::function<void()> m_interrupt;
    std::thread m_listener;
};

} // namespace brevastol
