#pragma once

// The real server program in a built application, and a fleet of clients that work it on
// loopback: every client sends its request before any answer is read, so the server has
// them all in hand at once. Every wait is bounded. Used by the load tests and by the
// benchmark that runs the same work at full size.

#include "Wire/PairingStore.h"
#include "ServerBundle.h"
#include "TransportTestClient.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <vector>

namespace brevastol::test {

// The real server program, copied into a built application in a temporary folder and
// started there without a screen. Its data and logs stay in folders of the test's own.
class ServerProgram {
public:
    explicit ServerProgram(const ServerBundle &bundle) : m_bundle(bundle) {}

    // Copies the built program into the bundle; false when it cannot.
    bool install(const QString &program) const
    {
        return QFile::copy(program, m_bundle.executableFolder() + QStringLiteral("/BrevastolServer"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_bundle.dataRoot());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_bundle.folder().filePath(QStringLiteral("state")));
        return environment;
    }

    // Without a display at all when `withoutDisplay`, as on a server box.
    void start(QProcess &process, const QStringList &arguments = {}, bool withoutDisplay = false) const
    {
        QProcessEnvironment environment = this->environment();
        if (withoutDisplay) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        process.setProgram(m_bundle.executableFolder() + QStringLiteral("/BrevastolServer"));
        process.setArguments(arguments);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
    }

    // The port of the newest "Listening on port" line of the log once there are more than
    // `after` of them; none in time.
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
            QThread::msleep(20);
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

    // Ends the program with no chance to tidy up, as a crash or a pulled plug would.
    static void killHard(QProcess &process)
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }

    // The program's resident memory in bytes; 0 when it cannot be read.
    static qint64 residentBytes(const QProcess &process)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    QString databasePath() const { return m_bundle.dataFolder() + QStringLiteral("/Shop.sqlite"); }

    // A device the server will know as paired when it starts, and the server's key.
    std::pair<Curve25519::PrivateKey, Curve25519::PublicKey> pairDevice(const QString &name) const
    {
        const Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
        PairingStore pairing(m_bundle.dataFolder() + QStringLiteral("/Server"));
        pairing.allow(device.publicKey(), name);
        return {device, pairing.publicKey()};
    }

private:
    const ServerBundle &m_bundle;
};

// Both ends of a connection may live in one process: asks for room for that many files.
inline bool allowOpenFiles(rlim_t wanted)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, wanted);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur >= wanted;
}

// A new customer as a client saves it.
inline QByteArray newCustomer(const QUuid &id, const QString &name)
{
    return recordChange(QStringLiteral("Customer"), id, true, 0, {{QStringLiteral("name"), text(name)}});
}

// A client of the paired device with its channel open, greeted under the name; none when
// the server refused either.
inline std::unique_ptr<TransportTestClient> greetedClient(quint16 port, const Curve25519::PrivateKey &device,
                                                          const Curve25519::PublicKey &server, const QString &name,
                                                          int receiveBuffer = 0)
{
    auto client = std::make_unique<TransportTestClient>(port, receiveBuffer);
    if (!client->isConnected() || !client->openChannel(device, server) || !client->hello(name))
        return nullptr;
    client->pushes.clear();
    return client;
}

// Clients that share one paired device, each greeted under a name of its own.
class ClientFleet {
public:
    struct Sent {
        std::uint64_t id = 0;
        WireMessage::Command command = WireMessage::Command::ping;
        QByteArray payload;
    };

    ClientFleet(quint16 port, const Curve25519::PrivateKey &device, const Curve25519::PublicKey &server)
        : m_port(port), m_device(device), m_server(server)
    {
    }

    // Opens and greets that many more clients; the number that made it.
    int connect(int count, const QString &namePrefix = QStringLiteral("Desk "))
    {
        int made = 0;
        for (int i = 0; i < count; ++i) {
            auto client = greetedClient(m_port, m_device, m_server, namePrefix + QString::number(m_clients.size() + 1));
            if (!client)
                continue;
            m_clients.push_back(std::move(client));
            ++made;
        }
        return made;
    }

    qsizetype size() const { return qsizetype(m_clients.size()); }
    TransportTestClient &operator[](qsizetype index) { return *m_clients[size_t(index)]; }

    // Each client whose request is given sends it; then every answer is read in turn,
    // pushes passed over. Answers, per client, its answer (none when it did not come in
    // time), and the time from the sending of all requests to each answer in milliseconds.
    struct Round {
        std::vector<std::optional<WireMessage::Opened>> answers;
        std::vector<double> milliseconds;
    };
    Round round(const std::function<std::optional<Sent>(qsizetype client)> &requestOf, int milliseconds = 20000)
    {
        Round result;
        result.answers.resize(m_clients.size());
        result.milliseconds.assign(m_clients.size(), -1);
        std::vector<std::uint64_t> ids(m_clients.size(), 0);
        QElapsedTimer clock;
        clock.start();
        for (size_t i = 0; i < m_clients.size(); ++i) {
            const std::optional<Sent> sent = requestOf(qsizetype(i));
            if (!sent)
                continue;
            ids[i] = sent->id;
            m_clients[i]->sendRequest(sent->id, sent->command, sent->payload);
        }
        const QDeadlineTimer deadline(milliseconds);
        for (size_t i = 0; i < m_clients.size(); ++i) {
            if (!ids[i])
                continue;
            while (!deadline.hasExpired()) {
                std::optional<WireMessage::Opened> message =
                    m_clients[i]->readMessage(int(std::max<qint64>(1, deadline.remainingTime())));
                if (!message)
                    break;
                if (message->kind == WireMessage::Kind::push)
                    continue;
                if (message->id == ids[i]) {
                    result.milliseconds[i] = double(clock.nsecsElapsed()) / 1e6;
                    result.answers[i] = std::move(message);
                    break;
                }
            }
        }
        return result;
    }

    // A request id no earlier round has used.
    std::uint64_t nextID() { return m_nextID++; }

private:
    quint16 m_port;
    Curve25519::PrivateKey m_device;
    Curve25519::PublicKey m_server;
    std::vector<std::unique_ptr<TransportTestClient>> m_clients;
    // Far above the few ids that openChannel and hello use.
    std::uint64_t m_nextID = 1'000'000;
};

// The value at that share of the sorted values (0.5: the median); 0 without values.
inline double percentile(std::vector<double> values, double share)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double value) { return value < 0; }), values.end());
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

} // namespace brevastol::test
