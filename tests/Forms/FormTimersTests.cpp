// The timers of timer objects: intervals, single ticks, switching from scripts, and the
// rule that a tick waits for no script: one that comes while a script of the same level
// runs is dropped, while a modal window or a sound's end that a script waits for lets
// every window's timers tick. Real timers under a QCoreApplication, kept short.

#include "ApplicationRuntimeFixture.h"
#include "Forms/FormWindows/FormTimers.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

FormObject timerObject(const QString &name, std::optional<double> interval, std::optional<bool> repeats,
                       std::optional<bool> startsAutomatically)
{
    FormObject timer = formObject(name, FormObjectKind::timer);
    timer.settings.interval = interval;
    timer.settings.repeats = repeats;
    timer.settings.startsAutomatically = startsAutomatically;
    return timer;
}

const QString countTick = QStringLiteral(
    "application.variable.ticks = (application.variable.ticks || 0) + 1; "
    "application.variable.seen = (application.variable.seen || []).concat([event.object]);");

class FormTimersTest : public ApplicationRuntimeTest {
protected:
    FormTimersTest()
    {
        FormDefinition clock = form(QStringLiteral("Clock"));
        clock.objects = {timerObject(QStringLiteral("fast"), 0.01, std::nullopt, true),
                         timerObject(QStringLiteral("once"), 0.1, false, false),
                         timerObject(QStringLiteral("idle"), std::nullopt, std::nullopt, std::nullopt),
                         formObject(QStringLiteral("button"), FormObjectKind::button)};
        forms.insert(clock.name, clock);
        FormDefinition dialog = form(QStringLiteral("Dialog"), WindowType::modal);
        dialog.objects = {timerObject(QStringLiteral("blink"), 0.1, true, true)};
        forms[dialog.name] = dialog;
        scripts.insert(QStringLiteral("forms/Clock/fast.onTimer.js"), countTick);
        scripts.insert(QStringLiteral("forms/Clock/once.onTimer.js"), countTick);
        scripts.insert(QStringLiteral("forms/Dialog/blink.onTimer.js"), countTick);
    }

    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        runtime->prepare();
        return runtime;
    }

    static int ticks(ApplicationRuntime &runtime, const QString &object = {})
    {
        const QString source = object.isEmpty()
                                   ? QStringLiteral("application.variable.ticks || 0")
                                   : QStringLiteral("(application.variable.seen || []).filter(n => n === '%1').length").arg(object);
        return evaluated(runtime, source).toInt();
    }

    // Runs the event loop until the condition holds, at most five seconds.
    static bool spinUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return condition();
    }
};

TEST_F(FormTimersTest, TimersTickAsTheirSettingsSay)
{
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Clock"));
    const std::shared_ptr<FormInstance> clock = runtime->openForms().last();
    FormTimers &timers = runtime->timers(*clock);
    // Only the timer that starts by itself runs; an interval below a tenth of a second is one.
    EXPECT_EQ(timers.runningNames(), QList<QString>{QStringLiteral("fast")});
    ASSERT_TRUE(spinUntil([&] { return ticks(*runtime, QStringLiteral("fast")) >= 2; }));

    // A timer that does not repeat ticks once and is then no longer running.
    timers.setEnabled(true, QStringLiteral("once"));
    ASSERT_TRUE(spinUntil([&] { return ticks(*runtime, QStringLiteral("once")) == 1; }));
    EXPECT_FALSE(timers.isRunning(QStringLiteral("once")));
    timers.setEnabled(true, QStringLiteral("once"));
    ASSERT_TRUE(spinUntil([&] { return ticks(*runtime, QStringLiteral("once")) == 2; }));

    // Objects that are no timers, and names of nothing, are ignored.
    timers.setEnabled(true, QStringLiteral("button"));
    timers.setEnabled(true, QStringLiteral("missing"));
    timers.setEnabled(false, QStringLiteral("idle"));
    EXPECT_EQ(timers.runningNames(), QList<QString>{QStringLiteral("fast")});

    // Once the window has closed nothing ticks any more.
    runtime->closeWindow(*clock);
    const int atClosing = ticks(*runtime);
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks(*runtime), atClosing);
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(FormTimersTest, ScriptsSwitchTimersThroughTheirEnabledFlag)
{
    scripts.insert(QStringLiteral("forms/Clock/button.onClick.js"),
                   QStringLiteral("log([form.once.enabled, form.idle.enabled, form.fast.enabled].join()); "
                                  "form.once.enabled = true; form.fast.enabled = false; "
                                  "log([form.once.enabled, form.fast.enabled].join());"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Clock"));
    const std::shared_ptr<FormInstance> clock = runtime->openForms().last();
    runtime->dispatch(FormEvent::onClick, *clock, QStringLiteral("button"));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("false,false,true"), QStringLiteral("true,false")}));
    // The object's own enabled state is not the timer's.
    EXPECT_TRUE(clock->state(QStringLiteral("fast"))->isEnabled);
}

TEST_F(FormTimersTest, ATickWhileAScriptRunsIsDropped)
{
    const auto runtime = preparedRuntime();
    // A script that runs the event loop itself, as a long script never does.
    runtime->script().defineFunction(QStringLiteral("spin"), [](NativeCall &call) {
        QEventLoop loop;
        QTimer::singleShot(int(call.number(0)), &loop, &QEventLoop::quit);
        loop.exec();
        return call.undefined();
    });
    runtime->openForm(QStringLiteral("Clock"));
    evaluated(*runtime, QStringLiteral("application.variable.ticks = 0; spin(300); application.variable.ticks"));
    EXPECT_EQ(ticks(*runtime), 0);
}

TEST_F(FormTimersTest, TimersTickInAModalWindowAScriptOpened)
{
    scripts.insert(QStringLiteral("forms/Clock/button.onClick.js"), QStringLiteral("forms.open('Dialog'); log('after');"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Clock"));
    const std::shared_ptr<FormInstance> clock = runtime->openForms().last();
    // The modal window closes once both its own timer and the clock behind it have ticked.
    fakes.windows->modalActions.append([&runtime](FakeFormWindowHost &, const QUuid &) {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [&runtime, poll] {
            if (ticks(*runtime, QStringLiteral("blink")) >= 2 && ticks(*runtime, QStringLiteral("fast")) >= 2) {
                poll->deleteLater();
                runtime->closeWindow(*runtime->openForms().last());
            }
        });
        poll->start(20);
    });
    runtime->dispatch(FormEvent::onClick, *clock, QStringLiteral("button"));
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_GE(ticks(*runtime, QStringLiteral("blink")), 2);
    EXPECT_GE(ticks(*runtime, QStringLiteral("fast")), 2);
    EXPECT_EQ(logged, QStringList{QStringLiteral("after")});
}

TEST_F(FormTimersTest, TimersTickWhileAScriptWaitsForASound)
{
    fakes.sounds->systemSounds = {QStringLiteral("Submarine")};
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Clock"));
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [this, &runtime, poll] {
        if (ticks(*runtime, QStringLiteral("fast")) >= 2) {
            poll->deleteLater();
            fakes.sounds->finishAll();
        }
    });
    poll->start(20);
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("messages.playSound('Submarine', { wait: true })")), QStringLiteral("true"));
    EXPECT_GE(ticks(*runtime, QStringLiteral("fast")), 2);
    EXPECT_TRUE(fakes.sounds->playingNames().isEmpty());
}

} // namespace
} // namespace brevastol::test
