#pragma once

#include "Migration/MigrationDeclined.h"
#include "Migration/MigrationPlan.h"
#include "Support/BrevastolError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class CancelToken;
class DatabaseMetadata;
class SQLiteConnection;
struct Schema;

// Brings one open database file to the current data model: a new file gets every
// table, an older one is changed step by step in one transaction after consent and
// a safety copy, a newer one is refused untouched.
class MigrationEngine {
public:
    struct Result {
        MigrationPlan plan;
        std::optional<QString> backupPath;
        bool didChangeAnything = false;

        bool operator==(const Result &other) const = default;
    };

    // A system column that a table of an older file lacks, with the default that fills it.
    struct MissingColumn {
        QString table;
        Field field;
        QString defaultSQL;

        bool operator==(const MissingColumn &other) const = default;
    };

    // Given the plan; answers true to go ahead.
    using Consent = std::function<bool(const MigrationPlan &)>;
    // Given the step about to run, its number from 1 and the number of steps.
    using Progress = std::function<void(const MigrationStep &, int, int)>;

    explicit MigrationEngine(SQLiteConnection &connection);

    SQLiteConnection &connection() const { return *m_connection; }

    // Throws BrevastolError, MigrationDeclined when the consent answers no, or the token's
    // cancellation, which leaves the file as it was (a finished safety copy stays). Must not
    // be called inside a transaction of the connection. The token hears of each step as
    // progress.
    Result migrate(const Schema &schema, const std::optional<QString> &backupDirectory = std::nullopt,
                   const Consent &consent = {}, const Progress &progress = {},
                   const std::shared_ptr<CancelToken> &cancelToken = {});

    // The free bytes the safety copy may count on; measured on the volume when none.
    std::optional<std::int64_t> knownFreeBytes;

    // The parts of a migration.
    void createFromScratch(const Schema &schema, DatabaseMetadata &metadata);
    QList<MissingColumn> missingSystemColumns(const Schema &snapshot);
    // The path of the finished copy, none for an in-memory database.
    std::optional<QString> makeBackup(const std::optional<QString> &directory);
    void apply(const MigrationPlan &plan, const Schema &targetSchema, DatabaseMetadata &metadata,
               const std::optional<QString> &backupPath, const Progress &progress);
    void execute(const MigrationStep &step, const Schema &targetSchema);
    // Adds the computed fields the change leaves stale to the file's list of owed work.
    void recordStaleComputations(DatabaseMetadata &metadata, const Schema &targetSchema);
    void rebuild(const QString &tableName, const QList<MigrationStep::ColumnMapping> &mapping,
                 const Schema &targetSchema);
    // Deletes the stored files of image and file fields the data model no longer has.
    void removeOrphanedFiles(const Schema &schema);
    static BrevastolError enrich(const BrevastolError &error, const std::optional<QString> &backupPath);

    // "Backups" beside the database file.
    static QString defaultBackupDirectory(const QString &databasePath);
    // The file name of a safety copy made at that moment: name-time.extension.
    static QString backupFileName(const QString &databasePath, const QDateTime &moment);
    // The value expression that fills one column of a rebuilt table.
    static QString mappedValue(const MigrationStep::ColumnMapping &mapping);

private:
    SQLiteConnection *m_connection;
};

} // namespace brevastol
