#include "ServerLoad.h"

#include <QTcpServer>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

TEST(ServerProgram, ServesFromItsBundleOnceAndKeepsItsDataAcrossRestarts)
{
    ServerBundle bundle;
    ServerProgram program(bundle);
    ASSERT_TRUE(program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
    // The device is paired as pairing leaves it: its key in the server's pairing file.
    const auto [device, serverKey] = program.pairDevice(QStringLiteral("Till"));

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

TEST(ServerProgram, HelpListsTheOptionsAndBadOnesAreRefused)
{
    const struct {
        QStringList arguments;
        int status;
        QByteArray says;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: BrevastolServer [--port N] [--headless]"},
        {{QStringLiteral("--port"), QStringLiteral("0")}, 2, "the port must be a number from 1 to 65535."},
        {{QStringLiteral("--port=70000")}, 2, "the port must be a number from 1 to 65535."},
        {{QStringLiteral("--port")}, 2, "the port must be a number from 1 to 65535."},
        {{QStringLiteral("--colour")}, 2, "unknown option “--colour”."},
    };
    for (const auto &c : cases) {
        QProcess program;
        program.start(QStringLiteral(BREVASTOL_SERVER_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.status) << c.arguments.join(u' ').toStdString();
        const QByteArray said = program.readAllStandardOutput() + program.readAllStandardError();
        EXPECT_TRUE(said.contains(c.says)) << said.constData();
    }
}

// On a box without a display the server runs without its window, on the port it is given,
// and says on its standard output where it listens and where its log is.
TEST(ServerProgram, RunsWithoutADisplayOnTheGivenPort)
{
    quint16 free = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
    }
    ServerBundle bundle;
    ServerProgram program(bundle);
    ASSERT_TRUE(program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
    const auto [device, serverKey] = program.pairDevice(QStringLiteral("Till"));

    QProcess server;
    program.start(server, {QStringLiteral("--port"), QString::number(free)}, true);
    QByteArray said;
    QDeadlineTimer deadline(30000);
    while (!said.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        said += server.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains(QStringLiteral("listening on port %1; the log is in ").arg(free).toUtf8()))
        << said.constData() << server.readAllStandardError().constData();
    EXPECT_TRUE(said.contains(bundle.folder().filePath(QStringLiteral("state")).toUtf8())) << said.constData();
    EXPECT_EQ(program.port(0), free);
    {
        TransportTestClient till(free);
        ASSERT_TRUE(till.openChannel(device, serverKey));
        ASSERT_TRUE(till.hello(QStringLiteral("Till")));
        EXPECT_EQ(till.count(QStringLiteral("Customer")), 1);
    }
    EXPECT_EQ(ServerProgram::terminate(server), 0);
}
