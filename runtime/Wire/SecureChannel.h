#pragma once

#include "Wire/Curve25519.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace brevastol {

// The encrypted channel between a client and the server, and the one-time pairing that
// introduces a client to a server. Every frame body after the handshake is sealed with
// ChaCha20-Poly1305 under keys that both ends derive from three X25519 agreements, so
// each end is authenticated by its long-lived key. Nothing here touches a socket: the
// transport and the wire client carry the bytes, one frame body per message, behind the
// markers of ChannelLabels.h.
namespace SecureChannel {

inline constexpr qsizetype tagSize = 16;
inline constexpr qsizetype nonceSize = 12;
// Ephemeral key, nonce, sealed static key, tag.
inline constexpr qsizetype helloSize = 92;
// Ephemeral key, sealed confirmation.
inline constexpr qsizetype answerSize = 50;

// The two directions' keys of a session.
struct Keys {
    QByteArray clientToServer;
    QByteArray serverToClient;

    bool operator==(const Keys &other) const = default;
};

// The parts of a client hello.
struct ClientHello {
    QByteArray ephemeral;
    // Nonce, ciphertext of the client's static public key and tag: 60 bytes.
    QByteArray sealedStatic;

    bool operator==(const ClientHello &other) const = default;
};

// The client's static key is not one the server allows: the transport answers with the
// not-paired byte.
struct UnknownDevice : std::exception {
    const char *what() const noexcept override;
};

// One end's keys and frame counters. Shared by the connection and whoever sends on it;
// seal and open may be called from any thread, one lock keeping each counter in step
// with the encryption that uses it. Both ends must open frames in the order they were
// sealed: there is no replay window and no resynchronisation.
class Session {
public:
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The ciphertext followed by the tag: always tagSize bytes longer than the plaintext.
    // A frame that would be larger than a framer accepts is refused with the wire's
    // sentence before anything is sealed, and the counter stays where it was. Once the
    // counter has reached its largest value the session refuses to seal further frames,
    // so no nonce is ever used twice.
    QByteArray seal(QByteArrayView plaintext);
    // The plaintext of the next frame from the peer. A frame shorter than the tag or one
    // that does not authenticate is refused and leaves the counter where it was.
    QByteArray open(QByteArrayView frame);

    std::uint64_t sendCounter() const;
    std::uint64_t receiveCounter() const;

private:
    friend struct SessionMaker;
    friend struct SessionTestAccess;
    Session(QByteArray sendKey, QByteArray receiveKey);

    QByteArray m_sendKey;
    QByteArray m_receiveKey;
    std::uint64_t m_sendCounter = 0;
    std::uint64_t m_receiveCounter = 0;
    mutable std::mutex m_lock;
};

// Sessions come only from the handshake and from pairing, both counters at 0.
struct SessionMaker {
    static std::shared_ptr<Session> make(QByteArray sendKey, QByteArray receiveKey);
};

struct Begun {
    // The 92 bytes the client sends after its marker.
    QByteArray hello;
    // Kept by the caller for clientFinish, then dropped.
    Curve25519::PrivateKey ephemeral;
};

struct Accepted {
    // The 50 bytes the server sends back, unencrypted.
    QByteArray answer;
    std::shared_ptr<Session> session;
    // The client's long-lived key, by which the pairing store knows the device.
    Curve25519::PublicKey client;
};

// The client's first step: a fresh ephemeral key, and the client's static public key
// sealed to the pinned server key.
Begun clientBegin(const Curve25519::PrivateKey &clientStatic, const Curve25519::PublicKey &pinnedServer);

// The server's whole side of the handshake. Throws UnknownDevice when isAllowed refuses
// the client's key, and BrevastolError "The connection did not complete the
// handshake." for anything malformed.
Accepted serverAccept(QByteArrayView hello, const Curve25519::PrivateKey &serverStatic,
                      const std::function<bool(const Curve25519::PublicKey &)> &isAllowed);

// The client's last step: derives the session from the server's answer and checks the
// server's sealed confirmation. The session's receive counter then stands at 1.
std::shared_ptr<Session> clientFinish(QByteArrayView answer, const Curve25519::PrivateKey &ephemeral,
                                      const Curve25519::PrivateKey &clientStatic,
                                      const Curve25519::PublicKey &pinnedServer);

// The nonce of a frame counter: four zero bytes, then the counter big-endian.
QByteArray nonce(std::uint64_t counter);

// The key schedule from the three agreements es, ee and se, in that order.
Keys mix(QByteArrayView first, QByteArrayView second, QByteArrayView third);

// One end's side of pairing: a fresh ephemeral key whose public half is the offer. The
// client offers first and commits to its offer before it sees the server's: it sends
// the commitment, the server answers with its offer, and only then does the client
// reveal its own. Neither end can therefore pick its key after seeing the other's, and
// a man in the middle cannot try keys until the two 8-digit codes agree.
class Pairing {
public:
    struct Agreed {
        // 8 decimal digits.
        QString code;
        // Counters at 0; carries one sealed message each way.
        std::shared_ptr<Session> session;
    };

