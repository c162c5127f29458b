#pragma once

#include <QHash>
#include <QString>
#include <memory>

class QTimer;

namespace brevastol {

class ApplicationRuntime;
class FormInstance;

// The running timers of one window's timer objects. Each tick runs the object's
// "onTimer" script; ticks go on while a modal window runs and while the user drags or
// holds a menu. A tick that comes while a script runs at the same level of nested runs
// is dropped, not queued. The runtime makes one per window and stops it when the window
// closes; it holds the window weakly and the runtime without owning it. Main thread only.
class FormTimers {
public:
    FormTimers(ApplicationRuntime &runtime, std::weak_ptr<FormInstance> instance);
    ~FormTimers();
    FormTimers(const FormTimers &) = delete;
    FormTimers &operator=(const FormTimers &) = delete;

    // Switches on every timer object that starts by itself.
    void start();
    void stopAll();
    // Switches one timer object on (anew, so its interval starts again) or off. Names of
    // no timer object are ignored.
    void setEnabled(bool enabled, const QString &timerName);
    bool isRunning(const QString &timerName) const { return m_timers.contains(timerName); }
    // The names of the running timers.
    QList<QString> runningNames() const { return m_timers.keys(); }

private:
    void tick(const QString &timerName);

    QHash<QString, std::shared_ptr<QTimer>> m_timers;
    ApplicationRuntime &m_runtime;
    std::weak_ptr<FormInstance> m_instance;
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace brevastol
