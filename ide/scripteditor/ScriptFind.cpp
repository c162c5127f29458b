/*
 * Finds a text in a script and steps through the places found. The list from matches() is what
 * next() and indexOf() work on, and countText() puts an index they return into words; nothing is
 * kept between calls.
 */
#include "scripteditor/ScriptFind.h"

namespace brevastol {

QList<TextRange> ScriptFind::matches(const QString &text, const QString &needle)
{
    QList<TextRange> found;
    if (needle.isEmpty())
        return found;
    // The search resumes after the whole match, so "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
        found.append({at, needle.size()});
    return found;
}

std::optional<qsizetype> ScriptFind::next(const QList<TextRange> &matches, qsizetype from, bool backwards)
{
    if (matches.isEmpty())
        return std::nullopt;
    if (backwards) {
        for (qsizetype index = matches.size() - 1; index >= 0; --index) {
            // A match that only begins before `from` does not count: going back from the start of
            // a selected match skips that match itself.
            if (matches.at(index).end() <= from)
                return index;
        }
        return matches.size() - 1;
    }
    for (qsizetype index = 0; index < matches.size(); ++index) {
        if (matches.at(index).location >= from)
            return index;
    }
    return 0;
}

std::optional<qsizetype> ScriptFind::indexOf(const QList<TextRange> &matches, TextRange range)
{
    const qsizetype index = matches.indexOf(range);
    if (index < 0)
        return std::nullopt;
    return index;
}

QString ScriptFind::countText(const QString &needle, qsizetype matchCount, std::optional<qsizetype> current)
{
    if (needle.isEmpty())
        return {};
    if (matchCount == 0)
        return QStringLiteral("Not found");
    if (!current)
        return QString::number(matchCount) + (matchCount == 1 ? QStringLiteral(" match") : QStringLiteral(" matches"));
    // Indexes count from zero and the bar from one: index 2 among 12 reads "3 of 12".
    return QString::number(*current + 1) + QStringLiteral(" of ") + QString::number(matchCount);
}

} // namespace brevastol
