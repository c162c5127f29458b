#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>

namespace brevastol {

struct Query;

// The envelope of every frame body once the channel has opened it: a kind byte, then
// for a request its identifier and command, for a response or error the identifier of
// the request it answers, for a push its push byte; the payload runs to the end of the
// message. Also the byte form of a query, which the data commands carry.
namespace WireMessage {

enum class Kind : quint8 { request = 0, response = 1, error = 2, push = 3 };

enum class Command : quint8 {
    hello = 0,
    records = 1,
    count = 2,
    aggregate = 3,
    groupedAggregate = 4,
    save = 5,
    saveMany = 6,
    delete_ = 7, // named "delete", which C++ keeps for itself
    loadAttachment = 8,
    beginTransaction = 9,
    commitTransaction = 10,
    rollbackTransaction = 11,
    ping = 12,
    lock = 13,
    unlock = 14,
    clientArchive = 15,
    serverStatus = 16,
};

enum class Push : quint8 { tableChanged = 0, lockChanged = 1, announcement = 2 };

// From the byte; nothing for a byte outside the protocol's tables.
std::optional<Kind> kindFromRawValue(quint8 byte);
std::optional<Command> commandFromRawValue(quint8 byte);
std::optional<Push> pushFromRawValue(quint8 byte);

// The case name, as refusals and the statistics name a command ("records", "delete", …).
QString name(Command command);
QString name(Push push);

// What open() finds in a message.
struct Opened {
    Kind kind = Kind::request;
    // 0 for a push.
    std::uint64_t id = 0;
    // A request's only.
    std::optional<Command> command;
    // A push's only.
    std::optional<Push> pushKind;
    // The rest of the message, in bytes of its own.
    QByteArray payload;

    bool operator==(const Opened &other) const = default;
};

// The answer to serverStatus, sent as a JSON object with exactly these four keys.
struct ServerStatus {
    // Share of the last 10 seconds in which the lane was busy, in per cent.
    double laneBusyPercent = 0;
    // Requests answered per second over the last 60 seconds.
    double requestsPerSecond = 0;
    qint64 connections = 0;
    qint64 refusedConnections = 0;

    bool operator==(const ServerStatus &other) const = default;
    QJsonObject toJson() const;
    // All four keys are required; anything else is refused with a BrevastolError.
    static ServerStatus fromJson(const QJsonValue &json);
    // The answer's payload: the object on one line.
    QByteArray encoded() const;
    static ServerStatus decode(QByteArrayView payload);
};

QByteArray request(std::uint64_t id, Command command, QByteArrayView payload);
QByteArray response(std::uint64_t id, QByteArrayView payload);
// The sentence's UTF-8 bytes are the whole payload, with no length before them.
QByteArray error(std::uint64_t id, const QString &sentence);
QByteArray push(Push kind, QByteArrayView payload);

Opened open(QByteArrayView message);

// Readers over a message and a position, as the wire's own readers (Wire.h).
quint8 readByte(QByteArrayView message, qsizetype &position);
QString readText(QByteArrayView message, qsizetype &position);
// The text's UTF-8 byte count as a varint, then the bytes.
void appendText(const QString &text, QByteArray &buffer);

// How deep the query reader follows nested groups and nested lists of values together;
// no query a person builds comes near it, and a message nested deeper is refused rather
// than followed until the stack runs out.
inline constexpr int deepestNesting = 64;

// The query block: table, conditions, orders, limit, offset and search text. A negative
// limit or offset, which the block cannot carry, is written as absent: a query treats
// either as no limit and no offset.
QByteArray encode(const Query &query);
void appendQuery(const Query &query, QByteArray &buffer);
// Reads the block at the position and leaves the position after it.
Query decodeQuery(QByteArrayView message, qsizetype &position);

} // namespace WireMessage

} // namespace brevastol
