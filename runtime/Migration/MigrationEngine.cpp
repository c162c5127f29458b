/*
 * Brings an open SQLite database from the data model recorded in its metadata to the one the
 * program was built with. Without a recorded model it lays the database out anew; otherwise it
 * adds missing system columns, plans the difference, asks for consent, makes a safety copy and
 * runs the steps. All steps, the metadata that describes them and the search index share one
 * transaction, so a failure or a cancellation leaves the old model and its data together. The
 * order matters: the recorded model is read before it is replaced, and the copy exists before the
 * first table is changed.
 */
#include "Migration/MigrationEngine.h"

#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/Backups/DiskSpace.h"
#include "Data/Queries/SearchIndex.h"
#include "Data/DatabaseMetadata.h"
#include "Migration/MigrationPlanner.h"
#include "Migration/TypeConversion.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"
#include "Support/CancelToken.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdio>

namespace brevastol {

namespace {

using ColumnMapping = MigrationStep::ColumnMapping;

void run(SQLiteConnection &connection, const QString &sql)
{
    connection.prepare(sql)->run();
}

// Runs a setting that must be restored whatever happens; its own failure is not the one to report.
void runQuietly(SQLiteConnection &connection, const QString &sql)
{
    try {
        run(connection, sql);
    } catch (const BrevastolError &) {
    }
}

// Steps carry just a table's name; its definition comes from the target data model, and a plan
// that names a table unknown there stops with an error, which undoes the transaction.
Table requireTable(const Schema &schema, const QString &name)
{
    if (auto table = schema.table(name))
        return *table;
    throw BrevastolError(QStringLiteral("Internal error: table “%@” is missing from the data model."), {name});
}

// Gives an SQL literal, hence the quotes inside the timestamp text. SQLite needs a default other
// than NULL to add a NOT NULL column to a table with rows, and the rows already there take this
// value.
QString systemColumnDefault(const QString &name)
{
    if (name == QLatin1String("revision"))
        return QStringLiteral("1");
    return QStringLiteral("'1970-01-01T00:00:00.000Z'");
}

void removeWithCompanions(const QString &path)
{
    // The empty suffix stands for the file itself. Files that do not exist are passed over,
    // because the result of the removal is not looked at.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// A hidden name in the same folder: a copy that is still being written, or failed
// half-way, never carries the name of a finished safety copy.
QString writingName(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    // For example, Backups/shop.sqlite is written as Backups/.shop.sqlite.writing. Staying in the
    // same folder keeps the later rename within one file system.
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".writing"));
}

// Opens the copy with the key of the original, so a copy that cannot be opened with that key fails
// just as a damaged one does. Both end in the same message, with the cause kept as its technical
// detail.
void verifyCopy(const QString &path, const std::optional<DatabaseKey> &key)
{
    bool sound = false;
    QString detail;
    try {
        SQLiteConnection copy(path, key);
        sound = copy.integrityCheckPassed();
        if (!sound)
            detail = QStringLiteral("The integrity check of the copy did not answer \"ok\".");
    } catch (const OperationCancelled &) {
        // A cancellation is passed on as it is, so it does not show up as a failed safety copy.
        throw;
    } catch (const BrevastolError &error) {
        detail = error.description();
    }
    if (!sound)
        throw BrevastolError(
            QStringLiteral("A safety copy of the database could not be created, so the change was not applied."), {},
            detail);
}

void renameInto(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BrevastolError(
            QStringLiteral("A safety copy of the database could not be created, so the change was not applied."), {},
            QStringLiteral("The finished copy could not be renamed to ") + to);
}

// Which index tables the steps would trip over: a column that a search trigger names
// can be neither dropped nor renamed, and triggers of a renamed or rebuilt table
// name its old self. Dropping them here is undone with the transaction, and the
// full-text synchronisation at the end of the plan makes them again.
QSet<QString> tablesTouchedBy(const MigrationPlan &plan)
{
    QSet<QString> names;
    // A rename adds both names, so an index table under either one is found. Steps that create a
    // table, or create or drop an index, add nothing.
    for (const MigrationStep &step : plan.steps) {
        if (const auto *s = step.as<MigrationStep::DropTable>())
            names.insert(s->name);
        else if (const auto *s = step.as<MigrationStep::RenameTable>())
            names << s->from << s->to;
        else if (const auto *s = step.as<MigrationStep::AddColumn>())
            names.insert(s->table);
        else if (const auto *s = step.as<MigrationStep::RenameColumn>())
            names.insert(s->table);
        else if (const auto *s = step.as<MigrationStep::DropColumn>())
            names.insert(s->table);
        else if (const auto *s = step.as<MigrationStep::RebuildTable>())
            names.insert(s->name);
    }
    return names;
}

} // namespace

