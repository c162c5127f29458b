#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace brevastol {

class ServerStatusSource;

// The pairing requests of a running server, listed, allowed and refused from the command
// line of the same program: the server listens on a local socket in its private folder,
// which only its user can open, and answers one request per line, each a JSON object.
// It asks the same model the status window's pairing pane asks.
//
//   {"command": "list"}                       → {"requests": [{"connection", "name", "code", "arrivedAt"}]}
//   {"command": "allow" | "refuse", "connection": n} → {"done": true}
//   anything else, or a request that is not waiting → {"error": "‹sentence›"}
class ServerPairingControl : public QObject {
    Q_OBJECT
public:
    static constexpr char16_t socketName[] = u"pairing.socket";

    // Listens at the path (a stale socket file left by a server that ended is replaced);
    // throws when it cannot.
    ServerPairingControl(ServerStatusSource &source, const QString &path, QObject *parent = nullptr);
    ~ServerPairingControl() override;

    // The answer to one request, as the socket gives it.
    QJsonObject answer(const QJsonObject &request);

    // From the command line: sends the request to the server listening at the path and
    // answers its reply. Throws "No server of this application is running on this
    // computer." when none listens, and the server's sentence when it refuses.
    static QJsonObject ask(const QString &path, const QJsonObject &request, int milliseconds = 10000);

private:
    void take(QLocalSocket *socket);

    QPointer<ServerStatusSource> m_source;
    QLocalServer *m_server = nullptr;
};

} // namespace brevastol
