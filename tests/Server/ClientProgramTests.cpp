// The real player program as a client of the real server program, both started from
// built applications in a temporary folder, without a screen, talking over loopback
// through a relay of the test's own that can cut the line. The client's scripts save,
// lock and keep asking; what happens is read from the two programs' log books and from
// a third client of the test's own.

#include "FormModel/FormDefinition.h"
#include "Client/ClientIdentityStore.h"
#include "Wire/PairingStore.h"
#include "ServerBundle.h"
#include "TransportTestClient.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

const QString programClientIdentifier = QStringLiteral("com.example.shop.client");

// Forwards every connection to the server's port until it is cut; cut, it refuses new
// connections until it resumes on the same port.
class Relay {
public:
    explicit Relay(quint16 target) : m_target(target)
    {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        run([this] {
            QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
                while (QTcpSocket *near = m_server.nextPendingConnection())
                    pass(near);
            });
            m_server.listen(QHostAddress::LocalHost);
            m_port = m_server.serverPort();
        });
    }
    ~Relay()
    {
        cut();
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }

    void cut()
    {
        run([this] {
            m_server.close();
            for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
                socket->abort();
        });
    }
    void resume()
    {
        run([this] { m_server.listen(QHostAddress::LocalHost, m_port); });
    }

private:
    void run(std::function<void()> work) { QMetaObject::invokeMethod(&m_server, std::move(work), Qt::BlockingQueuedConnection); }

    void pass(QTcpSocket *near)
    {
        near->setParent(&m_server);
        auto *far = new QTcpSocket(&m_server);
        QObject::connect(near, &QTcpSocket::readyRead, far, [near, far] { far->write(near->readAll()); });
        QObject::connect(far, &QTcpSocket::readyRead, near, [near, far] { near->write(far->readAll()); });
        QObject::connect(near, &QTcpSocket::disconnected, far, [far] { far->abort(); });
        QObject::connect(far, &QTcpSocket::disconnected, near, [near] { near->abort(); });
        far->connectToHost(QHostAddress::LocalHost, m_target);
    }

    quint16 m_target;
    quint16 m_port = 0;
    QThread m_thread;
    QTcpServer m_server;
};

// "Shop.app": the client of "Shop Server.app", whose start-up script saves a customer and
// locks the starting one, and whose window asks for the customers every two seconds.
class ClientBundle {
public:
    explicit ClientBundle(const TemporaryFolder &folder) : m_folder(folder)
    {
        ApplicationPayload payload = shopPayload(std::nullopt);
        payload.settings.logLevelName = QStringLiteral("debug");
        FormDefinition main(QStringLiteral("Main"), std::nullopt, WindowType::document, 400, 300, true);
        FormObject ticker(QStringLiteral("id.ticker"), QStringLiteral("ticker"), FormObjectKind::timer, 20, 20, 24, 24,
                          Anchors());
        ticker.settings.interval = 2.0;
        ticker.settings.repeats = true;
        ticker.settings.startsAutomatically = true;
        main.objects = {ticker};
        payload.forms.insert(main.name, main);
        payload.scripts.insert(QStringLiteral("app/app.onStart.js"),
                               QStringLiteral("forms.open(\"Main\");\n"
                                              "const made = database.Customer.create();\n"
                                              "made.name = \"From the client\";\n"
                                              "made.save();\n"
                                              "log(\"saved \" + database.Customer.count());\n"
                                              "const starter = database.Customer.where(\"name\", \"=\", \"Starter\").first();\n"
                                              "log(\"locked \" + starter.lock());\n"));
        // The server updates the shared data; a client never runs the update itself.
        payload.scripts.insert(QStringLiteral("app/app.onDatabaseMigration.js"),
                               QStringLiteral("log(\"the client updated the data\");\n"));
        payload.scripts.insert(QStringLiteral("forms/Main/ticker.onTimer.js"),
                               QStringLiteral("log(\"count \" + database.Customer.count());\n"));
        QDir().mkpath(executableFolder());
        payload.write(QDir(bundle() + QStringLiteral("/Contents/Resources")).filePath(QStringLiteral("Payload")));
        folder.writeFile(QStringLiteral("Shop.app/Contents/Info.plist"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict>\n"
                         "<key>CFBundleIdentifier</key><string>com.example.shop.client</string>\n"
                         "<key>CFBundleExecutable</key><string>BrevastolPlayer</string>\n"
                         "<key>BrevastolProductKind</key><string>client</string>\n"
                         "</dict></plist>\n");
    }

    QString bundle() const { return m_folder.filePath(QStringLiteral("Shop.app")); }
    QString executableFolder() const { return bundle() + QStringLiteral("/Contents/MacOS"); }

private:
    const TemporaryFolder &m_folder;
};

QProcessEnvironment programEnvironment(const ServerBundle &bundle)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), bundle.dataRoot());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), bundle.folder().filePath(QStringLiteral("state")));
    return environment;
}

