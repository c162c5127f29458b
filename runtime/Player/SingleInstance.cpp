#include "Player/SingleInstance.h"

#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace brevastol {

namespace {

// A second start waits this long for the first, which may itself still be starting: it
// holds the lock a moment before its socket listens.
constexpr int answerMilliseconds = 5000;
constexpr int retryMilliseconds = 100;

const QByteArray forwardedReply = "forwarded\n";

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QString name, QObject *parent)
    : QObject(parent), m_dataFolder(QFileInfo(dataFolder).absoluteFilePath()), m_name(std::move(name))
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a start that finds the lock free also finds no socket.
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::lockPath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral(".running.lock"));
}

QString SingleInstance::socketPath() const
{
    const QByteArray folder = QDir::cleanPath(m_dataFolder).toUtf8();
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = m_dataFolder;
    return QDir(runtime).filePath(QStringLiteral("brevastol-") + tag + QStringLiteral(".socket"));
}

SingleInstance::Claim SingleInstance::claim(const QString &activationToken)
{
    if (m_lock)
        return Claim::first;
    QDir().mkpath(m_dataFolder);
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Held for as long as the application runs: only a dead holder makes a lock stale.
    lock->setStaleLockTime(0);
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("forward"), true}, {QStringLiteral("activationToken"), activationToken}})
            .toJson(QJsonDocument::Compact)
        + '\n';
    const QDeadlineTimer deadline(answerMilliseconds);
    while (true) {
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            listen();
            return Claim::first;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // A folder where no lock can be made keeps no second start out, but it must
            // not keep the application from starting either.
            Logbook::shared().warning(QStringLiteral("The lock file “") + lockPath()
                                          + QStringLiteral("” could not be made; another start is not kept out."),
                                      QStringLiteral("app"));
            return Claim::first;
        }
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(retryMilliseconds * 5)) {
            socket.write(request);
            socket.flush();
            while (!socket.canReadLine() && socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            }
            if (socket.readLine() == forwardedReply)
                return Claim::forwarded;
        }
        if (deadline.hasExpired())
            throw BrevastolError(QStringLiteral("%@ is already running, but it does not answer. Quit it, then start it again."),
                                 {m_name});
        QThread::msleep(retryMilliseconds);
    }
}

void SingleInstance::listen()
{
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is this process's now: a socket still there is a dead holder's.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        Logbook::shared().warning(QStringLiteral("Later starts cannot reach this one: ") + m_server->errorString(),
                                  QStringLiteral("app"));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
            if (!request.value(QStringLiteral("forward")).toBool()) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(forwardedReply);
            socket->flush();
            emit forwardRequested(request.value(QStringLiteral("activationToken")).toString());
        });
    }
}

} // namespace brevastol
