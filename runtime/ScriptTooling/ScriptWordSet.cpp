/*
 * Finds listed words in a text by cutting it into runs of lower-case ASCII letters and looking up
 * each complete run in a hash. The constructor records each word's group number and the greatest
 * word length; matches then walks the text once, carrying along whether the last character that
 * counts was a word character. That flag decides whether a run may begin, and the code point after
 * the run decides whether it may end.
 */
#include "ScriptTooling/ScriptWordSet.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace brevastol {

namespace {

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == 0x200C || c == 0x200D || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    const int32_t category = U_MASK(u_charType(UChar32(c)));
    return (category & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

// A character a word boundary looks through.
bool isTransparent(char32_t c)
{
    return c >= 0x80
           && (u_hasBinaryProperty(UChar32(c), UCHAR_GRAPHEME_EXTEND) || u_charType(UChar32(c)) == U_FORMAT_CHAR);
}

bool isLowerAscii(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}

char32_t codePointAt(const QString &text, qsizetype at, qsizetype *width)
{
    const QChar unit = text.at(at);
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(unit, text.at(at + 1));
    }
    *width = 1;
    return unit.unicode();
}

} // namespace

ScriptWordSet::ScriptWordSet(const QList<QStringList> &groups) : m_groups(int(groups.size()))
{
    for (int group = 0; group < groups.size(); ++group) {
        for (const QString &word : groups.at(group)) {
            // Group 0 is reserved for the whole match, hence the one added. A word found in two
            // lists belongs to the later one.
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
            // A run that reaches the end of the text needs no further check. Otherwise "let"
            // followed by a digit, a capital letter or a combining accent is not a whole word.
            bool boundary = true;
            if (end < length) {
                qsizetype width = 1;
                const char32_t next = codePointAt(text, end, &width);
                boundary = !isTransparent(next) && !isWordCharacter(next);
            }
            // Runs longer than the longest listed word skip the lookup and the string it needs.
            if (boundary && end - at <= m_longest) {
                const auto group = m_groupOf.constFind(QStringView(text).sliced(at, end - at).toString());
                if (group != m_groupOf.cend()) {
                    ScriptPattern::Match match;
                    // Groups that took no part keep location -1. With two lists and a word of the
                    // second, group 1 stays {-1, 0} while groups 0 and 2 hold the word's range.
                    match.groups.fill(TextRange{-1, 0}, m_groups + 1);
                    match.groups[0] = TextRange{at, end - at};
                    match.groups[*group] = TextRange{at, end - at};
                    found.append(match);
                }
            }
            // Set for unlisted runs as well: in "let2go" the 2 keeps the flag true, so "go" is not
            // tried as a word.
            afterWord = true;
            at = end;
            continue;
        }
        qsizetype width = 1;
        const char32_t c = codePointAt(text, at, &width);
        // This test has to come first, because a combining mark also passes isWordCharacter. After
        // a space it must leave the flag false.
        if (!isTransparent(c))
            afterWord = isWordCharacter(c);
        at += width;
    }
    return found;
}

} // namespace brevastol
