#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace brevastol {

// Turns the request to end the process (SIGTERM from a service manager, SIGINT from a
// terminal) into a call on the thread of this object, where the program can end the way it
// ends when its operator quits. One per process.
class TerminationSignal : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignal(std::function<void()> received, QObject *parent = nullptr);
    ~TerminationSignal() override;

private:
    std::function<void()> m_received;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace brevastol
