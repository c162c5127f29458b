/*
 * Keeps records in SQLite over one main connection and, where a files database is attached, writes
 * attached files through a second connection of its own. File writes therefore commit apart from
 * the data's transaction, so the ids of files being added or dropped are first held in the files
 * database and in m_held. Once the data's write has ended, settleFiles passes them to
 * AttachmentStore::settle; the hold has to come before the row changes, the settling after. Reads
 * all go through compiled or cached SQL text, and whole copies are written under other names or in
 * a temporary folder.
 */
#include "Data/SQLiteRecordStore.h"

#include "Data/AttachmentStore.h"
#include "Data/DatabaseMetadata.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/Queries/SearchIndex.h"
#include "Data/StoredFile.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "SQLite/UUIDStorage.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Support/Check.h"
#include "Support/Logbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevastol {

namespace {

// Already quoted, so it goes into SQL text as it stands and must not pass through quoteIdentifier
// again.
const QString idColumn = QStringLiteral("\"id\"");

// A delete of a row of table A removes its rows of table B with it, through the data's own
// foreign key.
bool cascadesDeletes(const Relationship &relationship)
{
    // The check for a foreign key field is what lets ownersOfFilesDeletedWith dereference
    // foreignKeyField without asking again.
    return relationship.kind == Relationship::Kind::oneToMany && relationship.deleteRule == Relationship::DeleteRule::cascade
        && relationship.foreignKeyField.has_value();
}

// A hidden name beside the final one, in the same folder, so that the finished file can
// take its place in one rename.
QString writingName(const QString &finalPath)
{
    // For example, "/data/app.sqlite" gives "/data/.app.sqlite.writing". The name depends on the
    // final path alone, so a later run finds and clears what an interrupted one left behind.
    const QFileInfo info(finalPath);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".writing"));
}

// Takes the side files along with the database, since a log or journal left alone could be applied
// to the next file of that name. Files that do not exist are passed over, so this can run at any
// time.
void removeDatabaseFiles(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// Both paths must lie on one file system, because rename does not move data between two;
// writingName sees to that by staying in the folder of the final file.
void moveOver(const QString &from, const QString &to)
{
    // rename(2) replaces the old file in one step; readers see the old or the new one, never neither.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BrevastolError(QStringLiteral("“%@” could not be moved to “%@”."), {from, to},
                             QString::fromLocal8Bit(std::strerror(errno)));
}

// Opens the copy with the key it was written for, so a copy that this key cannot open fails here
// as well as a damaged one. The connection lives only inside the try block and is gone before
// writeCopy renames anything.
void verifyCopy(const QString &path, const std::optional<DatabaseKey> &key)
{
    QString detail;
    try {
        SQLiteConnection copy(path, key);
        if (copy.integrityCheckPassed())
            return;
        detail = QStringLiteral("The integrity check of the copy did not answer \"ok\".");
    } catch (const OperationCancelled &) {
        // Caught ahead of BrevastolError, so that a cancelled check reaches the caller as a
        // cancellation and not as a bad copy.
        throw;
    } catch (const BrevastolError &error) {
        detail = error.description();
    }
    throw BrevastolError(QStringLiteral("The copy of the data did not pass its check, so nothing was replaced."), {},
                         detail);
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The file “%@” could not be read."), {path}, file.errorString());
    return file.readAll();
}

// Writes the file references of the kept rows back as files that carry their bytes.
void inlineAttachments(SQLiteConnection &into, SQLiteConnection &from, const Schema &schema, const QSet<QString> &kept)
{
    // The rows to rewrite are in "into", but the bytes come from "from", the connection that has
    // the files database attached. Tables that are not kept have been emptied by then and are
    // skipped.
    for (const Table &table : schema.tables) {
        if (!kept.contains(table.name))
            continue;
        for (const Field &field : table.fields) {
            if (field.type != FieldType::image && field.type != FieldType::file)
                continue;
            // Every row is read before any is rewritten.
            const QList<SQLiteRow> rows = into.query(QStringLiteral("SELECT ") + idColumn + QStringLiteral(", ")
                                                     + quoteIdentifier(field.name) + QStringLiteral(" FROM ")
                                                     + quoteIdentifier(table.name) + QStringLiteral(" WHERE ")
                                                     + quoteIdentifier(field.name) + QStringLiteral(" IS NOT NULL"));
            const QString update = QStringLiteral("UPDATE ") + quoteIdentifier(table.name) + QStringLiteral(" SET ")
                + quoteIdentifier(field.name) + QStringLiteral(" = ? WHERE ") + idColumn + QStringLiteral(" = ?");
            for (const SQLiteRow &row : rows) {
                // Only a blob can hold a stored file; a cell of another kind is left as it is.
                if (row.size() < 2 || row.at(1).kind() != SQLiteValue::Kind::blob)
                    continue;
                StoredFile file = StoredFile::read(row.at(1).asBlob());
                // Without an identifier the value refers to no stored file, so there is nothing to
                // fetch.
                if (!file.blobIdentifier)
                    continue;
                const std::optional<QByteArray> bytes = AttachmentStore::bytes(*file.blobIdentifier, from);
                // A reference to a file that is gone stays a reference.
                if (!bytes)
                    continue;
                // The bytes take the place of the reference. The identifier and the stored size
                // are dropped together, so the value no longer points into a files database that
                // does not travel with the copy.
                file.bytes = *bytes;
                file.blobIdentifier.reset();
                file.storedSize.reset();
                into.execute(update, {SQLiteValue::blob(file.storage()), row.at(0)});
            }
        }
    }
}

} // namespace