MigrationEngine::MigrationEngine(SQLiteConnection &connection) : m_connection(&connection) {}

// Has four ways out: a new layout when no model is recorded, an error when the recorded model is
// newer, an early return when the plan is empty, and the full run with consent, copy and steps.
MigrationEngine::Result MigrationEngine::migrate(const Schema &schema, const std::optional<QString> &backupDirectory,
                                                 const Consent &consent, const Progress &progress,
                                                 const std::shared_ptr<CancelToken> &cancelToken)
{
    // CancelToken::checkHere in apply is given no token, so this scope has to last for the whole
    // call.
    const CancelToken::Scope scope(cancelToken);
    SQLiteConnection &connection = *m_connection;
    DatabaseMetadata metadata(connection);
    const std::optional<QString> snapshotText = metadata.string(DatabaseMetadata::Key::schemaSnapshot);

    // A missing snapshot is what marks a database as new. Nothing is asked and no copy is made on
    // this path, and the result has no backup path.
    if (!snapshotText) {
        createFromScratch(schema, metadata);
        Result result;
        result.plan.toVersion = schema.version;
        result.didChangeAnything = true;
        return result;
    }

    const Schema snapshot = Schema::fromJSON(snapshotText->toUtf8());
    // Equal versions go on to the planner, because it compares the models themselves and not their
    // numbers. A file at version 7 is refused by a program at version 5 before anything is
    // written.
    if (schema.version < snapshot.version)
        throw BrevastolError(QStringLiteral("This data was last used by a newer version of this application (data model version %@; this one understands %@). Opening it here would remove what the newer version added, so nothing was touched. Use the newer version, or restore a backup made before it."),
                             {QString::number(snapshot.version), QString::number(schema.version)});

    std::optional<QString> backupPath;
    bool addedColumns = false;
    // The planner compares two data models and does not look at the tables, so a system column
    // that the snapshot lists but the file lacks would go unnoticed. It is added here first,
    // because later steps may rely on it.
    const QList<MissingColumn> missing = missingSystemColumns(snapshot);
    if (!missing.isEmpty()) {
        backupPath = makeBackup(backupDirectory);
        // This transaction is separate from the one in apply and finishes before the consent
        // question, so the added columns stay even if the user then declines the plan.
        connection.transaction([&] {
            for (const MissingColumn &column : missing)
                run(connection, QStringLiteral("ALTER TABLE ") + quoteIdentifier(column.table) + QStringLiteral(" ADD COLUMN ")
                                    + quoteIdentifier(column.field.name) + QLatin1Char(' ') + column.field.type.storageClass()
                                    + QStringLiteral(" NOT NULL DEFAULT ") + column.defaultSQL);
        });
        addedColumns = true;
    }

    const MigrationPlan plan = MigrationPlanner::plan(snapshot, schema);
    if (plan.isEmpty()) {
        // A failure half-way through would leave a search table dropped and not made again.
        connection.transaction([&] { SearchIndex::synchronise(schema, connection); });
        // With no steps to run, the result reports a change only if system columns were added
        // above.
        return Result{plan, backupPath, addedColumns};
    }

    // An empty consent function counts as agreement. The question comes before the copy below, so
    // declining does not cost the time and room for one.
    if (consent && !consent(plan))
        throw MigrationDeclined();
    // A copy already made for the system columns is used again; it dates from before both changes,
    // so it is the better one to go back to.
    if (!backupPath)
        backupPath = makeBackup(backupDirectory);
    Progress reporting = progress;
    // With a token present, each step is reported to the caller's function, if there is one, and
    // to the token. The lambda refers to local variables, which is fine because apply has finished
    // with it before this method returns.
    if (cancelToken)
        reporting = [&](const MigrationStep &step, int number, int count) {
            if (progress)
                progress(step, number, count);
            cancelToken->report(number, count);
        };
    apply(plan, schema, metadata, backupPath, reporting);
    // The old model is asked, not the new one: a migration that removes the last field with files
    // is just the case where stored files are left without an owner.
    if (AttachmentStore::isNeeded(snapshot))
        removeOrphanedFiles(schema);
    return Result{plan, backupPath, true};
}

