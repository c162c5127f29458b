/*
 * Works out what a key should do from the text and selection as they are before it takes effect.
 * newline() and paired() answer with an Edit for the caller to apply, while completionRange() and
 * refreshesCompletion() serve the suggestions. Pairing and the completion range share
 * isIdentifierCharacter() as their idea of a word.
 */
#include "scripteditor/ScriptTyping.h"

#include <QChar>
#include <QList>

namespace brevastol {

namespace {

// The two strings run in parallel: an opener's index here is its closer's index below. The quotes
// stand in both, each closing itself.
const QString openers = QStringLiteral("([{\"'");
const QString closersOfOpeners = QStringLiteral(")]}\"'");

bool isQuote(QChar character)
{
    return character == u'"' || character == u'\'';
}

bool isLetterMarkOrNumber(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

} // namespace

ScriptTyping::Edit ScriptTyping::newline(const QString &text, TextRange selection)
{
    const qsizetype at = std::clamp<qsizetype>(selection.location, 0, text.size());
    // On the first line lastIndexOf() gives -1, which the +1 turns into 0. Position 0 is handled
    // apart because a start of -1 would make Qt search from the end of the text.
    const qsizetype lineStart = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', at);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
    qsizetype indentation = 0;
    while (indentation < line.size() && (line[indentation] == u' ' || line[indentation] == u'\t'))
        ++indentation;
    QString inserted = QStringLiteral("\n") + line.first(indentation).toString();
    // The whole line is tested, not just the part before the caret, and blanks after the brace are
    // ignored. At the end of a line indented by 4 and ending in "{", a line feed and 8 spaces go
    // in, and the caret moves on by 9.
    if (line.trimmed().endsWith(u'{'))
        inserted += QStringLiteral("    ");
    const TextRange replaced{at, std::min(selection.length, text.size() - at)};
    return {replaced, inserted, {at + inserted.size(), 0}};
}

std::optional<ScriptTyping::Edit> ScriptTyping::paired(const QString &text, TextRange selection, const QString &typed)
{
    if (typed.size() != 1 || selection.location < 0 || selection.end() > text.size())
        return std::nullopt;
    const QChar character = typed.front();
    const qsizetype opener = openers.indexOf(character);
    const qsizetype at = selection.location;
    if (selection.length > 0) {
        if (opener < 0)
            return std::nullopt;
        // Typing "(" over a selected abc gives (abc), with abc still selected, so a second opener
        // wraps it again.
        const QString wrapped = character + text.mid(at, selection.length) + closersOfOpeners[opener];
        return Edit{selection, wrapped, {at + 1, selection.length}};
    }
    // Must come before the opener tests, since a quote is both: typed in front of the same quote,
    // it steps over it instead of adding a pair.
    if (closersOfOpeners.contains(character) && at < text.size() && text[at] == character)
        return Edit{{at, 0}, QString(), {at + 1, 0}};
    if (opener < 0)
        return std::nullopt;
    // No closer in front of a word: the bracket is likely to enclose it once typed on.
    if (at < text.size() && isIdentifierCharacter(text[at].unicode()))
        return std::nullopt;
    // An apostrophe inside a word of prose stays single.
    if (isQuote(character) && at > 0 && isLetterMarkOrNumber(text[at - 1].unicode()))
        return std::nullopt;
    return Edit{{at, 0}, QString(character) + closersOfOpeners[opener], {at + 1, 0}};
}

TextRange ScriptTyping::completionRange(const QString &text, TextRange selection)
{
    if (selection.length > 0 || selection.location > text.size())
        return selection;
    const qsizetype caret = std::max<qsizetype>(selection.location, 0);
    qsizetype start = caret;
    while (start > 0) {
        const QChar unit = text[start - 1];
        // The walk goes unit by unit, so a character made of two surrogates ends the word.
        if (unit.isSurrogate() || !isIdentifierCharacter(unit.unicode()))
            break;
        --start;
    }
    return {start, caret - start};
}

bool ScriptTyping::isIdentifierCharacter(char32_t character)
{
    return character == U'_' || character == U'$' || isLetterMarkOrNumber(character);
}

bool ScriptTyping::refreshesCompletion(const QString &typed)
{
    if (typed == u"." || typed == u"(" || typed == u"," || typed == u")")
        return true;
    // Whole code points are compared, so a letter stored as two surrogates counts as one. An "e"
    // with a combining accent passes the loop below; "ab" does not.
    const QList<uint> scalars = typed.toUcs4();
    if (scalars.isEmpty())
        return false;
    // One character, which may be a letter with its combining marks.
    if (!isLetterMarkOrNumber(scalars.front()) && scalars.front() != U'_' && scalars.front() != U'$')
        return false;
    for (qsizetype at = 1; at < scalars.size(); ++at) {
        const QChar::Category category = QChar::category(char32_t(scalars[at]));
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            return false;
    }
    return true;
}

} // namespace brevastol
