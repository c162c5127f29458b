/*
 * Carries pairing decisions between two processes over a local socket, as one compact JSON object
 * per newline-ended line in each direction. On the server side a connection goes to take(), which
 * cuts its bytes into lines and hands each object to answer(), and that consults the status source
 * afresh for each request. On the command line's side ask() connects, sends one line and blocks
 * until one line comes back. Failures travel as an object with an "error" key, which ask() turns
 * into an exception. The server side needs a running event loop on its thread; ask() needs none.
 */
#include "Server/ServerPairingControl.h"

#include "Server/ServerStatusSource.h"
#include "Support/BrevastolError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

namespace brevastol {

namespace {

// A request line longer than this is nobody's command.
constexpr qint64 longestLine = 4096;

QJsonObject failure(const QString &sentence)
{
    return QJsonObject{{QStringLiteral("error"), sentence}};
}

} // namespace

ServerPairingControl::ServerPairingControl(ServerStatusSource &source, const QString &path, QObject *parent)
    : QObject(parent), m_source(&source), m_server(new QLocalServer(this))
{
    // The access option takes effect when the socket is created, so it must be set before
    // listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A server that ended without tidying up leaves its socket file; only one server runs
    // on its folder (it holds the lock file), so the file is nobody's now.
    QLocalServer::removeServer(path);
    // The server object is a child of this one, so it is deleted with the QObject base when the
    // constructor throws here.
    if (!m_server->listen(path))
        throw BrevastolError(QStringLiteral("The server cannot take pairing answers from the command line."),
                             {}, m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the loop drains them until none
        // is left.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            take(socket);
    });
}

ServerPairingControl::~ServerPairingControl()
{
    // Accepted sockets are children of the server object, so they go when it is deleted.
    m_server->close();
}

void ServerPairingControl::take(QLocalSocket *socket)
{
    // Deletion is deferred because the signal can arrive while the socket's own handler below is
    // still running.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // One signal can bring several lines or part of one; an unfinished line stays buffered
        // until more bytes arrive.
        while (socket->canReadLine()) {
            // Leaves room for 4096 bytes and the newline. A longer line is cut here, and its rest
            // is read as the next line.
            const QByteArray line = socket->readLine(longestLine + 1);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            // Malformed JSON gives a null document, so it is refused here just as an array is.
            const QJsonObject reply = document.isObject() ? answer(document.object())
                                                          : failure(QStringLiteral("That is not a request."));
            socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        }
        // No complete line is left at this point, so these bytes are one unfinished line; the
        // limit keeps it from growing without end. Disconnecting still lets the pending reply go
        // out first.
        if (socket->bytesAvailable() > longestLine) {
            socket->write(QJsonDocument(failure(QStringLiteral("That is not a request."))).toJson(QJsonDocument::Compact)
                          + '\n');
            socket->disconnectFromServer();
        }
    });
}

QJsonObject ServerPairingControl::answer(const QJsonObject &request)
{
    // The guarded pointer turns null once the source is destroyed, which may happen before this
    // object goes.
    if (!m_source)
        return failure(QStringLiteral("The server is ending."));
    const QString command = request.value(QStringLiteral("command")).toString();
    const QList<ServerStatusSource::PairingRequest> waiting = m_source->pairingRequests();
    if (command == QStringLiteral("list")) {
        QJsonArray listed;
        for (const ServerStatusSource::PairingRequest &each : waiting) {
            // JSON integers are signed here, so the unsigned connection number is converted.
            listed.append(QJsonObject{{QStringLiteral("connection"), qint64(each.connection)},
                                      {QStringLiteral("name"), each.name},
                                      {QStringLiteral("code"), each.formattedCode()},
                                      {QStringLiteral("arrivedAt"), each.arrivedAt.toString(Qt::ISODate)}});
        }
        return QJsonObject{{QStringLiteral("requests"), listed}};
    }
    if (command == QStringLiteral("allow") || command == QStringLiteral("refuse")) {
        const QJsonValue number = request.value(QStringLiteral("connection"));
        // A missing number or a text such as "7" becomes -1 and then the largest quint64; the
        // isDouble() test below keeps that from matching a real connection.
        const auto connection = quint64(number.toInteger(-1));
        for (const ServerStatusSource::PairingRequest &each : waiting) {
            if (number.isDouble() && each.connection == connection) {
                m_source->answerPairing(each, command == QStringLiteral("allow"));
                return QJsonObject{{QStringLiteral("done"), true}};
            }
        }
        return failure(QStringLiteral("No device with the number %1 is asking to pair.")
                           .arg(number.isDouble() ? QString::number(number.toInteger()) : QStringLiteral("?")));
    }
    return failure(QStringLiteral("That is not a request."));
}

QJsonObject ServerPairingControl::ask(const QString &path, const QJsonObject &request, int milliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(milliseconds))
        throw BrevastolError(QStringLiteral("No server of this application is running on this computer."),
                             {}, socket.errorString());
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    // The reply gets a fresh allowance after connecting, so with 10000 milliseconds a call can
    // block for nearly 20 seconds. The deadline spans the whole reply, so one that trickles in
    // cannot extend it.
    const QDeadlineTimer deadline(milliseconds);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            throw BrevastolError(QStringLiteral("The server did not answer."), {}, socket.errorString());
    }
    // A reply longer than 1 MiB is cut, no longer parses as an object and ends in the exception
    // below.
    const QJsonDocument reply = QJsonDocument::fromJson(socket.readLine(1024 * 1024));
    if (!reply.isObject())
        throw BrevastolError(QStringLiteral("The server's answer was not one."));
    if (reply.object().contains(QStringLiteral("error")))
        throw BrevastolError(reply.object().value(QStringLiteral("error")).toString());
    return reply.object();
}

} // namespace brevastol

#include "moc_ServerPairingControl.cpp"
