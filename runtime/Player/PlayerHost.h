#pragma once

#include "Forms/Application/WindowSystem.h"
#include "Player/ApplicationPayload.h"
#include "SQLite/DatabaseKey.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationDialogs;
class ApplicationRuntime;
class BrevastolError;
class ProgressPanel;
class SingleInstance;
struct RunMessage;
namespace MigrationConsent {
class Question;
}

// Everything a built application is between its launch and its first window, and what
// ends it: it finds its bundle around the executable, loads the payload, and either
// hands over to the client start (a bundle whose product kind is "client") or runs as a
// single-user application: it reads the command line, places the starting data, brings
// the database to this installation's encryption, opens and migrates it (asking first,
// unless it reports to a console), builds the running application with its menus and
// posts its start. It owns the fatal failure, the quit, and the two restarts a running
// application asks for: changing the database's encryption and restoring a backup.
//
// A later start of the application on the same data folder does not open it a second
// time: it asks this one to bring its window forward and ends (SingleInstance).
//
// The development environment starts a test build with "--report-to-console": failures
// then go out as run messages on standard output instead of alerts, and a data update
// runs without a question.
//
// Main thread only. The running application's handlers hold the host weakly.
class PlayerHost : public QObject {
    Q_OBJECT

public:
    // What the host asks of the desktop: the widget layer gives the real parts, tests fakes.
    struct Desk {
        // The host's own alerts: a fatal failure, a failure the application survives, a
        // safety copy that could not be made.
        std::shared_ptr<ApplicationDialogs> dialogs;
        // The question before a data update.
        std::shared_ptr<MigrationConsent::Question> migration;
        // Where the progress of a data update shows.
        std::shared_ptr<ProgressPanel> progress;
        // The window system of a new running application. `requestQuit` is the host's quit,
        // for the application's own quit requests (its menu, application.quit()).
        std::function<WindowSystem(ApplicationRuntime &runtime, std::function<void()> requestQuit)> windowSystem;
        // Ends the program's event loop with the status.
        std::function<void(int status)> quit;
        // Brings the running application's windows forward, the last active one on top,
        // for a later start of it; with the desktop's activation token of that start.
        std::function<void(const QString &activationToken)> bringForward;
    };

    // What the host takes from the process it runs in; tests replace the places.
    struct Environment {
        // The folder of the running executable, around which the bundle is looked for.
        QString executableFolder;
        // The whole command line, the program's path first.
        QStringList arguments;
        // The log book's folder; the user's log folder of the identifier by default.
        std::optional<QString> logFolder;
        // Prints one run message on standard output and flushes it; tests read them here.
        std::function<void(const RunMessage &message)> write;
        // The start of a client of a server, given the loaded payload once the log book is
        // installed; it takes over from there and calls fail() when it cannot go on.
        // Without one a client bundle fails with a sentence saying why.
        std::function<void(PlayerHost &host, const ApplicationPayload &payload)> startAsClient;
    };

    PlayerHost(Environment environment, Desk desk);
    ~PlayerHost() override;

    // The start-up, once the event loop runs. Every failure ends in fail(); a declined data
    // update ends the program at once, without a message.
    void launch();
    // The user, the application or the system asks to quit: the running application is
    // asked (its quit script, then every window with unsaved changes); when it agrees the
    // automatic backup is made if one is due and the program ends with status 0. Deferred
    // while a script of the application runs.
    void requestQuit();
    // Any thread, when the system asks the program to end: stops the scripts running now, so
    // that the main thread gets back to the requestQuit that follows. A start that fails
    // because its script was stopped so is part of that ending, not a failure to report.
    void interruptForTermination();
    // Whether the program may end now: with no running application at once; otherwise as
    // requestQuit asks. The automatic backup is made once it may.
    bool shouldTerminate();

    // A failure the program cannot go on after: the running application is stopped and
    // forgotten (no quit script, no automatic backup), the failure is said (a run message,
    // or a critical alert offering the data folder) and the program ends with status 1.
    void fail(const BrevastolError &error);
    // A failure the application goes on after: a run message, or a warning alert naming
    // the script and line.
    void report(const BrevastolError &error);

    bool reportsToConsole() const { return m_reportsToConsole; }
    const Environment &environment() const { return m_environment; }
    const Desk &desk() const { return m_desk; }
    // Writes a run message through the environment.
    void write(const RunMessage &message) const;

    ApplicationRuntime *runtime() const { return m_runtime.get(); }
    const std::optional<ApplicationPayload> &payload() const { return m_payload; }
    const std::optional<QString> &dataFolder() const { return m_dataFolder; }
    const QString &databasePath() const { return m_databasePath; }
    // Whether the program has begun to end.
    bool isEnding() const { return m_isEnding; }

    static constexpr int failedStatus = 1;

private:
    // The start-up proper; throws what stops it. Also the second half of every restart.
    void start();
    // start(), with its failures ending the program.
    void startOrFail();
    // fail(), except while the program ends at the system's request.
    void failUnlessTerminating(const BrevastolError &error);
    void startSingleUser(const QString &executableFolder);
    // Holds the data folder for this process; false when another process has it and was
    // asked forward, and this one is ending.
    bool claimDataFolder(const QString &folder);
    void scheduleStart();
    void stopRuntime();
    void end(int status);
    // Runs the work once no script of the running application is on the call stack, so
    // that stopping the application never pulls it from under a script.
    void whenNoScriptRuns(std::function<void()> work);
    // A copy of the data as it is now before it is replaced; on failure the warning with
    // that sentence and false.
    bool safetyCopy(const QString &sentence);
    void warn(const QString &message, const QString &informativeText);
    void changeEncryption(bool encrypted);
    void restore(const QString &backupLocation, const std::optional<QString> &password);

    Environment m_environment;
    Desk m_desk;
    bool m_reportsToConsole = false;
    std::optional<ApplicationPayload> m_payload;
    std::optional<QString> m_dataFolder;
    QString m_databasePath;
    QString m_backupFolder;
    // The key the running application's database was opened with; a restore writes the
    // backup's data under the same key.
    std::optional<DatabaseKey> m_liveKey;
    std::shared_ptr<ApplicationRuntime> m_runtime;
    // Runtimes stopped while the event loop that ran them may still be on the stack; they
    // go with the host.
    QList<std::shared_ptr<ApplicationRuntime>> m_retired;
    // Keeps later starts on the same data folder out, for as long as the host lives.
    std::unique_ptr<SingleInstance> m_instance;
    bool m_isEnding = false;
    std::atomic<bool> m_terminationRequested{false};
};

} // namespace brevastol
