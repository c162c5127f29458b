/*
 * Turns run messages into single marked lines of text and back. Encoding puts the marker before a
 * compact JSON object whose "kind" tells the two alternatives apart, and writing sends that line
 * out as UTF-8. Decoding checks the marker first, then the JSON, and falls back to plain output at
 * either step, so ordinary prints can share the stream with messages.
 */
#include "Player/RunMessage.h"

#include "Support/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// JSON numbers are doubles; a line number is only taken when it is a whole number an int holds.
std::optional<int> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that an int cannot hold is
    // undefined. 12.0 gives 12, while 12.5 and 3000000000 give nothing.
    if (!std::isfinite(number) || number != std::trunc(number)
        || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

RunMessage RunMessage::output(QString text) { return RunMessage{Output{std::move(text)}}; }

RunMessage RunMessage::failure(QString message, std::optional<QString> script, std::optional<int> line)
{
    return RunMessage{Failure{std::move(message), std::move(script), line}};
}

QString RunMessage::marker()
{
    return QStringLiteral("\u0001brevastol\u0001");
}

QString RunMessage::encoded() const
{
    QJsonObject object;
    if (const Output *out = asOutput()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("output"));
        object.insert(QStringLiteral("text"), out->text);
    } else if (const Failure *fail = asFailure()) {
        object.insert(QStringLiteral("kind"), QStringLiteral("failure"));
        object.insert(QStringLiteral("message"), fail->message);
        // An absent script or line leaves its key out, which decode() reads back as absent.
        if (fail->script)
            object.insert(QStringLiteral("script"), *fail->script);
        if (fail->line)
            object.insert(QStringLiteral("line"), *fail->line);
    }
    QByteArray json;
    try {
        json = JsonWriter::encodeCompact(object);
    } catch (...) {
        // An object without keys still decodes: it has no kind and no text, so it arrives as empty
        // output.
        json = QByteArrayLiteral("{}");
    }
    // The environment's reader was written against a serialiser that escapes "/"; a "/" can
    // only stand inside a string of this object, so escaping every one keeps the JSON valid.
    json.replace('/', QByteArrayLiteral("\\/"));
    return marker() + QString::fromUtf8(json);
}

RunMessage RunMessage::decode(const QString &line)
{
    const QString mark = marker();
    if (!line.startsWith(mark))
        return output(line);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(mark.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return output(line);
    const QJsonObject object = document.object();
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    // Only "failure" is singled out; a missing or unknown kind is read as output below.
    if (kind.isString() && kind.toString() == QLatin1String("failure")) {
        const QJsonValue message = object.value(QStringLiteral("message"));
        const QJsonValue script = object.value(QStringLiteral("script"));
        // A field of the wrong type is replaced or dropped by itself, so a bad line number does
        // not cost the message.
        return failure(message.isString() ? message.toString() : QStringLiteral("Something went wrong."),
                       script.isString() ? std::optional<QString>(script.toString()) : std::nullopt,
                       integerValue(object.value(QStringLiteral("line"))));
    }
    const QJsonValue text = object.value(QStringLiteral("text"));
    return output(text.isString() ? text.toString() : QString());
}

void RunMessage::write(std::FILE *stream) const
{
    // The line feed joins the buffer first, so message and line end go out in one call.
    const QByteArray bytes = encoded().toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace brevastol
