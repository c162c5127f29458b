#include "Migration/DatabaseOpening.h"

#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseSession.h"
#include "Data/DatabaseMetadata.h"
#include "Data/SQLiteRecordStore.h"
#include "SQLite/SQLiteConnection.h"
#include "Support/CancelToken.h"
#include "Support/Logbook.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace brevastol {

DatabaseOpening::~DatabaseOpening() = default;

DatabaseOpening DatabaseOpening::open(const QString &path, const Schema &schema,
                                      const std::optional<QString> &backupDirectory,
                                      const std::optional<DatabaseKey> &key, const MigrationEngine::Consent &consent,
                                      const MigrationEngine::Progress &progress,
                                      const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    DatabaseOpening opening;
    opening.m_schema = schema;
    // A restore killed between its moves left the data and its files from different
    // packages: it is finished before anything reads either.
    DatabaseBackup::finishInterruptedRestore(path);
    const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    opening.m_connection = std::make_unique<SQLiteConnection>(path, key);
    SQLiteConnection &connection = *opening.m_connection;
    // Pictures and files live in their own database beside this one, under the same key.
    if (AttachmentStore::isNeeded(schema)) {
        const QString filesPath = AttachmentStore::path(path);
        // Data that refers to stored files is of no use with a new, empty files database:
        // the files are gone, and only a restore brings them back.
        if (existed && !QFileInfo::exists(filesPath) && !QFileInfo(filesPath).isSymLink()
            && AttachmentStore::refersToStoredFiles(connection, schema))
            throw SQLiteConnection::damagedFile(
                filesPath, QStringLiteral("The files database is missing, and records of the database beside it refer to files stored in it."));
        AttachmentStore::attach(connection, filesPath, key);
        // A process killed in the middle of a save leaves files that no row may refer to.
        const AttachmentStore::Sweep sweep = AttachmentStore::settleAbandoned(connection);
        if (sweep.count > 0)
            Logbook::shared().info(QStringLiteral("Removed ") + QString::number(sweep.count)
                                       + QStringLiteral(" stored file(s) that an interrupted save left behind."),
                                   QStringLiteral("app"));
    }

    // A file that remembers nothing readable is simply a file without history.
    std::optional<qint64> version;
    try {
        DatabaseMetadata metadata(connection);
        std::optional<QString> dataVersionText;
        try {
            opening.m_storedSchema = metadata.storedSchema();
        } catch (const BrevastolError &) {
        }
        try {
            dataVersionText = metadata.string(DatabaseMetadata::Key::dataVersion);
        } catch (const BrevastolError &) {
        }
        version = dataVersion(dataVersionText, opening.m_storedSchema);
    } catch (const OperationCancelled &) {
        throw;
    } catch (const BrevastolError &) {
    }

    MigrationEngine engine(connection);
    opening.m_migration = engine.migrate(schema, backupDirectory, consent, progress, cancelToken);

    if (version && *version < schema.version)
        opening.m_pendingDataUpdate = DataUpdate{*version, schema.version};
    opening.m_staleComputations = staleComputations(connection, opening.m_storedSchema, schema);

    // The file has opened for use with its key, so copies kept from a change of its encryption have done their job.
    DatabaseEncryption::databaseWasOpened(path, backupDirectory);
    return opening;
}

// Declared with the session, defined here: opening a file runs the migration, which sits
// above the session, so only programs that link the migration can open a file by path.
std::shared_ptr<DatabaseSession> DatabaseSession::open(const QString &path, const Schema &schema,
                                                       const std::optional<QString> &backupDirectory,
                                                       const std::optional<DatabaseKey> &key,
                                                       const MigrationConsent &migrationConsent,
                                                       const MigrationProgress &migrationProgress,
                                                       const std::shared_ptr<CancelToken> &cancelToken)
{
    return DatabaseOpening::open(path, schema, backupDirectory, key, migrationConsent, migrationProgress, cancelToken)
        .makeSession();
}

std::unique_ptr<RecordStore> DatabaseOpening::inMemoryStore(const Schema &schema)
{
    auto connection = std::make_unique<SQLiteConnection>(QStringLiteral(":memory:"));
    MigrationEngine(*connection).migrate(schema);
    return std::make_unique<SQLiteRecordStore>(std::move(connection), schema);
}

std::shared_ptr<DatabaseSession> DatabaseOpening::openAsItIs(const QString &path, const Schema &schema,
                                                              const std::optional<DatabaseKey> &key)
{
    auto connection = std::make_unique<SQLiteConnection>(path, key);
    return DatabaseSession::make(std::make_unique<SQLiteRecordStore>(std::move(connection), schema), schema);
}

std::shared_ptr<DatabaseSession> DatabaseOpening::makeSession()
{
    auto session =
        DatabaseSession::make(std::make_unique<SQLiteRecordStore>(std::move(m_connection), m_schema), m_schema);
    session->m_pendingDataUpdate = m_pendingDataUpdate;
    session->m_staleComputations = m_staleComputations;
    return session;
}

QList<ComputationChanges::Work> DatabaseOpening::staleComputations(SQLiteConnection &connection,
                                                                   const std::optional<Schema> &storedSchema,
                                                                   const Schema &schema)
{
    // What a migration wrote down and no recomputation has finished yet.
    QList<ComputationChanges::Work> owed;
    try {
        owed = DatabaseMetadata(connection).staleComputations();
    } catch (const BrevastolError &) {
        owed = ComputationChanges::needed(Schema(), schema);
    }
    // A change of the data model that needs no migration step (only an expression, say)
    // leaves the snapshot as it was: only this comparison knows of it.
    if (storedSchema)
        return ComputationChanges::merged(owed, ComputationChanges::needed(*storedSchema, schema), schema);
    return owed;
}

std::optional<qint64> DatabaseOpening::dataVersion(const std::optional<QString> &dataVersionText,
                                                   const std::optional<Schema> &storedSchema)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (dataVersionText && wholeNumber.match(*dataVersionText).hasMatch()) {
        bool ok = false;
        const qint64 value = dataVersionText->toLongLong(&ok);
        if (ok)
            return value;
    }
    if (storedSchema)
        return storedSchema->version;
    return std::nullopt;
}

void DatabaseOpening::finishDataUpdate(SQLiteConnection &connection, const Schema &schema)
{
    DatabaseMetadata(connection).finishDataUpdate(schema.version);
}

QSet<QString> DatabaseOpening::appliedDataUpdates(SQLiteConnection &connection)
{
    return DatabaseMetadata(connection).appliedDataUpdates();
}

void DatabaseOpening::markDataUpdateApplied(SQLiteConnection &connection, const QString &name)
{
    DatabaseMetadata(connection).addAppliedDataUpdate(name);
}

} // namespace brevastol
