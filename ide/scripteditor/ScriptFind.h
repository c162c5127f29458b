#pragma once

#include "ScriptTooling/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// Finding a text in a script, as the find bar of the script editor does it: every place
// that holds it, ignoring case, and which of those places to go to next. Ranges count
// UTF-16 units of the script, as the editor's selection does. A pure function of its
// arguments.
class ScriptFind {
public:
    ScriptFind() = delete;

    // The places that hold the needle, in text order and never overlapping; none for an
    // empty needle. A match is as long as the needle, since case is compared one unit at
    // a time.
    static QList<TextRange> matches(const QString &text, const QString &needle);

    // The index of the match to go to from a selection: forwards, the first that begins
    // at or after `from`; backwards, the last that ends at or before it; around the end of
    // the text when there is none on that side. None without matches.
    static std::optional<qsizetype> next(const QList<TextRange> &matches, qsizetype from, bool backwards);

    // The index of the match that covers exactly that range, if any.
    static std::optional<qsizetype> indexOf(const QList<TextRange> &matches, TextRange range);

    // What the bar says about the matches: "Not found", "1 of 1", "3 of 12"; nothing while
    // no text is looked for.
    static QString countText(const QString &needle, qsizetype matchCount, std::optional<qsizetype> current);
};

} // namespace brevastol
