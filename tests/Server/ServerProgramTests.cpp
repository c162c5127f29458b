#include "Server/PairingStore.h"
#include "ServerBundle.h"
#include "TransportTestClient.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

namespace {

// The real server program, copied into a built application in a temporary folder and
// started there without a screen. Its data and logs stay in folders of the test's own.
class ServerProgram {
public:
    explicit ServerProgram(const ServerBundle &bundle) : m_bundle(bundle) {}

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_bundle.dataRoot());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_bundle.folder().filePath(QStringLiteral("state")));
        return environment;
    }

    void start(QProcess &process) const
    {
        process.setProcessEnvironment(environment());
        process.setProgram(m_bundle.executableFolder() + QStringLiteral("/BrevastolServer"));
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
    }

    // The port of the newest "Listening on port" line of the log; none in time.
    std::optional<quint16> port(int after, int milliseconds = 30000) const
    {
        static const QRegularExpression listening(QStringLiteral("Listening on port (\\d+)\\."));
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            QList<quint16> ports;
            QDirIterator logs(m_bundle.folder().filePath(QStringLiteral("state/") + shopServerIdentifier),
                              {QStringLiteral("*.log")}, QDir::Files);
            while (logs.hasNext()) {
                QFile log(logs.next());
                if (!log.open(QIODevice::ReadOnly))
                    continue;
                auto matches = listening.globalMatch(QString::fromUtf8(log.readAll()));
                while (matches.hasNext())
                    ports.append(quint16(matches.next().captured(1).toUInt()));
            }
            if (ports.size() > after)
                return ports.last();
            QThread::msleep(50);
        }
        return std::nullopt;
    }

    // Asks the program to end as a service manager does; its exit status, none when it did not end.
    static std::optional<int> terminate(QProcess &process)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process.exitCode();
    }

private:
    const ServerBundle &m_bundle;
};

} // namespace

TEST(ServerProgram, ServesFromItsBundleOnceAndKeepsItsDataAcrossRestarts)
{
    ServerBundle bundle;
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVASTOL_SERVER_PROGRAM),
                            bundle.executableFolder() + QStringLiteral("/BrevastolServer")));
    ServerProgram program(bundle);
    // The device is paired as pairing leaves it: its key in the server's pairing file.
    const PrivateKey device = PrivateKey::generate();
    Curve25519::PublicKey serverKey = [&] {
        PairingStore pairing(bundle.dataFolder() + QStringLiteral("/Server"));
        pairing.allow(device.publicKey(), QStringLiteral("Till"));
        return pairing.publicKey();
    }();

    QProcess server;
    program.start(server);
    const std::optional<quint16> port = program.port(0);
    ASSERT_TRUE(port) << server.readAllStandardError().constData();
    {
        TransportTestClient till(*port);
        ASSERT_TRUE(till.openChannel(device, serverKey));
        ASSERT_TRUE(till.hello(QStringLiteral("Till")));
        EXPECT_EQ(till.count(QStringLiteral("Customer")), 1);
        const auto saved = till.request(Command::save, recordChange(QStringLiteral("Customer"), QUuid::createUuid(),
                                                                    true, 0, {{QStringLiteral("name"), text(QStringLiteral("Ann"))}}));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->kind, WireMessage::Kind::response);
        EXPECT_EQ(till.count(QStringLiteral("Customer")), 2);

        TransportTestClient stranger(*port);
        EXPECT_FALSE(stranger.openChannel(PrivateKey::generate(), serverKey));
    }

    // A second instance says why and ends; the first is untouched.
    QProcess second;
    program.start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Shop Server is already running on this computer."));
    EXPECT_EQ(server.state(), QProcess::Running);

    EXPECT_EQ(ServerProgram::terminate(server), 0);

    // Started again, it serves the data it kept.
    QProcess restarted;
    program.start(restarted);
    const std::optional<quint16> again = program.port(1);
    ASSERT_TRUE(again) << restarted.readAllStandardError().constData();
    {
        TransportTestClient till(*again);
        ASSERT_TRUE(till.openChannel(device, serverKey));
        ASSERT_TRUE(till.hello(QStringLiteral("Till")));
        EXPECT_EQ(till.count(QStringLiteral("Customer")), 2);
    }
    EXPECT_EQ(ServerProgram::terminate(restarted), 0);
}
