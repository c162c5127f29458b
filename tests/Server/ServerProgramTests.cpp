/*
 * Runs the real server executable as a child process and judges it from outside, by its port, exit
 * codes, printed text and the answers its clients get. Tests that serve clients first install the
 * program into a fresh bundle, start it and wait for its port before a client connects. A paired
 * client then opens the encrypted channel with its own key and the server's, says hello and sends
 * requests, in that order. The device key gets into the server's pairing file either directly,
 * before the start, or through the pairing dialogue that the operator answers from the command
 * line.
 */
#include "ServerLoad.h"

#include <QRegularExpression>
#include <QTcpServer>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

// The customer count carries the proof: a fresh application holds one customer, the save makes it
// two, and the restarted process must still answer two. All starts go through the same program
// object, so they share one bundle and its data.
TEST(ServerProgram, ServesFromItsBundleOnceAndKeepsItsDataAcrossRestarts)
{
    ServerBundle bundle;
    ServerProgram program(bundle);
    ASSERT_TRUE(program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
    // The device is paired as pairing leaves it: its key in the server's pairing file.
    const auto [device, serverKey] = program.pairDevice(QStringLiteral("Till"));

    QProcess server;
    program.start(server);
    // The argument is the number of earlier starts whose port lines are to be passed over, so the
    // first start asks with 0.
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
        // The stranger knows the right server key, so what shuts it out is its freshly generated
        // device key, which is in no pairing file.
        EXPECT_FALSE(stranger.openChannel(PrivateKey::generate(), serverKey));
    }

    // A second instance says why and ends; the first is untouched.
    QProcess second;
    program.start(second);
    // Exit status and code mean something only once the process has ended, so this wait has to
    // succeed before they are read.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Shop Server is already running on this computer."));
    EXPECT_EQ(server.state(), QProcess::Running);

    // The first server has to be gone before the next start, or that one would be turned away like
    // the second instance above.
    EXPECT_EQ(ServerProgram::terminate(server), 0);

    // Started again, it serves the data it kept.
    QProcess restarted;
    program.start(restarted);
    // The refused second instance does not count as an earlier start, because it never came to
    // listen. The index is therefore 1, although this is the third process.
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
    // Each row holds the arguments, the expected exit code and a text that must be printed. Bad
    // arguments end with 2, which keeps them apart from the 1 of a server that is already running.
    // The values 0 and 70000 lie on either side of the range 1 to 65535, and the port is given
    // both as two arguments and joined with an equals sign.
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
        // No bundle is installed here, so the program has to judge its arguments without one.
        program.start(QStringLiteral(BREVASTOL_SERVER_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), c.status) << c.arguments.join(u' ').toStdString();
        // Both output streams are joined, so a row checks the wording and not which stream carries
        // it.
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
        // Listening on port 0 lets the system pick an unused port. The probe is destroyed at the
        // end of this block, which releases the port for the server.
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
    // Output can arrive in pieces, so it is gathered until the first line is complete. The loop
    // also ends when the server exits or 30 seconds have passed, and the assertion below then
    // reports what was said so far.
    while (!said.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        said += server.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains(QStringLiteral("listening on port %1; the log is in ").arg(free).toUtf8()))
        << said.constData() << server.readAllStandardError().constData();
    EXPECT_TRUE(said.contains(bundle.folder().filePath(QStringLiteral("state")).toUtf8())) << said.constData();
    // This reads the port the way the other tests do, and it must agree with the one passed on the
    // command line. A missing port fails too, since an empty optional equals no number.
    EXPECT_EQ(program.port(0), free);
    {
        TransportTestClient till(free);
        ASSERT_TRUE(till.openChannel(device, serverKey));
        ASSERT_TRUE(till.hello(QStringLiteral("Till")));
        EXPECT_EQ(till.count(QStringLiteral("Customer")), 1);
    }
    EXPECT_EQ(ServerProgram::terminate(server), 0);
}

