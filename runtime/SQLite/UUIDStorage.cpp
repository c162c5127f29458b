#include "SQLite/UUIDStorage.h"

namespace brevastol::UUIDStorage {

SQLiteValue value(const QUuid &uuid)
{
    return SQLiteValue::blob(data(uuid));
}

std::optional<QUuid> uuid(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::blob:
        return uuid(value.asBlob());
    case SQLiteValue::Kind::text:
        return uuidFromText(value.asText());
    default:
        return std::nullopt;
    }
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // QUuid also accepts braces and other spellings; only the bare 8-4-4-4-12 form counts here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid parsed = QUuid::fromString(text);
    return parsed;
}

QString text(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

QByteArray data(const QUuid &uuid)
{
    return uuid.toRfc4122();
}

std::optional<QUuid> uuid(const QByteArray &bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    return QUuid::fromRfc4122(bytes);
}

} // namespace brevastol::UUIDStorage
