/*
 * Collects console lines and the problem marks of scripts. append either counts up a repeated
 * chatter line or adds a new one, then trims the list from the front. The marks sit in four
 * separate maps that are replaced whole through their setters, and forgetProblemMarks clears given
 * scripts from all four.
 */
#include "workspace/WorkspaceConsole.h"

#include "Player/SystemChatter.h"
#include "workspace/StoredValue.h"
#include <QUuid>

#include <utility>

namespace brevastol {

WorkspaceConsole::WorkspaceConsole(QObject *parent) : QObject(parent) {}

WorkspaceConsole::~WorkspaceConsole() = default;

void WorkspaceConsole::setConsole(QList<ConsoleMessage> console)
{
    m_console = std::move(console);
    emit consoleChanged();
}

void WorkspaceConsole::setLastError(std::optional<BrevastolError> lastError)
{
    m_lastError = std::move(lastError);
    emit lastErrorChanged();
}

void WorkspaceConsole::setErrorLocations(QMap<QString, int> errorLocations)
{
    if (storeValue(m_errorLocations, std::move(errorLocations)))
        emit errorLocationsChanged();
}

void WorkspaceConsole::setErrorMessages(QMap<QString, QString> errorMessages)
{
    if (storeValue(m_errorMessages, std::move(errorMessages)))
        emit errorMessagesChanged();
}

void WorkspaceConsole::setJumpLocations(QMap<QString, int> jumpLocations)
{
    if (storeValue(m_jumpLocations, std::move(jumpLocations)))
        emit jumpLocationsChanged();
}

void WorkspaceConsole::setFaultsByScript(QMap<QString, QList<ScriptNameCheck::Problem>> faultsByScript)
{
    if (storeValue(m_faultsByScript, std::move(faultsByScript)))
        emit faultsByScriptChanged();
}

void WorkspaceConsole::append(ConsoleMessage::Kind kind, const QString &text,
                              const std::optional<ConsoleMessage::Place> &place)
{
    // Without a body the line is an ordinary message and is always added, even when it repeats the
    // one before.
    const std::optional<QString> body = SystemChatter::body(text);
    if (body && !m_console.isEmpty()) {
        ConsoleMessage &last = m_console.last();
        // Only the last line is compared: three equal chatter lines in a row leave one line
        // counted up twice, while A, B, A stay three. The first line's text, kind and place are
        // kept.
        if (last.isSystemChatter && SystemChatter::body(last.text) == body) {
            ++last.repeats;
            emit consoleChanged();
            return;
        }
    }
    // In place rather than through setConsole: copying the whole list for every line would
    // make a chatty test run cost the square of its output.
    m_console.append(ConsoleMessage{QUuid::createUuid(), kind, text, place, body.has_value(), 1});
    emit consoleChanged();
    // Chatter lines count against the limit too: a test application that keeps logging
    // distinct system lines must not grow the console without end.
    if (m_console.size() > limit) {
        // setConsole does not trim, so more than one line can be over the limit: after a list of
        // 520, the next new line makes 521 and the oldest 21 go. Listeners hear of the added line
        // first and of the trimming second.
        m_console.remove(0, m_console.size() - limit);
        emit consoleChanged();
    }
}

void WorkspaceConsole::forgetProblemMarks(const QStringList &scriptPaths)
{
    if (scriptPaths.isEmpty())
        return;
    // Working on copies lets each map signal at most once, however many paths are given, and not
    // at all when none of them was in it.
    QMap<QString, int> errorLocations = m_errorLocations;
    QMap<QString, QString> errorMessages = m_errorMessages;
    QMap<QString, int> jumpLocations = m_jumpLocations;
    QMap<QString, QList<ScriptNameCheck::Problem>> faults = m_faultsByScript;
    for (const QString &path : scriptPaths) {
        errorLocations.remove(path);
        errorMessages.remove(path);
        jumpLocations.remove(path);
        faults.remove(path);
    }
    // The maps are replaced one after another, so a slot on the first signal still finds the old
    // marks in the other three.
    setErrorLocations(std::move(errorLocations));
    setErrorMessages(std::move(errorMessages));
    setJumpLocations(std::move(jumpLocations));
    setFaultsByScript(std::move(faults));
}

} // namespace brevastol
