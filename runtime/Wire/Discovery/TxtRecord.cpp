/*
 * Holds the entries of a DNS-SD TXT record and converts them to and from the wire form, a run of
 * strings each led by a length byte. set() is strict and reports an entry it refuses, while both
 * reading paths go through addReceived(), which skips what it cannot use. Keys are compared
 * without regard to case. fitUtf8() stands apart and shortens text for callers with a byte limit.
 */
#include "Wire/Discovery/TxtRecord.h"

#include <QTextBoundaryFinder>

namespace brevastol {

namespace {

bool sameKey(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TxtRecord::isValidKey(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    for (const char c : key) {
        if (c < 0x20 || c > 0x7E || c == '=')
            return false;
    }
    return true;
}

bool TxtRecord::set(const QByteArray &key, const QByteArray &value)
{
    if (!isValidKey(key) || key.size() + 1 + value.size() > entryLimit)
        return false;
    // Replacing in place keeps the entry's position, so setting a key twice neither duplicates it
    // nor changes the order of the output.
    for (Entry &entry : m_entries) {
        if (sameKey(entry.key, key)) {
            entry = Entry{key, value};
            return true;
        }
    }
    m_entries.append(Entry{key, value});
    return true;
}

std::optional<QByteArray> TxtRecord::value(const QByteArray &key) const
{
    for (const Entry &entry : m_entries) {
        // A key received without “=” is present with an empty value; nullopt is kept for a key
        // that is absent.
        if (sameKey(entry.key, key))
            return entry.value.value_or(QByteArray());
    }
    return std::nullopt;
}

std::optional<QString> TxtRecord::text(const QByteArray &key) const
{
    const auto bytes = value(key);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

QByteArray TxtRecord::bytes() const
{
    // A TXT record may not be empty, so no entries become one zero-length string; reading it back
    // adds nothing, as addReceived() drops it.
    if (m_entries.isEmpty())
        return QByteArray(1, '\0');
    QByteArray out;
    for (const Entry &entry : m_entries) {
        QByteArray string = entry.key;
        if (entry.value)
            string += '=' + *entry.value;
        out += char(quint8(string.size()));
        out += string;
    }
    return out;
}

void TxtRecord::addReceived(const QByteArray &string)
{
    const qsizetype equals = string.indexOf('=');
    const QByteArray key = equals < 0 ? string : string.left(equals);
    if (key.isEmpty())
        return;
    // The first entry of a key counts; later ones are ignored, as DNS-SD readers do.
    for (const Entry &entry : m_entries) {
        if (sameKey(entry.key, key))
            return;
    }
    m_entries.append(Entry{key, equals < 0 ? std::nullopt : std::optional<QByteArray>(string.mid(equals + 1))});
}

TxtRecord TxtRecord::fromBytes(const QByteArray &bytes)
{
    TxtRecord record;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = quint8(bytes.at(at));
        ++at;
        // A length that runs past the end stops the reading; the entries read before it stay.
        if (at + length > bytes.size())
            break;
        record.addReceived(bytes.mid(at, length));
        at += length;
    }
    return record;
}

TxtRecord TxtRecord::fromStrings(const QList<QByteArray> &strings)
{
    TxtRecord record;
    for (const QByteArray &string : strings)
        record.addReceived(string.left(entryLimit));
    return record;
}

QByteArray TxtRecord::fitUtf8(const QString &text, int maxBytes)
{
    const QByteArray whole = text.toUtf8();
    if (whole.size() <= maxBytes)
        return whole;
    // Cut between characters as people see them, so that an accent or the second half
    // of a composed emoji is never left dangling.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Boundaries count UTF-16 units and the limit counts bytes, so both are tracked. “Café” with a
    // limit of 4: “Caf” takes 3 bytes, “é” makes it 5, and “Caf” is returned.
    qsizetype lastFitting = 0;
    qsizetype bytesSoFar = 0;
    qsizetype previous = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype boundary = finder.position();
        bytesSoFar += QStringView(text).mid(previous, boundary - previous).toUtf8().size();
        if (bytesSoFar > maxBytes)
            break;
        lastFitting = boundary;
        previous = boundary;
    }
    return text.left(lastFitting).toUtf8();
}

} // namespace brevastol
