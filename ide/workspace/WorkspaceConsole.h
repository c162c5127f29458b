#pragma once

#include "ScriptTooling/ScriptNameCheck.h"
#include "Support/BrevastolError.h"
#include "workspace/ConsoleMessage.h"

#include <QObject>
#include <QList>
#include <QMap>
#include <optional>

namespace brevastol {

// The console of the project window and the problem marks of the scripts, each map by
// script path. Messages and the last error have no equality: every write is announced.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class WorkspaceConsole : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceConsole(QObject *parent = nullptr);
    ~WorkspaceConsole() override;

    const QList<ConsoleMessage> &console() const { return m_console; }
    void setConsole(QList<ConsoleMessage> console);
    const std::optional<BrevastolError> &lastError() const { return m_lastError; }
    void setLastError(std::optional<BrevastolError> lastError);
    const QMap<QString, int> &errorLocations() const { return m_errorLocations; }
    void setErrorLocations(QMap<QString, int> errorLocations);
    const QMap<QString, QString> &errorMessages() const { return m_errorMessages; }
    void setErrorMessages(QMap<QString, QString> errorMessages);
    const QMap<QString, int> &jumpLocations() const { return m_jumpLocations; }
    void setJumpLocations(QMap<QString, int> jumpLocations);
    const QMap<QString, QList<ScriptNameCheck::Problem>> &faultsByScript() const { return m_faultsByScript; }
    void setFaultsByScript(QMap<QString, QList<ScriptNameCheck::Problem>> faultsByScript);

    // The messages kept: the newest of those after an ordinary message.
    static constexpr qsizetype limit = 500;
    // Appends one line. A line of the system's own chatter whose body repeats the chatter
    // line before it only counts that line's repeats up.
    void append(ConsoleMessage::Kind kind, const QString &text,
                const std::optional<ConsoleMessage::Place> &place = std::nullopt);
    // Drops the error marks, jump locations and cached faults of these script paths.
    void forgetProblemMarks(const QStringList &scriptPaths);

signals:
    void consoleChanged();
    void lastErrorChanged();
    void errorLocationsChanged();
    void errorMessagesChanged();
    void jumpLocationsChanged();
    void faultsByScriptChanged();

private:
    QList<ConsoleMessage> m_console;
    std::optional<BrevastolError> m_lastError;
    QMap<QString, int> m_errorLocations;
    QMap<QString, QString> m_errorMessages;
    QMap<QString, int> m_jumpLocations;
    QMap<QString, QList<ScriptNameCheck::Problem>> m_faultsByScript;
};

} // namespace brevastol
