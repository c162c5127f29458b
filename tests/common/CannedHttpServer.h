#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <memory>

namespace brevastol::test {

// What the server does with the next request it receives.
struct CannedAnswer {
    enum class Kind {
        reply,       // the whole answer at once, then the connection is closed
        silence,     // nothing at all, the connection stays open
        cutBody,     // the head announces more body than is sent before the connection closes
        closeAtOnce, // the connection is closed without a word
        trickle,     // the answer in small pieces with a pause before each
    };
    Kind kind = Kind::reply;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> extraHeaders;
    int pauseMilliseconds = 0;
    int pieces = 1;

    static CannedAnswer json(const QJsonObject &object, int status = 200)
    {
        CannedAnswer answer;
        answer.status = status;
        answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        return answer;
    }
    static CannedAnswer raw(int status, const QByteArray &body, const QByteArray &contentType = "text/html")
    {
        CannedAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.contentType = contentType;
        return answer;
    }
    static CannedAnswer of(Kind kind)
    {
        CannedAnswer answer = json({{QStringLiteral("never"), QStringLiteral("complete")}});
        answer.kind = kind;
        return answer;
    }
};

// One request as the server received it; header names in lower case.
struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// A small HTTP/1.1 server on 127.0.0.1 that answers each request with the next canned
// answer, in order, and keeps every request it received. It runs on its own thread,
// because the code under test blocks the thread that calls it until the answer is there.
class CannedHttpServer : private QThread {
public:
    CannedHttpServer()
    {
        start();
        m_ready.acquire();
    }
    ~CannedHttpServer() override
    {
        quit();
        wait();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void enqueue(const CannedAnswer &answer)
    {
        const QMutexLocker locker(&m_lock);
        m_answers.append(answer);
    }

    QList<ReceivedRequest> requests() const
    {
        const QMutexLocker locker(&m_lock);
        return m_requests;
    }

    ReceivedRequest lastRequest() const
    {
        const QMutexLocker locker(&m_lock);
        return m_requests.isEmpty() ? ReceivedRequest() : m_requests.last();
    }

private:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        exec();
        // The sockets are children of the server and go with it.
    }

    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.path = requestLine.value(1);
            for (qsizetype index = 1; index < lines.size(); ++index) {
                QByteArray line = lines[index];
                if (line.endsWith('\r'))
                    line.chop(1);
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                // Only the blanks after the colon go, so a value's own trailing blank is kept.
                QByteArray value = line.mid(colon + 1);
                while (value.startsWith(' '))
                    value.remove(0, 1);
                request.headers.insert(line.left(colon).trimmed().toLower(), value);
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            answer(socket, take(request));
        });
    }

    CannedAnswer take(const ReceivedRequest &request)
    {
        const QMutexLocker locker(&m_lock);
        m_requests.append(request);
        if (m_answers.isEmpty()) {
            return CannedAnswer::json(
                {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("no canned answer left")}}}},
                500);
        }
        return m_answers.takeFirst();
    }

    static QByteArray head(const CannedAnswer &answer, qsizetype announcedLength)
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) + " Canned\r\n";
        text += "Content-Type: " + answer.contentType + "\r\n";
        text += "Content-Length: " + QByteArray::number(announcedLength) + "\r\n";
        for (const auto &[name, value] : answer.extraHeaders)
            text += name + ": " + value + "\r\n";
        text += "Connection: close\r\n\r\n";
        return text;
    }

    static void answer(QTcpSocket *socket, const CannedAnswer &answer)
    {
        switch (answer.kind) {
        case CannedAnswer::Kind::reply:
            socket->write(head(answer, answer.body.size()) + answer.body);
            socket->disconnectFromHost();
            return;
        case CannedAnswer::Kind::silence:
            return;
        case CannedAnswer::Kind::cutBody:
            socket->write(head(answer, answer.body.size() + 100) + answer.body);
            socket->disconnectFromHost();
            return;
        case CannedAnswer::Kind::closeAtOnce:
            socket->abort();
            return;
        case CannedAnswer::Kind::trickle:
            break;
        }
        QList<QByteArray> parts{head(answer, answer.body.size())};
        const qsizetype pieceSize = (answer.body.size() + answer.pieces - 1) / answer.pieces;
        for (qsizetype start = 0; start < answer.body.size(); start += pieceSize)
            parts.append(answer.body.mid(start, pieceSize));
        auto remaining = std::make_shared<QList<QByteArray>>(parts);
        auto *timer = new QTimer(socket);
        timer->setInterval(answer.pauseMilliseconds);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, remaining] {
            if (remaining->isEmpty()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(remaining->takeFirst());
            socket->flush();
        });
        timer->start();
    }

    mutable QMutex m_lock;
    QList<CannedAnswer> m_answers;
    QList<ReceivedRequest> m_requests;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

} // namespace brevastol::test
