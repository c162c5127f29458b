#pragma once

#include <QByteArrayView>
#include <cstdint>

namespace brevastol {

// The fixed texts and bytes that the server and its clients must share for the channel
// handshake, the sealed frames and pairing. They are part of the protocol: changing any
// of them cuts every installed client off from every installed server, so they are
// written down once, here, and used by both ends.
namespace ChannelLabels {

// HKDF salts and infos (ASCII).
inline constexpr QByteArrayView helloSalt("brevastol-hello");
inline constexpr QByteArrayView sessionSalt("brevastol-session");
inline constexpr QByteArrayView clientToServer("c2s");
inline constexpr QByteArrayView serverToClient("s2c");
// Sealed by the server at the end of the handshake; the client expects exactly these bytes.
inline constexpr QByteArrayView confirmation("ok");

inline constexpr QByteArrayView pairingSalt("brevastol-pairing");
// Send label of the end whose offer is smaller; the other end sends under the second.
inline constexpr QByteArrayView firstPairing("A");
inline constexpr QByteArrayView secondPairing("B");
// Prefix of the hash by which the client commits to its pairing offer before it has seen
// the server's, so that neither end can try offers until the two codes agree.
inline constexpr QByteArrayView pairingCommitment("brevastol-pairing-commitment");

constexpr bool same(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
static_assert(helloSalt.size() == 15 && sessionSalt.size() == 17);
static_assert(clientToServer.size() == 3 && serverToClient.size() == 3 && !same(clientToServer, serverToClient));
static_assert(confirmation.size() == 2);
static_assert(pairingSalt.size() == 17);
static_assert(firstPairing.size() == 1 && secondPairing.size() == 1 && !same(firstPairing, secondPairing));

// The first byte of a connection's first frame, and the server's refusal of a device it
// does not know. The transport reads the marker and hands the rest of the frame on.
inline constexpr std::uint8_t channelHelloMarker = 1;
inline constexpr std::uint8_t pairingMarker = 2;
inline constexpr std::uint8_t notPairedMarker = 3;

} // namespace ChannelLabels

} // namespace brevastol
