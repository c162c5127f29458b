/*
 * Seals and opens the frames of one connection, with a separate key and counter for each
 * direction. The counter is not sent: each end counts for itself, so frames must be opened in the
 * order they were sealed, without gaps. One lock covers both directions, and the keys are wiped
 * when the session ends.
 */
#include "Wire/SecureChannel.h"

#include "Wire/ChaChaPoly.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"

#include <limits>

namespace brevastol::SecureChannel {

namespace {

// The counter value a session never uses: sealing stops before it, so the counter
// cannot wrap to a nonce that was used already.
constexpr std::uint64_t exhausted = std::numeric_limits<std::uint64_t>::max();

} // namespace

const char *UnknownDevice::what() const noexcept
{
    return "The server does not know this device.";
}

QByteArray nonce(std::uint64_t counter)
{
    QByteArray bytes(nonceSize, '\0');
    // The counter fills the last 8 bytes, big-endian, behind zeros: 258 ends in 01 02.
    for (int i = 0; i < 8; ++i)
        bytes[nonceSize - 1 - i] = char((counter >> (8 * i)) & 0xff);
    return bytes;
}

std::shared_ptr<Session> SessionMaker::make(QByteArray sendKey, QByteArray receiveKey)
{
    return std::shared_ptr<Session>(new Session(std::move(sendKey), std::move(receiveKey)));
}

Session::Session(QByteArray sendKey, QByteArray receiveKey)
    : m_sendKey(std::move(sendKey)), m_receiveKey(std::move(receiveKey))
{
}

Session::~Session()
{
    Curve25519::wipe(m_sendKey);
    Curve25519::wipe(m_receiveKey);
}

QByteArray Session::seal(QByteArrayView plaintext)
{
    // Checked before the counter moves, because a frame sealed but never sent would leave the peer
    // one count behind.
    Wire::checkMessageSize(qint64(plaintext.size()) + tagSize);
    std::lock_guard guard(m_lock);
    if (m_sendCounter == exhausted)
        throw BrevastolError(QStringLiteral("The connection has sent as many frames as its keys allow."));
    // Sealing and counting share one lock, so two threads cannot use the same nonce.
    QByteArray frame = ChaChaPoly::seal(m_sendKey, nonce(m_sendCounter), plaintext);
    ++m_sendCounter;
    return frame;
}

QByteArray Session::open(QByteArrayView frame)
{
    // A frame of exactly tagSize bytes passes; it carries an empty plaintext.
    if (frame.size() < tagSize)
        throw BrevastolError(QStringLiteral("The connection sent an encrypted frame that is too short."));
    std::lock_guard guard(m_lock);
    // The peer never seals with the last counter value, so nothing can open under it.
    std::optional<QByteArray> plaintext;
    if (m_receiveCounter != exhausted)
        plaintext = ChaChaPoly::open(m_receiveKey, nonce(m_receiveCounter), frame);
    if (!plaintext)
        throw BrevastolError(QStringLiteral("The connection sent a frame that does not authenticate."));
    // Reached only after a successful open, so a refused frame does not use up a counter value.
    ++m_receiveCounter;
    return *std::move(plaintext);
}

std::uint64_t Session::sendCounter() const
{
    std::lock_guard guard(m_lock);
    return m_sendCounter;
}

std::uint64_t Session::receiveCounter() const
{
    std::lock_guard guard(m_lock);
    return m_receiveCounter;
}

} // namespace brevastol::SecureChannel
