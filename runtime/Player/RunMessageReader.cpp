/*
 * Cuts a byte stream into lines at each line feed and decodes them, holding the unfinished tail in
 * m_pending between calls until more bytes or the end arrive.
 */
#include "Player/RunMessageReader.h"

namespace brevastol {

namespace {

void appendDecoded(QList<RunMessage> &messages, const QByteArray &line)
{
    if (!line.isEmpty())
        messages.append(RunMessage::decode(QString::fromUtf8(line)));
}

} // namespace

QList<RunMessage> RunMessageReader::read(const QByteArray &bytes)
{
    m_pending += bytes;
    QList<RunMessage> messages;
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        appendDecoded(messages, m_pending.mid(start, end - start));
        start = end + 1;
    }
    // Removed once, after the loop: with "a\nb" pending, start is 2 and "b" stays.
    m_pending.remove(0, start);
    return messages;
}

QList<RunMessage> RunMessageReader::finish()
{
    QList<RunMessage> messages;
    appendDecoded(messages, m_pending);
    m_pending.clear();
    return messages;
}

} // namespace brevastol