SQLiteRecordStore::SQLiteRecordStore(std::unique_ptr<SQLiteConnection> connection, Schema schema)
    : m_connection(std::move(connection)), m_schema(std::move(schema))
{
    // Checked before anything else, since the steps below and the other methods use the connection
    // without asking again.
    if (!m_connection)
        throw BrevastolError(QStringLiteral("The database is not open."));
    for (const Table &table : m_schema.tables) {
        for (const Field &field : Schema::allColumns(table)) {
            if (field.type == FieldType::image || field.type == FieldType::file)
                m_tablesWithFiles.insert(table.name);
        }
    }
    // Starts with the tables that hold files themselves and adds tables whose deletes cascade into
    // them, until a pass adds nothing. With Customer to Order and Order to Item listed in that
    // order, and files only in Item, the first pass adds Order, the second Customer, and the third
    // ends the loop. Cycles end too, because a table is added only once.
    m_deletesRemoveFiles = m_tablesWithFiles;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Relationship &relationship : std::as_const(m_schema.relationships)) {
            if (cascadesDeletes(relationship) && m_deletesRemoveFiles.contains(relationship.tableB)
                && !m_deletesRemoveFiles.contains(relationship.tableA)) {
                m_deletesRemoveFiles.insert(relationship.tableA);
                grew = true;
            }
        }
    }
    // Called for its effect: the second connection is best opened now, before a transaction
    // begins. If the files database is not attached yet, or a transaction is already open, later
    // calls try again.
    filesConnection();
}

SQLiteRecordStore::~SQLiteRecordStore()
{
    // A last attempt for files still held, made while both connections exist. The members are
    // destroyed only after this body.
    settleFiles();
}

SQLiteConnection *SQLiteRecordStore::localConnection()
{
    // The store keeps ownership; the pointer is good only as long as the store lives.
    return m_connection.get();
}

void SQLiteRecordStore::runKept(const QString &sql, const QList<SQLiteValue> &values)
{
    const auto statement = m_connection->prepare(sql, true);
    // Runs on every way out, also when binding or running throws, so the kept statement is ready
    // for its next use.
    const auto reset = qScopeGuard([&statement] { statement->reset(); });
    statement->bind(values);
    statement->run();
}

void SQLiteRecordStore::visitRows(const QString &sql, const QList<SQLiteValue> &values, bool kept,
                                  const RowVisitor &each)
{
    const auto statement = m_connection->prepare(sql, kept);
    // A kept statement left halfway would hold its read open until its next use.
    const auto reset = qScopeGuard([&statement] { statement->reset(); });
    if (!values.isEmpty())
        statement->bind(values);
    // The visitor is called between steps, while the statement is still open. If it throws, the
    // reset above still ends the read.
    const QStringList &columns = statement->columnNames();
    while (statement->step())
        each(columns, statement->row());
}

// MARK: Reading

bool SQLiteRecordStore::find(const QString &table, const QUuid &id, const RowVisitor &row)
{
    // The text is built on the first search of a table and found again after that. When no row has
    // the id, the visitor is not called and the answer is false.
    auto sql = m_findStatements.constFind(table);
    if (sql == m_findStatements.constEnd())
        sql = m_findStatements.insert(table, QStringLiteral("SELECT ") + recordColumns(table)
                                                 + QStringLiteral(" FROM ") + quoteIdentifier(table)
                                                 + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?"));
    // Kept: the text is fixed per table, and the visitor only reads the one row, so the
    // shared statement cannot be re-entered.
    bool found = false;
    visitRows(*sql, {UUIDStorage::value(id)}, true, [&](const QStringList &columns, const SQLiteRow &values) {
        found = true;
        row(columns, values);
    });
    return found;
}

const QString &SQLiteRecordStore::recordColumns(const QString &table)
{
    // The column list depends only on the table and m_schema, which is not changed after
    // construction, so an entry does not go stale. The result refers into the cache, and the
    // callers here use it at once.
    auto found = m_recordColumns.constFind(table);
    if (found == m_recordColumns.constEnd())
        found = m_recordColumns.insert(table, QueryCompiler::recordColumns(table, m_schema));
    return *found;
}

void SQLiteRecordStore::records(const Query &query, const RowVisitor &each)
{
    // The compiler returns the values apart from the text, which is what lets one prepared
    // statement serve many different values.
    const auto compiled = QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::records(recordColumns(query.table)));
    // Kept prepared: the same query shape comes back with other values (a key looked up for
    // every imported row, a list refreshed).
    visitRows(compiled.sql, compiled.bindings, true, each);
}

