#pragma once

#include "Wire/Curve25519.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>

namespace brevastol {

// The server's identity (its long-lived X25519 private key, which clients pin when they
// pair) and the client devices it trusts, each known by the base64 text of its long-lived
// public key. Kept in "pairing.json" in the folder it is given, readable by its owner
// only; one store per server process, shared by reference between the transport's
// threads and the host model.
class PairingStore {
public:
    struct Device {
        // Base64 of the device's 32-byte public key; the device's identity everywhere.
        QString key;
        // As the client sent it when it paired.
        QString name;
        QDateTime pairedAt;
        // The last successful channel handshake; none until the first.
        std::optional<QDateTime> lastSeen;

        const QString &id() const { return key; }
        bool operator==(const Device &other) const = default;
        // Dates as seconds, with fraction, since 1 January 2001 00:00:00 UTC.
        QJsonObject toJson() const;
        // "key", "name" and "pairedAt" are required; a null or missing "lastSeen" is none.
        static std::optional<Device> fromJson(const QJsonValue &json);
    };

    static constexpr char16_t fileName[] = u"pairing.json";

    // Without a folder the store keeps everything in memory with a fresh identity and never
    // touches the disk. With one, it creates the folder (mode 0700) and loads its file; a
    // missing file is written at once with a fresh identity and no devices. A file that
    // cannot be used is not overwritten: it is moved aside as "pairing.json.damaged-‹date›"
    // with an error in the log, and the server starts with a fresh identity, so every
    // device must pair again. Throws when the folder cannot be created, a damaged file
    // cannot be moved aside, or the new file cannot be written.
    explicit PairingStore(const std::optional<QString> &directory);
    // Writes the last-seen times that still wait.
    ~PairingStore();
    PairingStore(const PairingStore &) = delete;
    PairingStore &operator=(const PairingStore &) = delete;

    const Curve25519::PrivateKey &identity() const { return m_identity; }
    const Curve25519::PublicKey &publicKey() const { return m_identity.publicKey(); }
    std::optional<QString> file() const { return m_file; }

    // A copy, oldest pairing first.
    QList<Device> devices() const;
    bool isAllowed(const Curve25519::PublicKey &key) const;
    std::optional<QString> name(const Curve25519::PublicKey &key) const;

    // The changes below are written to the file at once, except last-seen times (see
    // sawDevice). A write that fails is logged and otherwise ignored: the change holds for
    // this run, and the file keeps its last good contents until the next write succeeds.

    // Adds the device unless it is listed already (then its name and dates stay).
    void allow(const Curve25519::PublicKey &key, const QString &name);
    // Removes every device with that key text; writes the file even when none was listed.
    void remove(const QString &deviceKey);
    // Stamps lastSeen of a listed device; nothing for an unknown key. Returns at once:
    // the times are written together, by a thread of the store's own, at most
    // `lastSeenInterval` later, so that a crowd of devices reconnecting at once costs a few
    // writes instead of one each on the threads that greet them.
    void sawDevice(const Curve25519::PublicKey &key);
    static constexpr std::chrono::milliseconds lastSeenInterval{2000};

private:
    struct Opened {
        Curve25519::PrivateKey identity;
        QList<Device> devices;
        std::optional<QString> file;
        // Made just now: the file must be written before the store is used.
        bool isNew = false;
    };
    static Opened open(const std::optional<QString> &directory);
    explicit PairingStore(Opened opened);

    // Writes the devices as they are now; a write taken up later never overwrites a
    // newer one. Not under m_lock.
    void persist();
    void persistOrLog();
    void writeLastSeenTimes();

    Curve25519::PrivateKey m_identity;
    QList<Device> m_devices;
    std::optional<QString> m_file;
    mutable std::mutex m_lock;
    // Held for the whole of a write, before m_lock.
    std::mutex m_writeLock;

    // Under m_lock: last-seen times that the file lacks, and the writer of them.
    bool m_lastSeenUnwritten = false;
    bool m_stopping = false;
    std::condition_variable m_lastSeenChanged;
    std::thread m_lastSeenWriter;
};

} // namespace brevastol
