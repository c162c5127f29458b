/*
 * Turns a QJsonValue into UTF-8 JSON by recursion and, separately, replaces a file's contents
 * through a temporary file. One recursive function serves the indented and the compact form, with
 * a flag deciding on line breaks and blanks. All text goes into one buffer that is returned only
 * when the whole value is written, so a refused number leaves the caller no partial result.
 */
#include "Support/JsonWriter.h"

#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QVariant>
#include <charconv>
#include <cmath>

namespace brevastol {

namespace {

// Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so none is mistaken
// for a quote, backslash or control character.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // Where char is signed, a byte such as 0xC3 is negative; without the cast it would
            // count as a control character.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    // Values held as integers skip the double, which would round some of those beyond 2^53.
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
        out += QByteArray::number(variant.toLongLong());
        return;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number))
        throw BrevastolError(QStringLiteral("A number that is not finite cannot be written as JSON."));
    // Below 2^53 the cast to qint64 is exact, so 3.0 is written as 3 while 2.5 goes on to the
    // general form.
    if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
        out += QByteArray::number(static_cast<qint64>(number));
        return;
    }
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double, in
    // any locale. It writes no terminator, hence the length taken from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr - buffer);
}

void appendValue(QByteArray &out, const QJsonValue &value, int depth, bool pretty)
{
    const auto newline = [&](int level) {
        if (pretty) {
            out += '\n';
            out += QByteArray(level * 2, ' ');
        }
    };
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(depth + 1);
            appendValue(out, array.at(i), depth + 1, pretty);
        }
        // The closing bracket returns to the container's own level: elements at depth 1 get two
        // spaces, the bracket none.
        newline(depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        out += '{';
        // QJsonObject keeps its keys in ascending order already.
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            appendString(out, it.key());
            out += pretty ? " : " : ":";
            appendValue(out, it.value(), depth + 1, pretty);
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray JsonWriter::encode(const QJsonValue &value)
{
    QByteArray out;
    appendValue(out, value, 0, true);
    return out;
}

QString JsonWriter::text(const QJsonValue &value) { return QString::fromUtf8(encode(value)); }

QByteArray JsonWriter::encodeCompact(const QJsonValue &value)
{
    QByteArray out;
    appendValue(out, value, 0, false);
    return out;
}

void writeFileAtomically(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    // The order matters: the target is replaced only by commit(), which is not reached after a
    // failed open or a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
    }
}

} // namespace brevastol