qint64 SQLiteRecordStore::count(const Query &query)
{
    const auto compiled = QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::count());
    return m_connection->scalar(compiled.sql, compiled.bindings).integerValue().value_or(0);
}

SQLiteValue SQLiteRecordStore::aggregate(const QString &function, const QString &path, const Query &query)
{
    const auto compiled =
        QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::aggregate(function, path));
    // Passed on as SQLite gave it, without a default, so that an SQL NULL can still be told from a
    // zero.
    return m_connection->scalar(compiled.sql, compiled.bindings);
}

QList<RecordStore::Group> SQLiteRecordStore::groupedAggregate(const QString &function,
                                                              const std::optional<QString> &valuePath,
                                                              const QString &groupPath, const Query &query)
{
    const auto compiled =
        QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::grouped(function, valuePath, groupPath));
    QList<Group> groups;
    visitRows(compiled.sql, compiled.bindings, false, [&](const QStringList &, const SQLiteRow &row) {
        // The group's key comes first and its aggregate second. An aggregate that has no numeric
        // value is reported as 0.
        if (row.size() >= 2)
            groups.append({row.at(0), row.at(1).doubleValue().value_or(0)});
    });
    return groups;
}

std::optional<SQLiteRow> SQLiteRecordStore::storedValues(const QString &table, const QUuid &id,
                                                         const QStringList &columns)
{
    // The row comes back in the order of the requested columns, and no row gives nullopt. At least
    // one column is needed, since a SELECT with an empty list is not valid SQL.
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(quoteIdentifier(column));
    std::optional<SQLiteRow> found;
    visitRows(QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + quoteIdentifier(table) + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?"),
              {UUIDStorage::value(id)}, false, [&](const QStringList &, const SQLiteRow &row) { found = row; });
    return found;
}

bool SQLiteRecordStore::hasValue(const QString &table, const QUuid &id, const QString &column)
{
    // SQLite answers with 1 or 0 in place of the value itself, so a large cell is not handed over
    // just to learn that it is filled. An answer that holds no integer counts as not filled.
    const SQLiteValue filled = m_connection->scalar(QStringLiteral("SELECT ") + quoteIdentifier(column)
                                                        + QStringLiteral(" IS NOT NULL FROM ") + quoteIdentifier(table)
                                                        + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?"),
                                                    {UUIDStorage::value(id)});
    return filled.integerValue().value_or(0) != 0;
}

QList<SQLiteValue> SQLiteRecordStore::columnValues(const QString &table, const QString &column, qint64 limit,
                                                   bool distinct, bool skipNull)
{
    // DISTINCT treats all NULLs as one value, so without skipNull a single NULL can be among the
    // results. There is no ORDER BY, so with a limit, callers cannot count on which values they
    // get.
    QString sql = QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString())
        + quoteIdentifier(column) + QStringLiteral(" FROM ") + quoteIdentifier(table);
    if (skipNull)
        sql += QStringLiteral(" WHERE ") + quoteIdentifier(column) + QStringLiteral(" IS NOT NULL");
    sql += QStringLiteral(" LIMIT ?");
    QList<SQLiteValue> values;
    // SQLite reads a negative LIMIT as no limit at all. Raising it to 0 makes a limit of -1 return
    // nothing instead of the whole table.
    visitRows(sql, {SQLiteValue::integer(std::max<qint64>(limit, 0))}, false,
              [&](const QStringList &, const SQLiteRow &row) { values.append(row.value(0)); });
    return values;
}

// MARK: Writing

