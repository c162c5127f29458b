#include "ScriptTooling/ScriptWordSet.h"

#include "ScriptTooling/ScriptScan.h"

#include <algorithm>

namespace brevastol {

namespace {

bool isLowerAscii(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}

} // namespace

ScriptWordSet::ScriptWordSet(const QList<QStringList> &groups) : m_groups(int(groups.size()))
{
    for (int group = 0; group < groups.size(); ++group) {
        for (const QString &word : groups.at(group)) {
            m_groupOf.insert(word, group + 1);
            m_longest = std::max(m_longest, word.size());
        }
    }
}

QList<ScriptPattern::Match> ScriptWordSet::matches(const QString &text) const
{
    QList<ScriptPattern::Match> found;
    const qsizetype length = text.size();
    // Whether the last character that is not looked through was a word character.
    bool afterWord = false;
    qsizetype at = 0;
    while (at < length) {
        if (!afterWord && isLowerAscii(text.at(at))) {
            qsizetype end = at + 1;
            while (end < length && isLowerAscii(text.at(end)))
                ++end;
            bool boundary = true;
            if (end < length) {
                qsizetype width = 1;
                const char32_t next = ScriptScan::codePointAt(text, end, &width);
                boundary = !ScriptScan::isTransparent(next) && !ScriptScan::isWordCharacter(next);
            }
            if (boundary && end - at <= m_longest) {
                const auto group = m_groupOf.constFind(QStringView(text).sliced(at, end - at).toString());
                if (group != m_groupOf.cend()) {
                    ScriptPattern::Match match;
                    match.groups.fill(TextRange{-1, 0}, m_groups + 1);
                    match.groups[0] = TextRange{at, end - at};
                    match.groups[*group] = TextRange{at, end - at};
                    found.append(match);
                }
            }
            afterWord = true;
            at = end;
            continue;
        }
        qsizetype width = 1;
        const char32_t c = ScriptScan::codePointAt(text, at, &width);
        if (!ScriptScan::isTransparent(c))
            afterWord = ScriptScan::isWordCharacter(c);
        at += width;
    }
    return found;
}

} // namespace brevastol
