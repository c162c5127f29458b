#pragma once

#include "ScriptTooling/ScriptInstrumentation.h"
#include "Scripting/Engine/ScriptValue.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class BrevastolError;
class ScriptContext;

// Stops a running script at a line, shows what it can see there and lets it go on step by
// step, without any debugging interface of the engine: every script the running
// application evaluates is first rewritten (ScriptInstrumentation) so that each breakable
// line calls the probe function this debugger installs. A probe that decides to stop waits
// in a nested event loop on the main thread, so the script's own call stack stays intact
// while the interface (and other scripts) go on running.
//
// Everything here runs on the main thread, and nothing throws: values are read through
// quiet evaluations, and a value that cannot be read is left out.
class ScriptDebugger {
public:
    // Evaluates an expression where a script stands (or, for the state inspector, in the
    // global scope). Quiet: an expression that throws gives undefined instead of the text
    // "⚠ " and the message. An invalid value means there was no answer at all.
    using Reader = std::function<ScriptValue(const QString &expression, bool quiet)>;

    struct Breakpoint {
        int line = 0;
        // A JavaScript expression; empty for none.
        QString condition;
        // How many arrivals pass before the breakpoint stops.
        int skip = 0;

        Breakpoint() = default;
        Breakpoint(int line, QString condition = {}, int skip = 0)
            : line(line), condition(std::move(condition)), skip(skip)
        {
        }
        bool operator==(const Breakpoint &) const = default;
    };
    using Breakpoints = QHash<QString, QMap<int, Breakpoint>>;

    enum class Step { go, into, over, out, stop };

    struct Variable {
        enum class Kind { record, collection, object, text, number, boolean, empty, function, unknown };
        static QList<Kind> allKinds();
        // The kind's own name ("record", "collection" …).
        static QString rawValue(Kind kind);

        QString name;
        std::optional<QString> note;
        // The expression that yields the value from where the script stands. Members whose
        // name is no plain identifier are written in brackets as a quoted text, so a key
        // can never be read as code.
        QString path;
        QString value;
        Kind kind = Kind::unknown;
        bool isExpandable = false;
        // A relationship of a record, left unread because reading it runs a query.
        bool isUnread = false;
        // Given to the script by the runtime rather than declared by it.
        bool isProvided = false;
        // The value text differs from the one shown for the same path at the previous stop.
        bool hasChanged = false;

        bool operator==(const Variable &) const = default;
    };

    // One watch expression and what it gave at the current stop.
    struct WatchValue {
        QString expression;
        QString value;
        bool operator==(const WatchValue &) const = default;
    };

    // What a stop reports.
    struct Pause {
        QString file;
        // -1 for a stop written into the code (pause() or a debugger statement).
        int line = 0;
        QString reason;
        QList<Variable> variables;
        // The named functions being run, innermost first.
        QStringList callStack;
        int hitCount = 1;
        bool isPostMortem = false;
        bool canResume = true;
        // Identifies the wait of a live stop: resume(step, generation) reaches only that
        // wait, so a command meant for a stop that has ended is ignored. 0 after an error.
        qint64 generation = 0;
        // Evaluates an expression in the stopped scope, with all its side effects; "—"
        // once the script's context is gone.
        std::function<QString(const QString &expression)> evaluate;
        // The members of the value at a path; none once the debugger is gone.
        std::function<QList<Variable>(const QString &path)> children;
    };

    ScriptDebugger();
    ~ScriptDebugger();
    ScriptDebugger(const ScriptDebugger &) = delete;
    ScriptDebugger &operator=(const ScriptDebugger &) = delete;

    // --- Set by the owner

    // By script file (project path) and 1-based line; replaceable at any time.
    Breakpoints breakpoints;
    std::function<void(const Pause &pause)> onPause;
    std::function<void()> onFinish;
    // Called whenever the watch values have been evaluated anew or dropped.
    std::function<void(const QList<WatchValue> &values)> onWatchValues;

    // Replaces the file's breakpoints by plain ones on the given lines.
    void stop(const QSet<int> &lines, const QString &file);

    // --- Running scripts under the debugger

