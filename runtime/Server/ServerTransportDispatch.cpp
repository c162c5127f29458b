/*
 * Decides what an arriving frame means from the state of its connection, and answers the
 * transport's own commands. Before a channel exists, the first byte picks pairing, which continues
 * on the lane, or a channel hello, handled at once on the connection's loop. With a channel, each
 * frame is opened, the first one that opens proves the device, and the plain text goes on to
 * answerRequest. The answer methods in the second half run on the lane and refuse by throwing,
 * which answerOnLane turns into the refusal sent back. Fields that loop and lane share are guarded
 * by fieldLock.
 */
#include "Data/DatabaseSession.h"
#include "Wire/ChannelLabels.h"
#include "Wire/PairingStore.h"
#include "Server/ServerCore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransportImpl.h"
#include "SQLite/UUIDStorage.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("server");

// As long as the name a device may pair under.
constexpr qsizetype maximumDeviceName = 1024;

BrevastolError sayHelloFirst()
{
    return BrevastolError(QStringLiteral("Say hello first."));
}

// A record identity of the lock commands: a blob of exactly 16 bytes.
std::optional<QUuid> lockedRecord(const SQLiteValue &value)
{
    if (value.kind() != SQLiteValue::Kind::blob)
        return std::nullopt;
    return UUIDStorage::uuid(value.asBlob());
}

// JSON numbers arrive as doubles. The bound lies just under 2^53, so a number that passes is held
// exactly and fits a qint64: 3.0 passes, 3.5 and the string "3" do not.
bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15;
}

} // namespace

// MARK: The first frame

void ServerTransport::Impl::answer(const Live &live, QByteArray frame)
{
    {
        // Every frame counts as a sign of life, even one that then fails to open. The lock is
        // needed because the sweep runs on the lane.
        std::lock_guard guard(live->fieldLock);
        live->lastHeard = now();
    }
    if (live->channel) {
        QByteArray plain;
        try {
            plain = live->channel->open(frame);
        } catch (const std::exception &) {
            // Cut without an answer: a frame that does not open under the channel's keys gives
            // nothing to reply to.
            cut(live);
            return;
        }
        // Comes after open(), since only a frame that opened shows the peer holds the key. When it
        // returns false, the connection has already been cut.
        if (!live->proved && !proveConnection(live))
            return;
        answerRequest(live, plain);
        return;
    }
    const std::shared_ptr<Impl> self = shared_from_this();
    if (live->isPairing) {
        lane.post([self, live, frame = std::move(frame)]() mutable { self->takePairingFrame(live, std::move(frame)); });
        return;
    }
    // An empty frame gives -1, which no byte can equal. The cast to quint8 keeps bytes from 0x80
    // up positive, so 0xFF reads as 255 and is not mistaken for an empty frame.
    const int marker = frame.isEmpty() ? -1 : int(quint8(frame.at(0)));
    if (marker == ChannelLabels::pairingMarker) {
        // Set on the loop before the lane has begun the pairing, so a frame close behind already
        // takes the pairing branch above. isOnPairingRoad says the same to other threads, under
        // the lock.
        live->isPairing = true;
        {
            std::lock_guard guard(live->fieldLock);
            live->isOnPairingRoad = true;
        }
        lane.post([self, live, body = frame.sliced(1)]() mutable { self->beginPairing(live, std::move(body)); });
        return;
    }
    if (marker == ChannelLabels::channelHelloMarker) {
        acceptChannelHello(live, QByteArrayView(frame).sliced(1));
        return;
    }
    countRefusal();
    Logbook::shared().warning(QStringLiteral("A connection spoke no known handshake and was cut."), subsystem);
    cut(live);
}

// Two kinds of failure end differently: a device that is not paired is told so with a single
// marker byte, while a hello that cannot be accepted for another reason is cut without a word.
// Both count as refusals.
void ServerTransport::Impl::acceptChannelHello(const Live &live, QByteArrayView hello)
{
    std::optional<SecureChannel::Accepted> accepted;
    try {
        accepted = SecureChannel::serverAccept(hello, pairing->identity(),
                                               [store = pairing](const Curve25519::PublicKey &key) {
                                                   return store->isAllowed(key);
                                               });
    } catch (const SecureChannel::UnknownDevice &) {
        countRefusal();
        // Set before sending, so that the close still follows if the bytes leave at once.
        live->closeWhenSent = true;
        send(live, Wire::frame(QByteArray(1, char(ChannelLabels::notPairedMarker))));
        return;
    } catch (const std::exception &) {
        countRefusal();
        cut(live);
        return;
    }
    live->channel = accepted->session;
    {
        // The loop uses channel without a lock; deviceKey and hasChannel are the part other
        // threads may read.
        std::lock_guard guard(live->fieldLock);
        live->deviceKey = accepted->client;
        live->hasChannel = true;
    }
    // A hello can be recorded and sent again by anyone: the peer proves it holds the
    // paired key only with its first sealed request. Until then its frames stay small and
    // the device is not marked as seen.
    live->framer.setLargest(options.largestFrameBeforeProof);
    // Framed but not sealed: the peer needs this answer to complete its own side of the channel.
    send(live, Wire::frame(accepted->answer));
}

bool ServerTransport::Impl::proveConnection(const Live &live)
{
    // The connection moves from the strangers' allowance to that of paired devices, and may find
    // it full. The larger frame limit below is granted only after it has got a place.
    if (!admission.prove(live->id)) {
        countRefusal();
        Logbook::shared().warning(QStringLiteral("At ") + QString::number(options.maxConnections)
                                      + QStringLiteral(" connections — refused a new one."),
                                  subsystem);
        cut(live);
        return false;
    }
    live->proved = true;
    live->framer.setLargest(Wire::Framer::largestMessage);
    std::optional<Curve25519::PublicKey> device;
    {
        std::lock_guard guard(live->fieldLock);
        device = live->deviceKey;
    }
    if (device)
        pairing->sawDevice(*device);
    return true;
}

