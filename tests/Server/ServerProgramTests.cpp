#include "ServerLoad.h"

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
