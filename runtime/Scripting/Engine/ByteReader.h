#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace brevastol {

// A cursor over bytes that never reads past their end: every take either gives what
// was asked for and moves on, or gives nothing and stays where it was. The bytes are
// not copied, so they must outlive the reader and whatever it hands out.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : m_bytes(bytes) {}

    qint64 position() const { return m_position; }
    qint64 remaining() const { return m_bytes.size() - m_position; }

    std::optional<quint32> takeBigEndianUInt32();
    std::optional<QByteArrayView> take(qint64 count);

private:
    QByteArrayView m_bytes;
    qint64 m_position = 0;
};

} // namespace brevastol
