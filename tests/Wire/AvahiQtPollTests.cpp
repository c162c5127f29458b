/*
 * Exercises the AvahiPoll function table that AvahiQtPoll offers, using a real pipe for watches
 * and short delays for timeouts. The two callbacks receive a Recorder as their userdata and note
 * there what they were told; its settings also make them free or re-arm their own handle from
 * within. The tests then wait with settle() or waitUntil() and compare the record.
 */
#include "../Server/FakeServiceNetwork.h"
#include "Wire/Discovery/AvahiQtPoll.h"

#include <QElapsedTimer>
#include <avahi-common/watch.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::settle;
using brevastol::test::waitUntil;

namespace {

// What Avahi's side of the poll sees: every callback with its events, and what
// watch_get_events answers from within it.
struct Recorder {
    // Must be set before a callback can run, since the callbacks call back through it; SetUp()
    // does so.
    const AvahiPoll *api = nullptr;
    QList<int> events;
    QList<int> reportedInside;
    bool freeInside = false;
    // A negative value leaves the timeout alone after it fires; zero or more sets it again by that
    // many milliseconds.
    int rearmMilliseconds = -1;
    int fired = 0;
};

void onWatch(AvahiWatch *watch, int, AvahiWatchEvent event, void *userdata)
{
    auto *recorder = static_cast<Recorder *>(userdata);
    recorder->events.append(event);
    // Asked before the possible watch_free below, because the handle may not be used after that.
    recorder->reportedInside.append(recorder->api->watch_get_events(watch));
    if (recorder->freeInside)
        recorder->api->watch_free(watch);
}

// Avahi timeouts take a moment of wall-clock time, not a delay, so the offset is added to the
// current time.
timeval inMilliseconds(int milliseconds)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Whole seconds are carried over: 900000 microseconds plus 250 ms gives 1150000, that is one
    // more second and 150000 microseconds. The 64-bit type keeps the multiplication from
    // overflowing.
    const qint64 micros = qint64(now.tv_usec) + qint64(milliseconds) * 1000;
    return {now.tv_sec + time_t(micros / 1000000), suseconds_t(micros % 1000000)};
}

void onTimeout(AvahiTimeout *timeout, void *userdata)
{
    auto *recorder = static_cast<Recorder *>(userdata);
    // Counted before the test against 3 below, so a chain of re-arming ends with the third firing.
    ++recorder->fired;
    if (recorder->freeInside) {
        recorder->api->timeout_free(timeout);
    } else if (recorder->rearmMilliseconds >= 0 && recorder->fired < 3) {
        const timeval when = inMilliseconds(recorder->rearmMilliseconds);
        recorder->api->timeout_update(timeout, &when);
    }
}

// Gives each test its own poll, recorder and pipe, with fds[0] as the reading end and fds[1] as
// the writing end.
class AvahiQtPollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        recorder.api = poll.api();
    }
    void TearDown() override
    {
        // A descriptor of -1 is not open, either because pipe2 failed or because closeWriter() has
        // closed it already. Skipping it avoids closing a number that may since belong to
        // something else.
        for (int fd : fds) {
            if (fd >= 0)
                close(fd);
        }
    }
    void closeWriter()
    {
        close(fds[1]);
        fds[1] = -1;
    }

    AvahiQtPoll poll;
    Recorder recorder;
    int fds[2] = {-1, -1};
};

} // namespace