void SQLiteRecordStore::insert(const QString &table, const QStringList &columns, const QList<SQLiteValue> &values)
{
    // One text is kept per table, for the column list used last; another list or another order
    // replaces it. Columns "id" and "name" give two marks, VALUES (?, ?), so the values must come
    // in the order of the columns.
    auto insert = m_insertStatements.find(table);
    if (insert == m_insertStatements.end() || insert->columns != columns) {
        QStringList names, marks;
        for (const QString &column : columns) {
            names.append(quoteIdentifier(column));
            marks.append(QStringLiteral("?"));
        }
        insert = m_insertStatements.insert(
            table, Insert{columns, QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (")
                                       + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                       + marks.join(QStringLiteral(", ")) + QLatin1Char(')')});
    }
    // Files stored for this row earlier can be settled once the row is written or has failed.
    // Inside a transaction this does nothing, and the guard in transaction() does it at the end.
    const auto settle = qScopeGuard([this] { settleFiles(); });
    runKept(insert->sql, values);
}

bool SQLiteRecordStore::update(const QString &table, const QUuid &id, const QStringList &columns,
                               const QList<SQLiteValue> &values)
{
    // Saves of one table mostly change the same columns (a bulk update, a recomputation):
    // their statement text is made once.
    // One row after another with the same columns (a recomputation) finds its text at once.
    if (m_lastUpdate.table != table || m_lastUpdate.columns != columns) {
        // The zero character keeps the parts apart. Table "ab" with column "c" and table "a" with
        // column "bc" would both give "abc" if the names were simply joined.
        QString key = table;
        for (const QString &column : columns)
            key += QChar(0) + column;
        auto sql = m_updateStatements.constFind(key);
        if (sql == m_updateStatements.constEnd()) {
            QStringList assignments;
            for (const QString &column : columns)
                assignments.append(quoteIdentifier(column) + QStringLiteral(" = ?"));
            // Column combinations can be many, so the cache is emptied when it reaches the limit.
            // That costs only the building of texts that are needed again.
            if (m_updateStatements.size() >= SQLiteConnection::cachedStatementLimit)
                m_updateStatements.clear();
            sql = m_updateStatements.insert(key, QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ")
                                                     + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                                     + idColumn + QStringLiteral(" = ?"));
        }
        m_lastUpdate = {table, columns, *sql};
    }
    QList<SQLiteValue> bound;
    bound.reserve(values.size() + 1);
    bound.append(values);
    // The id comes last because its mark is the last one in the text: for columns a and b the
    // marks stand for a, b and then the id in the WHERE clause.
    bound.append(UUIDStorage::value(id));
    const auto settle = qScopeGuard([this] { settleFiles(); });
    runKept(m_lastUpdate.sql, bound);
    // False means that no row had this id. The count is read before the settling guard runs, as a
    // return value is worked out before local objects are destroyed, so settling cannot alter the
    // answer.
    return m_connection->changeCount() != 0;
}

void SQLiteRecordStore::remove(const QString &table, const QUuid &id)
{
    const QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE ") + idColumn
        + QStringLiteral(" = ?");
    // Neither this table nor any it cascades into holds files, so the search for owners can be
    // skipped.
    if (!m_deletesRemoveFiles.contains(table)) {
        runKept(sql, {UUIDStorage::value(id)});
        return;
    }
    // Must come before the DELETE: the cascade removes the child rows, and with them the only way
    // to find out whose files are affected.
    const QList<RecordReference> owners = ownersOfFilesDeletedWith(table, id);
    if (SQLiteConnection *files = filesConnection()) {
        // The files go once their rows are gone for good, the record's own and those of the
        // records a cascade removes with it: a crash before then leaves them held, and the
        // next opening settles them.
        QList<QUuid> held;
        // No column is given, so the files of all columns of the record are collected.
        for (const RecordReference &owner : owners)
            held.append(AttachmentStore::filesOf(*files, QStringLiteral("main"), owner.tableName, owner.id, std::nullopt));
        hold(held);
        const auto settle = qScopeGuard([this] { settleFiles(); });
        runKept(sql, {UUIDStorage::value(id)});
        return;
    }
    // Without a second connection the files are removed through the data's own, after the rows.
    // The schema may have file fields while no files database is attached, hence the check.
    runKept(sql, {UUIDStorage::value(id)});
    if (hasAttachmentStore()) {
        for (const RecordReference &owner : owners)
            AttachmentStore::removeAll(*m_connection, owner.tableName, owner.id);
    }
}

QList<RecordReference> SQLiteRecordStore::ownersOfFilesDeletedWith(const QString &table, const QUuid &id)
{
    // Lists the record itself and the rows its delete would cascade to, as far as their tables
    // hold files. It only reads, and it follows the same relationships that the constructor used
    // for m_deletesRemoveFiles.
    QList<RecordReference> owners;
    QList<RecordReference> deleted{RecordReference(table, id)};
    // Table and id together mark a record as visited. Two rows that refer to each other are each
    // taken once, so the walk ends even when the data forms a circle.
    QSet<QString> seen{table + QChar(0) + id.toString()};
    // Breadth first, so that a relationship of a table with itself ends where its rows do.
    for (qsizetype next = 0; next < deleted.size(); ++next) {
        // Copied, not referred to: the append below may move the list's storage while this record
        // is still in use.
        const RecordReference record = deleted.at(next);
        if (m_tablesWithFiles.contains(record.tableName))
            owners.append(record);
        // Branches into tables outside m_deletesRemoveFiles are left out, since nothing beneath
        // them can own a file.
        for (const Relationship &relationship : std::as_const(m_schema.relationships)) {
            if (!cascadesDeletes(relationship) || relationship.tableA != record.tableName
                || !m_deletesRemoveFiles.contains(relationship.tableB))
                continue;
            const QList<SQLiteRow> children = m_connection->query(
                QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + quoteIdentifier(relationship.tableB)
                    + QStringLiteral(" WHERE ") + quoteIdentifier(*relationship.foreignKeyField) + QStringLiteral(" = ?"),
                {UUIDStorage::value(record.id)});
            for (const SQLiteRow &row : children) {
                // An id that cannot be read as a UUID is passed over, because no further search or
                // file lookup could be made with it.
                const std::optional<QUuid> child = UUIDStorage::uuid(row.value(0));
                if (child && !seen.contains(relationship.tableB + QChar(0) + child->toString())) {
                    seen.insert(relationship.tableB + QChar(0) + child->toString());
                    deleted.append(RecordReference(relationship.tableB, *child));
                }
            }
        }
    }
    return owners;
}

qint64 SQLiteRecordStore::fillReference(const QString &table, const QString &column, const QString &matchColumn,
                                        const QString &targetTable, const QString &targetColumn)
{
    const QString from = quoteIdentifier(table);
    const QString match = quoteIdentifier(matchColumn);
    const QString to = quoteIdentifier(targetTable);
    const QString key = quoteIdentifier(column);
    // For each row with a match value, the subquery looks up the id of the target row that has the
    // same value. Where none is found it yields NULL, which also overwrites a reference the row
    // had before. Where several match, SQLite uses the first it comes to. Rows whose match value
    // is NULL are not touched.
    m_connection->execute(QStringLiteral("UPDATE ") + from + QStringLiteral("\nSET ") + key + QStringLiteral(" = (\n    SELECT ")
                          + to + u'.' + idColumn + QStringLiteral("\n    FROM ") + to + QStringLiteral("\n    WHERE ") + to
                          + u'.' + quoteIdentifier(targetColumn) + QStringLiteral("\n        = ") + from + u'.' + match
                          + QStringLiteral("\n)\nWHERE ") + match + QStringLiteral(" IS NOT NULL"));
    // Counts every row that now has a reference, not only those just filled. If 7 of 10 rows have
    // a match value, 5 of them find a target, and one of the other 3 already had a reference, the
    // answer is 6.
    return m_connection
        ->scalar(QStringLiteral("SELECT count(*) FROM ") + from + QStringLiteral(" WHERE ") + key
                 + QStringLiteral(" IS NOT NULL"))
        .integerValue()
        .value_or(0);
}

// MARK: Links

void SQLiteRecordStore::link(const Join &join, const QUuid &near, const QUuid &far)
{
    // OR IGNORE passes over a pair that would break a uniqueness rule of the join table. It does
    // not cover foreign keys, so a link to a missing record still fails where they are enforced.
    m_connection->execute(QStringLiteral("INSERT OR IGNORE INTO ") + quoteIdentifier(join.table) + QStringLiteral(" (")
                              + quoteIdentifier(join.nearColumn) + QStringLiteral(", ") + quoteIdentifier(join.farColumn)
                              + QStringLiteral(") VALUES (?, ?)"),
                          {UUIDStorage::value(near), UUIDStorage::value(far)});
}

void SQLiteRecordStore::unlink(const Join &join, const QUuid &near, const QUuid &far)
{
    // Removing a link that does not exist changes nothing and is no error.
    m_connection->execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(join.table) + QStringLiteral(" WHERE ")
                              + quoteIdentifier(join.nearColumn) + QStringLiteral(" = ? AND ")
                              + quoteIdentifier(join.farColumn) + QStringLiteral(" = ?"),
                          {UUIDStorage::value(near), UUIDStorage::value(far)});
}

