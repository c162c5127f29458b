/*
 * Builds and takes apart the messages that requests, responses, errors and pushes travel in. Each
 * starts with a kind byte; all but pushes follow it with a varint identifier, and requests and
 * pushes also carry a byte naming the command or push. The rest is payload, which open() returns
 * undecoded. Payload readers share a position that moves past what was read, so they are called in
 * the order the fields were written.
 */
#include "Wire/WireMessage.h"

#include "Wire/Wire.h"
#include "Support/BrevastolError.h"
#include "Support/Check.h"

namespace brevastol::WireMessage {

namespace {

// name() indexes this table by the command's raw value, so the entries must stand in the order of
// the enum's values.
const QString commandNames[] = {
    QStringLiteral("hello"),
    QStringLiteral("records"),
    QStringLiteral("count"),
    QStringLiteral("aggregate"),
    QStringLiteral("groupedAggregate"),
    QStringLiteral("save"),
    QStringLiteral("saveMany"),
    QStringLiteral("delete"),
    QStringLiteral("loadAttachment"),
    QStringLiteral("beginTransaction"),
    QStringLiteral("commitTransaction"),
    QStringLiteral("rollbackTransaction"),
    QStringLiteral("ping"),
    QStringLiteral("lock"),
    QStringLiteral("unlock"),
    QStringLiteral("clientArchive"),
    QStringLiteral("serverStatus"),
};
// The highest value accepted, both when sending and when opening. A command added after this one
// is refused until the constant names it.
constexpr quint8 lastCommand = quint8(Command::serverStatus);
constexpr quint8 lastPush = quint8(Push::announcement);

// The identifier as a varint takes at most 10 bytes.
QByteArray started(Kind kind, std::uint64_t id, qsizetype rest)
{
    // Room for what the caller will append is included, so its appends need no new allocation.
    QByteArray message;
    message.reserve(1 + 10 + rest);
    message.append(char(kind));
    Wire::appendVarint(id, message);
    return message;
}

QByteArray rest(QByteArrayView message, qsizetype position)
{
    // A copy, so the payload does not depend on the message's buffer. The position may equal the
    // size, which gives an empty payload.
    return message.sliced(position).toByteArray();
}

} // namespace

std::optional<Kind> kindFromRawValue(quint8 byte)
{
    if (byte > quint8(Kind::push))
        return std::nullopt;
    return Kind(byte);
}

std::optional<Command> commandFromRawValue(quint8 byte)
{
    if (byte > lastCommand)
        return std::nullopt;
    return Command(byte);
}

std::optional<Push> pushFromRawValue(quint8 byte)
{
    if (byte > lastPush)
        return std::nullopt;
    return Push(byte);
}

QString name(Command command)
{
    // A value outside the table can only come from a cast; it names no command.
    const auto index = size_t(quint8(command));
    return index < std::size(commandNames) ? QString(commandNames[index]) : QStringLiteral("?");
}

QString name(Push push)
{
    switch (push) {
    case Push::tableChanged:
        return QStringLiteral("tableChanged");
    case Push::lockChanged:
        return QStringLiteral("lockChanged");
    case Push::announcement:
        return QStringLiteral("announcement");
    }
    // Reached only by a value cast from outside the enum; unlike a command, it gets an empty name.
    return QString();
}

QByteArray request(std::uint64_t id, Command command, QByteArrayView payload)
{
    // What this side sends, the other side must be able to open.
    BREVASTOL_CHECK(quint8(command) <= lastCommand, "a request names a command the protocol does not have");
    // With identifier 300 the message is the kind byte, AC 02, the command byte and then the
    // payload.
    QByteArray message = started(Kind::request, id, 1 + payload.size());
    message.append(char(command));
    message.append(payload);
    return message;
}

QByteArray response(std::uint64_t id, QByteArrayView payload)
{
    QByteArray message = started(Kind::response, id, payload.size());
    message.append(payload);
    return message;
}

QByteArray error(std::uint64_t id, const QString &sentence)
{
    const QByteArray text = sentence.toUtf8();
    QByteArray message = started(Kind::error, id, text.size());
    // The text has no byte count, because it runs to the end of the message.
    message.append(text);
    return message;
}

QByteArray push(Push kind, QByteArrayView payload)
{
    BREVASTOL_CHECK(quint8(kind) <= lastPush, "a push names a kind the protocol does not have");
    QByteArray message;
    // Two bytes suffice before the payload: a push has no identifier, and open() expects its kind
    // at index 1.
    message.reserve(2 + payload.size());
    message.append(char(Kind::push));
    message.append(char(kind));
    message.append(payload);
    return message;
}

Opened open(QByteArrayView message)
{
    if (message.isEmpty())
        throw BrevastolError(QStringLiteral("The connection sent a message of an unknown kind."));
    const auto kind = kindFromRawValue(quint8(message[0]));
    if (!kind)
        throw BrevastolError(QStringLiteral("The connection sent a message of an unknown kind."));
    Opened opened;
    opened.kind = *kind;
    qsizetype position = 1;
    switch (*kind) {
    case Kind::response:
    case Kind::error:
        opened.id = Wire::readVarint(message, position);
        break;
    case Kind::push: {
        // A push cut off after its first byte is refused in the same way as one with an unknown
        // kind.
        const auto push = message.size() > 1 ? pushFromRawValue(quint8(message[1])) : std::nullopt;
        if (!push)
            throw BrevastolError(QStringLiteral("The connection sent a push this protocol version does not know."));
        opened.pushKind = push;
        position = 2;
        break;
    }
    case Kind::request: {
        opened.id = Wire::readVarint(message, position);
        // The identifier has a variable length, so the command byte is found where readVarint()
        // stopped; a message may end right there.
        const auto command = position < message.size() ? commandFromRawValue(quint8(message[position])) : std::nullopt;
        if (!command)
            throw BrevastolError(QStringLiteral("The connection sent a command this protocol version does not know."));
        opened.command = command;
        ++position;
        break;
    }
    }
    opened.payload = rest(message, position);
    return opened;
}

// On a throw the position stays where it was.
quint8 readByte(QByteArrayView message, qsizetype &position)
{
    if (position < 0 || position >= message.size())
        throw BrevastolError(QStringLiteral("The connection sent a message that ends too early."));
    return quint8(message[position++]);
}

QString readText(QByteArrayView message, qsizetype &position)
{
    QString text;
    // False means that the count reaches past the end. A count that is itself cut short throws
    // inside readCountedText(), with the sentence of throwEndsInValue().
    if (!Wire::readCountedText(message, position, text))
        throw BrevastolError(QStringLiteral("The connection sent a message that ends inside a name."));
    return text;
}

void appendText(const QString &text, QByteArray &buffer)
{
    // Writes the form that readText() reads: "abc" becomes 03 61 62 63.
    Wire::appendText(text, buffer);
}

} // namespace brevastol::WireMessage
