/*
 * Turns rows into tab-separated text and keystrokes into a search prefix with a starting row. The
 * typed text is returned with each keystroke so that the caller can pass it back with the next
 * one.
 */
#include "FormModel/Lists/ListKeyboard.h"

namespace brevastol {

namespace {

QString cleaned(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString line(const QStringList &cells)
{
    QStringList parts;
    parts.reserve(cells.size());
    for (const QString &cell : cells)
        parts.append(cleaned(cell));
    return parts.join(QLatin1Char('\t'));
}

} // namespace

QString ListKeyboard::tabSeparated(const QStringList &titles, const QList<QStringList> &rows)
{
    if (titles.isEmpty())
        return QString();
    QStringList lines{line(titles)};
    for (const QStringList &row : rows)
        lines.append(line(row));
    return lines.join(QLatin1Char('\n'));
}

ListKeyboard::Typing ListKeyboard::typing(const QString &key, const QString &typedBefore, qsizetype selectedRow)
{
    const QString typed = typedBefore + key;
    const QString lower = typed.toLower();
    // A single letter does not count as repeated. Case is ignored, so "Aa" steps on like "aa".
    bool repeated = lower.size() > 1;
    for (const QChar character : lower)
        repeated = repeated && character == lower.front();
    if (repeated)
        return {typed.left(1), selectedRow, typed};
    // Stepping back one row makes the search include the selected row: with row 4 selected, "ab"
    // searches after row 3, while "a" or "aa" searches after row 4.
    return {typed, typed.size() == 1 ? selectedRow : selectedRow - 1, typed};
}

} // namespace brevastol
