#include "Project/BrevastolProject.h"

#include "Data/AttachmentStore.h"
#include "Data/DatabaseEncryption.h"
#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevastol {

namespace {

// A hidden name beside the final one, in the same folder so that the finished file can
// take its place in one rename.
QString writingName(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".writing"));
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.copy(to))
        throw BrevastolError(QStringLiteral("“%@” could not be copied to “%@”."), {from, to}, source.errorString());
}

void moveOver(const QString &from, const QString &to)
{
    // rename(2) replaces the old file in one step; readers see the old or the new one, never neither.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BrevastolError(QStringLiteral("“%@” could not be moved to “%@”."), {from, to},
                             QString::fromLocal8Bit(std::strerror(errno)));
}

void removeCompanions(const QString &path)
{
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile companion(path + suffix);
        if (companion.exists() && !companion.remove())
            throw BrevastolError(QStringLiteral("The file “%@” could not be removed."), {companion.fileName()},
                                 companion.errorString());
    }
}

void verifyCopy(const QString &path, const std::optional<DatabaseKey> &key)
{
    QString detail;
    try {
        SQLiteConnection copy(path, key);
        if (copy.integrityCheckPassed())
            return;
        detail = QStringLiteral("The integrity check of the copy did not answer \"ok\".");
    } catch (const BrevastolError &error) {
        detail = error.description();
    }
    throw BrevastolError(
        QStringLiteral("The copy of the development data did not pass its check, so the starting state was left as it was."),
        {}, detail);
}

} // namespace

void BrevastolProject::removeDatabaseFiles(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        const QFileInfo info(file);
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
    if (fromSeed && !QFileInfo::exists(seed))
        throw BrevastolError(QStringLiteral("No starting state has been marked yet. Set up the data you want to start from, then choose “Mark Current Data as Starting State”."));

    const QString development = developmentDatabaseURL();
    removeDatabaseFiles(development);
    if (!fromSeed)
        return;

    const QString developmentFiles = AttachmentStore::path(development);
    removeDatabaseFiles(developmentFiles);
    copyFile(seed, development);
    const QString seedFiles = AttachmentStore::path(seed);
    if (QFileInfo::exists(seedFiles))
        copyFile(seedFiles, developmentFiles);
}

void BrevastolProject::markCurrentDataAsSeed() const
{
    const std::shared_ptr<DatabaseSession> session = openDevelopmentDatabase();
    SQLiteConnection &connection = session->connection();
    const std::optional<DatabaseKey> key = settings.databaseKey();
    const bool withFiles = session->hasAttachmentStore();

    // The new starting state is made and checked under hidden names first, so that a
    // copy that fails half-way never costs the starting state that was there.
    const QString seed = startingDataURL();
    const QString seedFiles = AttachmentStore::path(seed);
    const QString writing = writingName(seed);
    const QString filesWriting = writingName(seedFiles);
    removeDatabaseFiles(writing);
    removeDatabaseFiles(filesWriting);
    try {
        if (key)
            connection.exportSchema(QStringLiteral("main"), writing, key);
        else
            connection.backup(writing);
        if (withFiles)
            connection.exportSchema(AttachmentStore::schemaName(), filesWriting, key);
        verifyCopy(writing, key);
        if (withFiles)
            verifyCopy(filesWriting, key);
        // A journal left beside the old files belongs to them and must not be read into the new ones.
        for (const QString &path : {writing, filesWriting, seed, seedFiles})
            removeCompanions(path);
        // The database takes its name last: a starting state under its own name always
        // comes with the files it refers to.
        if (withFiles)
            moveOver(filesWriting, seedFiles);
        moveOver(writing, seed);
        if (!withFiles)
            removeDatabaseFiles(seedFiles);
    } catch (...) {
        for (const QString &path : {writing, filesWriting}) {
            try {
                removeDatabaseFiles(path);
            } catch (const BrevastolError &) {
            }
        }
        throw;
    }
}

bool BrevastolProject::hasSeed() const
{
    return QFileInfo::exists(startingDataURL());
}

} // namespace brevastol
