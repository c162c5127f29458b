/*
 * Answers opened requests, fans pushed notices out to the connections and does what the host asks
 * of the running server. A request starts on its connection's loop: ping and the client archive
 * are answered there, while other commands go to the lane and come back, and unless the transport
 * has stopped they end in finishRequest, which seals, logs and counts. Channels and sending belong
 * to the connection's loop; locks, pushes and statistics belong to the lane. A notice is first
 * gathered per recipient on the lane, then handed to each loop as one job that works in slices.
 */
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Schema/SchemaBuilder.h"
#include "Wire/PairingStore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransportImpl.h"
#include "SQLite/UUIDStorage.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <algorithm>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("server");

// The text a client reads and the log shows for a failed request: a BrevastolError gives its own
// message, any other exception its what() read as UTF-8.
QString sentenceOf(const std::exception &error)
{
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return brevastol->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// MARK: Requests

void ServerTransport::Impl::answerRequest(const Live &live, const QByteArray &plain)
{
    using WireMessage::Command;
    // Taken before the message is even decoded, so the time counted in finishRequest includes any
    // wait for the lane, not just the work.
    const std::uint64_t started = uptimeNanoseconds();
    const qint64 requestBytes = plain.size();
    const QString unknown = QStringLiteral("?");
    WireMessage::Opened opened;
    try {
        opened = WireMessage::open(plain);
    } catch (const std::exception &error) {
        // No id could be read from the message, so the refusal goes out under id 0 and is logged
        // and counted under "?".
        finishRequest(live, 0, unknown, {std::nullopt, sentenceOf(error)}, started, requestBytes);
        return;
    }
    if (opened.kind != WireMessage::Kind::request || !opened.command) {
        finishRequest(live, 0, unknown, {std::nullopt, QStringLiteral("The connection sent something that is not a request.")},
                      started, requestBytes);
        return;
    }
    const Command command = *opened.command;
    const QString commandName = WireMessage::name(command);
    // What is answered in this switch never touches the database, so it need not queue for the
    // lane; the default branch does.
    switch (command) {
    case Command::ping:
        finishRequest(live, opened.id, commandName, {QByteArray(), {}}, started, requestBytes);
        return;
    case Command::clientArchive: {
        const std::optional<QString> name = live->greetedName();
        if (!name) {
            finishRequest(live, opened.id, commandName, {std::nullopt, BrevastolError(QStringLiteral("Say hello first.")).message()},
                          started, requestBytes);
            return;
        }
        // The archive is read on this connection's loop, so the other connections sharing the loop
        // wait until the read is done.
        const std::optional<QByteArray> bytes = archive();
        if (!bytes) {
            finishRequest(live, opened.id, commandName,
                          {std::nullopt, BrevastolError(QStringLiteral("This server carries no client application.")).message()},
                          started, requestBytes);
            return;
        }
        // The division is between whole numbers and drops the rest: 5,000,000 bytes are logged as
        // 4 MB, and anything under 1,048,576 bytes as 0 MB.
        Logbook::shared().info(ServerTransport::loggable(*name) + QStringLiteral(" fetched the client application (")
                                   + QString::number(bytes->size() / 1'048'576) + QStringLiteral(" MB)."),
                               subsystem);
        finishRequest(live, opened.id, commandName, {*bytes, {}}, started, requestBytes);
        return;
    }
    default:
        answerOnLane(live, opened.id, command, std::move(opened.payload), started, requestBytes);
        return;
    }
}

void ServerTransport::Impl::answerOnLane(const Live &live, std::uint64_t id, WireMessage::Command command,
                                         QByteArray payload, std::uint64_t started, qint64 requestBytes)
{
    using WireMessage::Command;
    // Set here and cleared again on the same loop once the lane has answered. In between, the
    // connection has a request under way and its next one has to wait for resume().
    live->busy = true;
    const std::shared_ptr<Impl> self = shared_from_this();
    // The job holds self, so the transport's state outlives the wait in the lane's queue.
    lane.post([self, live, id, command, payload = std::move(payload), started, requestBytes] {
        Answered answered;
        // The answer is queued on the connection before the pushes the command set off.
        ServerPushes::Holding holding(self->pushes);
        // Whatever a command throws becomes the refusal, with the payload left unset. An exception
        // that escaped here would skip the hand-over below and leave the connection busy for good.
        try {
            switch (command) {
            case Command::hello:
                answered.payload = self->answerHello(payload, live);
                break;
            case Command::lock:
                answered.payload = self->answerLock(payload, live);
                break;
            case Command::unlock:
                answered.payload = self->answerUnlock(payload, live);
                break;
            case Command::serverStatus: {
                if (!live->greetedName())
                    throw BrevastolError(QStringLiteral("Say hello first."));
                // Both rates are worked out from one snapshot and one moment, so they describe the
                // same instant. Mind the argument order: laneBusyPercent takes the moment last,
                // requestsPerSecond takes it first.
                const ServerStatistics::Snapshot snapshot = self->statistics.takeSnapshot();
                const QDateTime moment = self->now();
                WireMessage::ServerStatus status;
                status.laneBusyPercent = snapshot.laneBusyPercent(10, moment);
                status.requestsPerSecond = snapshot.requestsPerSecond(moment, 60);
                status.connections = snapshot.connections.size();
                status.refusedConnections = snapshot.refusedConnections;
                answered.payload = status.encoded();
                break;
            }
            default:
                answered.payload = self->answerData(command, payload, live);
                break;
            }
        } catch (const std::exception &error) {
            answered.refusal = sentenceOf(error);
        }
        // Once stopped, the connection loops may already be gone.
        if (self->stopped)
            return;
        // Back to the connection's loop, because the channel that seals the answer is used there.
        live->loop.post([self, live, id, commandName = WireMessage::name(command), answered, started, requestBytes] {
            live->busy = false;
            self->finishRequest(live, id, commandName, answered, started, requestBytes);
            // Must come after finishRequest: a waiting request started earlier could have its
            // answer sent ahead of this one.
            self->resume(live);
        });
    });
}

// A set payload means success, even when it is empty, as for ping; an unset one means a refusal.
// When the connection has closed meanwhile, a successful answer is dropped without a log line, but
// the request is still counted.
void ServerTransport::Impl::finishRequest(const Live &live, std::uint64_t id, const QString &commandName,
                                          const Answered &answered, std::uint64_t started, qint64 requestBytes)
{
    qint64 bytes = requestBytes;
    std::optional<QString> refusal;
    if (answered.payload && !live->closed && live->channel) {
        try {
            send(live, Wire::frame(live->channel->seal(WireMessage::response(id, *answered.payload))));
            // Added only once the frame is sealed and sent. A request of 200 bytes with an answer
            // of 1,000 counts 1,200; if sealing throws, it counts 200. Sealing and framing
            // overhead and refusal sentences are left out.
            bytes += answered.payload->size();
        } catch (const std::exception &error) {
            // An answer too large for one message goes back as the sentence that says so.
            refusal = sentenceOf(error);
        }
    } else if (!answered.payload) {
        refusal = answered.refusal;
    }
    if (refusal) {
        // A connection that has not said hello yet has no name and is logged as "?".
        const QString name = live->greetedName().value_or(QStringLiteral("?"));
        Logbook::shared().warning(ServerTransport::loggable(name) + QStringLiteral(" · ") + commandName
                                      + QStringLiteral(" refused: ") + ServerTransport::loggable(*refusal),
                                  subsystem);
        sendSealed(live, WireMessage::error(id, *refusal));
    }
    // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
    const double milliseconds = double(uptimeNanoseconds() - started) / 1e6;
    const std::shared_ptr<Impl> self = shared_from_this();
    // Statistics are kept on the lane, so the count is posted there instead of being made from
    // this loop.
    lane.post([self, connection = live->id, commandName, bytes, milliseconds] {
        self->statistics.request(connection, commandName, bytes, milliseconds);
    });
}

// Gives nothing when there is no channel or sealing fails, and leaves the consequence to the
// caller: sendSealed cuts the connection, sendPush merely drops the notice.
std::optional<QByteArray> ServerTransport::Impl::sealedFrame(const Live &live, const QByteArray &message)
{
    if (!live->channel)
        return std::nullopt;
    try {
        return Wire::frame(live->channel->seal(message));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void ServerTransport::Impl::sendSealed(const Live &live, const QByteArray &message)
{
    if (live->closed)
        return;
    // The client is waiting for this message. If it cannot be sealed, the connection is cut, as
    // the client would otherwise wait for a reply that never comes.
    if (const std::optional<QByteArray> frame = sealedFrame(live, message))
        send(live, *frame);
    else
        cut(live);
}

std::optional<QByteArray> ServerTransport::Impl::archive() const
{
    ClientArchive read;
    {
        // The callback is copied under the lock and called outside it, so a slow read of the
        // archive does not hold callbackLock. With no callback set, the result is the same as for
        // a missing archive.
        std::lock_guard guard(callbackLock);
        read = clientArchive;
    }
    return read ? read() : std::nullopt;
}

// MARK: Pushes

void ServerTransport::Impl::subscribe(const Live &live)
{
    // Captures plain this: a shared pointer stored in the Impl's own pushes would keep the Impl
    // alive through itself.
    pushes.subscribe(live->id, [this, live](const QByteArray &message) {
        // There is room for one message at a time, and each recipient writes the same one.
        // sendGatheredPush must therefore run before a different message is gathered, or earlier
        // recipients would get the later text.
        gatheredPush = message;
        gatheredRecipients[&live->loop].push_back(live);
    });
}

void ServerTransport::Impl::sendGatheredPush()
{
    // One piece of work per loop instead of one per recipient: a push to every client
    // costs the lane a few hand-overs, and each loop wakes once for it. The loop sends it
    // a slice of recipients at a time, and between slices it reads requests and sends
    // answers: those wait for a slice, not for a push to a thousand clients. An answer
    // thus never waits behind a push, and still goes out before the notice its own
    // command set off, which is handed over after it.
    constexpr size_t slice = 32;
    const QByteArray message = std::exchange(gatheredPush, {});
    const std::shared_ptr<Impl> self = shared_from_this();
    for (auto &[loop, recipients] : gatheredRecipients) {
        // Loops stay in the map after their recipients have been taken, so an entry can be empty
        // for this push.
        if (recipients.empty())
            continue;
        // The job keeps its place in next and returns true while recipients remain. With 70 of
        // them it sends 0 to 31, 32 to 63 and 64 to 69, then returns false.
        loop->postInSlices([self, message, recipients = std::exchange(recipients, {}), next = size_t(0)]() mutable {
            const size_t end = std::min(recipients.size(), next + slice);
            for (; next < end; ++next)
                self->sendPush(recipients[next], message);
            return next < recipients.size();
        });
    }
}

void ServerTransport::Impl::sendPush(const Live &live, const QByteArray &message)
{
    // Checked at sending time, since a connection may have closed after it was gathered on the
    // lane.
    if (live->closed || !live->channel)
        return;
    // A push that cannot be sealed is not sent; the connection stays.
    if (const std::optional<QByteArray> frame = sealedFrame(live, message))
        send(live, *frame);
}

void ServerTransport::announce(const QString &text)
{
    d->lane.run([self = d, text] {
        if (!self->stopped)
            self->pushes.announcement(text);
    });
}

// MARK: What the host asks

ServerStatistics::Snapshot ServerTransport::statisticsSnapshot()
{
    return d->lane.run([self = d] { return self->statistics.takeSnapshot(); });
}

QList<ServerTransport::HeldLock> ServerTransport::locksSnapshot()
{
    return d->lane.run([self = d] {
        QList<HeldLock> held;
        for (auto it = self->locks.held().cbegin(); it != self->locks.held().cend(); ++it) {
            const LockRegistry::Held &lock = it.value();
            // The registry's key becomes the id that releaseLock later takes apart. displayText
            // looks up the record for each lock, so a long list costs the lane that many lookups.
            held.append(HeldLock{lock.table, self->displayText(lock.table, lock.id), lock.holderName, lock.since, it.key(),
                                 lock.connection});
        }
        // Locks taken in the same millisecond keep the registry's order.
        std::stable_sort(held.begin(), held.end(), [](const HeldLock &a, const HeldLock &b) {
            return a.since.toMSecsSinceEpoch() < b.since.toMSecsSinceEpoch();
        });
        return held;
    });
}

QList<ServerTransport::TableRows> ServerTransport::tableRowCounts()
{
    return d->lane.run([self = d] {
        QList<TableRows> counts;
        DatabaseSession &session = self->lane.session();
        for (const Table &table : session.schema().visibleTables()) {
            qint64 rows = 0;
            // Caught table by table, so one failing count shows 0 and the others are still
            // counted.
            try {
                rows = session.count(Query(table.name));
            } catch (const std::exception &) {
                rows = 0;
            }
            counts.append(TableRows{table.name, rows});
        }
        return counts;
    });
}

// Walks the fields in schema order and takes the first text field whose value gives a non-empty
// text. With an empty title and a city of "Ulm" the result is "Ulm". A record that is gone or
// cannot be read gets the general wording.
QString ServerTransport::Impl::displayText(const QString &table, const QUuid &id)
{
    RecordPointer record;
    try {
        record = lane.session().find(table, id);
    } catch (const std::exception &) {
        record.reset();
    }
    const std::optional<Table> definition = lane.session().schema().table(table);
    if (record && definition) {
        for (const Field &field : definition->fields) {
            if (field.type != FieldType::text)
                continue;
            const SQLiteValue value = record->values.value(field.name);
            QString text;
            // A text field may still hold a number, which is written out; null and blob values
            // leave the text empty and the search goes on.
            switch (value.kind()) {
            case SQLiteValue::Kind::integer:
                text = QString::number(value.asInteger());
                break;
            case SQLiteValue::Kind::real:
                text = QString::number(value.asReal());
                break;
            case SQLiteValue::Kind::text:
                text = value.asText();
                break;
            default:
                break;
            }
            if (!text.isEmpty())
                return text;
        }
    }
    return QStringLiteral("a ") + SchemaBuilder::singular(table);
}

namespace {

struct LockAddress {
    QString table;
    QUuid record;
};

// The table and record of a lock's id; none unless it is "Table/UUID".
std::optional<LockAddress> lockAddress(const QString &id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Rejects a missing slash (-1), an empty table name (0) and an empty record: "Kunden/" has its
    // slash at 6 and a size of 7.
    if (slash <= 0 || slash == id.size() - 1)
        return std::nullopt;
    const std::optional<QUuid> record = UUIDStorage::uuidFromText(id.mid(slash + 1));
    if (!record)
        return std::nullopt;
    return LockAddress{id.left(slash), *record};
}

} // namespace

void ServerTransport::releaseLock(const QString &id)
{
    d->lane.post([self = d, id] {
        if (self->stopped)
            return;
        const std::optional<LockAddress> address = lockAddress(id);
        if (!address)
            return;
        // unlock wants the connection that holds the lock, so the holder is looked up first. Both
        // steps run in one lane job, and no other lane work can come between them.
        const std::optional<LockRegistry::Held> holder = self->locks.holder(address->table, address->record);
        if (!holder)
            return;
        self->locks.unlock(address->table, address->record, holder->connection);
        // An empty holder name tells the clients that the record is free.
        self->pushes.lockChanged(address->table, address->record, QString());
    });
}

ServerTransport::ReleaseOutcome ServerTransport::releaseLock(const HeldLock &confirmed)
{
    using Kind = ReleaseOutcome::Kind;
    return d->lane.run([self = d, confirmed] {
        const std::optional<LockAddress> address = lockAddress(confirmed.id);
        if (self->stopped || !address)
            return ReleaseOutcome{Kind::notHeld, {}};
        const std::optional<LockRegistry::Held> holder = self->locks.holder(address->table, address->record);
        if (!holder)
            return ReleaseOutcome{Kind::notHeld, {}};
        // The connection number alone is not enough: if connection 7 locked at 10:00, let go and
        // locked again at 10:05, the number still matches and only the time shows that this is
        // another lock.
        if (holder->connection != confirmed.holder || holder->since != confirmed.since)
            return ReleaseOutcome{Kind::holderChanged, holder->holderName};
        self->locks.unlock(address->table, address->record, holder->connection);
        self->pushes.lockChanged(address->table, address->record, QString());
        return ReleaseOutcome{Kind::released, {}};
    });
}

void ServerTransport::removeDevice(const QString &key)
{
    d->lane.post([self = d, key] {
        // The pairing goes first, even on a stopped transport. Were the connections ended first,
        // the device could come back while its key was still allowed.
        self->pairing->remove(key);
        if (self->stopped)
            return;
        // A device may have several connections, so the loop does not stop at the first match.
        // Entries must not be erased from connections while it runs.
        for (const auto &[id, live] : self->connections) {
            std::optional<Curve25519::PublicKey> deviceKey;
            {
                // The key is set on the connection's loop, so it is copied under the lock and
                // compared after the lock is released.
                std::lock_guard guard(live->fieldLock);
                deviceKey = live->deviceKey;
            }
            if (deviceKey && deviceKey->base64() == key)
                self->cancel(live);
        }
    });
}

} // namespace brevastol
