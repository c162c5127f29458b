#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The TXT record of a DNS-SD service: "key=value" entries in order, each entry at most
// 255 bytes, keys printable ASCII without "=" and compared without regard to case.
class TxtRecord {
public:
    struct Entry {
        QByteArray key;
        // None for an entry that is a key alone, without "=".
        std::optional<QByteArray> value;

        bool operator==(const Entry &) const = default;
    };

    static constexpr int entryLimit = 255;

    // Appends key=value, replacing an earlier entry of the same key in its place.
    // False, and nothing changes, for an invalid key or an entry over the limit.
    bool set(const QByteArray &key, const QByteArray &value);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The first entry of the key; a key alone gives an empty value.
    std::optional<QByteArray> value(const QByteArray &key) const;
    // The same as text, invalid UTF-8 replaced.
    std::optional<QString> text(const QByteArray &key) const;

    // Each entry as its length byte and its bytes; an empty record is one zero byte.
    QByteArray bytes() const;
    // Reads that form. Entries that are empty or have an empty key are passed over, and
    // an entry whose length runs past the end ends the reading: what a sender got wrong
    // never hides the entries before it.
    static TxtRecord fromBytes(const QByteArray &bytes);
    // Entries one string each, as service discovery libraries hand them over.
    static TxtRecord fromStrings(const QList<QByteArray> &strings);

    // The UTF-8 bytes of the text, cut after the last whole character that fits in
    // maxBytes, so that a long name stays readable when it has to be shortened.
    static QByteArray fitUtf8(const QString &text, int maxBytes);

    static bool isValidKey(const QByteArray &key);

    bool operator==(const TxtRecord &) const = default;

private:
    void addReceived(const QByteArray &string);

    QList<Entry> m_entries;
};

} // namespace brevastol
