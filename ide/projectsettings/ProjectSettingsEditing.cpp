/*
 * Carries out what the Application tab asks for and keeps track of whether the development
 * database could be opened. Settings are read from and written to the open project directly, while
 * choices with wider effects go through the workspace. The database side is a small state machine:
 * openUnlessTried() leads from notTried to open or failed, takeOpenSession() follows sessions
 * opened or closed elsewhere, and forgetOpening() starts afresh. Changes there are announced by
 * databaseFactsChanged, after which the file getters give the new answer.
 */
#include "projectsettings/ProjectSettingsEditing.h"

#include "Data/AttachmentStore.h"
#include "Data/DatabaseFile.h"
#include "Data/DatabaseSession.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"

#include <QFileInfo>
#include <algorithm>

namespace brevastol {

namespace {

// SQLite's name for a database held in memory, which databaseFile() treats as having no file.
const QString inMemory = QStringLiteral(":memory:");

} // namespace

// For "org.example.notes" this gives "org.example.notes.client  ·  org.example.notes.server".
QString ProjectSettingsEditing::clientServerLine(const QString &identifier)
{
    return identifier + QStringLiteral(".client  \u00B7  ") + identifier + QStringLiteral(".server");
}

// "Hello" and "Hello\n" both become "Hello\n**text**"; an empty text becomes the snippet alone,
// without a blank first line.
QString ProjectSettingsEditing::withSnippet(const QString &aboutText, const QString &snippet)
{
    if (aboutText.isEmpty())
        return snippet;
    if (aboutText.endsWith(QLatin1Char('\n')))
        return aboutText + snippet;
    return aboutText + QLatin1Char('\n') + snippet;
}

QString ProjectSettingsEditing::boldSnippet() { return QStringLiteral("**text**"); }

QString ProjectSettingsEditing::linkSnippet() { return QStringLiteral("[title](https://example.com)"); }

// The order matters: the picker's row numbers are positions in this list, and row 0 is also the
// answer for an unknown level name.
QList<ProjectSettingsEditing::LogLevelRow> ProjectSettingsEditing::logLevelRows()
{
    return {{T(QStringLiteral("Errors and warnings")), QStringLiteral("warning")},
            {T(QStringLiteral("Also information")), QStringLiteral("info")},
            {T(QStringLiteral("Everything, including debug")), QStringLiteral("debug")}};
}

qsizetype ProjectSettingsEditing::logLevelRow(const QString &levelName)
{
    const QList<LogLevelRow> rows = logLevelRows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows.at(row).levelName == levelName)
            return row;
    }
    return 0;
}

// Clamped before and after the step: 20 goes up to 25, 3 goes down to 1 instead of -2, 4094 goes
// up to 4096, and a stored 0 counts as 1 and goes up to 6. The step count is widened first, so the
// product cannot overflow an int.
qint64 ProjectSettingsEditing::stepped(qint64 megabytes, int steps)
{
    const qint64 start = std::clamp(megabytes, smallestMegabytes, largestMegabytes);
    return std::clamp(start + qint64(steps) * megabyteStep, smallestMegabytes, largestMegabytes);
}

QString ProjectSettingsEditing::languageRow(RuntimeText::Language language)
{
    return RuntimeText::flag(language) + QLatin1Char(' ') + RuntimeText::ownName(language);
}

ProjectSettingsEditing::ProjectSettingsEditing(ProjectWorkspace &workspace, QObject *parent)
    : QObject(parent), m_workspace(workspace)
{
    // Only these two decide whether the file can be opened; a failure before either changes
    // would fail again the same way.
    connect(&workspace, &ProjectWorkspace::encryptsDatabaseChanged, this, &ProjectSettingsEditing::forgetOpening);
    connect(&workspace.schemaDocument(), &WorkspaceDocument::changed, this, &ProjectSettingsEditing::forgetOpening);
    connect(&workspace.developmentDatabase(), &DevelopmentDatabase::sessionChanged, this,
            &ProjectSettingsEditing::takeOpenSession);
    // A session opened before this object existed sends no signal any more, so it is picked up
    // here.
    takeOpenSession();
}

QString ProjectSettingsEditing::text(TextField field) const
{
    const ProjectSettings &settings = m_workspace.project().settings;
    switch (field) {
    case TextField::name: return settings.name;
    case TextField::bundleIdentifier: return settings.bundleIdentifier;
    case TextField::version: return settings.version;
    case TextField::copyright: return settings.copyright;
    case TextField::aboutText: return settings.aboutText();
    }
    return {};
}

// A new TextField needs a case here and in text(); without one here the text would be dropped
// although the project is still marked as edited.
void ProjectSettingsEditing::setText(TextField field, const QString &text)
{
    ProjectSettings &settings = m_workspace.project().settings;
    switch (field) {
    case TextField::name: settings.name = text; break;
    case TextField::bundleIdentifier: settings.bundleIdentifier = text; break;
    case TextField::version: settings.version = text; break;
    case TextField::copyright: settings.copyright = text; break;
    case TextField::aboutText: settings.setAboutText(text); break;
    }
    m_workspace.setSettingsGeneration(m_workspace.settingsGeneration() + 1);
    m_workspace.markProjectEdited();
}

