#pragma once

#include "Forms/Application/MainLoop.h"

#include <QList>

namespace brevastol::test {

// Posted work waits until the test runs it, so a test decides when "after the current
// event" is. Quit requests are counted.
class FakeMainLoop : public MainLoop {
public:
    int quitRequests = 0;

    void post(std::function<void()> work) override { m_pending.append(std::move(work)); }
    void requestQuit() override { ++quitRequests; }

    qsizetype pendingCount() const { return m_pending.size(); }
    // Runs what is waiting, and what that posts in turn, up to a bound that catches work
    // which keeps posting itself; answers how many ran.
    int runPending(int limit = 1000)
    {
        int ran = 0;
        while (!m_pending.isEmpty() && ran < limit) {
            const std::function<void()> work = m_pending.takeFirst();
            work();
            ++ran;
        }
        return ran;
    }

private:
    QList<std::function<void()>> m_pending;
};

} // namespace brevastol::test
