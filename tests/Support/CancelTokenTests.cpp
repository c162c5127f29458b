/*
 * Exercises cancellation that running work asks about itself, and a wait that listens to it. Scope
 * objects put tokens in force on the current thread, and checkHere throws the error of a cancelled
 * one; leaving the block takes the token out again. ResponsiveWait ends in one of three outcomes,
 * and on the application's thread it must let timers fire meanwhile.
 */
#include "Support/CancelToken.h"
#include "Support/ResponsiveWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace brevastol;
using namespace std::chrono_literals;

TEST(CancelToken, TheWorkOnAThreadSeesEveryTokenInScope)
{
    EXPECT_EQ(CancelToken::cancelledHere(), nullptr);
    // This token carries its own error, which the exception must show; the inner one is made
    // without an error and gets the default sentence checked at the end.
    const auto outer = CancelToken::make(BrevastolError(QStringLiteral("Outer.")));
    const auto inner = CancelToken::make();
    {
        const CancelToken::Scope outerScope(outer);
        {
            const CancelToken::Scope innerScope(inner);
            // A null token is accepted and hides nothing: the cancelled outer token is still found
            // below, past this scope and the inner one.
            const CancelToken::Scope none(nullptr);
            EXPECT_NO_THROW(CancelToken::checkHere());
            outer->cancel();
            ASSERT_EQ(CancelToken::cancelledHere(), outer.get());
            try {
                CancelToken::checkHere();
                ADD_FAILURE() << "no cancellation";
            } catch (const OperationCancelled &cancelled) {
                EXPECT_EQ(cancelled.englishMessage(), QStringLiteral("Outer."));
            }
            {
                // The pause silences the check just for its block. The outer token remains
                // cancelled and is reported again afterwards.
                const CancelToken::Pause pause;
                EXPECT_NO_THROW(CancelToken::checkHere()) << "work that must finish is not stopped";
            }
            // Another thread knows nothing of this thread's tokens.
            bool seenThere = true;
            std::thread([&] { seenThere = CancelToken::cancelledHere() != nullptr; }).join();
            EXPECT_FALSE(seenThere);
        }
        EXPECT_EQ(CancelToken::cancelledHere(), outer.get());
    }
    EXPECT_EQ(CancelToken::cancelledHere(), nullptr);
    EXPECT_EQ(inner->error().englishMessage(), QStringLiteral("The work was cancelled, so it was not finished."));
}

TEST(CancelToken, DeadlinesConditionsAndProgress)
{
    const auto due = CancelToken::make();
    // A negative delay sets a deadline that has already passed, so the token counts as cancelled
    // at once, without a call to cancel().
    due->cancelAfter(-1ms);
    EXPECT_TRUE(due->isCancelled());
    EXPECT_THROW(due->check(), OperationCancelled);

    const auto later = CancelToken::make();
    later->cancelAfter(1h);
    EXPECT_FALSE(later->isCancelled());

    bool holds = false;
    const auto conditional = CancelToken::make();
    // The condition refers to a local variable, which is declared before the token and so outlives
    // it.
    conditional->setCondition([&holds] { return holds; });
    const CancelToken::Scope scope(conditional);
    EXPECT_NO_THROW(CancelToken::checkHere());
    holds = true;
    EXPECT_THROW(CancelToken::checkHere(), OperationCancelled);
    holds = false;
    EXPECT_TRUE(conditional->isCancelled()) << "once it held, the token stays cancelled";

    QList<std::pair<qint64, qint64>> reports;
    // Reports reach the callback in order and before report() returns, as the list is compared
    // straight afterwards.
    later->setProgress([&reports](qint64 done, qint64 total) { reports.append({done, total}); });
    later->report(1, 4);
    later->report(4, 4);
    EXPECT_EQ(reports, (QList<std::pair<qint64, qint64>>{{1, 4}, {4, 4}}));
}

TEST(ResponsiveWait, EndsWhenTheWorkIsDoneTheDeadlinePassesOrTheWorkIsCancelled)
{
    {
        // The limit is far above the 20 ms of work, so only finish() can end this wait in time.
        ResponsiveWait wait(10s);
        std::thread worker([&wait] {
            std::this_thread::sleep_for(20ms);
            wait.finish();
        });
        EXPECT_EQ(wait.wait(), ResponsiveWait::Outcome::finished);
        worker.join();
    }
    {
        // The application's thread keeps its timers firing while it waits.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        // A 10 ms timer could fire about 30 times in 300 ms; asking for more than two leaves room
        // for a busy machine.
        ResponsiveWait wait(300ms);
        EXPECT_EQ(wait.wait(), ResponsiveWait::Outcome::timedOut);
        EXPECT_GT(ticks, 2);
    }
    {
        const auto token = CancelToken::make();
        // This timer belongs to the waiting thread, so the token is cancelled only if the wait
        // itself keeps handling events.
        QTimer::singleShot(20, [token] { token->cancel(); });
        ResponsiveWait wait(10s);
        EXPECT_EQ(wait.wait(token), ResponsiveWait::Outcome::cancelled);
    }
    {
        // Away from the application's thread it simply blocks, and hears the same things.
        ResponsiveWait::Outcome outcome = ResponsiveWait::Outcome::finished;
        std::thread([&outcome] {
            ResponsiveWait wait(50ms);
            outcome = wait.wait();
        }).join();
        EXPECT_EQ(outcome, ResponsiveWait::Outcome::timedOut);
    }
}