void MigrationEngine::removeOrphanedFiles(const Schema &schema)
{
    // The migration has already succeeded; files left behind only cost room, so a
    // sweep that cannot run (no files database attached, say) is no reason to fail it.
    AttachmentStore::Sweep sweep;
    try {
        sweep = AttachmentStore::removeOrphans(*m_connection, schema);
    } catch (const BrevastolError &) {
        return;
    }
    if (sweep.count > 0)
        Logbook::shared().info(QStringLiteral("Removed ") + QString::number(sweep.count) + QStringLiteral(" document(s) totalling ")
                                   + QString::number(sweep.bytes) + QStringLiteral(" bytes whose field no longer exists."),
                               QStringLiteral("app"));
}

void MigrationEngine::createFromScratch(const Schema &schema, DatabaseMetadata &metadata)
{
    SQLiteConnection &connection = *m_connection;
    // One transaction, so tables never exist without the snapshot: the next opening would
    // otherwise take a half-made file for a new one and try to create its tables again.
    connection.transaction([&] {
        for (const QString &statement : SchemaSQL::createEverything(schema))
            run(connection, statement);
        metadata.set(CanonicalFormat::timestampText(QDateTime::currentDateTimeUtc()), DatabaseMetadata::Key::createdAt);
        metadata.store(schema);
        // The records of a new database start at the current version, so no data update is owed
        // for them.
        metadata.set(QString::number(schema.version), DatabaseMetadata::Key::dataVersion);
        SearchIndex::synchronise(schema, connection);
    });
}

// Compares the system columns each table should have with those the file really has. The column
// "id" is left out of the comparison.
QList<MigrationEngine::MissingColumn> MigrationEngine::missingSystemColumns(const Schema &snapshot)
{
    QList<MissingColumn> missing;
    for (const Table &table : snapshot.tables) {
        QList<Field> systemColumns;
        for (const Field &column : Schema::allColumns(table)) {
            if (column.name != QLatin1String("id") && Schema::systemFieldNames().contains(column.name))
                systemColumns.append(column);
        }
        if (systemColumns.isEmpty())
            continue;
        const QList<SQLiteRow> rows =
            m_connection->query(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table.name) + QLatin1Char(')'));
        // SQLite answers with no rows for a table that does not exist. Such a table is skipped,
        // since adding a column to it would fail.
        if (rows.isEmpty())
            continue;
        QSet<QString> present;
        for (const SQLiteRow &row : rows) {
            // Column 1 of table_info holds the column's name; column 0 is its position.
            if (row.size() > 1) {
                if (const auto name = row.at(1).textValue())
                    present.insert(*name);
            }
        }
        for (const Field &column : systemColumns) {
            if (!present.contains(column.name))
                missing.append({table.name, column, systemColumnDefault(column.name)});
        }
    }
    return missing;
}

QString MigrationEngine::defaultBackupDirectory(const QString &databasePath)
{
    return QDir(QFileInfo(databasePath).absolutePath()).filePath(QStringLiteral("Backups"));
}

QString MigrationEngine::backupFileName(const QString &databasePath, const QDateTime &moment)
{
    const QFileInfo info(databasePath);
    // The file data.v2.db splits into data.v2 and db, while a file called just data gets the
    // extension sqlite.
    const QString extension = info.suffix().isEmpty() ? QStringLiteral("sqlite") : info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    QString time = CanonicalFormat::timestampText(moment);
    // Colons are not allowed in Windows file names, so a time such as 10:20:30 becomes 10-20-30.
    time.replace(QLatin1Char(':'), QLatin1Char('-'));
    return base + QLatin1Char('-') + time + QLatin1Char('.') + extension;
}

