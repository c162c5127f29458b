#include "Wire/Wire.h"

#include "Support/BrevastolError.h"

#include <QStringEncoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace brevastol::Wire {

namespace {

// Positions handed in from outside may be anything; a reader treats one outside the
// message as the message's end.
qsizetype remainingAfter(QByteArrayView message, qsizetype position)
{
    if (position < 0 || position > message.size())
        return 0;
    return message.size() - position;
}

std::uint64_t readFixed(QByteArrayView message, qsizetype &position)
{
    if (remainingAfter(message, position) < 8)
        throwEndsInValue();
    const auto *bytes = reinterpret_cast<const unsigned char *>(message.data() + position);
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    position += 8;
    return value;
}

int varintSize(std::uint64_t value)
{
    int size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char *putVarint(char *out, std::uint64_t value)
{
    while (value >= 0x80) {
        *out++ = char((value & 0x7f) | 0x80);
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

char *putFixed(char *out, std::uint64_t value)
{
    for (int i = 7; i >= 0; --i) {
        out[i] = char(value & 0xff);
        value >>= 8;
    }
    return out + 8;
}

// Appends to a byte buffer through a raw cursor: room is made in doubling steps, and
// what was not written is cut off again at the end. A row set of ten thousand records
// is a hundred thousand small appends, which QByteArray's own checks would dominate.
class Writer {
public:
    explicit Writer(QByteArray &buffer) : m_buffer(buffer), m_used(buffer.size()) {}
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    ~Writer() { m_buffer.resize(m_used); }

    void byte(char value)
    {
        *room(1) = value;
        ++m_used;
    }
    void varint(std::uint64_t value) { m_used = putVarint(room(10), value) - m_buffer.data(); }
    void fixed(std::uint64_t value) { m_used = putFixed(room(8), value) - m_buffer.data(); }
    void counted(QByteArrayView bytes)
    {
        char *out = putVarint(room(10 + bytes.size()), std::uint64_t(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(out, bytes.data(), size_t(bytes.size()));
        m_used = out + bytes.size() - m_buffer.data();
    }
    // The UTF-8 bytes go straight into the buffer behind room for the largest count
    // they could need, and move up when their count takes fewer bytes.
    void text(QStringView text)
    {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype most = encoder.requiredSpace(text.size());
        const int countRoom = varintSize(std::uint64_t(most));
        char *countAt = room(countRoom + most);
        char *textAt = countAt + countRoom;
        const qsizetype length = encoder.appendToBuffer(textAt, text) - textAt;
        const int countBytes = varintSize(std::uint64_t(length));
        if (countBytes != countRoom)
            std::memmove(countAt + countBytes, textAt, size_t(length));
        putVarint(countAt, std::uint64_t(length));
        m_used += countBytes + length;
    }
    void value(const SQLiteValue &value)
    {
        switch (value.kind()) {
        case SQLiteValue::Kind::null:
            byte(0);
            break;
        case SQLiteValue::Kind::integer:
            byte(1);
            fixed(std::uint64_t(value.asInteger()));
            break;
        case SQLiteValue::Kind::real:
            byte(2);
            fixed(std::bit_cast<std::uint64_t>(value.asReal()));
            break;
        case SQLiteValue::Kind::text:
            byte(3);
            text(value.asText());
            break;
        case SQLiteValue::Kind::blob:
            byte(4);
            counted(value.asBlob());
            break;
        }
    }

private:
    char *room(qsizetype bytes)
    {
        // Room already reserved is used first, so writing a value at a time onto one
        // buffer does not reallocate each time.
        const qsizetype needed = m_used + bytes;
        if (needed > m_buffer.size()) {
            const qsizetype capacity = m_buffer.capacity();
            m_buffer.resize(needed <= capacity ? capacity : std::max({needed, capacity * 2, qsizetype(64)}));
        }
        return m_buffer.data() + m_used;
    }

    QByteArray &m_buffer;
    qsizetype m_used;
};

} // namespace

void throwEndsInValue()
{
    throw BrevastolError(QStringLiteral("The connection sent a message that ends in the middle of a value."));
}

void Framer::consume(QByteArrayView received, const Whole &whole)
{
    m_buffer.append(received);
    // Whatever leaves the loop, by a refusal or by an error of the handler, the bytes
    // handed out are dropped and the rest is kept.
    struct Compacting {
        Framer &framer;
        ~Compacting() { framer.compact(); }
    } compacting{*this};

    for (;;) {
        const qsizetype available = m_buffer.size() - m_start;
        if (!m_expected) {
            if (available < 4)
                return;
            const auto *header = reinterpret_cast<const unsigned char *>(m_buffer.constData() + m_start);
            const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16)
                | (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
            if (length > m_largest)
                throw BrevastolError(QStringLiteral("The connection sent a message of %@ bytes, which no Brevastol message is."),
                                     {QString::number(length)});
            m_expected = qint64(length);
            m_start += 4;
            continue;
        }
        if (available < *m_expected)
            return;
        const auto length = qsizetype(*m_expected);
        QByteArray body;
        if (m_start + length == m_buffer.size()) {
            // The body ends the buffer, as a large one usually does: it takes the buffer
            // over instead of being copied out of it.
            body = std::move(m_buffer);
            body.remove(0, m_start);
            m_buffer = QByteArray();
            m_start = 0;
        } else {
            body = QByteArray(m_buffer.constData() + m_start, length);
            m_start += length;
        }
        m_expected.reset();
        whole(body);
    }
}

void Framer::setLargest(qint64 bytes)
{
    m_largest = std::clamp<qint64>(bytes, 0, largestMessage);
}

QByteArrayView Framer::buffer() const
{
    // A pending body's header has been taken off already; it is still part of what was
    // received and not handed out.
    const qsizetype headerBytes = m_expected ? 4 : 0;
    return QByteArrayView(m_buffer).sliced(m_start - headerBytes);
}

void Framer::compact()
{
    // The header of a pending body stays, so buffer() can show it.
    const qsizetype keepFrom = m_expected ? m_start - 4 : m_start;
    if (keepFrom > 0) {
        m_buffer.remove(0, keepFrom);
        m_start -= keepFrom;
    }
}

const char *NotPaired::what() const noexcept
{
    return "The server does not know this device.";
}

TransportFailure::TransportFailure(QString message) : message(std::move(message)), m_what(this->message.toUtf8()) {}

QByteArray frame(QByteArrayView body)
{
    if (quint64(body.size()) > quint64(0xffff'ffffu))
        throw BrevastolError(QStringLiteral("A message of %@ bytes is larger than any Brevastol message may be, so it was not sent."),
                             {QString::number(body.size())});
    const auto length = std::uint32_t(body.size());
    QByteArray result;
    result.reserve(body.size() + 4);
    const char header[4] = {char(length >> 24), char((length >> 16) & 0xff), char((length >> 8) & 0xff),
                            char(length & 0xff)};
    result.append(header, 4);
    result.append(body);
    return result;
}

void checkMessageSize(qint64 bodyBytes)
{
    if (bodyBytes > Framer::largestMessage)
        throw BrevastolError(QStringLiteral("A message of %@ bytes is larger than any Brevastol message may be, so it was not sent."),
                             {QString::number(bodyBytes)});
}

void appendVarint(std::uint64_t value, QByteArray &buffer)
{
    Writer(buffer).varint(value);
}

void appendText(QStringView text, QByteArray &buffer)
{
    Writer(buffer).text(text);
}

std::uint64_t readVarint(QByteArrayView message, qsizetype &position)
{
    if (remainingAfter(message, position) == 0)
        throwEndsInValue();
    std::uint64_t value = 0;
    unsigned shift = 0;
    qsizetype at = position;
    while (at < message.size() && shift <= 63) {
        const auto byte = static_cast<unsigned char>(message[at]);
        ++at;
        // The tenth byte lands at shift 63: only its lowest bit still fits.
        value |= std::uint64_t(byte & 0x7f) << shift;
        shift += 7;
        if (!(byte & 0x80)) {
            position = at;
            return value;
        }
    }
    throwEndsInValue();
}

bool readCountedText(QByteArrayView message, qsizetype &position, QString &text)
{
    qsizetype at = position;
    const std::uint64_t count = readVarint(message, at);
    if (count > std::uint64_t(remainingAfter(message, at)))
        return false;
    // fromUtf8 replaces every invalid sequence with U+FFFD.
    text = QString::fromUtf8(message.sliced(at, qsizetype(count)));
    position = at + qsizetype(count);
    return true;
}

void append(const SQLiteValue &value, QByteArray &buffer)
{
    Writer(buffer).value(value);
}

SQLiteValue readValue(QByteArrayView message, qsizetype &position)
{
    if (remainingAfter(message, position) == 0)
        throwEndsInValue();
    const auto tag = static_cast<unsigned char>(message[position]);
    qsizetype at = position + 1;
    SQLiteValue value;
    switch (tag) {
    case 0:
        break;
    case 1:
        value = SQLiteValue::integer(std::int64_t(readFixed(message, at)));
        break;
    case 2:
        value = SQLiteValue::real(std::bit_cast<double>(readFixed(message, at)));
        break;
    case 3: {
        QString text;
        if (!readCountedText(message, at, text))
            throwEndsInValue();
        value = SQLiteValue::text(std::move(text));
        break;
    }
    case 4: {
        const std::uint64_t count = readVarint(message, at);
        if (count > std::uint64_t(remainingAfter(message, at)))
            throwEndsInValue();
        value = SQLiteValue::blob(message.sliced(at, qsizetype(count)).toByteArray());
        at += qsizetype(count);
        break;
    }
    default:
        throw BrevastolError(QStringLiteral("The connection sent a value tagged %@, which this protocol version does not know."),
                             {QString::number(tag)});
    }
    position = at;
    return value;
}

void appendRows(const QStringList &columns, const QList<SQLiteRow> &rows, QByteArray &buffer)
{
    Writer writer(buffer);
    writer.varint(std::uint64_t(columns.size()));
    for (const QString &column : columns)
        writer.text(column);
    writer.varint(std::uint64_t(rows.size()));
    for (const SQLiteRow &row : rows) {
        for (const SQLiteValue &value : row)
            writer.value(value);
    }
}

QByteArray encodeRows(const QStringList &columns, const QList<SQLiteRow> &rows)
{
    QByteArray buffer;
    appendRows(columns, rows, buffer);
    return buffer;
}

RowSet decodeRows(QByteArrayView message)
{
    qsizetype position = 0;
    return readRows(message, position);
}

RowSet readRows(QByteArrayView message, qsizetype &position)
{
    RowSet result;
    // Nothing is reserved on the counts' word: each name and each value takes at least
    // one byte, so a count the message cannot hold ends when its bytes run out.
    const std::uint64_t columnCount = readVarint(message, position);
    for (std::uint64_t i = 0; i < columnCount; ++i) {
        QString name;
        if (!readCountedText(message, position, name))
            throwEndsInValue();
        result.columns.append(std::move(name));
    }
    const std::uint64_t rowCount = readVarint(message, position);
    // Rows without columns take no bytes, so nothing would bound their number; no
    // writer sends them.
    if (result.columns.isEmpty()) {
        if (rowCount > 0)
            throw BrevastolError(QStringLiteral("The connection sent rows without columns."));
        return result;
    }
    const qsizetype width = result.columns.size();
    for (std::uint64_t r = 0; r < rowCount; ++r) {
        SQLiteRow row;
        row.reserve(width);
        for (qsizetype c = 0; c < width; ++c)
            row.append(readValue(message, position));
        result.rows.append(std::move(row));
    }
    return result;
}

} // namespace brevastol::Wire
