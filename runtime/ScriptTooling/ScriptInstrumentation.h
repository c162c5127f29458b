#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// Rewrites a script so that the debugger can stop in it: every line on which a
// statement begins gets, at its start, a call of the probe function with the script's
// file, the line and a function that evaluates an expression in that line's scope.
// Nothing else of the script changes, and it keeps its lines, so the engine's line
// numbers stay those of the editor.
//
// A light scanner, not a parser: it follows comments, quoted texts, template literals,
// regular-expression literals and the nesting of brackets one line at a time, and it
// gives a line a probe only where a statement certainly begins. Where it cannot be sure
// (a line that may continue the one before, an unbraced body of if, else, for, while or
// do, a label's statement, the inside of an object literal or class body) it leaves the
// line alone: a missing breakpoint is better than a script that does something else.
class ScriptInstrumentation {
public:
    ScriptInstrumentation() = delete;

    // The global native function every probe calls.
    static QString probeName();
    // Written at each probe so that its direct eval sees that place's local variables:
    // the value of an expression, or (unless quiet) "⚠ " and the error's message.
    static QString scopeReader();

    struct Result {
        // The input lines, each unchanged or with a probe in front, joined with line feeds.
        QString source;
        // The 1-based lines that received a probe: the only lines a breakpoint can stop on.
        QSet<int> breakableLines;
        // For every line that begins in code: the names declared on earlier lines that are
        // still visible there, outermost scope first, each once.
        QMap<int, QStringList> namesInScope;

        bool operator==(const Result &) const = default;
    };

    // The lexical state carried from one line to the next.
    struct Scanner {
        enum class State { code, lineComment, blockComment, single, double_, template_, regularExpression };

        State state = State::code;
        // The brace depth at which each open template substitution began.
        QList<int> substitutionDepths;
        int braceDepth = 0;
        int roundDepth = 0;
        int squareDepth = 0;
        // One entry per open curly brace, innermost last: true for a block of statements,
        // false for an object literal or a class body.
        QList<bool> braceIsBlock;
        // The last non-blank character read in code (or the closing quote of a text).
        std::optional<QChar> lastSignificant;

        // What decides whether the next line may start a statement.
        std::optional<QChar> previousSignificant;
        // The word (identifier, keyword or number) that ends at lastSignificant, else empty.
        QString lastWord;
        // The word just before lastWord, when nothing but blanks stands between them.
        QString wordBeforeLast;
        // lastSignificant is the closing slash of a regular-expression literal.
        bool endsRegularExpression = false;
        // lastSignificant is the ")" closing the condition of if, for, while or with.
        bool endsControlHeader = false;
        // lastSignificant is the "}" closing the body of a do statement.
        bool endsDoBody = false;
        // lastSignificant is a ":" ending a case or default label.
        bool endsCaseLabel = false;
        // One entry per open parenthesis: whether it holds a control statement's condition.
        QList<bool> parenIsControlHeader;
        // One entry per open curly brace: whether it opened the body of a do statement.
        QList<bool> braceIsDoBody;
        // Do statements without braces whose closing while is still to come.
        int openDoTails = 0;
        // The word class has been read and its body's brace has not.
        bool classPending = false;
        // Inside a regular-expression literal: inside a [...] class.
        bool inCharacterClass = false;
        // The word do has been read and the token after it has not.
        bool doPending = false;
        // lastWord is a while that closes a do statement, so its parenthesis is no condition.
        bool whileIsDoTail = false;
        // The run of punctuation, without blanks between, that ends at lastSignificant.
        QString lastPunctuation;
        // Within the line being read: a word or a run of punctuation is still open, and
        // whether the open word came right after the body of a do statement.
        bool wordOpen = false;
        bool punctuationOpen = false;
        bool wordFollowsDoBody = false;
        bool wordStartsDoBody = false;
        // The line read last ended with a backslash inside a quoted text.
        bool continuesQuote = false;

        // Advances over one line (without its line feed). With a mark list, appends for
        // every unit whether it was read as code.
        void consume(const QString &line, QList<bool> *codeMarks = nullptr);
        // Whether a probe written in front of the line's code would run as a statement of
        // its own and leave the script's meaning as it was. The code is the line without
        // its indentation.
        bool allowsProbe(const QString &code) const;

        bool operator==(const Scanner &) const = default;

    private:
        void endLine();
        void readCode(const QString &line, qsizetype &index, bool lineIsCaseLabel);
        void finishWord();
        void beginToken(QChar character);
        void noteSignificant(QChar character, bool isPunctuation);
        bool slashStartsRegularExpression() const;
        bool nextBraceIsBlock() const;
        bool endsWithPostfixStep() const;
    };

    // A stack of scopes, each the names in the order they were declared; the outermost
    // (the script's top level) is never removed.
    struct Scopes {
        QList<QStringList> stack{QStringList()};

        // Records the declarations of the code, then applies the braces of the whole line.
        void take(const QString &code, const QString &closing);
        QStringList visibleNames() const;

        static QStringList declarations(const QString &code);
        static QStringList names(const QString &fragment);
        static const QSet<QString> &keywords();
    };

    static Result instrument(const QString &source, const QString &file);
    // The lines the pass gives a probe, found without writing the script or following its
    // scopes, in time linear in the script's length (the names in scope of every line are
    // not).
    static QSet<int> breakableLines(const QString &source);

    // The breakable lines of a text that changes a little at a time, as the editor's margin
    // needs them after every keystroke. Only the lines from the first changed one on are
    // read again, and only until the reading arrives at unchanged lines in the state it had
    // there before: from then on nothing can differ. The answer is always breakableLines
    // of the whole text.
    class BreakableLineTracker {
    public:
        const QSet<int> &update(const QString &source);
        const QSet<int> &lines() const { return m_set; }
        // How many lines the last update read, for the tests.
        qsizetype linesRead() const { return m_linesRead; }

    private:
        QStringList m_lines;
        // The scanner before each line, and after the last.
        QList<Scanner> m_states{Scanner()};
        QList<bool> m_breakable;
        QSet<int> m_set;
        qsizetype m_linesRead = 0;
    };
    // The text as a JavaScript double-quoted literal.
    static QString quoted(const QString &text);
    // Whether the line's code, on its own, may take a probe.
    static bool canTakeProbe(const QString &code);
    // Turns the stops written into a script (a debugger statement, a pause() call) into
    // probe calls with line -1, leaving those words alone inside comments, quoted texts,
    // template texts and regular-expression literals. Keeps every line break.
    static QString rewriteStops(const QString &source, const QString &file);
};

} // namespace brevastol