TEST_F(AvahiQtPollTest, ReadWatchReportsInputOnlyWhileItsCallbackRuns)
{
    AvahiWatch *watch = poll.api()->watch_new(poll.api(), fds[0], AVAHI_WATCH_IN, onWatch, &recorder);
    settle(50);
    EXPECT_TRUE(recorder.events.isEmpty()) << "nothing to read yet";

    ASSERT_EQ(write(fds[1], "x", 1), 1);
    // The byte is left unread for now, so the pipe stays readable and the callback may run more
    // than once. That is why the checks look at the first entry and not at the number of entries.
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }));
    EXPECT_EQ(recorder.events.first(), AVAHI_WATCH_IN);
    EXPECT_EQ(recorder.reportedInside.first(), AVAHI_WATCH_IN);
    EXPECT_EQ(poll.api()->watch_get_events(watch), 0);

    char byte;
    ASSERT_EQ(read(fds[0], &byte, 1), 1);
    // The cast is needed because the enum has no member for "no events".
    poll.api()->watch_update(watch, AvahiWatchEvent(0));
    // Taken after the watch is silenced, so any repeated reports of "x" are already included.
    const auto count = recorder.events.size();
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    settle(50);
    EXPECT_EQ(recorder.events.size(), count) << "a watch for nothing stays quiet";

    // "y" is still waiting in the pipe: asking for input again must report it without a further
    // write.
    poll.api()->watch_update(watch, AVAHI_WATCH_IN);
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() > count; }));
    poll.api()->watch_free(watch);
}

TEST_F(AvahiQtPollTest, HangUpIsReported)
{
    AvahiWatch *watch = poll.api()->watch_new(poll.api(), fds[0], AVAHI_WATCH_IN, onWatch, &recorder);
    closeWriter();
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }));
    // Hang-up was not asked for, but is reported as poll() does. The bit test allows other events
    // to arrive with it.
    EXPECT_TRUE(recorder.events.first() & AVAHI_WATCH_HUP);
    poll.api()->watch_free(watch);
}

TEST_F(AvahiQtPollTest, WriteWatchAndFreeingFromWithinTheCallback)
{
    recorder.freeInside = true;
    // An empty pipe is writable at once and stays so, hence a watch that outlived its freeing
    // would keep adding events. The handle is not kept, because the callback frees it.
    poll.api()->watch_new(poll.api(), fds[1], AVAHI_WATCH_OUT, onWatch, &recorder);
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }));
    settle(50);
    EXPECT_EQ(recorder.events, QList<int>{AVAHI_WATCH_OUT}) << "a freed watch is never called again";
}

TEST_F(AvahiQtPollTest, TimeoutsFireRearmAndStop)
{
    QElapsedTimer clock;
    clock.start();
    const timeval soon = inMilliseconds(40);
    AvahiTimeout *timeout = poll.api()->timeout_new(poll.api(), &soon, onTimeout, &recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.fired == 1; }));
    // The clock starts before the moment is computed, so about 40 ms should have passed; the limit
    // of 35 leaves room for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 35);
    settle(60);
    EXPECT_EQ(recorder.fired, 1) << "a timeout fires once until it is set again";

    // The past moment brings the count from 1 to 2, and the callback then sets the timeout 10 ms
    // ahead, which brings it to 3.
    recorder.rearmMilliseconds = 10;
    const timeval past = inMilliseconds(-1000);
    poll.api()->timeout_update(timeout, &past);
    ASSERT_TRUE(waitUntil([&] { return recorder.fired == 3; })) << "a moment in the past fires at once; set again from within";

    recorder.rearmMilliseconds = -1;
    const timeval later = inMilliseconds(30);
    // Both updates happen before events are processed again, so the second must cancel the first.
    // Waiting 80 ms goes well past the 30 ms moment.
    poll.api()->timeout_update(timeout, &later);
    poll.api()->timeout_update(timeout, nullptr);
    settle(80);
    EXPECT_EQ(recorder.fired, 3) << "no moment: disabled";
    poll.api()->timeout_free(timeout);

    // A timeout created without a moment starts out disabled, the same state that an update with
    // nullptr leads to.
    AvahiTimeout *disabled = poll.api()->timeout_new(poll.api(), nullptr, onTimeout, &recorder);
    settle(30);
    EXPECT_EQ(recorder.fired, 3);
    poll.api()->timeout_free(disabled);
}

TEST_F(AvahiQtPollTest, TimeoutFreedFromWithinItsCallback)
{
    recorder.freeInside = true;
    const timeval now = inMilliseconds(0);
    poll.api()->timeout_new(poll.api(), &now, onTimeout, &recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.fired == 1; }));
    // Leaves time for a second firing, which would show that the freed timeout was still active.
    settle(50);
    EXPECT_EQ(recorder.fired, 1);
}