// Copies the database, and the files database if there is one, under working names, checks both
// and only then gives them their final names. Returns the path of the database copy; the files
// copy lies at the path derived from it.
std::optional<QString> MigrationEngine::makeBackup(const std::optional<QString> &directory)
{
    SQLiteConnection &connection = *m_connection;
    const QString databasePath = connection.path();
    // A database without a file of its own has nothing to copy. The migration then goes on without
    // a backup path, and enrich leaves its error messages as they are.
    if (databasePath.isEmpty() || databasePath == QLatin1String(":memory:"))
        return std::nullopt;

    const QString folder = directory ? *directory : defaultBackupDirectory(databasePath);
    const QString filesPath = DatabaseEncryption::filesDatabasePath(databasePath);
    const bool hasFiles = QFileInfo::exists(filesPath);
    // Both copies have to fit: 40 MB of data and 10 MB of files ask for 50 MB. This is checked
    // before the folder is made or any copy begun.
    const std::int64_t needed = DiskSpace::fileSize(databasePath) + (hasFiles ? DiskSpace::fileSize(filesPath) : 0);
    DiskSpace::ensureRoom(needed, folder, knownFreeBytes);

    if (!QDir().mkpath(folder))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {folder});

    const QString copyPath = QDir(folder).filePath(backupFileName(databasePath, QDateTime::currentDateTimeUtc()));
    const QString filesCopyPath = DatabaseEncryption::filesDatabasePath(copyPath);
    const QString writing = writingName(copyPath);
    const QString filesWriting = writingName(filesCopyPath);
    // Clears leftovers under the working names, companions included, since SQLite could otherwise
    // take an old -wal or -journal file as belonging to the new copy.
    removeWithCompanions(writing);
    removeWithCompanions(filesWriting);

    try {
        connection.backup(writing);
        verifyCopy(writing, connection.key());
        if (hasFiles) {
            // The files database travels with the data: a copy of one without the other could not be restored.
            SQLiteConnection files(filesPath, connection.key());
            files.backup(filesWriting);
            verifyCopy(filesWriting, connection.key());
        }
        // The connections that checked the copies are closed by now. The renames below move just
        // the main files, so companions left here would stay behind under the working names.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(writing + suffix);
            QFile::remove(filesWriting + suffix);
        }
        // The database copy gets its name last, so a finished name always means both copies are complete.
        if (hasFiles)
            renameInto(filesWriting, filesCopyPath);
        // The files copy may already have its final name at this point. If the database copy
        // cannot follow, it is removed again, so that no files copy is left without its data.
        try {
            renameInto(writing, copyPath);
        } catch (...) {
            QFile::remove(filesCopyPath);
            throw;
        }
    } catch (...) {
        // Whatever went wrong, neither working copy stays behind, and the original error goes on
        // to the caller before any step has run.
        removeWithCompanions(writing);
        removeWithCompanions(filesWriting);
        throw;
    }
    return copyPath;
}

