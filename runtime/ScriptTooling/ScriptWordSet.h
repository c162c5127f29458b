#pragma once

#include "ScriptTooling/ScriptPattern.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// Finds whole words of a few fixed lists in a script, the way the pattern
// "\b(?:(a|b|…)|(c|d|…)|…)\b" finds them, in one pass over the text without the
// regular-expression engine: colouring a long script at every keystroke cannot afford
// the engine trying every alternative at every position. Each list is a group of the
// matches, numbered from 1. The words are lower-case ASCII letters; word boundaries
// follow the engine's rule (a word character is a letter, mark, decimal digit or
// connector; combining marks and format characters never make a boundary).
class ScriptWordSet {
public:
    explicit ScriptWordSet(const QList<QStringList> &groups);

    QList<ScriptPattern::Match> matches(const QString &text) const;

private:
    QHash<QString, int> m_groupOf;
    int m_groups = 0;
    qsizetype m_longest = 0;
};

} // namespace brevastol
