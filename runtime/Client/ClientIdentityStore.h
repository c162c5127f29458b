#pragma once

#include "Wire/Curve25519.h"

#include <QString>
#include <optional>

namespace brevastol {

// A client's long-lived X25519 key, the server key it pinned when it paired, and the
// last address the user typed to reach that server. Kept in "identity.json" in the folder
// it is given, readable by its owner only. Used on the main thread; the identity may also
// be read while pairing runs elsewhere, since it never changes.
class ClientIdentityStore {
public:
    static constexpr char16_t fileName[] = u"identity.json";

    // Without a folder the store keeps everything in memory with a fresh identity and never
    // touches the disk. With one, it creates the folder (mode 0700) and loads its file; a
    // missing file is written at once with a fresh identity. A file that cannot be used is
    // not overwritten: it is moved aside as "identity.json.damaged-‹date›" with an error in
    // the log, and the client starts with a fresh identity and must pair again. A pinned
    // key or address that cannot be read is left out, and the file stays as it is until
    // the next change. Throws when the folder cannot be created, a damaged file cannot be
    // moved aside, or the new file cannot be written.
    explicit ClientIdentityStore(const std::optional<QString> &directory);
    ClientIdentityStore(const ClientIdentityStore &) = delete;
    ClientIdentityStore &operator=(const ClientIdentityStore &) = delete;

    const Curve25519::PrivateKey &identity() const { return m_identity; }
    const std::optional<Curve25519::PublicKey> &pinnedServer() const { return m_pinnedServer; }
    const std::optional<QString> &lastAddress() const { return m_lastAddress; }
    std::optional<QString> file() const { return m_file; }

    bool isPaired() const { return m_pinnedServer.has_value(); }
    // Whether the client should offer pairing: it has no pinned server, or the server
    // answered this run's channel hello with "not paired".
    bool needsPairing() const { return !isPaired() || m_refusedAsNotPaired; }

    // The changes below are written to the file at once. A write that fails is logged
    // and otherwise ignored: the change holds for this run.

    // Pins the server's key after a pairing that succeeded, replacing any earlier pin.
    void pin(const Curve25519::PublicKey &server);
    // Forgets the pinned key, for a user who asks to forget the server.
    void unpin();
    void remember(const QString &address);

    // The server answered a channel hello with the unencrypted "not paired" byte. Anyone
    // on the path can send that byte, so it does not unpin: the pinned key stays until a
    // new pairing has succeeded, and only needsPairing changes, for this run.
    void refusedAsNotPaired() { m_refusedAsNotPaired = true; }

private:
    struct Opened {
        Curve25519::PrivateKey identity;
        std::optional<Curve25519::PublicKey> pinnedServer;
        std::optional<QString> lastAddress;
        std::optional<QString> file;
        bool isNew = false;
    };
    static Opened open(const std::optional<QString> &directory);
    explicit ClientIdentityStore(Opened opened);

    void persist() const;
    void persistOrLog() const;

    Curve25519::PrivateKey m_identity;
    std::optional<Curve25519::PublicKey> m_pinnedServer;
    std::optional<QString> m_lastAddress;
    std::optional<QString> m_file;
    bool m_refusedAsNotPaired = false;
};

} // namespace brevastol