    Pairing();
    // With a given key, for checks against known answers.
    explicit Pairing(Curve25519::PrivateKey ephemeral) : m_ephemeral(std::move(ephemeral)) {}

    QByteArray offer() const;
    // The hash that binds this end to its offer.
    QByteArray commitment() const;
    static QByteArray commitment(QByteArrayView offer);

    // The pairing key from the peer's offer, the code and the session. An offer that is
    // not 32 bytes is refused with the handshake sentence.
    Agreed agree(QByteArrayView peerOffer) const;
    // As agree, for the end that received the peer's commitment first: an offer that
    // does not match the commitment is refused with the handshake sentence before anything is
    // derived from it.
    Agreed agree(QByteArrayView peerOffer, QByteArrayView peerCommitment) const;

    // The first 8 bytes, big-endian, modulo 100,000,000, as 8 digits.
    static QString digits(QByteArrayView key);
    // "1234 5678".
    static QString grouped(const QString &code);

private:
    Curve25519::PrivateKey m_ephemeral;
};

// The frame bodies of the pairing road, written and read the same way at both ends.
//
//   1  client → server  marker 2, the client's 32-byte commitment, the device name as wire text
//   2  server → client  marker 2, the server's 32-byte offer
//   3  client → server  the client's 32-byte offer, then its long-lived public key sealed
//                       with the pairing session (48 bytes): 80 bytes
//   4  server → client  the server's long-lived public key sealed with the pairing session
//
// The server shows the code and asks its operator only once frame 3 has arrived and
// matched the commitment of frame 1.
namespace PairingFrames {

struct Request {
    QByteArray commitment;
    QString deviceName;

    bool operator==(const Request &other) const = default;
};

struct Revealed {
    Pairing::Agreed agreed;
    Curve25519::PublicKey client;
};

QByteArray request(const Pairing &pairing, const QString &deviceName);
// Frame 1 without its marker, as the transport hands it on. Bytes after the name are
// ignored. Throws BrevastolError: the handshake sentence when the commitment is cut short, the
// wire's own sentence when the name is.
Request readRequest(QByteArrayView body);

QByteArray offer(const Pairing &pairing);
// The server's offer from frame 2; throws "The server did not offer to pair." when the
// frame does not begin with the marker. The offer itself is checked by agree.
QByteArray readOffer(QByteArrayView body);

QByteArray reveal(const Pairing &pairing, Session &session, const Curve25519::PublicKey &clientStatic);
// The server's reading of frame 3 against the commitment of frame 1: the handshake sentence for
// a frame of the wrong size, an offer that does not match, or a sealed part that is no
// key; the session's own sentences for a sealed part that does not open.
Revealed readReveal(const Pairing &pairing, QByteArrayView body, QByteArrayView commitment);

QByteArray identity(Session &session, const Curve25519::PublicKey &serverStatic);
// The server's long-lived key from frame 4; the session's sentences for a frame that
// does not open, "The server's identity did not arrive whole." for one that holds no key.
Curve25519::PublicKey readIdentity(Session &session, QByteArrayView body);

} // namespace PairingFrames

} // namespace SecureChannel

} // namespace brevastol