bool SQLiteRecordStore::isLinked(const Join &join, const QUuid &near, const QUuid &far)
{
    // The direction counts: the same two ids in swapped roles are a different link, unless the
    // caller swaps the columns of the Join as well.
    const SQLiteValue count =
        m_connection->scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(join.table)
                                 + QStringLiteral(" WHERE ") + quoteIdentifier(join.nearColumn)
                                 + QStringLiteral(" = ? AND ") + quoteIdentifier(join.farColumn) + QStringLiteral(" = ?"),
                             {UUIDStorage::value(near), UUIDStorage::value(far)});
    return count.integerValue().value_or(0) > 0;
}

void SQLiteRecordStore::linkedRecords(const QString &targetTable, const Join &join, const QUuid &near,
                                      const RowVisitor &each)
{
    const QString target = quoteIdentifier(targetTable);
    const QString table = quoteIdentifier(join.table);
    // Goes from the near record through the join table to the target rows, oldest createdAt first.
    // The column names are qualified because both tables take part in the statement.
    visitRows(QStringLiteral("SELECT ") + QueryCompiler::recordColumns(targetTable, m_schema) + QStringLiteral(" FROM ")
                  + target + QStringLiteral(" JOIN ") + table + QStringLiteral(" ON ") + table + QLatin1Char('.')
                  + quoteIdentifier(join.farColumn) + QStringLiteral(" = ") + target + QStringLiteral(".\"id\" WHERE ")
                  + table + QLatin1Char('.') + quoteIdentifier(join.nearColumn) + QStringLiteral(" = ? ORDER BY ")
                  + target + QStringLiteral(".\"createdAt\""),
              {UUIDStorage::value(near)}, false, each);
}

