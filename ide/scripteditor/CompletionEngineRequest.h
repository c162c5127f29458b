#pragma once

#include "scripteditor/CompletionEngine.h"

#include "ScriptTooling/ScriptPattern.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// What one completion request learns about its script while it types names. Every text a
// request looks at is the start of its script (up to some position), so the places where
// a declaration or a for … of loop can begin are found once for the whole script, and the
// type of each declaration is worked out once: a chain of a thousand declarations, each
// built on the one before, is typed in one pass instead of searching the script again
// for every link of every chain.
struct CompletionEngine::Request {
    // One place where a declaration (or a loop) begins, and what its pattern matches there
    // when the whole script is read.
    struct Candidate {
        qsizetype start = 0;
        ScriptPattern::Match whole;
    };

    explicit Request(const QString &text, bool scanning = false) : text(text), scanning(scanning) {}

    const QString &text;
    // Search the text up to the cursor for every name, as the plain reading does.
    bool scanning = false;

    // By declared name, in text order.
    const QList<Candidate> &declarations(const QString &name);
    const QList<Candidate> &loops(const QString &name);
    // The type a declaration or loop found whole in the script gives its name, by where it begins.
    QHash<qsizetype, std::optional<PathType>> declarationTypes;
    QHash<qsizetype, std::optional<PathType>> loopTypes;

    // The last match of a name's declaration (or loop) in the text up to the cursor, as a
    // search of that text alone would find it; whole tells whether it is the one the whole
    // script has there, so its type may be remembered.
    struct Found {
        ScriptPattern::Match match;
        bool whole = true;
    };
    std::optional<Found> last(const QList<Candidate> &candidates, const ScriptPattern &pattern, qsizetype cursor) const;

    // The declaration and loop patterns with the name left open; they match where the
    // pattern written for a name matches, and capture that name first.
    static const ScriptPattern &anyDeclaration();
    static const ScriptPattern &anyLoop();
    // Names a declaration can be found for by the index: a name of letters, numbers, "_"
    // and "$", which no blank or "=" can be part of.
    static bool isPlainName(const QString &name);
    // Blanks (the Unicode space separators) and tabs taken off both ends.
    static QString trimmedBlanks(QStringView text);

private:
    void index();
    bool m_indexed = false;
    QHash<QString, QList<Candidate>> m_declarations;
    QHash<QString, QList<Candidate>> m_loops;
};

} // namespace brevastol