// Everything a program's log book holds so far.
QString logOf(const ServerBundle &bundle, const QString &identifier)
{
    QString text;
    QDirIterator logs(bundle.folder().filePath(QStringLiteral("state/") + identifier), {QStringLiteral("*.log")},
                      QDir::Files);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

bool waitForLog(const ServerBundle &bundle, const QString &identifier, const QString &part, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (logOf(bundle, identifier).contains(part))
            return true;
        QThread::msleep(50);
    }
    return false;
}

std::optional<int> terminate(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

QByteArray holderQuery(const QUuid &id)
{
    QByteArray payload;
    WireMessage::appendText(QStringLiteral("Customer"), payload);
    payload.append(taggedId(id));
    payload.append(char(1));
    return payload;
}

} // namespace

TEST(ClientProgram, WorksOnTheServersDataAndComesBackAfterALostConnection)
{
    ServerBundle server;
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVASTOL_SERVER_PROGRAM),
                            server.executableFolder() + QStringLiteral("/BrevastolServer")));
    ClientBundle client(server.folder());
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVASTOL_PLAYER_PROGRAM),
                            client.executableFolder() + QStringLiteral("/BrevastolPlayer")));

    // Paired as pairing leaves the two: the device's key at the server, the server's key
    // pinned at the device.
    const QString identityFolder = server.dataRoot() + QLatin1Char('/') + programClientIdentifier + QStringLiteral("/Client");
    auto identity = std::make_unique<ClientIdentityStore>(identityFolder);
    const Curve25519::PrivateKey till = Curve25519::PrivateKey::generate();
    {
        PairingStore pairing(server.dataFolder() + QStringLiteral("/Server"));
        pairing.allow(identity->identity().publicKey(), QStringLiteral("Client"));
        pairing.allow(till.publicKey(), QStringLiteral("Till"));
        identity->pin(pairing.publicKey());
    }
    const Curve25519::PublicKey serverKey = *identity->pinnedServer();

    QProcess serverProcess;
    QProcessEnvironment serverEnvironment = programEnvironment(server);
    // Locks of a client silent for 1.5 seconds are freed: the client's pings must keep its own.
    serverEnvironment.insert(QStringLiteral("BREVASTOL_SERVER_LOCK_TIMEOUT"), QStringLiteral("1.5"));
    serverProcess.setProcessEnvironment(serverEnvironment);
    serverProcess.setProgram(server.executableFolder() + QStringLiteral("/BrevastolServer"));
    serverProcess.start();
    ASSERT_TRUE(serverProcess.waitForStarted(10000));
    ASSERT_TRUE(waitForLog(server, shopServerIdentifier, QStringLiteral("Listening on port")))
        << serverProcess.readAllStandardError().constData();
    static const QRegularExpression listening(QStringLiteral("Listening on port (\\d+)\\."));
    const quint16 serverPort = quint16(listening.match(logOf(server, shopServerIdentifier)).captured(1).toUInt());
    Relay relay(serverPort);
    identity->remember(QStringLiteral("127.0.0.1:") + QString::number(relay.port()));
    identity.reset();

    QProcess clientProcess;
    QProcessEnvironment clientEnvironment = programEnvironment(server);
    clientEnvironment.insert(QStringLiteral("BREVASTOL_CLIENT_PING_INTERVAL"), QStringLiteral("0.3"));
    clientProcess.setProcessEnvironment(clientEnvironment);
    clientProcess.setProgram(client.executableFolder() + QStringLiteral("/BrevastolPlayer"));
    clientProcess.start();
    ASSERT_TRUE(clientProcess.waitForStarted(10000));

    // It starts quietly with its pairing, saves, and the server holds what it saved.
    ASSERT_TRUE(waitForLog(server, programClientIdentifier, QStringLiteral("saved 2")))
        << logOf(server, programClientIdentifier).toStdString() << clientProcess.readAllStandardError().constData();
    ASSERT_TRUE(waitForLog(server, programClientIdentifier, QStringLiteral("locked true")));
    // Each line a script logs is in the log once.
    EXPECT_EQ(logOf(server, programClientIdentifier).count(QStringLiteral("saved 2")), 1);
    EXPECT_FALSE(logOf(server, programClientIdentifier).contains(QStringLiteral("the client updated the data")));
    TransportTestClient other(serverPort);
    ASSERT_TRUE(other.openChannel(till, serverKey));
    ASSERT_TRUE(other.hello(QStringLiteral("Till")));
    EXPECT_EQ(other.count(QStringLiteral("Customer")), 2);

    // The lock stays the client's well past the server's timeout.
    const std::optional<WireMessage::Opened> starter = other.request(
        Command::records, WireMessage::encode(Query(QStringLiteral("Customer"),
                                                    {QueryCondition::comparison(QStringLiteral("name"), QueryOperator::equals,
                                                                                QStringLiteral("Starter"))})));
    ASSERT_TRUE(starter);
    const QUuid starterId = *UUIDStorage::uuid(cell(Wire::decodeRows(starter->payload), QStringLiteral("id")));
    static const QRegularExpression connectedAs(QStringLiteral("Connected to the server as “([^”]*)”"));
    const QString deviceName = connectedAs.match(logOf(server, programClientIdentifier)).captured(1);
    ASSERT_FALSE(deviceName.isEmpty());
    QThread::msleep(4000);
    const std::optional<WireMessage::Opened> holder = other.request(Command::lock, holderQuery(starterId));
    ASSERT_TRUE(holder && holder->payload.size() > 1);
    qsizetype position = 1;
    EXPECT_EQ(holder->payload.at(0), char(1));
    // Others see the name the device was paired under, not the one its hello gives.
    EXPECT_EQ(WireMessage::readText(holder->payload, position), QStringLiteral("Client"));

    // Another client's save reaches it as a push.
    ASSERT_TRUE(other.request(Command::save, recordChange(QStringLiteral("Invoice"), QUuid::createUuid(), true, 0, {})));
    EXPECT_TRUE(waitForLog(server, programClientIdentifier, QStringLiteral("The server reported a change of “Invoice”.")));

    // The line is cut: the client notices, and once the line is back its next request
    // finds the server again.
    relay.cut();
    EXPECT_TRUE(waitForLog(server, programClientIdentifier, QStringLiteral("The connection to the server was lost — reconnecting.")));
    QThread::msleep(1000);
    relay.resume();
    EXPECT_TRUE(waitForLog(server, programClientIdentifier, QStringLiteral("The connection to the server is back."), 60000))
        << logOf(server, programClientIdentifier).toStdString();
    const qsizetype counted = logOf(server, programClientIdentifier).count(QStringLiteral("count 2"));
    QDeadlineTimer later(15000);
    while (!later.hasExpired() && logOf(server, programClientIdentifier).count(QStringLiteral("count 2")) == counted)
        QThread::msleep(100);
    EXPECT_GT(logOf(server, programClientIdentifier).count(QStringLiteral("count 2")), counted) << "it works on after coming back";

    EXPECT_EQ(terminate(clientProcess), 0);
    EXPECT_EQ(terminate(serverProcess), 0);
}