// MARK: Attachments

bool SQLiteRecordStore::hasAttachmentStore()
{
    // Once attached, the files database stays attached for the connection's life.
    if (!m_hasAttachmentStore)
        m_hasAttachmentStore = m_connection->hasAttachedSchema(AttachmentStore::schemaName());
    // Only a yes is remembered. While the answer is no, each call asks again, so a files database
    // attached later is still noticed.
    return m_hasAttachmentStore;
}

SQLiteConnection *SQLiteRecordStore::filesConnection()
{
    // Looked for once, outside a transaction: one that began before the second connection
    // existed holds the files database's write lock as well.
    if (m_filesLookedFor || m_connection->isInsideTransaction())
        return m_files.get();
    // Returns before m_filesLookedFor is set, so the search is repeated once a files database has
    // been attached.
    if (!hasAttachmentStore())
        return nullptr;
    // From here on the result is final. If a step below returns or throws, later calls get null
    // and the file methods work through the data's own connection.
    m_filesLookedFor = true;
    const QString path =
        m_connection
            ->scalar(QStringLiteral("SELECT \"file\" FROM pragma_database_list WHERE \"name\" = ?"),
                     {SQLiteValue::text(AttachmentStore::schemaName())})
            .textValue()
            .value_or(QString());
    // SQLite reports an empty path for a database in memory or a temporary one, which a second
    // connection could not open. The schema needs at least one table because the lock statement
    // below names the first.
    if (path.isEmpty() || m_schema.tables.isEmpty())
        return nullptr;
    // Opened directly, the files database is "main" on this connection, while the data's
    // connection knows it under AttachmentStore::schemaName(). That is why calls with m_files pass
    // "main".
    m_files = std::make_unique<SQLiteConnection>(path, m_connection->key());
    // Deleting nothing from a record table takes the data's write lock and leaves the files
    // database's to the second connection.
    m_connection->setMainWriteLock(QStringLiteral("DELETE FROM \"main\".") + quoteIdentifier(m_schema.tables.first().name)
                                   + QStringLiteral(" WHERE 0"));
    return m_files.get();
}

void SQLiteRecordStore::hold(const QList<QUuid> &ids)
{
    // Spares a write transaction when a record has no files. Callers must have had a connection
    // from filesConnection() first, since m_files is used below without a check.
    if (ids.isEmpty())
        return;
    m_files->transaction([&] { AttachmentStore::hold(*m_files, QStringLiteral("main"), ids); });
    // Added only after the hold is committed, so m_held does not name files whose hold failed.
    m_held.append(ids);
}

void SQLiteRecordStore::settleFiles()
{
    // Inside a transaction it is still open whether the rows will keep or drop their files, so
    // settling waits until the transaction has ended.
    if (m_held.isEmpty() || !m_files || m_connection->isInsideTransaction())
        return;
    // Runs from scope guards and the destructor, where an escaping exception would end the
    // program, so a BrevastolError is logged instead. The ids are cleared only after success, and
    // after a failure the next write tries them again.
    try {
        AttachmentStore::settle(*m_connection, *m_files, QStringLiteral("main"), m_held);
        m_held.clear();
    } catch (const BrevastolError &error) {
        // The data's write has its outcome already; files left over cost only room.
        Logbook::shared().warning(QStringLiteral("Stored files could not be tidied after a save: ")
                                      + error.englishMessage(),
                                  QStringLiteral("app"));
    }
}

