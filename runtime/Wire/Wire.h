#pragma once

#include "SQLite/SQLiteValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace brevastol {

// The bottom layer of the protocol between the server and its clients: how one TCP
// stream is cut into frames, and the byte forms every message is made of (varints,
// fixed 8-byte numbers, tagged database values, row sets). Both ends use the same
// operations; nothing here knows about encryption.
//
// Every reader takes the message and a position into it, and moves the position past
// what it read, so readers can be called one after another on one message. Lengths
// and counts come from the other side and are never trusted: a reader that runs out
// of bytes throws a BrevastolError and never reserves memory on a count's word.
namespace Wire {

// The version a server advertises and a client's hello must name.
inline constexpr int protocolVersion = 2;

// Cuts one connection's received bytes into frame bodies: a 4-byte big-endian length,
// then that many bytes. Not for concurrent use: each connection feeds its own framer
// from its one receive path.
class Framer {
public:
    // The largest body a framer accepts; a body of exactly this size is accepted.
    static constexpr qint64 largestMessage = 67'108'864;

    using Whole = std::function<void(const QByteArray &body)>;

    Framer() = default;

    // The largest body the next headers may announce, at most largestMessage. A server
    // keeps it small until a connection has proved who it is, so that a stranger cannot
    // make it hold a large frame.
    void setLargest(qint64 bytes);
    qint64 largest() const { return m_largest; }

    // Appends the bytes and hands every complete body, in order, to `whole`, each as a
    // message of its own. A header announcing more than the largest body throws and stays
    // in the buffer, so every later call throws again: the owner stops feeding the framer
    // and closes the connection. An error of `whole` stops the call and is passed on;
    // the bytes after that body stay buffered.
    void consume(QByteArrayView received, const Whole &whole);

    // The bytes received and not yet handed out, header included while one is pending.
    QByteArrayView buffer() const;
    // The body length the last header announced, while its body is still incomplete.
    std::optional<qint64> expected() const { return m_expected; }

private:
    void compact();

    QByteArray m_buffer;
    // Bytes before this index have been handed out already; dropped at the end of a call.
    qsizetype m_start = 0;
    std::optional<qint64> m_expected;
    qint64 m_largest = largestMessage;
};

// The server answered the channel hello with the reply meaning it does not know this
// device: the client has to pair again.
struct NotPaired : std::exception {
    const char *what() const noexcept override;
};

// Why the connection to the server failed, as a whole English sentence ("The server did
// not answer.", "The connection to the server was lost.", …).
struct TransportFailure : std::exception {
    explicit TransportFailure(QString message);
    const char *what() const noexcept override { return m_what.constData(); }
    bool operator==(const TransportFailure &other) const { return message == other.message; }

    QString message;

private:
    QByteArray m_what;
};

// A table of values with named columns; every row holds one value per column.
struct RowSet {
    QStringList columns;
    QList<SQLiteRow> rows;

    bool operator==(const RowSet &other) const = default;
};

// The frame of a body: its length as 4 big-endian bytes, then the body, built in one
// allocation. A body of 2^32 bytes or more does not fit the length and is refused,
// never cut short.
QByteArray frame(QByteArrayView body);

// Refuses a message body larger than a framer accepts, so a writer can answer with an
// error instead of sending a frame that would end the connection. Called with the size
// the body will have on the wire (sealed, where the channel seals it) before sealing,
// because a sealed body that is never sent leaves the two ends' counters apart.
void checkMessageSize(qint64 bodyBytes);

void appendVarint(std::uint64_t value, QByteArray &buffer);
std::uint64_t readVarint(QByteArrayView message, qsizetype &position);

// A text as values, names and messages carry it: its UTF-8 byte count as a varint, then
// the bytes. A lone surrogate, which UTF-8 cannot hold, is written as U+FFFD.
void appendText(QStringView text, QByteArray &buffer);

// A tagged value: tag 0 null, 1 integer, 2 real (8 bytes big-endian each), 3 text and
// 4 blob (a varint byte count, then the bytes).
void append(const SQLiteValue &value, QByteArray &buffer);
SQLiteValue readValue(QByteArrayView message, qsizetype &position);

// The column count, each name (varint byte count and UTF-8), the row count, then every
// value of every row. The caller sees that each row has one value per column.
QByteArray encodeRows(const QStringList &columns, const QList<SQLiteRow> &rows);
void appendRows(const QStringList &columns, const QList<SQLiteRow> &rows, QByteArray &buffer);
// Reads a row set from the message's first byte; bytes after the last row are ignored.
RowSet decodeRows(QByteArrayView message);
// Reads a row set at the position and leaves the position after it, for messages that
// carry more than one.
RowSet readRows(QByteArrayView message, qsizetype &position);

// UTF-8 bytes of a varint count at the position, decoded with invalid sequences
// replaced by U+FFFD; false, with the position unchanged, when the count reaches past
// the end of the message.
bool readCountedText(QByteArrayView message, qsizetype &position, QString &text);

// The sentence of a reader that ran out of bytes inside a value.
[[noreturn]] void throwEndsInValue();

} // namespace Wire

} // namespace brevastol
