/*
 * Opens the project's development database and keeps the session, the record counts and the
 * runtime behind the table rules in step with it. openDevelopmentDatabase is the shared path: the
 * project opens the file, the session is stored, the rules are started and the rows are counted.
 * Encryption and reset first let go of the session and the runtime, since both hold the file open,
 * and then have the project convert or replace it. The user commands here show failures of the
 * database work in the workspace instead of throwing them on, and write their success line to the
 * console only at the end.
 */
#include "workspace/ProjectWorkspace.h"

#include "Data/DatabaseSession.h"
#include "Project/BrevastolProject.h"
#include "workspace/DevelopmentDatabase.h"

#include "Data/Queries/Query.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Data/Queries/Query.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Migration/MigrationPlan.h"

#include <QPointer>
#include <algorithm>

namespace brevastol {

namespace {

// 1024 × 1024. The largest limit set below, 4096 megabytes, comes to 4,294,967,296 bytes, which no
// longer fits 32 bits, so the product has to stay in qint64.
const qint64 bytesPerMegabyte = 1'048'576;

} // namespace

// Nothing here tells a runtime that is already running; startTableRules hands the window system to
// the next runtime it makes.
void ProjectWorkspace::setWindowSystem(WindowSystem windowSystem)
{
    m_windowSystem = std::move(windowSystem);
}

// Without a configured loop each call makes a new queue, so two calls do not share one. A caller
// that posts work has to keep the pointer it got, as openDevelopmentDatabase does by capturing it.
std::shared_ptr<MainLoop> ProjectWorkspace::mainLoop() const
{
    if (m_windowSystem.mainLoop)
        return m_windowSystem.mainLoop;
    return std::make_shared<QueuedMainLoop>();
}

// Throws whatever the project throws while opening, and in that case the workspace's session,
// runtime and counts have not been touched yet. A failure to start the table rules that
// startTableRules reports itself does not stop the opening.
std::shared_ptr<DatabaseSession> ProjectWorkspace::openDevelopmentDatabase()
{
    // The report waits until the opening is over, and is dropped with the workspace.
    const QPointer<ProjectWorkspace> self(this);
    const std::shared_ptr<MainLoop> loop = mainLoop();
    std::shared_ptr<DatabaseSession> session =
        m_project->openDevelopmentDatabase([self, loop](const MigrationPlan &plan) {
            // The plan is copied into the posted task, because the reference belongs to the
            // callback and may be gone by the time the loop runs the task. self is tested inside
            // the task for the same reason: the workspace can disappear in between.
            loop->post([self, plan] {
                if (self)
                    self->reportMigration(plan);
            });
        });
    // The session has to be stored before the count, because refreshRecordCounts reads it back
    // through session() and does nothing without one.
    setSession(session);
    startTableRules();
    refreshRecordCounts();
    return session;
}

// The result can be null, and callers that go on to use the session test it first.
std::shared_ptr<DatabaseSession> ProjectWorkspace::ensureSession()
{
    return m_developmentDatabase->ensureSession();
}

// Turns a failed opening into a shown failure and a null session, so the caller has no exception
// to handle. showCurrentFailure is called inside the handler, while the exception is still the
// current one.
std::shared_ptr<DatabaseSession> ProjectWorkspace::openOnFirstNeed()
{
    try {
        return openDevelopmentDatabase();
    } catch (...) {
        showCurrentFailure();
        return nullptr;
    }
}

// Sessions are shared pointers, so this gives up the workspace's own reference only; a copy held
// elsewhere keeps its session alive. The record counts keep their last values until the next
// opening.
void ProjectWorkspace::dropDevelopmentDatabase()
{
    // The table rules' runtime has a connection of its own to the file; it goes too, so
    // that nothing keeps writing into a file that is about to be replaced.
    setSession(nullptr);
    setEditingRuntime(nullptr);
}

QMap<QString, qint64> ProjectWorkspace::countRows(DatabaseSession &session) const
{
    QMap<QString, qint64> counts;
    for (const Table &table : schema().visibleTables()) {
        qint64 count = 0;
        // The try stands inside the loop so that one failing table costs only its own count. The
        // catch takes every std::exception, so a 0 can also stand for a count that failed.
        try {
            count = session.count(Query(table.name));
        } catch (const std::exception &) {
            // A table the file does not have yet shows no rows.
        }
        counts.insert(table.name, count);
    }
    return counts;
}

// Without a session the earlier counts stay as they are; they are not set to zero.
void ProjectWorkspace::refreshRecordCounts()
{
    if (session())
        setRecordCounts(countRows(*session()));
}

void ProjectWorkspace::startTableRules()
{
    // The old runtime goes first, so two sets of table rules never run side by side, and a failed
    // start leaves no runtime instead of an outdated one.
    setEditingRuntime(nullptr);
    const QPointer<ProjectWorkspace> self(this);
    try {
        std::shared_ptr<ApplicationRuntime> runtime = makeRuntime();
        runtime->setWindowSystem(m_windowSystem);
        // Set before prepare(), so that lines logged while preparing already reach the console.
        runtime->logHandler = [self](const QString &line) {
            if (self)
                self->appendConsole(ConsoleMessage::Kind::information, line);
        };
        runtime->prepare();
        // Set after prepare(): a failure thrown while preparing goes to the handlers below, and
        // scriptFailed is left for errors that come once the rules are running.
        runtime->errorHandler = [self](const BrevastolError &error) {
            if (self)
                self->scriptFailed(error);
        };
        // The runtime is published only when it is fully prepared; a throw before this line
        // destroys it unpublished.
        setEditingRuntime(std::move(runtime));
    } catch (const BrevastolError &error) {
        appendConsole(ConsoleMessage::Kind::error,
                      QStringLiteral("The table rules could not be started, so they will not run in the data browser: ")
                          + error.message());
    } catch (const std::exception &error) {
        appendConsole(ConsoleMessage::Kind::error,
                      QStringLiteral("The table rules could not be started: ") + QString::fromUtf8(error.what()));
    }
}

// Writes a heading, then the steps, then the warnings. A plan with 1 step gives “1 step:”, one
// with 3 gives “3 steps:”.
void ProjectWorkspace::reportMigration(const MigrationPlan &plan)
{
    const qsizetype steps = plan.steps.size();
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Migrated the development database to data model version %1 — %2 step%3:")
                      .arg(plan.toVersion)
                      .arg(steps)
                      .arg(steps == 1 ? "" : "s"));
    for (const MigrationStep &step : plan.steps)
        appendConsole(ConsoleMessage::Kind::information, QStringLiteral("   ") + step.description());
    for (const QString &warning : plan.warnings)
        appendConsole(ConsoleMessage::Kind::warning, warning);
}

