/*
 * Keeps breakpoints in a map from script path to line to breakpoint, and stores that map in the
 * user defaults under a key built from the project's URL. Editing methods change a copy of the
 * whole map and hand it back through setBreakpointsByFile, while the per-tab queries go through
 * breakpoints(), which gives an empty map for a tab without a script path. Restoring raises a
 * loading flag that makes saveBreakpoints return at once. A failed run can also leave a breakpoint
 * on its failing line for the next run.
 */
#include "workspace/ProjectWorkspace.h"

#include "Project/BrevastolProject.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "workspace/UserDefaults.h"

#include <QVariantMap>
#include <algorithm>

namespace brevastol {

namespace {

using Breakpoint = ScriptDebugger::Breakpoint;

// "line|condition|skip".
QString storedText(const Breakpoint &breakpoint)
{
    return QString::number(breakpoint.line) + QLatin1Char('|') + breakpoint.condition + QLatin1Char('|')
         + QString::number(breakpoint.skip);
}

// The condition may hold "|" itself: it is everything between the first and the last one.
std::optional<Breakpoint> readStoredText(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    bool isNumber = false;
    const int line = (first < 0 ? text : text.first(first)).toInt(&isNumber);
    // Without a readable line number there is no key to file the breakpoint under, so the text is
    // rejected.
    if (!isNumber)
        return std::nullopt;
    Breakpoint breakpoint(line);
    if (first < 0)
        return breakpoint;
    const qsizetype last = text.lastIndexOf(QLatin1Char('|'));
    // A single bar, as in "12|x > 3", means line and condition with no skip part, so skip keeps
    // its default.
    if (last == first) {
        breakpoint.condition = text.mid(first + 1);
        return breakpoint;
    }
    breakpoint.condition = text.mid(first + 1, last - first - 1);
    // An unreadable skip becomes 0, because toInt gives 0 on failure; the line and condition are
    // still kept.
    breakpoint.skip = text.mid(last + 1).toInt();
    return breakpoint;
}

} // namespace

QString ProjectWorkspace::breakpointsKey() const
{
    return UserDefaults::key(QStringLiteral("breakpoints:") + m_project->url());
}

void ProjectWorkspace::saveBreakpoints()
{
    // While a restore is running the map in memory may not yet be the stored one, and saving it
    // would overwrite the stored set.
    if (isLoadingBreakpoints())
        return;
    QVariantMap stored;
    for (auto it = breakpointsByFile().cbegin(); it != breakpointsByFile().cend(); ++it) {
        // Removing a file's last breakpoint leaves an empty entry in the map; it is dropped here.
        // With no breakpoints at all, an empty map is still written, which clears the earlier set.
        if (it.value().isEmpty())
            continue;
        QStringList texts;
        for (const Breakpoint &breakpoint : it.value())
            texts.append(storedText(breakpoint));
        stored.insert(it.key(), texts);
    }
    UserDefaults::standard()->setValue(breakpointsKey(), stored);
}

void ProjectWorkspace::restoreBreakpoints()
{
    // The flag has to be up before setBreakpointsByFile runs and come down only after it.
    setIsLoadingBreakpoints(true);
    BreakpointsByFile restored;
    const QVariant value = UserDefaults::standard()->value(breakpointsKey());
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap stored = value.toMap();
        // All or nothing: one entry that is not a string list discards the stored breakpoints of
        // every file. Single unreadable texts inside a good list are merely skipped below.
        const bool allTexts = std::all_of(stored.cbegin(), stored.cend(),
                                          [](const QVariant &texts) { return texts.typeId() == QMetaType::QStringList; });
        if (allTexts) {
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                QMap<int, Breakpoint> lines;
                for (const QString &text : it.value().toStringList()) {
                    if (const std::optional<Breakpoint> breakpoint = readStoredText(text))
                        lines.insert(breakpoint->line, *breakpoint);
                }
                restored.insert(it.key(), lines);
            }
        }
    }
    // Reached even when nothing usable was stored, so the breakpoints in memory are always
    // replaced, if need be by an empty map.
    setBreakpointsByFile(std::move(restored));
    setIsLoadingBreakpoints(false);
}

QMap<int, ScriptDebugger::Breakpoint> ProjectWorkspace::breakpoints(const EditorTab &in) const
{
    const std::optional<QString> path = in.scriptPath();
    return path ? breakpointsByFile().value(*path) : QMap<int, Breakpoint>();
}

