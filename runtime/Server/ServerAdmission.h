#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace brevastol {

// Who may take a connection. A connection is a stranger until the first request it seals
// with a paired device's key has been opened; strangers have a small pool of their own,
// and a few per address, so that sockets which never prove anything cannot crowd out the
// paired devices, which are admitted up to the server's limit. When the strangers' pool is
// full, the one that has waited longest makes room for the newcomer: a paired device's
// handshake takes a moment, a flood of idle sockets cannot hold the door for long.
// Thread-safe: the listener admits, the connections' loops report proof and departure.
class ServerAdmission {
public:
    struct Limits {
        // Connections that have proved a paired key.
        int paired = 1500;
        // Connections that have not, in all and from one address.
        int strangers = 64;
        int strangersPerAddress = 16;
    };

    enum class Verdict { admitted, full, addressFull };

    struct Admitted {
        Verdict verdict = Verdict::admitted;
        // The longest-waiting stranger, which the caller cuts to make room.
        std::optional<std::uint64_t> displaced;
    };

    explicit ServerAdmission(Limits limits) : m_limits(limits) {}

    // A new connection from the host (without its port). The caller refuses it unless
    // the verdict is `admitted`.
    Admitted admit(std::uint64_t connection, const QString &host);
    // The connection proved its key; false when the paired devices' limit is reached
    // meanwhile (the caller cuts it).
    bool prove(std::uint64_t connection);
    // The connection went; any number of times.
    void leave(std::uint64_t connection);
    // Strangers may stay unproved while they pair (the operator takes his time), but
    // are never the ones that make room.
    void keepWhilePairing(std::uint64_t connection);

    int strangers() const;
    int paired() const;

private:
    struct Stranger {
        QString host;
        bool pairing = false;
    };

    const Limits m_limits;
    mutable std::mutex m_lock;
    // Ordered by connection number, which grows: the first is the longest waiting.
    std::map<std::uint64_t, Stranger> m_strangers;
    std::map<QString, int> m_strangersByHost;
    std::set<std::uint64_t> m_paired;
};

} // namespace brevastol