// MARK: The transport's own commands, on the lane

QByteArray ServerTransport::Impl::answerHello(QByteArrayView payload, const Live &live)
{
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray());
    const QJsonObject hello = document.object();
    const QJsonValue protocol = hello.value(QStringLiteral("protocol"));
    const QJsonValue name = hello.value(QStringLiteral("name"));
    // Text that is no JSON object yields an empty object above, so both lookups are harmless and
    // this one check catches every malformed hello.
    if (!document.isObject() || !isWholeNumber(protocol) || !name.isString()) {
        statistics.refused();
        throw BrevastolError(QStringLiteral("The connection's hello was not one."));
    }
    const auto number = qint64(protocol.toDouble());
    // The lower side is told to update: with a server at 4, a client at 3 reads "application" and
    // a client at 5 reads "server".
    if (number != Wire::protocolVersion) {
        statistics.refused();
        throw BrevastolError(QStringLiteral("This application speaks protocol %@, the server speaks %@ — please update the %@."),
                             {QString::number(number), QString::number(Wire::protocolVersion),
                              number < Wire::protocolVersion ? QStringLiteral("application") : QStringLiteral("server")});
    }
    if (name.toString().size() > maximumDeviceName) {
        statistics.refused();
        throw BrevastolError(QStringLiteral("The connection's hello was not one."));
    }
    // Others see the name the device was paired under: what a hello claims is anyone's to say.
    std::optional<Curve25519::PublicKey> device;
    {
        std::lock_guard guard(live->fieldLock);
        device = live->deviceKey;
    }
    const std::optional<QString> storedName = device ? pairing->name(*device) : std::nullopt;
    const QString claimed = name.toString().isEmpty() ? QStringLiteral("Unbenannt") : name.toString();
    // A device stored as "Office" that calls itself "Boss" is shown as "Office". The claimed name
    // counts only when nothing, or an empty name, is stored.
    const QString deviceName = storedName && !storedName->isEmpty() ? *storedName : claimed;
    {
        std::lock_guard guard(live->fieldLock);
        live->name = deviceName;
    }
    statistics.greeted(live->id, deviceName, live->address);
    // Comes after every check that can throw, so a refused hello never subscribes to notices.
    subscribe(live);
    Logbook::shared().info(ServerTransport::loggable(deviceName) + QStringLiteral(" connected."), subsystem);
    return {};
}

QByteArray ServerTransport::Impl::answerLock(QByteArrayView payload, const Live &live)
{
    const std::optional<QString> name = live->greetedName();
    if (!name)
        throw sayHelloFirst();
    // The payload is read in a fixed order, each read moving position on: the table's name, the
    // record's id, then the mode byte.
    qsizetype position = 0;
    const QString table = WireMessage::readText(payload, position);
    const std::optional<QUuid> id = lockedRecord(Wire::readValue(payload, position));
    if (!id)
        throw BrevastolError(QStringLiteral("The connection asked to lock something that is not a record."));
    const quint8 mode = WireMessage::readByte(payload, position);
    QByteArray answer;
    // Mode 1 only asks who holds the record and changes nothing; any other value tries to take the
    // lock.
    if (mode == 1) {
        const std::optional<LockRegistry::Held> holder = locks.holder(table, *id);
        answer.append(char(holder ? 1 : 0));
        WireMessage::appendText(holder ? holder->holderName : QString(), answer);
        return answer;
    }
    if (!lane.session().schema().table(table))
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {table});
    const std::optional<LockRegistry::Held> current = locks.holder(table, *id);
    // A record this connection already holds is exempt: at 1,000 locks it may lock one of them
    // again, but a request for another record is refused, even if somebody else holds it.
    if ((!current || current->connection != live->id) && locks.heldBy(live->id) >= options.maxLocksPerConnection)
        throw BrevastolError(QStringLiteral("This connection holds %@ locks already; release some before taking more."),
                             {QString::number(options.maxLocksPerConnection)});
    const LockRegistry::LockResult result = locks.lock(table, *id, live->id, *name);
    answer.append(char(result.granted ? 1 : 0));
    WireMessage::appendText(result.holderName, answer);
    // Only a granted lock is announced; a failed attempt changes nothing for the others.
    if (result.granted)
        pushes.lockChanged(table, *id, *name);
    return answer;
}

QByteArray ServerTransport::Impl::answerUnlock(QByteArrayView payload, const Live &live)
{
    qsizetype position = 0;
    const QString table = WireMessage::readText(payload, position);
    const std::optional<QUuid> id = lockedRecord(Wire::readValue(payload, position));
    if (!id)
        throw BrevastolError(QStringLiteral("The connection asked to unlock something that is not a record."));
    // Passing the connection's own number limits the release to its own locks. If nothing was
    // released, no notice goes out, yet the client gets the same empty answer.
    if (locks.unlock(table, *id, live->id))
        pushes.lockChanged(table, *id, QString());
    return {};
}

QByteArray ServerTransport::Impl::answerData(WireMessage::Command command, QByteArrayView payload, const Live &live)
{
    if (!live->greetedName())
        throw sayHelloFirst();
    const std::uint64_t started = uptimeNanoseconds();
    try {
        QByteArray answered = lane.core().answer(command, payload);
        statistics.laneRan(uptimeNanoseconds() - started);
        return answered;
    } catch (...) {
        // Failed commands occupied the lane too, so their time is counted before the exception
        // goes on to answerOnLane.
        statistics.laneRan(uptimeNanoseconds() - started);
        throw;
    }
}

} // namespace brevastol
