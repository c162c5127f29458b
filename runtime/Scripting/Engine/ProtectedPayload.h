#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The sealed container in which a built application carries its project files: each
// file is one AES-256-GCM box under a key derived from the runtime's built-in material,
// a random salt kept in the file and the application's bundle identifier. Names are
// inside the boxes, so the file shows only how many entries there are and their sizes.
//
// File: "BREVASTOL-PAYLOAD", version 2, the 32-byte salt, the entry count N and N
// records (box length, box). Every box is bound to its position and to N through its
// additional data, so records cannot be moved, dropped or cut off without the
// container reading as altered. A container holds at least one record: nothing else in
// it is sealed.
struct ProtectedPayload {
    struct Entry {
        // The file's path relative to the project folder, for example "schema/schema.json".
        QString name;
        QByteArray data;

        Entry() = default;
        Entry(QString entryName, QByteArray entryData) : name(std::move(entryName)), data(std::move(entryData)) {}
        // An entry holding the text's UTF-8 bytes.
        static Entry withSource(QString name, const QString &source);

        // The data as UTF-8; bytes that are not UTF-8 become replacement characters.
        QString source() const;

        bool operator==(const Entry &) const = default;
    };

    QList<Entry> entries;

    ProtectedPayload() = default;
    explicit ProtectedPayload(QList<Entry> payloadEntries) : entries(std::move(payloadEntries)) {}

    static const QByteArray &magic();
    static constexpr quint32 version = 2;

    // Seals the entries, sorted by name, for the bundle identifier and replaces the file
    // at the path in one step; on failure an earlier file there is left as it was.
    void write(const QString &path, const QString &bundleIdentifier) const;
    // The entries in file order. A file that cannot be read fails with the missing-code
    // sentence; anything wrong inside it with the altered-code sentence, and nothing is kept.
    static ProtectedPayload read(const QString &path, const QString &bundleIdentifier);

    // The data of the first entry with exactly this name.
    std::optional<QByteArray> data(const QString &name) const;
    std::optional<QString> source(const QString &name) const;

    bool operator==(const ProtectedPayload &) const = default;
};

} // namespace brevastol