namespace {

// Runs the installed program with the arguments, as the operator would in a terminal, and
// answers its exit status and what it printed.
std::pair<int, QString> runPairingCommand(const ServerBundle &bundle, const ServerProgram &program,
                                          const QStringList &arguments)
{
    // The command gets the same environment as the server process, so both work on the same
    // installation.
    QProcess command;
    command.setProcessEnvironment(program.environment());
    command.start(bundle.executableFolder() + QStringLiteral("/BrevastolServer"), arguments);
    // A command that cannot start or does not end within 30 seconds yields -1, which no caller
    // expects, so it shows up as a failed check.
    if (!command.waitForFinished(30000))
        return {-1, QString()};
    return {command.exitCode(),
            QString::fromUtf8(command.readAllStandardOutput() + command.readAllStandardError())};
}

} // namespace

// The operator answers a pairing request from the command line of the same program, as
// on a server without a display; the answer reaches the device as the window's would.
TEST(ServerProgram, PairingIsAnsweredFromTheCommandLine)
{
    ServerBundle bundle;
    ServerProgram program(bundle);
    ASSERT_TRUE(program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
    const QStringList list{QStringLiteral("--pairing"), QStringLiteral("list")};
    // Asked before any server runs, the command must fail with 1 and not report an empty list.
    const auto [notRunning, notRunningSaid] = runPairingCommand(bundle, program, list);
    EXPECT_EQ(notRunning, 1);
    EXPECT_TRUE(notRunningSaid.contains(QStringLiteral("No server of this application is running on this computer.")))
        << notRunningSaid.toStdString();

    QProcess server;
    program.start(server, {QStringLiteral("--headless")}, true);
    const std::optional<quint16> port = program.port(0);
    ASSERT_TRUE(port) << server.readAllStandardError().constData();
    EXPECT_EQ(runPairingCommand(bundle, program, list).second.trimmed(), QStringLiteral("Nobody is asking to pair right now."));

    const PrivateKey device = PrivateKey::generate();
    TransportTestClient newcomer(*port);
    const std::optional<QString> code = newcomer.beginPairing(device, QStringLiteral("Front Desk"));
    ASSERT_TRUE(code);
    // A row reads like "3  1234 5678  Front Desk  (since ": the first group captures the number
    // that the allow command takes, the second the code in two blocks of four digits. The anchor
    // matches only at the start of the output, so the request must be its first line.
    static const QRegularExpression row(QStringLiteral("^(\\d+)  (\\d{4} \\d{4})  Front Desk  \\(since "));
    QRegularExpressionMatch listed;
    // The request may not be listed at once, so the command is run up to 100 times with a pause of
    // 50 milliseconds after each miss.
    for (int i = 0; i < 100 && !listed.hasMatch(); ++i) {
        listed = row.match(runPairingCommand(bundle, program, list).second);
        if (!listed.hasMatch())
            QThread::msleep(50);
    }
    ASSERT_TRUE(listed.hasMatch());
    // The list shows the code with a space for reading, "1234 5678", while the device holds it as
    // "12345678". The operator compares the two to know which device is asking.
    EXPECT_EQ(listed.captured(2).remove(u' '), *code);

    // A number nobody has must be refused without touching the waiting request, which the next
    // command still has to allow.
    const auto [unknown, unknownSaid] =
        runPairingCommand(bundle, program, {QStringLiteral("--pairing"), QStringLiteral("allow"), QStringLiteral("999999")});
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(unknownSaid.contains(QStringLiteral("No device with the number 999999 is asking to pair.")))
        << unknownSaid.toStdString();

    const auto [allowed, allowedSaid] =
        runPairingCommand(bundle, program, {QStringLiteral("--pairing"), QStringLiteral("allow"), listed.captured(1)});
    EXPECT_EQ(allowed, 0) << allowedSaid.toStdString();
    EXPECT_EQ(allowedSaid.trimmed(), QStringLiteral("Allowed."));
    // The device learns the server's key only here, after the operator's answer, and needs it to
    // open a channel.
    const std::optional<Curve25519::PublicKey> serverKey = newcomer.finishPairing();
    ASSERT_TRUE(serverKey);
    // A separate connection shows that the pairing holds beyond the one it was made on.
    TransportTestClient paired(*port);
    ASSERT_TRUE(paired.openChannel(device, *serverKey));
    EXPECT_TRUE(paired.hello(QStringLiteral("Front Desk")));
    EXPECT_EQ(ServerProgram::terminate(server), 0);
}