// The opening itself does the conversion and reads the wanted state from the project's settings,
// so the setting is changed first and the file released next.
void ProjectWorkspace::setDatabaseEncryption(bool on)
{
    // A full copy, so that a failed conversion can put all the settings back, not just the
    // encryption flag.
    const ProjectSettings before = m_project->settings;
    m_project->settings.setDatabaseEncryption(on);
    dropDevelopmentDatabase();
    try {
        // Converts the file; the session it opens is not kept, so the next use opens the
        // converted file again with the table rules and the counts.
        m_project->openDevelopmentDatabase();
    } catch (...) {
        m_project->settings = before;
        setEncryptsDatabase(before.encryptsDatabase());
        setSession(nullptr);
        showCurrentFailure();
        return;
    }
    // Reached only after a successful conversion, so a failed one does not mark the project as
    // edited.
    markProjectEdited();
    setEncryptsDatabase(m_project->settings.encryptsDatabase());
    appendConsole(ConsoleMessage::Kind::information, on ? QStringLiteral("The data file is now encrypted — the development database as well.")
                                                        : QStringLiteral("The data file is no longer encrypted."));
}

// The default level is stored as no value at all. With nothing stored, “warning” returns at once;
// another name is stored as given, and choosing “warning” later empties the setting again.
void ProjectWorkspace::setLogLevel(const QString &name)
{
    if (name == m_project->settings.logLevelName.value_or(QStringLiteral("warning")))
        return;
    m_project->settings.logLevelName = name == QLatin1String("warning") ? std::nullopt : std::optional<QString>(name);
    markProjectEdited();
    setLogLevelName(name);
}

// Values are brought into 1 to 4096: 0 becomes 1 and 5000 becomes 4096. Asking for what already
// holds, be it the unset default or the stored number, leaves the project unedited.
void ProjectWorkspace::setLargestAttachmentMegabytes(qint64 megabytes)
{
    const qint64 clamped = std::clamp<qint64>(megabytes, 1, 4096);
    const std::optional<qint64> &stored = m_project->settings.largestAttachmentMegabytes;
    if ((!stored && megabytes == ProjectSettings::defaultAttachmentMegabytes) || stored == clamped)
        return;
    m_project->settings.largestAttachmentMegabytes = clamped;
    markProjectEdited();
    storeLargestAttachmentMegabytes(clamped);
    // An open session keeps its own limit in bytes and would go on using the old one until the
    // next opening. 10 megabytes become 10,485,760.
    if (session())
        session()->largestAttachment = clamped * bytesPerMegabyte;
}

