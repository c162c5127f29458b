#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace brevastol {

// The server's table of record locks: which connection holds which record, under which
// holder name and since when. Locks live only in memory and end with their connection
// (unlock, a dropped connection, the sweep of silent connections); saves never consult
// them. Used only on the transport's serial lane, so it has no lock of its own.
class LockRegistry {
public:
    struct Held {
        quint64 connection = 0;
        // The holder's hello name as it was when the lock was taken.
        QString holderName;
        QDateTime since;
        QString table;
        QUuid id;

        bool operator==(const Held &) const = default;
    };

    struct LockResult {
        bool granted = false;
        // The caller's name when granted, else the name stored with the holder's lock.
        QString holderName;

        bool operator==(const LockResult &) const = default;
    };

    using Clock = std::function<QDateTime()>;

    // The clock gives the `since` of new locks; the current time in UTC by default.
    explicit LockRegistry(Clock clock = {});

    // The table name, "/" and the id in its 36-character upper-case form.
    static QString key(const QString &table, const QUuid &id);

    // Takes a lock, or confirms one the connection already holds (keeping the first
    // lock's name and time); refused while another connection holds the record.
    LockResult lock(const QString &table, const QUuid &id, quint64 connection, const QString &holderName);
    std::optional<Held> holder(const QString &table, const QUuid &id) const;
    // How many locks the connection holds.
    int heldBy(quint64 connection) const { return m_countByConnection.value(connection); }
    // Removes the lock only when that connection holds it.
    bool unlock(const QString &table, const QUuid &id, quint64 connection);
    // Removes every lock of the connection and answers them, in no meaningful order.
    QList<Held> releaseAll(quint64 connection);

    const QHash<QString, Held> &held() const { return m_held; }

private:
    Clock m_clock;
    QHash<QString, Held> m_held;
    QHash<quint64, int> m_countByConnection;
};

} // namespace brevastol