    // The text to evaluate in place of the script, under the same file name: its stops
    // written into the code become probe calls, then every breakable line gets its probe.
    // Cached per file against the untouched source.
    ScriptInstrumentation::Result prepare(const QString &source, const QString &file);
    // Installs the probe function and an empty pause() into the context. The probe holds
    // both the debugger and the context weakly.
    void install(ScriptContext &context);
    // Ends the innermost wait with the command. Not paused: stop makes the next probe
    // throw, anything else is dropped.
    void resume(Step step);
    // Ends the wait of that stop only; a generation that no longer waits is ignored.
    void resume(Step step, qint64 generation);
    // Ends a debug run. A script still waiting at a stop unwinds with "Stopped by the
    // developer." instead of going on.
    void finished();
    // Called by the running application when its outermost script evaluation ends; the
    // last place is kept only after an error, for postMortem.
    void runEnded(bool threw);

    // --- State

    bool isPaused() const;
    bool isStopping() const { return m_isStopping; }
    const QHash<QString, QHash<int, int>> &hits() const { return m_hits; }
    // The last probe's place for display: the script's file name, ":" and the line (the
    // name alone for a stop written into the code); none before any probe.
    std::optional<QString> whereAmI() const;
    const QHash<QString, QMap<int, QStringList>> &namesInScope() const { return m_namesInScope; }
    const QHash<QString, QString> &previousValues() const { return m_previousValues; }

    // --- Watch expressions: evaluated once at each stop and whenever the list changes
    // while stopped, never on reading, so drawing the list runs no script.

    const QStringList &watchExpressions() const { return m_watchExpressions; }
    void setWatchExpressions(const QStringList &expressions);
    // Empty while no stop is current.
    const QList<WatchValue> &watchValues() const { return m_watchValues; }

    // --- Values

    // The rows of a stop; also replaces the previous values.
    QList<Variable> variables(const QString &file, int line, const Reader &reader);
    static QStringList callStack(const Reader &reader);
    // "—" for no value, a string in double quotes, anything else as the context describes it.
    static QString describe(const ScriptValue &value);
    static Variable describe(const QString &name, const QString &path, const ScriptValue &value, bool isProvided);
    static QList<Variable> children(const QString &path, const Reader &reader);
    // A pause built after a script failed, from the last place it passed; none when no
    // probe was reached since the last successful run. Given once.
    std::optional<Pause> postMortem(const BrevastolError &error);

    // A member's path: `parent.name` for a plain identifier, else `parent["name"]`.
    static QString memberPath(const QString &parent, const QString &name);

    // The most members a row opens to; more elements of a list are summed up in one row.
    static constexpr int longestListing = 200;

private:
    struct Wait;
    // What one watch list shows: the reader of the stop it belongs to and the values
    // already evaluated there, by expression.
    struct WatchState {
        Reader reader;
        QHash<QString, QString> values;
    };
    struct Location {
        QString file;
        int line = 0;
    };
    enum class Stepping { none, into, toDepth };

    // A reader that calls the probe's scope reader in its context; no answer once the
    // context is gone. While it runs, probes are passed without effect.
    static Reader readerThrough(ScriptContext &context, std::weak_ptr<const void> contextAlive, ScriptValue function,
                                std::shared_ptr<int> readingDepth);
    // A probe call; answers whether the probe must raise "Stopped by the developer.".
    bool reached(int line, const QString &file, const Reader &reader);
    bool stopAndWait(const QString &file, int line, const QString &reason, int hitCount, const Reader &reader);
    Pause makePause(const QString &file, int line, const QString &reason, int hitCount, const Reader &reader);
    void give(Wait &wait, Step step);
    WatchState &currentWatch();
    // Evaluates the watch expressions the current stop has not evaluated yet.
    void refreshWatchValues();

    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
    // How many reads of the debugger's own are under way.
    std::shared_ptr<int> m_readingDepth = std::make_shared<int>(0);
    QHash<QString, QHash<int, int>> m_hits;
    Stepping m_stepping = Stepping::none;
    int m_steppingDepth = 0;
    Reader m_lastScope;
    std::optional<Location> m_lastLocation;
    bool m_isStopping = false;
    QHash<QString, std::pair<QString, ScriptInstrumentation::Result>> m_prepared;
    QHash<QString, QMap<int, QStringList>> m_namesInScope;
    QHash<QString, QString> m_previousValues;
    // The stops waiting, innermost last.
    QList<Wait *> m_waits;
    qint64 m_nextGeneration = 1;
    QStringList m_watchExpressions;
    QList<WatchValue> m_watchValues;
    // The watch list of the last pause made after an error, while no stop waits.
    WatchState m_postMortemWatch;
};

} // namespace brevastol
