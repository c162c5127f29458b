/*
 * Moves a position through a byte view, with take() doing the bounds check for the integer reader
 * as well.
 */
#include "Scripting/Engine/ByteReader.h"

#include <QtEndian>

namespace brevastol {

std::optional<quint32> ByteReader::takeBigEndianUInt32()
{
    const std::optional<QByteArrayView> bytes = take(4);
    if (!bytes)
        return std::nullopt;
    return qFromBigEndian<quint32>(bytes->data());
}

std::optional<QByteArrayView> ByteReader::take(qint64 count)
{
    // Taking exactly what remains is allowed, and zero gives an empty slice.
    if (count < 0 || count > remaining())
        return std::nullopt;
    const QByteArrayView slice = m_bytes.sliced(m_position, count);
    m_position += count;
    return slice;
}

} // namespace brevastol
