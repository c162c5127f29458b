/*
 * Turns text into a yes, a no or no answer by trimming and lower-casing it, then looking it up in
 * two fixed word sets.
 */
#include "Transfer/Formats/BooleanParsing.h"

#include "Support/DateParsing.h"

namespace brevastol {

const QSet<QString> &BooleanParsing::yes()
{
    static const QSet<QString> words{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),
                                     QStringLiteral("1"),    QStringLiteral("ja"),  QStringLiteral("j"),
                                     QStringLiteral("x"),    QStringLiteral("wahr")};
    return words;
}

const QSet<QString> &BooleanParsing::no()
{
    static const QSet<QString> words{QStringLiteral("false"), QStringLiteral("no"),   QStringLiteral("n"),
                                     QStringLiteral("0"),     QStringLiteral("nein"), QString(),
                                     QStringLiteral("falsch")};
    return words;
}

std::optional<bool> BooleanParsing::parse(const QString &text)
{
    // The sets hold lower-case words, so a new word must be lower case too: “ JA ” becomes “ja”
    // and counts as yes.
    const QString word = DateParsing::trimmedOfBlanks(text).toLower();
    if (yes().contains(word))
        return true;
    if (no().contains(word))
        return false;
    // An unknown word is kept apart from no, so the caller can refuse it.
    return std::nullopt;
}

} // namespace brevastol
