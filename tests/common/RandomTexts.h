#pragma once

#include <QRandomGenerator>
#include <QStringList>

namespace brevastol::test {

// Texts thrown together from pieces, each of one to `longest` pieces, the same every run
// for a seed: where the words, brackets and blanks a scan looks for meet in ways a tidy
// script never shows them.
inline QStringList randomTexts(const QStringList &pieces, int count, int longest, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList texts;
    texts.reserve(count);
    for (int round = 0; round < count; ++round) {
        QString text;
        const int length = int(random.bounded(1, longest + 1));
        for (int i = 0; i < length; ++i)
            text += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        texts.append(text);
    }
    return texts;
}

} // namespace brevastol::test
