#pragma once

#include "ScriptTooling/ScriptPattern.h"

#include <QList>
#include <QString>

namespace brevastol {

// Hand-written scans of a script for the few shapes the script tools look for on every
// keystroke and in every script of a project, where the regular-expression engine would
// try each position of the text in turn. Each finds exactly what the pattern it names
// finds (with the engine's notion of a word character), and is tested against it.
class ScriptScan {
public:
    ScriptScan() = delete;

    // A letter, mark, decimal digit or connector, or a zero-width (non-)joiner: what "\w"
    // takes for a word character.
    static bool isWordCharacter(char32_t c);
    // A combining mark or format character, which a word boundary looks through.
    static bool isTransparent(char32_t c);
    // The code point at the position, and how many UTF-16 units it takes.
    static char32_t codePointAt(const QString &text, qsizetype at, qsizetype *width);
    // The code point that ends just before the position.
    static char32_t codePointBefore(const QString &text, qsizetype at);

    // "name.member" where the name stands after neither a word character nor a dot: what
    // "(?<![\w.])([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)" finds, groups included.
    static QList<ScriptPattern::Match> memberUses(const QString &text);
};

} // namespace brevastol