QUuid SQLiteRecordStore::storeAttachment(const StoredFile &file, const QString &table, const QUuid &id,
                                         const QString &column)
{
    SQLiteConnection *files = filesConnection();
    if (!files)
        return AttachmentStore::store(file, *m_connection, table, id, column);
    // The new bytes are committed under a new id before the row that will refer to them is
    // written; the cell's earlier file stays until the row has moved on.
    const QString schema = QStringLiteral("main");
    // The cell's earlier files are held along with the new one, because either may turn out to be
    // the unneeded one. If the cell refers to A and B is added, a rollback of the data leaves the
    // row at A and a commit moves it to B.
    QList<QUuid> held = AttachmentStore::filesOf(*files, schema, table, id, column);
    // Adding and holding share one transaction, so the new file is not committed without its hold.
    const QUuid added = files->transaction([&] {
        const QUuid stored = AttachmentStore::add(file, *files, schema, table, id, column);
        held.append(stored);
        AttachmentStore::hold(*files, schema, held);
        return stored;
    });
    m_held.append(held);
    return added;
}

void SQLiteRecordStore::removeAttachment(const QString &table, const QUuid &id, const QString &column)
{
    SQLiteConnection *files = filesConnection();
    if (!files) {
        AttachmentStore::remove(*m_connection, table, id, column);
        return;
    }
    // Nothing is deleted here, as the row still refers to the file. It is settled after a later
    // write or at the end of the transaction, when the caller has changed the cell.
    hold(AttachmentStore::filesOf(*files, QStringLiteral("main"), table, id, column));
}

std::optional<QByteArray> SQLiteRecordStore::attachmentBytes(const QUuid &fileId)
{
    if (!hasAttachmentStore())
        return std::nullopt;
    // Files are written through the second connection; the data's own may still read an
    // older state of the files database inside its transaction.
    if (SQLiteConnection *files = filesConnection())
        return AttachmentStore::bytes(fileId, *files, QStringLiteral("main"));
    return AttachmentStore::bytes(fileId, *m_connection);
}

// MARK: Transactions and change notices

void SQLiteRecordStore::transaction(const std::function<void()> &body)
{
    // Runs after the body has been committed or rolled back, so settling sees the final rows. In a
    // nested call the outer transaction is still open, and settling is left to it.
    const auto settle = qScopeGuard([this] { settleFiles(); });
    m_connection->transaction(body);
}

bool SQLiteRecordStore::isInsideTransaction() const
{
    return m_connection->isInsideTransaction();
}

void SQLiteRecordStore::savepoint(const std::function<void()> &body)
{
    // Outside a transaction the savepoint would begin one of its own, which nothing ends.
    BREVASTOL_CHECK(m_connection->isInsideTransaction(), "a part of a transaction was begun outside one");
    // The name can be used again in nested calls: SQLite lets ROLLBACK TO and RELEASE act on the
    // most recent savepoint of that name.
    m_connection->execute(QStringLiteral("SAVEPOINT \"brevastolPart\""), {}, true);
    try {
        body();
    } catch (...) {
        // Taking the part back must finish, also when a cancellation is what ends it; an
        // interrupted write has already rolled the whole transaction back, which leaves no
        // savepoint to return to.
        const CancelToken::Pause pause;
        try {
            m_connection->execute(QStringLiteral("ROLLBACK TO \"brevastolPart\""), {}, true);
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it has to be
            // released as well.
            m_connection->execute(QStringLiteral("RELEASE \"brevastolPart\""), {}, true);
        } catch (const BrevastolError &) {
        }
        // The error goes on to the caller, who may catch it and continue the transaction without
        // this part.
        throw;
    }
    m_connection->execute(QStringLiteral("RELEASE \"brevastolPart\""), {}, true);
}

qint64 SQLiteRecordStore::outsideChanges()
{
    return m_connection->outsideChangeCount();
}

// MARK: Bookkeeping

void SQLiteRecordStore::finishDataUpdate(qint64 schemaVersion)
{
    // Like the other bookkeeping calls, this works through the data's own connection, so the notes
    // are part of whatever transaction is open there along with the records.
    DatabaseMetadata(*m_connection).finishDataUpdate(schemaVersion);
}

QSet<QString> SQLiteRecordStore::appliedDataUpdates()
{
    return DatabaseMetadata(*m_connection).appliedDataUpdates();
}

void SQLiteRecordStore::addAppliedDataUpdate(const QString &name)
{
    DatabaseMetadata(*m_connection).addAppliedDataUpdate(name);
}