void ProjectSettingsEditing::insertIntoAboutText(const QString &snippet)
{
    setText(TextField::aboutText, withSnippet(text(TextField::aboutText), snippet));
}

std::optional<QString> ProjectSettingsEditing::nameProblem() const
{
    return ProjectSettings::nameProblem(m_workspace.project().settings.name);
}

void ProjectSettingsEditing::chooseBaseLanguage(RuntimeText::Language language)
{
    m_workspace.changeBaseLanguage(language);
}

void ProjectSettingsEditing::chooseBuiltLanguage(std::optional<RuntimeText::Language> language)
{
    m_workspace.changeBuiltLanguage(language);
}

// A row outside the list, such as the -1 a combo box uses for no selection, changes nothing.
void ProjectSettingsEditing::chooseLogLevelRow(qsizetype row)
{
    const QList<LogLevelRow> rows = logLevelRows();
    if (row >= 0 && row < rows.size())
        m_workspace.setLogLevel(rows.at(row).levelName);
}

// Passed on as it is: unlike the stepper's values, a typed number has not been through stepped().
void ProjectSettingsEditing::chooseLargestAttachment(qint64 megabytes)
{
    m_workspace.setLargestAttachmentMegabytes(megabytes);
}

// Setting the same value again must not start another conversion.
void ProjectSettingsEditing::chooseEncryption(bool on)
{
    if (on == m_workspace.encryptsDatabase())
        return;
    m_workspace.setDatabaseEncryption(on);
}

void ProjectSettingsEditing::runDataUpdateAgain()
{
    // An explicit request: a failure kept from before does not stop it.
    m_workspace.runDataUpdateAgain();
    takeOpenSession();
}

void ProjectSettingsEditing::setShown(bool shown)
{
    m_shown = shown;
    if (shown)
        openUnlessTried();
}

// Going back to notTried is what lifts a kept failure; openUnlessTried() would return at once
// otherwise.
void ProjectSettingsEditing::openDevelopmentDatabase()
{
    m_opening = Opening::notTried;
    openUnlessTried();
}

void ProjectSettingsEditing::openUnlessTried()
{
    if (m_opening != Opening::notTried)
        return;
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    if (session) {
        takeOpenSession();
        return;
    }
    // Stays until forgetOpening() or an explicit request, so showing the tab again does not repeat
    // the attempt.
    m_opening = Opening::failed;
    m_databasePath.reset();
    emit databaseFactsChanged();
}

// The order counts: the old result is dropped, then a session that is still open is taken over,
// and only if there is none does a shown tab try to open one. A hidden tab leaves that to
// setShown().
void ProjectSettingsEditing::forgetOpening()
{
    m_opening = Opening::notTried;
    m_databasePath.reset();
    takeOpenSession();
    if (m_shown)
        openUnlessTried();
    emit databaseFactsChanged();
}

// With no session, only the open state falls back to notTried. A failed state stays, so a signal
// without a session does not cause a new attempt.
void ProjectSettingsEditing::takeOpenSession()
{
    // Only what is open already; opening is left to the moments above.
    const std::shared_ptr<DatabaseSession> &session = m_workspace.developmentDatabase().session();
    if (session) {
        m_opening = Opening::open;
        m_databasePath = DatabaseFile::path(*session);
    } else if (m_opening == Opening::open) {
        // Closed for a conversion or a reset: opened again at the next chance.
        m_opening = Opening::notTried;
        m_databasePath.reset();
    }
    emit databaseFactsChanged();
}

std::optional<QString> ProjectSettingsEditing::databaseFile() const
{
    if (m_opening != Opening::open || !m_databasePath || *m_databasePath == inMemory || m_databasePath->isEmpty())
        return std::nullopt;
    return m_databasePath;
}

// Built on databaseFile(), so a closed or in-memory database has no attachments file either.
std::optional<QString> ProjectSettingsEditing::attachmentsFile() const
{
    const std::optional<QString> database = databaseFile();
    if (!database)
        return std::nullopt;
    const QString attachments = AttachmentStore::path(*database);
    if (!QFileInfo::exists(attachments))
        return std::nullopt;
    return attachments;
}

std::optional<QString> ProjectSettingsEditing::logFolder()
{
    return Logbook::shared().folder();
}

QString ProjectSettingsEditing::projectFolder() const
{
    return m_workspace.project().url();
}

bool ProjectSettingsEditing::hasStartingState() const
{
    return m_workspace.project().hasSeed();
}

void ProjectSettingsEditing::reveal(const QString &path)
{
    desktopHost()->revealFile(path);
}

} // namespace brevastol

#include "moc_ProjectSettingsEditing.cpp"
