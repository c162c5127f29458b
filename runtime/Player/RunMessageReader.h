#pragma once

#include "Player/RunMessage.h"

#include <QByteArray>
#include <QList>

namespace brevastol {

// Turns a child's standard output, as it arrives in pieces through a pipe, into run
// messages. A line is only decoded once its line feed is there, so a message split across
// two reads is never taken for two broken ones.
class RunMessageReader {
public:
    // The messages of every line completed by `bytes`; empty lines are skipped.
    QList<RunMessage> read(const QByteArray &bytes);
    // The child has ended: the unfinished last line, when there is one, as a message.
    QList<RunMessage> finish();

private:
    QByteArray m_pending;
};

} // namespace brevastol