// Sets the file's data version back to one below the model's and reopens it, leaving it to the
// opening to run the update again.
void ProjectWorkspace::runDataUpdateAgain()
{
    const std::shared_ptr<DatabaseSession> session = ensureSession();
    if (!session) {
        showError(BrevastolError(QStringLiteral("The development database could not be opened.")));
        return;
    }
    // A model at version 7 gives 6. The lower bound keeps a model at version 1 from giving 0.
    const qint64 version = std::max<qint64>(schema().version - 1, 1);
    try {
        session->setDataVersion(version);
        openDevelopmentDatabase();
    } catch (...) {
        showCurrentFailure();
        return;
    }
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Data update replayed as if the data stood at version %1.").arg(version));
}

// Gives the heading and the explanation of the question, or nothing when there are no records, in
// which case the caller resets without asking. 12 records in 3 tables read “12 records in 3
// tables”, a single one “1 record in 1 table”.
std::optional<std::pair<QString, QString>> ProjectWorkspace::resetConfirmationTexts(qint64 recordCount,
                                                                                     qint64 tableCount, bool fromSeed)
{
    if (recordCount < 1)
        return std::nullopt;
    const QString amount = QStringLiteral("%1 record%2 in %3 table%4")
                               .arg(recordCount)
                               .arg(recordCount == 1 ? "" : "s")
                               .arg(tableCount)
                               .arg(tableCount == 1 ? "" : "s");
    if (fromSeed)
        return std::pair{QStringLiteral("Reset to the starting state?"),
                         amount + QStringLiteral(" will be replaced by the starting state. This cannot be undone.")};
    return std::pair{QStringLiteral("Clear the development data?"),
                     amount + QStringLiteral(" will be deleted. This cannot be undone — it is the data you design and "
                                             "test against; nothing you have built is affected.")};
}

void ProjectWorkspace::resetDevelopmentData(bool fromSeed)
{
    // Without a starting state there is nothing to reset to: say so before asking, and
    // before anything of the development data is touched.
    if (fromSeed && !m_project->hasSeed()) {
        showError(BrevastolError(noStartingStateSentence()));
        return;
    }
    // The session is opened so that the question names current numbers. If that fails, the reset
    // still goes on with the counts last known.
    ensureSession();
    refreshRecordCounts();
    qint64 recordCount = 0;
    qint64 tableCount = 0;
    for (const qint64 count : std::as_const(recordCounts())) {
        recordCount += count;
        // Only tables that hold rows are counted: 5, 0 and 7 rows make 12 records in 2 tables.
        if (count > 0)
            ++tableCount;
    }
    if (const auto texts = resetConfirmationTexts(recordCount, tableCount, fromSeed)) {
        AlertRequest request;
        request.style = AlertRequest::Style::warning;
        request.message = texts->first;
        request.informativeText = texts->second;
        // The order matters: the answer is an index into this list, so 0 is the deleting button
        // and 1 is Cancel, as the two settings below and the test on the answer expect.
        request.buttons = {fromSeed ? QStringLiteral("Reset") : QStringLiteral("Clear"), QStringLiteral("Cancel")};
        request.escapeButton = 1;
        request.destructiveButton = 0;
        // Without a way to ask, nothing is deleted.
        const std::optional<qsizetype> answer =
            m_windowSystem.dialogs ? m_windowSystem.dialogs->runAlert(request).button : std::nullopt;
        // An empty answer also differs from 0, so a missing dialog service or a closed alert
        // without a button ends here.
        if (answer != 0)
            return;
    }
    // From here on the workspace has no session; if the reset throws, it stays that way until
    // something opens the database again.
    dropDevelopmentDatabase();
    try {
        m_project->resetDevelopmentDatabase(fromSeed);
        openDevelopmentDatabase();
    } catch (...) {
        showCurrentFailure();
        return;
    }
    appendConsole(ConsoleMessage::Kind::information, fromSeed ? QStringLiteral("Development data reset to the starting state.")
                                                              : QStringLiteral("Development data cleared."));
}

QString ProjectWorkspace::noStartingStateSentence()
{
    return QStringLiteral("No starting state has been marked yet. Set up the data you want to start from, then "
                          "choose “Mark Current Data as Starting State”.");
}

// The session and the counts are left alone, since the development data itself is not exchanged
// here.
void ProjectWorkspace::markCurrentDataAsStartingState()
{
    try {
        m_project->markCurrentDataAsSeed();
    } catch (...) {
        showCurrentFailure();
        return;
    }
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Current data marked as the starting state."));
}

} // namespace brevastol
