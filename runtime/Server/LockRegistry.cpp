/*
 * Grants, looks up and releases record locks in a hash keyed by table and id. A second hash counts
 * the locks per connection and must change together with the first, so that heldBy needs no scan.
 * Entries that reach zero are removed, so departed connections leave nothing behind.
 */
#include "Server/LockRegistry.h"

namespace brevastol {

LockRegistry::LockRegistry(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

QString LockRegistry::key(const QString &table, const QUuid &id)
{
    return table + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper();
}

LockRegistry::LockResult LockRegistry::lock(const QString &table, const QUuid &id, quint64 connection,
                                            const QString &holderName)
{
    const QString lockKey = key(table, id);
    const auto existing = m_held.constFind(lockKey);
    if (existing != m_held.constEnd()) {
        // A repeated request changes neither the entry nor the count. If connection 7 holds the
        // record, 7 is granted again, while 9 is refused and told the name stored for 7.
        if (existing->connection == connection)
            return {true, holderName};
        return {false, existing->holderName};
    }
    m_held.insert(lockKey, Held{connection, holderName, m_clock(), table, id});
    ++m_countByConnection[connection];
    return {true, holderName};
}

std::optional<LockRegistry::Held> LockRegistry::holder(const QString &table, const QUuid &id) const
{
    const auto found = m_held.constFind(key(table, id));
    if (found == m_held.constEnd())
        return std::nullopt;
    // Answers a copy, which stays valid after the lock is released.
    return *found;
}

bool LockRegistry::unlock(const QString &table, const QUuid &id, quint64 connection)
{
    const auto found = m_held.find(key(table, id));
    if (found == m_held.end() || found->connection != connection)
        return false;
    m_held.erase(found);
    if (--m_countByConnection[connection] <= 0)
        m_countByConnection.remove(connection);
    return true;
}

QList<LockRegistry::Held> LockRegistry::releaseAll(quint64 connection)
{
    QList<Held> released;
    // Scans the whole table. The entry is copied before erase, which returns the next position to
    // continue from.
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->connection == connection) {
            released.append(*it);
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    m_countByConnection.remove(connection);
    return released;
}

} // namespace brevastol