QList<ComputationChanges::Work> SQLiteRecordStore::staleComputations()
{
    return DatabaseMetadata(*m_connection).staleComputations();
}

void SQLiteRecordStore::setStaleComputations(const QList<ComputationChanges::Work> &work)
{
    DatabaseMetadata(*m_connection).setStaleComputations(work);
}

void SQLiteRecordStore::finishStaleComputations(const Schema &schema)
{
    DatabaseMetadata(*m_connection).finishStaleComputations(schema);
}

// MARK: Copies

void SQLiteRecordStore::writeCopy(const QString &path, const std::optional<QString> &filesPath,
                                  const std::optional<DatabaseKey> &key)
{
    // Files are copied only when the caller names a place for them and a files database is
    // attached; otherwise filesPath is not touched.
    const bool withFiles = filesPath && hasAttachmentStore();
    const QString writing = writingName(path);
    const QString filesWriting = withFiles ? writingName(*filesPath) : QString();
    const auto clear = [&] {
        removeDatabaseFiles(writing);
        if (withFiles)
            removeDatabaseFiles(filesWriting);
    };
    // Clears what an interrupted earlier copy may have left under these names, so the new one
    // starts from nothing.
    clear();
    try {
        // An export also brings data kept under another key (or none) into the wanted form.
        if (key || m_connection->key())
            m_connection->exportSchema(QStringLiteral("main"), writing, key);
        else
            m_connection->backup(writing);
        if (withFiles)
            m_connection->exportSchema(AttachmentStore::schemaName(), filesWriting, key);
        // Both copies are checked before any file under a final name is removed or replaced, so a
        // failed check leaves the earlier copy as it was.
        verifyCopy(writing, key);
        if (withFiles)
            verifyCopy(filesWriting, key);
        // A log left beside the old files belongs to them and must not be read into the new ones.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(writing + suffix);
            QFile::remove(path + suffix);
            if (withFiles) {
                QFile::remove(filesWriting + suffix);
                QFile::remove(*filesPath + suffix);
            }
        }
        // The data takes its name last: a copy under its own name always comes with the
        // files it refers to.
        if (withFiles)
            moveOver(filesWriting, *filesPath);
        moveOver(writing, path);
    } catch (...) {
        // Removes only the files under their writing names, then lets the error through.
        clear();
        throw;
    }
}

QByteArray SQLiteRecordStore::portableCopy(const QSet<QString> &keptTables, const std::optional<DatabaseKey> &key)
{
    // A private folder of its own, removed with everything in it when the copy is read.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {QDir::tempPath()},
                             folder.errorString());
    const QString path = folder.filePath(QStringLiteral("copy.sqlite"));

    // Only the main database is copied; kept rows get their files inline below. An export
    // also turns data kept under another key (or none) into the wanted form.
    if (key || m_connection->key())
        m_connection->exportEverything(path, key);
    else
        m_connection->backup(path);

    {
        // The block ends the copy's connection before readWhole reads the file from disk.
        SQLiteConnection copy(path, key);
        // With enforcement on, emptying one table could cascade into a kept one, or fail because
        // rows still refer to it. With it off, the order of the tables does not matter.
        copy.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (const Table &table : m_schema.tables) {
            if (!keptTables.contains(table.name))
                copy.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table.name));
        }
        // Turning enforcement on does not check rows already there, so kept rows may still refer
        // to rows that were deleted.
        copy.execute(QStringLiteral("PRAGMA foreign_keys = ON"));

        for (const Table &table : m_schema.tables) {
            // The flag can be unset, and the comparison with true treats that as not searchable.
            if (table.isSearchable != true)
                continue;
            // The search index takes commands through a column that bears its own name, so the
            // same quoted name appears twice in the statement. The rebuild makes the index anew
            // from the rows left in the copy.
            const QString index = quoteIdentifier(SearchIndex::tableName(table.name));
            try {
                copy.execute(QStringLiteral("INSERT INTO ") + index + QLatin1Char('(') + index
                             + QStringLiteral(") VALUES('rebuild')"));
            } catch (const OperationCancelled &) {
                // A cancellation must end the whole copy and not be passed over like a failed
                // rebuild.
                throw;
            } catch (const BrevastolError &) {
                // The index then travels as it was copied; it can still be searched.
            }
        }

        if (hasAttachmentStore())
            inlineAttachments(copy, *m_connection, m_schema, keptTables);

        // Rewrites the file without the pages freed by the deletes and the rewritten cells, so the
        // copy is no larger than its rows need.
        copy.execute(QStringLiteral("VACUUM"));
        // Only the database file itself is read below, so anything still in the write-ahead log is
        // first moved into it.
        copy.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return readWhole(path);
}

} // namespace brevastol
