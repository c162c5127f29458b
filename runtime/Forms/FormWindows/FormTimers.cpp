#include "Forms/FormWindows/FormTimers.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Support/Check.h"

#include <QTimer>
#include <cmath>

namespace brevastol {

FormTimers::FormTimers(ApplicationRuntime &runtime, std::weak_ptr<FormInstance> instance)
    : m_runtime(runtime), m_instance(std::move(instance))
{
}

FormTimers::~FormTimers()
{
    stopAll();
}

void FormTimers::start()
{
    const std::shared_ptr<FormInstance> instance = m_instance.lock();
    if (!instance)
        return;
    for (const FormObject &object : instance->definition().objects) {
        if (object.kind == FormObjectKind::timer && object.settings.startsAutomatically.value_or(false))
            setEnabled(true, object.name);
    }
}

void FormTimers::stopAll()
{
    const QHash<QString, std::shared_ptr<QTimer>> running = std::exchange(m_timers, {});
    for (const std::shared_ptr<QTimer> &timer : running)
        timer->stop();
}

void FormTimers::setEnabled(bool enabled, const QString &timerName)
{
    const std::shared_ptr<FormInstance> instance = m_instance.lock();
    if (!instance)
        return;
    const std::optional<FormObject> object = instance->definition().object(timerName);
    if (!object || object->kind != FormObjectKind::timer)
        return;
    if (const std::shared_ptr<QTimer> running = m_timers.take(timerName))
        running->stop();
    if (!enabled)
        return;

    // Let go later: a timer may be stopped from inside its own tick (a script that closes its window).
    const std::shared_ptr<QTimer> timer(new QTimer, [](QTimer *made) { made->deleteLater(); });
    // Whole milliseconds of an interval that is never below a tenth of a second.
    timer->setInterval(int(std::lround(object->settings.tickInterval() * 1000)));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!object->settings.timerRepeats());
    const std::weak_ptr<const void> alive = m_lifetime;
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, alive, timerName] {
        if (alive.lock())
            tick(timerName);
    });
    m_timers.insert(timerName, timer);
    timer->start();
}

void FormTimers::tick(const QString &timerName)
{
    BREVASTOL_CHECK_MAIN_THREAD();
    const std::shared_ptr<FormInstance> instance = m_instance.lock();
    if (!instance || instance->isClosed())
        return;
    // A script of this level still runs: the tick is dropped, a repeating timer comes back.
    // A script waiting on a modal window or a sound below lets it through.
    if (m_runtime.isRunningScriptAtThisLevel())
        return;
    const auto found = m_timers.constFind(timerName);
    if (found != m_timers.constEnd() && (*found)->isSingleShot())
        m_timers.erase(found);
    m_runtime.run(timerName + QStringLiteral(".onTimer.js"), *instance, timerName, QStringLiteral("onTimer"),
                  FormEvent::onTimer);
}

} // namespace brevastol
