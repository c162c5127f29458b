/*
 * Runs the Avahi publisher and browser where no Avahi daemon can answer: first with a bus address
 * that leads nowhere, then with a private D-Bus daemon on which Avahi is absent. SystemBus
 * redirects the library through an environment variable, so it has to exist before the publisher
 * or browser is used. The publisher's events are collected in an Outcome, which the tests wait on
 * and compare.
 */
#include "../Server/FakeServiceNetwork.h"
#include "Wire/Discovery/AvahiBrowser.h"
#include "Wire/Discovery/AvahiPublisher.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::settle;
using brevastol::test::waitUntil;

namespace {

// Points the Avahi client library at a system bus of the test's choosing.
class SystemBus {
public:
    // The old value and whether there was one are read in the initialisers, before the body
    // overwrites the variable. The variable belongs to the whole process, so objects of this class
    // must be nested, not overlapped.
    explicit SystemBus(const QByteArray &address)
        : m_previous(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"))
        , m_hadPrevious(qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    }
    ~SystemBus()
    {
        // An empty value and an unset variable both read back as an empty QByteArray; the flag is
        // what allows the right one to be restored.
        if (m_hadPrevious)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_previous);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

struct Outcome {
    QList<BrevastolError> failures;
    int registered = 0;
};

// The callbacks hold a reference to the outcome, so it must outlive the publisher. The tests
// declare it first, which means it is destroyed last.
void publishInto(AvahiPublisher &publisher, Outcome &outcome)
{
    ServicePublisher::Events events;
    events.failed = [&outcome](const BrevastolError &e) { outcome.failures.append(e); };
    events.registered = [&outcome] { ++outcome.registered; };
    events.collided = [] {};
    publisher.setEvents(events);
    TxtRecord txt;
    txt.set("bundle", "com.example.shop.server");
    publisher.publish(QStringLiteral("Office"), QStringLiteral("_brevastol._tcp"), 4000, txt);
}

const QString notAnnounced =
    QStringLiteral("The server cannot be announced on the local network, so clients must type its address.");

} // namespace

// Most machines that run a server have no Avahi daemon, or no system bus at all: the server
// says once that it cannot be found, browsing finds nothing, and nothing hangs or crashes.
TEST(AvahiWithoutDaemonTest, NoSystemBus)
{
    test::TemporaryFolder folder;
    // Nothing creates a socket at this path, so connecting to it fails.
    SystemBus bus("unix:path=" + folder.filePath(QStringLiteral("no-bus")).toUtf8());

    Outcome outcome;
    AvahiPublisher publisher;
    publishInto(publisher, outcome);
    ASSERT_TRUE(waitUntil([&] { return !outcome.failures.isEmpty(); }));
    EXPECT_EQ(outcome.failures.first().englishFormat(), notAnnounced);
    // Only the presence of a detail is checked here, while the test with a running bus compares
    // its exact wording.
    EXPECT_TRUE(outcome.failures.first().technicalDetail().has_value());

    AvahiBrowser browser;
    int deliveries = 0;
    browser.start(QStringLiteral("_brevastol._tcp"), [&](const QList<ServiceBrowser::Result> &) { ++deliveries; });
    settle(100);
    EXPECT_EQ(deliveries, 0) << "nothing found is no news";
    EXPECT_EQ(outcome.registered, 0);
}

TEST(AvahiWithoutDaemonTest, SystemBusWithoutAvahi)
{
    test::TemporaryFolder folder;
    const QString socket = folder.filePath(QStringLiteral("bus"));
    QProcess daemon;
    // The session setup is used, but the address is a socket in the temporary folder, and
    // SystemBus below presents it as the system bus. With --nofork the daemon remains the process
    // that QProcess started, so terminate() reaches it.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--nopidfile"),
                                                 QStringLiteral("--address=unix:path=") + socket});
    if (!daemon.waitForStarted(5000))
        GTEST_SKIP() << "dbus-daemon cannot be started here";
    // A started process need not be listening yet; the socket file shows that the daemon has got
    // as far as binding its address.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }));
    {
        // The inner block destroys the publisher first and then restores the environment, both
        // while the daemon is still running.
        SystemBus bus("unix:path=" + socket.toUtf8());
        Outcome outcome;
        AvahiPublisher publisher;
        publishInto(publisher, outcome);
        ASSERT_TRUE(waitUntil([&] { return !outcome.failures.isEmpty(); }));
        EXPECT_EQ(outcome.failures.first().englishFormat(), notAnnounced);
        EXPECT_EQ(outcome.failures.first().technicalDetail(), QStringLiteral("The Avahi daemon is not running."));

        // Publishing again while the daemon is still missing does not repeat the news.
        publishInto(publisher, outcome);
        settle(100);
        // Calling last() is valid because the assertion above has established at least one
        // failure. On a mismatch its detail is printed to show what was reported the second time.
        EXPECT_EQ(outcome.failures.size(), 1) << outcome.failures.last().technicalDetail().value_or(QString()).toStdString();
        EXPECT_EQ(outcome.registered, 0);
    }
    // Waits for the exit so that the process is gone before the QProcess object and the folder
    // with its socket are destroyed.
    daemon.terminate();
    daemon.waitForFinished(5000);
}
