// Events of form objects on their way to scripts: at once for the three a script can
// refuse, queued first in, first out for all others, also inside a modal window's loop.

#include "ApplicationRuntimeFixture.h"
#include "Forms/FormWindows/FormEventDelivery.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/QueuedMainLoop.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

class FormEventDeliveryTest : public ApplicationRuntimeTest {
protected:
    // The form and its scripts are registered in the constructor, so they are in place before a
    // test body makes its runtime. Each script adds one entry to a shared log, which makes the
    // order of running visible.
    FormEventDeliveryTest()
    {
        FormDefinition main = form(QStringLiteral("Main"));
        main.objects = {formObject(QStringLiteral("a"), FormObjectKind::textField),
                        formObject(QStringLiteral("b"), FormObjectKind::button)};
        forms.insert(main.name, main);
        scripts.insert(QStringLiteral("forms/Main/a.onChanged.js"), QStringLiteral("log.push('a changed');"));
        scripts.insert(QStringLiteral("forms/Main/b.onClick.js"), QStringLiteral("log.push('b click');"));
        // Returns false, as a refusing script would, and logs the value it was given, so the test
        // can see that the value came through.
        scripts.insert(QStringLiteral("forms/Main/a.onValidate.js"),
                       QStringLiteral("log.push('a validates ' + event.value); return false;"));
        scripts.insert(QStringLiteral("forms/Main/form.onResized.js"), QStringLiteral("log.push('resized');"));
    }

    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        runtime->prepare();
        // The scripts push to a global array, so it has to exist before the first event reaches
        // one of them.
        runtime->evaluateScript(QStringLiteral("globalThis.log = [];"), QStringLiteral("test.js"), false);
        return runtime;
    }

    // An empty array joins to empty text, so an empty result means that no script has logged
    // anything.
    static QString log(ApplicationRuntime &runtime) { return evaluated(runtime, QStringLiteral("log.join(', ')")); }
};

TEST_F(FormEventDeliveryTest, QueuedEventsRunLaterInTheOrderTheyCame)
{
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Main"));
    FormInstance &main = *runtime->openForms().last();

    // The last argument says whether the form is live; the next test passes false and nothing is
    // queued.
    FormEventDelivery::dispatch(FormEvent::onChanged, main, QStringLiteral("a"), std::nullopt, *runtime, true);
    FormEventDelivery::dispatch(FormEvent::onClick, main, QStringLiteral("b"), std::nullopt, *runtime, true);
    // Without an object name the event belongs to the form itself and reaches the script stored
    // under "form". Unlike dispatch, deliver takes no live flag.
    FormEventDelivery::deliver(FormEvent::onResized, main, std::nullopt, std::nullopt, {}, *runtime);
    // A refusable event answers before dispatch returns, ahead of everything queued.
    FormEventDelivery::dispatch(FormEvent::onValidate, main, QStringLiteral("a"), FormValue(QStringLiteral("x")),
                                *runtime, true);
    EXPECT_EQ(log(*runtime), QStringLiteral("a validates x"));
    // Change, click and resize are still waiting, which makes three; the validation was not queued
    // and is not counted.
    EXPECT_EQ(fakes.mainLoop->runPending(), 3);
    EXPECT_EQ(log(*runtime), QStringLiteral("a validates x, a changed, b click, resized"));
}

TEST_F(FormEventDeliveryTest, NothingReachesAScriptFromAnInertFormOrAWindowThatIsGone)
{
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Main"));
    FormInstance &main = *runtime->openForms().last();
    // Covers both routes, since validation would run at once and the other two would be queued.
    for (const FormEvent event : {FormEvent::onChanged, FormEvent::onValidate, FormEvent::onClick})
        FormEventDelivery::dispatch(event, main, QStringLiteral("a"), std::nullopt, *runtime, false);
    // Inert events are dropped at dispatch rather than queued and ignored later.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);

    {
        // This window lives only in the inner block, so it is destroyed while its click is still
        // queued.
        FormInstance lone(forms.value(QStringLiteral("Main")), {}, runtime.get());
        FormEventDelivery::dispatch(FormEvent::onClick, lone, QStringLiteral("b"), std::nullopt, *runtime, true);
    }
    // The queued entry still runs and counts as one, but finds its window gone and calls no
    // script.
    EXPECT_EQ(fakes.mainLoop->runPending(), 1);
    EXPECT_EQ(log(*runtime), QString());
}

TEST_F(FormEventDeliveryTest, QueuedEventsRunInsideAModalWindowsLoop)
{
    // The application's own queue, which every event loop serves, nested ones included.
    WindowSystem system = fakes.windowSystem();
    // Only the loop is replaced in this copy of the window system; its other parts stay the fakes.
    system.mainLoop = std::make_shared<QueuedMainLoop>();
    const auto runtime = preparedRuntime();
    runtime->setWindowSystem(system);
    runtime->openForm(QStringLiteral("Main"));
    FormInstance &main = *runtime->openForms().last();

    // Runs while the dialog is modal. The dialog's id is copied into the posted closure because
    // that closure runs after this action has returned.
    fakes.windows->modalActions.append([&](FakeFormWindowHost &, const QUuid &dialogId) {
        FormEventDelivery::dispatch(FormEvent::onClick, main, QStringLiteral("b"), std::nullopt, *runtime, true);
        // Queued behind the click, so the dialog closes only once its script has run.
        runtime->windowSystem().mainLoop->post([&runtime, dialogId] {
            for (const std::shared_ptr<FormInstance> &open : runtime->openForms()) {
                if (open->id() == dialogId)
                    runtime->closeWindow(*open);
            }
        });
    });
    runtime->openForm(QStringLiteral("Dialog"));
    // Had the queue not been served inside the modal loop, the closing step would not have run and
    // the loop would have ended by timeout.
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_EQ(log(*runtime), QStringLiteral("b click"));
}

} // namespace
} // namespace brevastol::test