void ProjectWorkspace::toggleBreakpoint(int line, const EditorTab &in)
{
    const std::optional<QString> path = in.scriptPath();
    if (!path)
        return;
    QMap<int, Breakpoint> lines = breakpointsByFile().value(*path);
    // Decided before the map changes, since the console message needs it too. Removing also loses
    // the line's condition and skip; toggling again gives a plain breakpoint.
    const bool removing = lines.contains(line);
    if (removing)
        lines.remove(line);
    else
        lines.insert(line, Breakpoint(line));
    BreakpointsByFile all = breakpointsByFile();
    all.insert(*path, lines);
    setBreakpointsByFile(std::move(all));
    appendConsole(ConsoleMessage::Kind::information,
                  (removing ? QStringLiteral("Breakpoint removed from line ") : QStringLiteral("Breakpoint on line "))
                      + QString::number(line) + QStringLiteral(" of ") + in.title() + QLatin1Char('.'));
}

void ProjectWorkspace::setBreakpoint(const ScriptDebugger::Breakpoint &breakpoint, const EditorTab &in)
{
    const std::optional<QString> path = in.scriptPath();
    if (!path)
        return;
    BreakpointsByFile all = breakpointsByFile();
    // Creates the file's entry if there is none, and replaces a breakpoint already on that line.
    all[*path].insert(breakpoint.line, breakpoint);
    setBreakpointsByFile(std::move(all));
    // The condition takes precedence in the wording: with condition "x > 3" and skip 5 the message
    // says "when x > 3" and leaves out the skip.
    QString how;
    if (!breakpoint.condition.isEmpty())
        how = QStringLiteral("when ") + breakpoint.condition;
    else if (breakpoint.skip < 1)
        how = QStringLiteral("always");
    else
        how = QStringLiteral("after ") + QString::number(breakpoint.skip) + QStringLiteral(" hits");
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Line ") + QString::number(breakpoint.line)
                                                         + QStringLiteral(" of ") + in.title()
                                                         + QStringLiteral(" stops ") + how + QLatin1Char('.'));
}

std::optional<ScriptDebugger::Breakpoint> ProjectWorkspace::breakpoint(int line, const EditorTab &in) const
{
    const QMap<int, Breakpoint> lines = breakpoints(in);
    const auto found = lines.constFind(line);
    // The result is a copy, so it stays valid after the local map is gone.
    return found == lines.cend() ? std::nullopt : std::optional<Breakpoint>(*found);
}

QSet<int> ProjectWorkspace::breakpointLines(const EditorTab &in) const
{
    const QMap<int, Breakpoint> lines = breakpoints(in);
    return QSet<int>(lines.keyBegin(), lines.keyEnd());
}

QSet<int> ProjectWorkspace::conditionalBreakpointLines(const EditorTab &in) const
{
    QSet<int> result;
    for (const Breakpoint &breakpoint : breakpoints(in)) {
        // The same test that separates "always" from the other wordings in setBreakpoint.
        if (!breakpoint.condition.isEmpty() || breakpoint.skip > 0)
            result.insert(breakpoint.line);
    }
    return result;
}

// Only reports the refusal; the stored breakpoints stay as they are.
void ProjectWorkspace::refuseBreakpoint(int line, const EditorTab &in)
{
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("No breakpoint on line ") + QString::number(line) + QStringLiteral(" of ") + in.title()
                      + QStringLiteral(": it is not the start of a statement. Put one on the line the statement "
                                       "begins on."));
}

void ProjectWorkspace::breakBeforeFailure(const ScriptDebugger::Pause &pause)
{
    // Needs both a positive line and a file that editorTab can map to a tab; otherwise the error
    // is reported and the current pause is kept.
    const std::optional<EditorTab> tab = pause.line > 0 ? editorTab(pause.file) : std::nullopt;
    if (!tab) {
        appendConsole(ConsoleMessage::Kind::error, QStringLiteral("There is no line to break on — ") + pause.file
                                                       + QStringLiteral(" is not open as a script."));
        return;
    }
    openTab(*tab);
    // Toggling would remove a breakpoint that is already there, so it is done only when the line
    // has none. An existing one keeps its condition and skip.
    if (!breakpoint(pause.line, *tab))
        toggleBreakpoint(pause.line, *tab);
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Run it again and it will stop on line ")
                                                         + QString::number(pause.line)
                                                         + QStringLiteral(", before it fails."));
    // Comes last, since the pause passed in by reference is read up to this point.
    setDebugPause(std::nullopt);
}

} // namespace brevastol
