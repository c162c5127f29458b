#include "Project/StartingDataBuilder.h"

#include "Data/AttachmentStore.h"
#include "Data/SearchIndex.h"
#include "Data/StoredFile.h"
#include "Project/StartingData.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

namespace brevastol::StartingDataBuilder {

namespace {

// Writes the file references of the shipped rows back as files that carry their bytes,
// so the starting data needs no files database of its own.
void inlineAttachments(SQLiteConnection &into, SQLiteConnection &from, const Schema &schema, const QSet<QString> &kept)
{
    for (const Table &table : schema.tables) {
        if (!kept.contains(table.name))
            continue;
        for (const Field &field : table.fields) {
            if (field.type != FieldType::image && field.type != FieldType::file)
                continue;
            // Every row is read before any is rewritten.
            const QList<SQLiteRow> rows = into.query(QStringLiteral("SELECT ") + quoteIdentifier(QStringLiteral("id"))
                                                     + QStringLiteral(", ") + quoteIdentifier(field.name)
                                                     + QStringLiteral(" FROM ") + quoteIdentifier(table.name)
                                                     + QStringLiteral(" WHERE ") + quoteIdentifier(field.name)
                                                     + QStringLiteral(" IS NOT NULL"));
            const QString update = QStringLiteral("UPDATE ") + quoteIdentifier(table.name) + QStringLiteral(" SET ")
                + quoteIdentifier(field.name) + QStringLiteral(" = ? WHERE ") + quoteIdentifier(QStringLiteral("id"))
                + QStringLiteral(" = ?");
            for (const SQLiteRow &row : rows) {
                if (row.size() < 2 || row.at(1).kind() != SQLiteValue::Kind::blob)
                    continue;
                StoredFile file = StoredFile::read(row.at(1).asBlob());
                if (!file.blobIdentifier)
                    continue;
                const std::optional<QByteArray> bytes = AttachmentStore::bytes(*file.blobIdentifier, from);
                // A reference to a file that is gone stays a reference.
                if (!bytes)
                    continue;
                file.bytes = *bytes;
                file.blobIdentifier.reset();
                file.storedSize.reset();
                into.execute(update, {SQLiteValue::blob(file.storage()), row.at(0)});
            }
        }
    }
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The file “%@” could not be read."), {path}, file.errorString());
    return file.readAll();
}

} // namespace

std::optional<QByteArray> build(SQLiteConnection &from, const Schema &schema, const StartingData &choice,
                                const std::optional<DatabaseKey> &key)
{
    if (choice.isEmpty())
        return std::nullopt;

    // A private folder of its own, removed with everything in it when the build ends.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {QDir::tempPath()},
                             folder.errorString());
    const QString path = folder.filePath(QStringLiteral("brevastol-startingData-")
                                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                         + QStringLiteral(".sqlite"));

    // Only the main database is copied; shipped rows get their files inline below.
    // An export also turns data kept under another key (or none) into the wanted form.
    if (key || from.key())
        from.exportEverything(path, key);
    else
        from.backup(path);

    {
        SQLiteConnection copy(path, key);
        QSet<QString> kept;
        for (const Table &table : choice.tables(schema))
            kept.insert(table.name);

        copy.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const Table &table : schema.tables) {
            if (!kept.contains(table.name))
                copy.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table.name));
        }
        copy.execute(QStringLiteral("PRAGMA foreign_keys = ON"));

        for (const Table &table : schema.tables) {
            if (table.isSearchable != true)
                continue;
            const QString index = quoteIdentifier(SearchIndex::tableName(table.name));
            try {
                copy.execute(QStringLiteral("INSERT INTO ") + index + QLatin1Char('(') + index
                             + QStringLiteral(") VALUES('rebuild')"));
            } catch (const BrevastolError &) {
                // The index then ships as it was copied; the application can still search it.
            }
        }

        if (from.hasAttachedSchema(AttachmentStore::schemaName()))
            inlineAttachments(copy, from, schema, kept);

        copy.execute(QStringLiteral("VACUUM"));
        copy.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return readWhole(path);
}

QMap<QString, qint64> rowCounts(SQLiteConnection &connection, const Schema &schema)
{
    QMap<QString, qint64> counts;
    for (const Table &table : schema.visibleTables()) {
        qint64 rows = 0;
        try {
            const QList<SQLiteRow> result =
                connection.query(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table.name));
            if (!result.isEmpty() && !result.first().isEmpty())
                rows = result.first().first().integerValue().value_or(0);
        } catch (const BrevastolError &) {
        }
        counts.insert(table.name, rows);
    }
    return counts;
}

} // namespace brevastol::StartingDataBuilder
