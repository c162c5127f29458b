#pragma once

#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <functional>
#include <map>

namespace brevastol {

// The notices the server sends unasked to every greeted client: a table was written, a
// record lock changed hands, the operator's announcement. Each notice is built once and
// handed to every recipient's delivery, which seals and sends it on that client's own
// connection.
//
// Used only on the server's lane. A delivery must neither wait for the lane nor change
// the subscriptions: it only hands the message on.
class ServerPushes {
public:
    // Takes the whole push message; called on the lane.
    using Deliver = std::function<void(const QByteArray &message)>;

    // Called once a message has been handed to every recipient: deliveries that gather
    // their recipients send them off together here.
    std::function<void()> delivered;

    // A connection that has said hello receives every later push; a second subscription
    // replaces the first.
    void subscribe(quint64 connection, Deliver deliver);
    void unsubscribe(quint64 connection);
    bool isSubscribed(quint64 connection) const { return m_recipients.contains(connection); }
    qsizetype count() const { return qsizetype(m_recipients.size()); }

    void tableChanged(const QString &table);
    // An empty holder means the lock was released.
    void lockChanged(const QString &table, const QUuid &id, const QString &holder);
    void announcement(const QString &text);
    // Builds the message once and hands it to every recipient, in the order they connected.
    void push(WireMessage::Push kind, QByteArrayView payload);

    // The table name, the id as a 16-byte blob and the holder, each as the wire writes it.
    static QByteArray lockChangedPayload(const QString &table, const QUuid &id, const QString &holder);

    // While one is alive, pushes wait and go out, in order, when the last one ends: a
    // client that wrote hears its answer before the notice its own write set off.
    class Holding {
    public:
        explicit Holding(ServerPushes &pushes);
        ~Holding();
        Holding(const Holding &) = delete;
        Holding &operator=(const Holding &) = delete;

    private:
        ServerPushes &m_pushes;
    };

private:
    void deliver(const QByteArray &message);

    // By connection number: numbers grow with every connection accepted.
    std::map<quint64, Deliver> m_recipients;
    int m_holds = 0;
    QList<QByteArray> m_waiting;
};

} // namespace brevastol
