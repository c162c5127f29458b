/*
 * Builds each push message once, then either hands it to the subscribed callbacks or queues it.
 * The notice methods encode their arguments and meet in push(), where the hold counter decides:
 * above zero the finished bytes wait, otherwise deliver() sends them at once. Holding objects
 * raise and lower that counter, and the last one to end empties the queue.
 */
#include "Server/ServerPushes.h"

#include "SQLite/UUIDStorage.h"
#include "Wire/Wire.h"

namespace brevastol {

void ServerPushes::subscribe(quint64 connection, Deliver deliver)
{
    m_recipients[connection] = std::move(deliver);
}

void ServerPushes::unsubscribe(quint64 connection)
{
    m_recipients.erase(connection);
}

void ServerPushes::tableChanged(const QString &table)
{
    push(WireMessage::Push::tableChanged, table.toUtf8());
}

void ServerPushes::lockChanged(const QString &table, const QUuid &id, const QString &holder)
{
    push(WireMessage::Push::lockChanged, lockChangedPayload(table, id, holder));
}

void ServerPushes::announcement(const QString &text)
{
    push(WireMessage::Push::announcement, text.toUtf8());
}

void ServerPushes::push(WireMessage::Push kind, QByteArrayView payload)
{
    const QByteArray message = WireMessage::push(kind, payload);
    if (m_holds > 0)
        m_waiting.append(message);
    else
        deliver(message);
}

QByteArray ServerPushes::lockChangedPayload(const QString &table, const QUuid &id, const QString &holder)
{
    QByteArray payload;
    WireMessage::appendText(table, payload);
    Wire::append(SQLiteValue::blob(UUIDStorage::data(id)), payload);
    WireMessage::appendText(holder, payload);
    return payload;
}

void ServerPushes::deliver(const QByteArray &message)
{
    for (const auto &[connection, send] : m_recipients) {
        // Calling an empty std::function would throw and cut off the recipients after it.
        if (send)
            send(message);
    }
    if (delivered)
        delivered();
}

ServerPushes::Holding::Holding(ServerPushes &pushes) : m_pushes(pushes)
{
    ++m_pushes.m_holds;
}

ServerPushes::Holding::~Holding()
{
    if (--m_pushes.m_holds > 0)
        return;
    // Emptied before sending, so a push made during a delivery cannot alter the list being walked.
    // Recipients are those subscribed now, not when the message was queued.
    const QList<QByteArray> waiting = std::exchange(m_pushes.m_waiting, {});
    for (const QByteArray &message : waiting)
        m_pushes.deliver(message);
}

} // namespace brevastol
