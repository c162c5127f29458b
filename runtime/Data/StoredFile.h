#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// The value of an image or file field: a named file with its bytes. In the record's
// column it is one blob: "KXTF", the header's length (32-bit little-endian), a JSON
// header and the bytes. In the reference form the bytes live in the files database and
// the value carries that row's id and the file's size instead.
struct StoredFile {
    static constexpr qint64 largestFile = 20'971'520;

    QString name;
    // The filename extension in lower case, without the point.
    QString type;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    QByteArray bytes;
    std::optional<QUuid> blobIdentifier;
    std::optional<qint64> storedSize;

    // Reads a file from disk. A file larger than `largest` is refused before any byte
    // of it is read; a file that cannot be read fails with the system's own sentence.
    static StoredFile open(const QString &path, qint64 largest = largestFile);

    // The value in the stored-file format: what the record's column holds.
    QByteArray storage() const;
    // Never fails: anything that is not in the format reads as a nameless file
    // holding all of the data.
    static StoredFile read(const QByteArray &data);

    // The bytes carried here (0 in the reference form).
    qint64 size() const { return bytes.size(); }
    // The file's real size in either form.
    qint64 byteCount() const { return storedSize.value_or(bytes.size()); }
    QString readableSize() const { return readableByteCount(byteCount()); }
    bool isImage() const;

    // A byte count for people: decimal units, the unit chosen to fit the number.
    static QString readableByteCount(qint64 count);

    bool operator==(const StoredFile &other) const = default;
};

} // namespace brevastol

Q_DECLARE_METATYPE(brevastol::StoredFile)
