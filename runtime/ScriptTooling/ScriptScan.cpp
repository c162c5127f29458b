/*
 * Finds "name.member" pairs in one forward pass over the text and supplies the character tests and
 * code point readers for such scans. memberUses reads names unit by unit as plain ASCII, but
 * judges the character in front of a name as a whole code point with the wider Unicode test. That
 * is why two notions of a word character live side by side here: the narrow one decides what a
 * name is made of, the wide one where it may begin.
 */
#include "ScriptTooling/ScriptScan.h"

#include <unicode/uchar.h>

namespace brevastol {

namespace {

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

} // namespace

bool ScriptScan::isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == 0x200C || c == 0x200D || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    // U_MASK turns the category into a single bit, so marks, decimal digits and connectors are
    // tested with one AND.
    const int32_t category = U_MASK(u_charType(UChar32(c)));
    return (category & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool ScriptScan::isTransparent(char32_t c)
{
    return c >= 0x80
           && (u_hasBinaryProperty(UChar32(c), UCHAR_GRAPHEME_EXTEND) || u_charType(UChar32(c)) == U_FORMAT_CHAR);
}

char32_t ScriptScan::codePointAt(const QString &text, qsizetype at, qsizetype *width)
{
    // The position must lie inside the text. A surrogate without its partner is returned as its
    // own value with width 1, so a caller that advances by the width still moves on.
    const QChar unit = text.at(at);
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(unit, text.at(at + 1));
    }
    *width = 1;
    return unit.unicode();
}

char32_t ScriptScan::codePointBefore(const QString &text, qsizetype at)
{
    // Needs a position of at least 1; the pair check looks two units back and so asks for at least
    // 2.
    const QChar unit = text.at(at - 1);
    if (unit.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), unit);
    return unit.unicode();
}

QList<ScriptPattern::Match> ScriptScan::memberUses(const QString &text)
{
    QList<ScriptPattern::Match> found;
    const qsizetype length = text.size();
    qsizetype at = 0;
    while (at < length) {
        if (!isNameStart(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype nameEnd = at + 1;
        while (nameEnd < length && isNamePart(text.at(nameEnd)))
            ++nameEnd;
        bool free = true;
        if (at > 0) {
            // In "éa.b" the name a is not free, because é is a word character although it cannot
            // be part of a name here.
            const char32_t before = codePointBefore(text, at);
            free = before != '.' && !isWordCharacter(before);
        }
        if (free && nameEnd + 1 < length && text.at(nameEnd) == QLatin1Char('.') && isNameStart(text.at(nameEnd + 1))) {
            qsizetype memberEnd = nameEnd + 2;
            while (memberEnd < length && isNamePart(text.at(memberEnd)))
                ++memberEnd;
            ScriptPattern::Match match;
            // "db.open(" gives the whole {0, 7}, the name {0, 2} and the member {3, 4}.
            match.groups = {TextRange{at, memberEnd - at}, TextRange{at, nameEnd - at},
                            TextRange{nameEnd + 1, memberEnd - nameEnd - 1}};
            found.append(match);
            // Resuming after the member means "a.b.c" gives only a.b: c then stands after a dot
            // and is not free.
            at = memberEnd;
            continue;
        }
        // No later place inside the name can begin a use: it stands after a word character.
        at = nameEnd;
    }
    return found;
}

} // namespace brevastol
