/*
 * Packs a named file into a single blob and unpacks it again, and also loads files from disk and
 * words their sizes. open() fills a StoredFile from a path, storage() writes its name, type and
 * dates as a JSON header behind a fixed prefix, and read() takes that layout apart. Reading is all
 * or nothing for the layout: nearly every mismatch falls back to nameless(), which keeps the whole
 * input as bytes. The helpers at the top are shared so that writer and reader agree on the prefix
 * and on how dates become numbers.
 */
#include "Data/StoredFile.h"

#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMimeDatabase>
#include <QTimeZone>
#include <QtEndian>
#include <cmath>

namespace brevastol {

namespace {

constexpr char magic[4] = {'K', 'X', 'T', 'F'};
// Four bytes of magic and four of length; the JSON header starts right after them.
constexpr qsizetype prefixLength = 8;

// Builds the prefix and the header, without the file's bytes. A header of 40 bytes gives 48 bytes,
// with 28 00 00 00 (hexadecimal) as the length.
QByteArray plainBytes(const QByteArray &header)
{
    QByteArray result;
    result.reserve(prefixLength + header.size());
    result.append(magic, 4);
    char length[4];
    qToLittleEndian<quint32>(quint32(header.size()), length);
    result.append(length, 4);
    result.append(header);
    return result;
}

// Dates are stored as seconds with a fraction: 1500 ms becomes 1.5. An invalid date has no number,
// and storage() then gives up the format.
std::optional<double> secondsSince1970(const QDateTime &moment)
{
    if (!moment.isValid())
        return std::nullopt;
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

// Rounding to whole milliseconds removes the small error a binary fraction may carry. The range is
// checked before the cast, because converting a double that a qint64 can't hold is undefined.
std::optional<QDateTime> momentFromSeconds(double seconds)
{
    const double milliseconds = std::round(seconds * 1000.0);
    // QDateTime reaches far beyond any file date; anything past that is no date.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 8.64e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), QTimeZone::utc());
}

// A member of the header: absent (or null) is fine, the wrong JSON type is not.
enum class Member { absent, present, wrong };

// Fills `value` in every case, so callers must look at the result before they use it.
Member member(const QJsonObject &header, const char *key, QJsonValue::Type type, QJsonValue &value)
{
    value = header.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return Member::absent;
    return value.type() == type ? Member::present : Member::wrong;
}

StoredFile nameless(const QByteArray &data)
{
    StoredFile file;
    file.bytes = data;
    return file;
}

BrevastolError tooLarge(const QString &fileName, qint64 size, qint64 largest)
{
    // Composed of finished pieces: the sentence carries no arguments.
    const QString sentence = QStringLiteral("“") + fileName + QStringLiteral("” is ")
                          + StoredFile::readableByteCount(size) + QStringLiteral(", and ")
                          + QStringLiteral("a single file may be ") + StoredFile::readableByteCount(largest)
                          + QStringLiteral(". ")
                          + QStringLiteral("Files are kept inside the database, so they travel with every copy and ")
                          + QStringLiteral("every backup of it.");
    return BrevastolError(sentence);
}

} // namespace

// Checks the size twice: first from the directory entry, to refuse early, and then from what was
// really read. Both refusals carry the same sentence.
StoredFile StoredFile::open(const QString &path, qint64 largest)
{
    const QFileInfo before(path);
    if (before.exists() && before.isFile() && before.size() > largest)
        throw tooLarge(before.fileName(), before.size(), largest);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(file.errorString(), {}, path);
    // The size may have changed since it was looked at; never read past the limit.
    QByteArray contents = file.read(largest + 1);
    // A failed read can still return some bytes, so the error is looked at before the contents are
    // judged.
    if (file.error() != QFileDevice::NoError)
        throw BrevastolError(file.errorString(), {}, path);
    // Up to one byte more than the limit was asked for, which tells a file of exactly `largest`
    // bytes from a longer one.
    if (contents.size() > largest)
        throw tooLarge(before.fileName(), contents.size(), largest);

    // A fresh QFileInfo, since `before` may hold cached details from ahead of the read.
    const QFileInfo after(path);
    StoredFile result;
    result.name = after.fileName();
    result.type = after.suffix().toLower();
    if (after.exists()) {
        // Not every file system records a birth time; `created` then stays unset.
        const QDateTime born = after.birthTime();
        if (born.isValid())
            result.created = born.toUTC();
        const QDateTime changed = after.lastModified();
        if (changed.isValid())
            result.modified = changed.toUTC();
    }
    result.bytes = std::move(contents);
    return result;
}

QByteArray StoredFile::storage() const
{
    QJsonObject header;
    header.insert(QStringLiteral("name"), name);
    header.insert(QStringLiteral("type"), type);
    // A date that is set but invalid ends the format here: the bare bytes are returned, without a
    // header.
    if (created) {
        const auto seconds = secondsSince1970(*created);
        if (!seconds)
            return bytes;
        header.insert(QStringLiteral("created"), *seconds);
    }
    if (modified) {
        const auto seconds = secondsSince1970(*modified);
        if (!seconds)
            return bytes;
        header.insert(QStringLiteral("modified"), *seconds);
    }
    // The reference form. The bytes are not appended below, so the header has to carry the size; a
    // known storedSize wins over the length of `bytes`.
    if (blobIdentifier) {
        header.insert(QStringLiteral("blob"), blobIdentifier->toString(QUuid::WithoutBraces).toLower());
        header.insert(QStringLiteral("size"), qint64(storedSize.value_or(bytes.size())));
    }
    // Qt keeps object keys sorted, so the header is written in key order.
    const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    QByteArray result = plainBytes(json);
    if (!blobIdentifier)
        result.append(bytes);
    return result;
}

StoredFile StoredFile::read(const QByteArray &data)
{
    if (data.size() < prefixLength || !data.startsWith(QByteArrayView(magic, 4)))
        return nameless(data);
    const quint32 length = qFromLittleEndian<quint32>(data.constData() + 4);
    // Compared as 64-bit numbers, so that a huge length cannot wrap. Data of 48 bytes allows a
    // header of at most 40.
    if (qint64(length) > qint64(data.size()) - prefixLength)
        return nameless(data);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(prefixLength, length), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nameless(data);
    const QJsonObject header = document.object();

    QJsonValue nameValue, typeValue, createdValue, modifiedValue, blobValue, sizeValue;
    // Name and type are required, though they may be empty texts; the other four members may be
    // missing.
    if (member(header, "name", QJsonValue::String, nameValue) != Member::present
        || member(header, "type", QJsonValue::String, typeValue) != Member::present)
        return nameless(data);
    const Member createdMember = member(header, "created", QJsonValue::Double, createdValue);
    const Member modifiedMember = member(header, "modified", QJsonValue::Double, modifiedValue);
    const Member blobMember = member(header, "blob", QJsonValue::String, blobValue);
    const Member sizeMember = member(header, "size", QJsonValue::Double, sizeValue);
    if (createdMember == Member::wrong || modifiedMember == Member::wrong || blobMember == Member::wrong
        || sizeMember == Member::wrong)
        return nameless(data);

    StoredFile file;
    file.name = nameValue.toString();
    file.type = typeValue.toString();
    if (createdMember == Member::present) {
        file.created = momentFromSeconds(createdValue.toDouble());
        if (!file.created)
            return nameless(data);
    }
    if (modifiedMember == Member::present) {
        file.modified = momentFromSeconds(modifiedValue.toDouble());
        if (!file.modified)
            return nameless(data);
    }
    if (sizeMember == Member::present) {
        // An integer: a whole number that a signed 64-bit value holds.
        const double size = sizeValue.toDouble();
        // JSON numbers arrive as doubles: 1.5 is refused here, and the bound keeps the cast below
        // within range.
        if (!(size == std::trunc(size) && std::fabs(size) < 9.2e18))
            return nameless(data);
        file.storedSize = qint64(size);
    }
    if (blobMember == Member::present) {
        // A text that is no identifier leaves the value inline but keeps the rest.
        file.blobIdentifier = UUIDStorage::uuidFromText(blobValue.toString());
    }
    file.bytes = data.mid(prefixLength + qsizetype(length));
    return file;
}

// Goes by the extension alone and never looks at the bytes. The first MIME type found for it
// counts, or one that it inherits from.
bool StoredFile::isImage() const
{
    if (type.isEmpty())
        return false;
    const QMimeDatabase database;
    const QList<QMimeType> candidates =
        database.mimeTypesForFileName(QStringLiteral("file.") + type);
    if (candidates.isEmpty())
        return false;
    const QMimeType &preferred = candidates.first();
    if (preferred.name().startsWith(QLatin1String("image/")))
        return true;
    for (const QString &ancestor : preferred.allAncestors()) {
        if (ancestor.startsWith(QLatin1String("image/")))
            return true;
    }
    return false;
}

QString StoredFile::readableByteCount(qint64 count)
{
    const QLocale locale;
    if (count == 0)
        return QStringLiteral("Zero KB");
    const qint64 magnitude = count < 0 ? -count : count;
    if (magnitude == 1)
        return locale.toString(count) + QStringLiteral(" byte");
    if (magnitude < 1000)
        return locale.toString(count) + QStringLiteral(" bytes");

    // Kilobytes without a fraction, megabytes with one digit, larger units with two;
    // a number that rounds up to 1,000 moves on to the next unit.
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(count) / 1000.0;
    for (int unit = 0; unit < 6; ++unit) {
        const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(value * scale) / scale;
        // 999,950 bytes round to 1,000 KB, so the loop moves on and gives 1 MB. The last unit
        // accepts whatever is left, so the loop always returns.
        if (std::fabs(rounded) < 1000.0 || unit == 5) {
            QString text = locale.toString(rounded, 'f', decimals);
            // Trailing zeros of the fraction are not shown: 21 MB, 1.5 MB.
            if (decimals > 0) {
                // 20,971,520 bytes become 20.97 MB, rounded to 21.0: the zero goes first, then the
                // bare decimal point, in the locale's own characters.
                const QString point = locale.decimalPoint();
                while (text.endsWith(locale.zeroDigit()) && text.contains(point))
                    text.chop(1);
                if (text.endsWith(point))
                    text.chop(point.size());
            }
            return text + QLatin1Char(' ') + QLatin1String(units[unit]);
        }
        value /= 1000.0;
    }
    return QString();
}

} // namespace brevastol
