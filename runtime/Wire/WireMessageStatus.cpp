/*
 * Turns the server's status into the payload of a serverStatus answer and back. encoded() goes
 * through toJson(), and decode() parses the bytes and hands the object to fromJson(), so the key
 * names in those two must stay alike. Bytes that do not parse and keys that do not fit are refused
 * with the same sentence, the cause going along as detail.
 */
#include "Wire/WireMessage.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace brevastol::WireMessage {

QJsonObject ServerStatus::toJson() const
{
    return QJsonObject{
        {QStringLiteral("laneBusyPercent"), laneBusyPercent},
        {QStringLiteral("requestsPerSecond"), requestsPerSecond},
        {QStringLiteral("connections"), connections},
        {QStringLiteral("refusedConnections"), refusedConnections},
    };
}

ServerStatus ServerStatus::fromJson(const QJsonValue &json)
{
    // JsonReader reports through its own Failure type; turning it into a BrevastolError here
    // leaves callers one type to catch.
    try {
        const JsonReader reader(json);
        ServerStatus status;
        status.laneBusyPercent = reader.number(QStringLiteral("laneBusyPercent"));
        status.requestsPerSecond = reader.number(QStringLiteral("requestsPerSecond"));
        status.connections = reader.integer(QStringLiteral("connections"));
        status.refusedConnections = reader.integer(QStringLiteral("refusedConnections"));
        return status;
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("The server's status could not be read."), {}, failure.description);
    }
}

QByteArray ServerStatus::encoded() const
{
    return JsonWriter::encodeCompact(toJson());
}

ServerStatus ServerStatus::decode(QByteArrayView payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    // Valid JSON such as [1] is refused too, and as the parser has no error to describe then, the
    // detail is given here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw BrevastolError(QStringLiteral("The server's status could not be read."), {},
                             error.error != QJsonParseError::NoError ? error.errorString()
                                                                     : QStringLiteral("not a JSON object"));
    return fromJson(document.object());
}

} // namespace brevastol::WireMessage
