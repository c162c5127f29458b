/*
 * Looks after the development database and its starting state, both plain SQLite files below the
 * project folder. Opening creates the folder, settles the encryption and only then opens a session
 * that follows the project's data model. Marking a starting state copies the data through such a
 * session, while a reset works on the files themselves: it deletes the development files and puts
 * the starting state's files in their place. Attachments lie in a second database whose path
 * AttachmentStore derives from the first, so both flows treat the two as a pair.
 */
#include "Project/BrevastolProject.h"

#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseSession.h"
#include "Data/RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brevastol {

namespace {

// QFile::copy refuses to overwrite, so the target has to be removed beforehand;
// resetDevelopmentDatabase does that for both files it copies to.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.copy(to))
        throw BrevastolError(QStringLiteral("“%@” could not be copied to “%@”."), {from, to}, source.errorString());
}

} // namespace

void BrevastolProject::removeDatabaseFiles(const QString &path)
{
    // SQLite ties the two companions to a database by file name. Left behind, an old log would lie
    // beside whatever database is put at this path next.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        const QFileInfo info(file);
        // A link whose target is gone does not count as existing, so it is asked for separately
        // and the link itself is removed.
        if (!info.exists() && !info.isSymLink())
            continue;
        QFile removing(file);
        if (!removing.remove())
            throw BrevastolError(QStringLiteral("The file “%@” could not be removed."), {file}, removing.errorString());
    }
}

std::shared_ptr<DatabaseSession>
BrevastolProject::openDevelopmentDatabase(const std::function<void(const MigrationPlan &)> &noteMigration) const
{
    const QString folder = developmentFolderURL();
    if (!QDir().mkpath(folder))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {folder});
    const QString path = developmentDatabaseURL();
    const QString backups = backupsFolderURL();

    // The wanted state follows the settings; data still encrypted after encryption was
    // switched off is read with the key derived from the salt they keep.
    DatabaseEncryption::bring(path, settings.databaseKey(), settings.saltedDatabaseKey(), backups);

    DatabaseSession::MigrationConsent consent;
    // The wrapper answers yes to the migration after passing on its plan. Without a callback the
    // consent stays empty.
    if (noteMigration) {
        consent = [noteMigration](const MigrationPlan &plan) {
            noteMigration(plan);
            return true;
        };
    }
    std::shared_ptr<DatabaseSession> session = DatabaseSession::open(path, schema, backups, settings.databaseKey(), consent);
    session->largestAttachment = settings.largestAttachment();
    return session;
}

void BrevastolProject::resetDevelopmentDatabase(bool fromSeed) const
{
    const QString seed = startingDataURL();
    // Checked before anything is deleted, so a missing starting state leaves the development data
    // untouched.
    if (fromSeed && !QFileInfo::exists(seed))
        throw BrevastolError(QStringLiteral("No starting state has been marked yet. Set up the data you want to start from, then choose “Mark Current Data as Starting State”."));

    const QString development = developmentDatabaseURL();
    removeDatabaseFiles(development);
    if (!fromSeed)
        return;

    const QString developmentFiles = AttachmentStore::path(development);
    // Removed even when the starting state has no files database; otherwise attachments of the
    // discarded data would stay beside the restored records.
    removeDatabaseFiles(developmentFiles);
    copyFile(seed, development);
    const QString seedFiles = AttachmentStore::path(seed);
    if (QFileInfo::exists(seedFiles))
        copyFile(seedFiles, developmentFiles);
}

void BrevastolProject::markCurrentDataAsSeed() const
{
    // Opening the session first brings the data to the current data model, so the copy is taken
    // after any migration.
    const std::shared_ptr<DatabaseSession> session = openDevelopmentDatabase();
    const bool withFiles = session->hasAttachmentStore();
    const QString seed = startingDataURL();
    const QString seedFiles = AttachmentStore::path(seed);
    // The new starting state is made and checked under hidden names before it replaces
    // the old one, so a copy that fails half-way never costs the starting state there was.
    session->store().writeCopy(seed, withFiles ? std::optional<QString>(seedFiles) : std::nullopt,
                               settings.databaseKey());
    // Attachments of an earlier starting state would otherwise be restored with records they do
    // not belong to. This waits until the new copy is written.
    if (!withFiles)
        removeDatabaseFiles(seedFiles);
}

bool BrevastolProject::hasSeed() const
{
    return QFileInfo::exists(startingDataURL());
}

} // namespace brevastol