// Runs the whole plan in one transaction, then checks references, writes the metadata and
// synchronises the search index before it commits.
void MigrationEngine::apply(const MigrationPlan &plan, const Schema &targetSchema, DatabaseMetadata &metadata,
                            const std::optional<QString> &backupPath, const Progress &progress)
{
    SQLiteConnection &connection = *m_connection;
    // SQLite ignores this setting inside a transaction, so it is changed before one begins. With
    // foreign keys on, the DROP TABLE in rebuild would first delete the table's rows and could set
    // off cascades in the tables that refer to it.
    run(connection, QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Restores the settings on success and on failure alike, after the transaction has ended,
    // because it is declared outside the try block. It uses runQuietly because an exception
    // leaving a destructor would end the program. The values set are fixed, not those found
    // beforehand.
    struct Restore {
        SQLiteConnection &connection;
        ~Restore()
        {
            runQuietly(connection, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            runQuietly(connection, QStringLiteral("PRAGMA foreign_keys = ON"));
        }
    } restore{connection};
    // With this on and foreign keys off, a rename leaves the REFERENCES clauses of other tables as
    // written. It also keeps SQLite from rejecting a rename because a trigger or view names a
    // table that is missing at that moment, as happens in rebuild between the drop and the rename.
    run(connection, QStringLiteral("PRAGMA legacy_alter_table = ON"));

    try {
        connection.transaction([&] {
            const QSet<QString> touched = tablesTouchedBy(plan);
            // Goes by the index tables that really exist, so a touched table without one, or the
            // new name in a rename, needs no special case.
            for (const QString &indexTable : SearchIndex::existingIndexTables(connection)) {
                for (const QString &table : touched) {
                    if (indexTable == SearchIndex::tableName(table)) {
                        SearchIndex::drop(indexTable, connection);
                        break;
                    }
                }
            }

            const int count = int(plan.steps.size());
            for (int i = 0; i < count; ++i) {
                // Checked before each step; a cancellation thrown here leaves the transaction,
                // which undoes the steps already run.
                CancelToken::checkHere();
                if (progress)
                    progress(plan.steps[i], i + 1, count);
                // Progress is told before the step runs, so "1 of 3" means that the first step is
                // starting, not that it is done.
                execute(plan.steps[i], targetSchema);
            }

            // Foreign keys were not enforced during the steps, so the result is checked as a whole
            // here. Throwing inside the transaction undoes everything. With five violations the
            // message gives the count 5 and names the first three.
            const QStringList violations = connection.foreignKeyViolations();
            if (!violations.isEmpty())
                throw BrevastolError(QStringLiteral("The change was undone because it would have left %@ record(s) pointing at something that no longer exists (%@). Nothing in the database was altered."),
                                     {QString::number(violations.size()), violations.mid(0, 3).join(QStringLiteral(", "))});

            // Without this entry the data's version is taken from the stored model, which is about
            // to be replaced. In a migration from 3 to 5 the records are still at 3; if that were
            // not written down, they would be read as being at 5 and the pending data update would
            // be missed. An existing entry is kept, as it may be older still.
            if (!metadata.string(DatabaseMetadata::Key::dataVersion))
                metadata.set(QString::number(plan.fromVersion), DatabaseMetadata::Key::dataVersion);
            // Must run before the new model is stored, because it reads the old one from the same
            // metadata.
            recordStaleComputations(metadata, targetSchema);
            metadata.store(targetSchema);
            // Inside the same transaction: a search index that cannot be made again undoes
            // the whole change, rather than leaving a file stamped with the new data model
            // that fails every opening and that the older version refuses as newer data.
            SearchIndex::synchronise(targetSchema, connection);
        });
    } catch (const OperationCancelled &) {
        // Cancelled on purpose: the file is as it was, and no failure needs explaining.
        throw;
    } catch (const BrevastolError &error) {
        // The transaction has been undone by now, which is what allows enrich to say that the
        // database is unchanged.
        throw enrich(error, backupPath);
    }
}

void MigrationEngine::recordStaleComputations(DatabaseMetadata &metadata, const Schema &targetSchema)
{
    // Once the snapshot below is replaced, nothing else remembers which computed values
    // the old data model wrote; so they are written down in the same transaction and
    // stay owed until they are worked out again.
    const std::optional<Schema> snapshot = metadata.storedSchema();
    if (!snapshot)
        return;
    const QList<ComputationChanges::Work> added = ComputationChanges::needed(*snapshot, targetSchema);
    // Leaves a list of work owed from earlier migrations untouched when this change adds nothing
    // to it.
    if (added.isEmpty())
        return;
    QList<ComputationChanges::Work> owed;
    try {
        owed = metadata.staleComputations();
    } catch (const BrevastolError &) {
        // If the list of owed work cannot be read, comparing with an empty model makes all
        // computed fields of the target count as owed. Too much is recomputed then, but no stale
        // value is forgotten.
        owed = ComputationChanges::needed(Schema(), targetSchema);
    }
    metadata.setStaleComputations(ComputationChanges::merged(owed, added, targetSchema));
}

// Turns one step into SQL. It relies on apply for the transaction, the settings and the dropped
// index tables, so it must not be called outside of it.
void MigrationEngine::execute(const MigrationStep &step, const Schema &targetSchema)
{
    SQLiteConnection &connection = *m_connection;
    if (const auto *s = step.as<MigrationStep::CreateTable>()) {
        run(connection, SchemaSQL::createTable(requireTable(targetSchema, s->name), targetSchema, s->name));
    } else if (const auto *s = step.as<MigrationStep::DropTable>()) {
        run(connection, QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(s->name));
    } else if (const auto *s = step.as<MigrationStep::RenameTable>()) {
        run(connection, QStringLiteral("ALTER TABLE ") + quoteIdentifier(s->from) + QStringLiteral(" RENAME TO ")
                            + quoteIdentifier(s->to));
    } else if (const auto *s = step.as<MigrationStep::AddColumn>()) {
        QString sql = QStringLiteral("ALTER TABLE ") + quoteIdentifier(s->table) + QStringLiteral(" ADD COLUMN ")
            + quoteIdentifier(s->field.name) + QLatin1Char(' ') + s->field.type.storageClass();
        if (s->field.required)
            sql += QStringLiteral(" NOT NULL");
        if (s->field.unique)
            sql += QStringLiteral(" UNIQUE");
        run(connection, sql);
    } else if (const auto *s = step.as<MigrationStep::RenameColumn>()) {
        run(connection, QStringLiteral("ALTER TABLE ") + quoteIdentifier(s->table) + QStringLiteral(" RENAME COLUMN ")
                            + quoteIdentifier(s->from) + QStringLiteral(" TO ") + quoteIdentifier(s->to));
    } else if (const auto *s = step.as<MigrationStep::DropColumn>()) {
        run(connection, QStringLiteral("ALTER TABLE ") + quoteIdentifier(s->table) + QStringLiteral(" DROP COLUMN ")
                            + quoteIdentifier(s->column));
    } else if (const auto *s = step.as<MigrationStep::RebuildTable>()) {
        rebuild(s->name, s->columnMapping, targetSchema);
    } else if (const auto *s = step.as<MigrationStep::CreateIndex>()) {
        run(connection, s->index.createStatement());
    } else if (const auto *s = step.as<MigrationStep::DropIndex>()) {
        run(connection, QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(s->name));
    }
}

// Builds the SELECT expression for one column of a rebuilt table. Without a source column it is
// the fallback, or NULL. Otherwise a conversion between known types goes before a plain cast, and
// the fallback replaces a NULL that comes out. Source age, cast to INTEGER with fallback 0, gives
// COALESCE(CAST("age" AS INTEGER), 0).
QString MigrationEngine::mappedValue(const ColumnMapping &mapping)
{
    if (!mapping.source)
        return mapping.fallbackSQL.value_or(QStringLiteral("NULL"));
    QString value = quoteIdentifier(*mapping.source);
    // A scale that is not given counts as 2, on either side.
    if (mapping.sourceType && mapping.targetType)
        value = TypeConversion::sql(value, *mapping.sourceType, *mapping.targetType, mapping.sourceScale.value_or(2),
                                    mapping.targetScale.value_or(2));
    else if (mapping.castTo)
        value = QStringLiteral("CAST(") + value + QStringLiteral(" AS ") + *mapping.castTo + QLatin1Char(')');
    if (mapping.fallbackSQL)
        value = QStringLiteral("COALESCE(") + value + QStringLiteral(", ") + *mapping.fallbackSQL + QLatin1Char(')');
    return value;
}

// Changes a table in ways ALTER TABLE cannot: a table with the target's definition is filled from
// the old one, which is then dropped and its name taken over. Columns of the old table that no
// mapping names as a source are lost.
void MigrationEngine::rebuild(const QString &tableName, const QList<ColumnMapping> &mapping,
                              const Schema &targetSchema)
{
    SQLiteConnection &connection = *m_connection;
    const Table table = requireTable(targetSchema, tableName);
    const QString temporary = QStringLiteral("brevastolRebuild_") + tableName;
    run(connection, QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(temporary));
    run(connection, SchemaSQL::createTable(table, targetSchema, temporary));

    QStringList targets;
    QStringList values;
    // Both lists grow together, because INSERT matches targets and values by position.
    for (const ColumnMapping &column : mapping) {
        targets.append(quoteIdentifier(column.target));
        values.append(mappedValue(column));
    }
    run(connection, QStringLiteral("INSERT INTO ") + quoteIdentifier(temporary) + QStringLiteral(" (")
                        + targets.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
                        + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quoteIdentifier(tableName));

    const QList<SchemaSQL::IndexDefinition> indexes = SchemaSQL::indexes(table, targetSchema);
    // Index names are shared by the whole database, so they are freed here whichever table holds
    // them.
    for (const SchemaSQL::IndexDefinition &index : indexes)
        run(connection, QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(index.name));
    run(connection, QStringLiteral("DROP TABLE ") + quoteIdentifier(tableName));
    run(connection, QStringLiteral("ALTER TABLE ") + quoteIdentifier(temporary) + QStringLiteral(" RENAME TO ")
                        + quoteIdentifier(tableName));
    // The definitions were made without the temporary name, so the indexes can be created only
    // after the rename. A unique index that the copied rows violate fails here and undoes the
    // migration.
    for (const SchemaSQL::IndexDefinition &index : indexes)
        run(connection, index.createStatement());
}

// Adds where the safety copy lies to the message and keeps the technical detail. The message is
// already complete text, so the new error gets an empty argument list.
BrevastolError MigrationEngine::enrich(const BrevastolError &error, const std::optional<QString> &backupPath)
{
    if (!backupPath)
        return error;
    return BrevastolError(error.message() + QLatin1Char(' ')
                              + T(QStringLiteral("The database is unchanged; a safety copy from before the attempt is at %@."),
                                  *backupPath),
                          {}, error.technicalDetail());
}

} // namespace brevastol
