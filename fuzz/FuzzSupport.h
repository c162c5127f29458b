#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

// What every fuzz target shares. A target defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
//
// and hands the input to the reader inside brevastol::fuzz::run, calling it exactly as the
// product does. A BrevastolError is the reader's proper answer to a bad input; any other
// exception, a crash, a leak, a hang or undefined behaviour is a finding.
namespace brevastol::fuzz {

// Runs the reader. A BrevastolError must carry a sentence; anything else that escapes
// stops the run with a report.
void run(const std::function<void()> &read);

// A property that must hold for every input the reader accepted; stops the run otherwise.
void expect(bool holds, const char *what);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Takes choices off the front of an input, so one input can pick options and carry the
// text the reader sees. Past the end every choice is 0.
class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte()
    {
        if (m_position >= m_size)
            return 0;
        return m_data[m_position++];
    }
    // One of `count` choices.
    size_t choice(size_t count) { return count == 0 ? 0 : byte() % count; }
    // The bytes up to the next zero byte (which is dropped), or all that are left.
    QByteArray part()
    {
        const size_t start = m_position;
        while (m_position < m_size && m_data[m_position] != 0)
            ++m_position;
        QByteArray result(reinterpret_cast<const char *>(m_data + start), qsizetype(m_position - start));
        if (m_position < m_size)
            ++m_position;
        return result;
    }
    QByteArray rest()
    {
        QByteArray result(reinterpret_cast<const char *>(m_data + m_position), qsizetype(m_size - m_position));
        m_position = m_size;
        return result;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

} // namespace brevastol::fuzz
