#pragma once

#include "ScriptTooling/TextRange.h"

#include <QString>
#include <optional>

namespace brevastol {

// What the code editor does of its own when a key is typed: a new line keeps the line's
// indentation (and adds a level after "{"), brackets and quotes come in pairs, a typed
// closer steps over the one already there, and the word being typed is the range that
// completion replaces. Pure functions of the text and the selection; the editor applies
// the answer through its text cursor, so undo holds it. Positions count UTF-16 units.
class ScriptTyping {
public:
    ScriptTyping() = delete;

    // A replacement and where the selection lands after it.
    struct Edit {
        // What is replaced; an empty range inserts, an empty range with no text only moves.
        TextRange replaced;
        QString text;
        TextRange selection;

        bool operator==(const Edit &) const = default;
    };

    // Return: the selection becomes a line feed, the indentation of the line the
    // selection starts on, and four more spaces when that line ends in "{".
    static Edit newline(const QString &text, TextRange selection);

    // A typed string over the selection: the pairing's own edit, or nothing when the text
    // is to be typed as usual. Only one typed character can match.
    static std::optional<Edit> paired(const QString &text, TextRange selection, const QString &typed);

    // The identifier that ends at the caret, which an accepted suggestion replaces: empty at
    // the caret when none ends there. A non-empty selection is its own range.
    static TextRange completionRange(const QString &text, TextRange selection);
    // Letters, marks and digits of any script, "_" and "$".
    static bool isIdentifierCharacter(char32_t character);

    // Whether typing the text asks for fresh suggestions: one identifier character or ".",
    // or one of "(", "," and ")" (for the call's signature).
    static bool refreshesCompletion(const QString &typed);
};

} // namespace brevastol
