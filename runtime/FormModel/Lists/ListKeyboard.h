#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// What a list makes of the keyboard apart from its table: rows copied as text, and
// typing the start of a row's text to select it.
namespace ListKeyboard {

// One keystroke of type-to-select.
struct Typing {
    // What the searched column's text must start with.
    QString prefix;
    // The row after which the search starts (−1: from the top).
    qsizetype after = -1;
    // Everything typed so far, this keystroke included.
    QString typed;
    bool operator==(const Typing &) const = default;
};

// The titles, then one line per row, cells separated by tabs and lines by line feeds,
// with no line feed at the end. Tabs, line feeds and carriage returns inside a title or
// cell become spaces; nothing is quoted. No titles: the empty text.
QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows);

// The key typed after what was typed before, with the selected row (−1: none). One
// letter pressed again and again steps through the rows that start with it; a longer
// prefix is searched from the selected row itself, so the selection stays while it
// still matches.
Typing typing(const QString &key, const QString &typedBefore, qsizetype selectedRow);

// More than this many seconds between two keys starts a new search.
constexpr double typingPause = 1.5;

} // namespace ListKeyboard

} // namespace brevastol
