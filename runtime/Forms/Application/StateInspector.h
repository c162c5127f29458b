#pragma once

#include "FormModel/Variables/VariableDeclaration.h"
#include "ScriptTooling/ScriptDebugger.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// What a running application remembers between its scripts, read for the state pane of the
// development environment: the application's variables and those of each open window that
// remembers something, and changes of simple values typed by the developer.
//
// The values are reached only through the application's script context: the global
// "__applicationVariables" and the entries of the global "__formVariables" under each
// window's id. Reading runs JavaScript, so the caller reads only while mayLook says so.
// Main thread only; nothing is kept between calls.
class StateInspector {
public:
    StateInspector() = delete;

    struct Scope {
        // "application", or the window's id as upper-case UUID text.
        QString id;
        QString title;
        std::optional<QString> subtitle;
        // The expression that reaches the scope's object in the running application.
        QString path;
        QList<ScriptDebugger::Variable> rows;

        bool operator==(const Scope &) const = default;
    };

    // The application's scope first (when it remembers something, or always when asked),
    // then the windows that remember something, in the order they were opened.
    static QList<Scope> scopes(ApplicationRuntime &runtime, bool includingEmptySession);
    static QList<ScriptDebugger::Variable> children(const QString &path, ApplicationRuntime &runtime);

    // True unless a script is running and the debugger does not hold it at a stop.
    static bool mayLook(bool scriptIsRunning, bool stoppedAtBreakpoint);
    static bool mayLook(const ApplicationRuntime &runtime, bool stoppedAtBreakpoint);
    // Texts, numbers, yes/no values and empty values can be typed over.
    static bool canChange(const ScriptDebugger::Variable &variable);
    // Assigns the typed text, read as the kind, to the value at the path. None when the
    // value was changed; otherwise the sentence to show, and the value is as it was.
    static std::optional<QString> change(const QString &path, const QString &text, ScriptDebugger::Variable::Kind kind,
                                         ApplicationRuntime &runtime, bool stoppedAtBreakpoint);

    // The typed text as a JavaScript literal of the kind; none when it cannot be read so.
    static std::optional<QString> literal(const QString &text, ScriptDebugger::Variable::Kind kind);
    // The rows with the notes of the declarations of the same name, when any declaration
    // has a note.
    static QList<ScriptDebugger::Variable> noting(const QList<ScriptDebugger::Variable> &rows,
                                                   const QList<VariableDeclaration> &declarations);
};

} // namespace brevastol
