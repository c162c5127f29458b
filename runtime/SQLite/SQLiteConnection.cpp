#include "SQLite/SQLiteConnection.h"

#include "SQLite/SQLiteStatement.h"
#include "SQLite/UUIDStorage.h"
#include "Support/CancelToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brevastol {

namespace {

// The connection's plain-language sentence for a library failure. The message
// is looked at first, because constraint failures share one primary code.
QString plainSentence(const QString &message, int extendedCode)
{
    if (message.startsWith(QLatin1String("FOREIGN KEY")))
        return QStringLiteral("This record is still linked to other records and cannot be deleted or changed.");
    if (message.startsWith(QLatin1String("UNIQUE")))
        return QStringLiteral("A record with these values already exists.");
    if (message.startsWith(QLatin1String("NOT NULL")))
        return QStringLiteral("A required value is missing.");
    switch (extendedCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database is currently in use by another operation. Please try again.");
    case SQLITE_READONLY:
        return QStringLiteral("The database is read-only and cannot be changed.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("The database file is damaged and cannot be read.");
    case SQLITE_FULL:
        return QStringLiteral("There is not enough space left on the disk to save this change.");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("This record is still linked to other records and cannot be deleted or changed.");
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("A required value is missing.");
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return QStringLiteral("A record with these values already exists.");
    default:
        return QStringLiteral("The database reported an error: ") + message;
    }
}

void uuidText(sqlite3_context *context, int argumentCount, sqlite3_value **arguments)
{
    if (argumentCount != 1 || sqlite3_value_type(arguments[0]) != SQLITE_BLOB
        || sqlite3_value_bytes(arguments[0]) != 16) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(arguments[0])), 16);
    const QByteArray text = UUIDStorage::text(*UUIDStorage::uuid(bytes)).toLatin1();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Asked by the library every `progressInterval` virtual-machine steps of a statement: a
// non-zero answer stops the statement with SQLITE_INTERRUPT.
constexpr int progressInterval = 1000;

int stopWhenCancelled(void *)
{
    return CancelToken::cancelledHere() ? 1 : 0;
}

// The smallest page a database file can have: nothing shorter can be one.
constexpr qint64 smallestPage = 512;

// How many pages an online copy takes between two looks at the cancellation.
constexpr int backupPagesPerStep = 256;

// Neither the path nor the key is written into the statement's text: both are
// bound, so the cached statement and any error built from it never hold the key.
const QString attachTargetSql = QStringLiteral("ATTACH DATABASE ? AS brevastol_target KEY ?");
const QString detachTargetSql = QStringLiteral("DETACH DATABASE brevastol_target");

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SQLiteConnection::SQLiteConnection(const QString &path, std::optional<DatabaseKey> key)
    : m_path(path), m_key(std::move(key))
{
    // The library would take an empty file for a new database and write one over it.
    refuseDamagedFile(path, m_key.has_value());
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK || !m_handle) {
        const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                         : QStringLiteral("SQLite error ") + QString::number(rc);
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw BrevastolError(QStringLiteral("The database at “%@” could not be opened."), {path}, message);
    }
    try {
        if (m_key)
            applyKey(*m_key);
        configure();
    } catch (...) {
        // The destructor does not run for a half-made connection: leave nothing open.
        m_lastCachedStatement.reset();
        m_cachedStatements.clear();
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw;
    }
}

SQLiteConnection::~SQLiteConnection()
{
    m_lastCachedStatement.reset();
    m_cachedStatements.clear();
    // Deferred close: a statement still held elsewhere keeps the handle until it is finalised.
    sqlite3_close_v2(m_handle);
}

void SQLiteConnection::applyKey(const DatabaseKey &key)
{
    const QByteArray keyText = key.sqlcipherKeyText().toUtf8();
    if (sqlite3_key(m_handle, keyText.constData(), int(keyText.size())) != SQLITE_OK)
        throw BrevastolError(QStringLiteral("The database is encrypted and its key was refused."), {},
                             QString::fromUtf8(sqlite3_errmsg(m_handle)));
    try {
        prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema"))->allRows();
    } catch (const BrevastolError &) {
        // A file whose first page opened with the key but whose pages are missing or broken
        // is damaged, not keyed differently.
        if ((sqlite3_extended_errcode(m_handle) & 0xff) == SQLITE_CORRUPT)
            throw damagedFile(m_path, QString::fromUtf8(sqlite3_errmsg(m_handle)));
        throw BrevastolError(QStringLiteral("This database was written by a different application, or with a different key, and cannot be opened."),
                             {}, QString::fromUtf8(sqlite3_errmsg(m_handle)));
    }
}

void SQLiteConnection::refuseDamagedFile(const QString &path, bool keyed)
{
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    const qint64 size = info.size();
    if (size == 0)
        throw damagedFile(path, QStringLiteral("The file is empty."));
    if (size < smallestPage)
        throw damagedFile(path, QStringLiteral("The file holds %1 bytes, fewer than the smallest database page.").arg(size));
    QFile file(path);
    // What cannot be read here is for the library to report in its own words.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray header = file.read(100);
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    if (header.startsWith(plainHeader)) {
        if (header.size() < 18)
            throw damagedFile(path, QStringLiteral("The header of the file is cut off."));
        const int stored = (quint8(header.at(16)) << 8) | quint8(header.at(17));
        const qint64 pageSize = stored == 1 ? 65536 : stored;
        if (pageSize < smallestPage || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
            throw damagedFile(path, QStringLiteral("The header names no usable page size."));
        if (size % pageSize != 0)
            throw damagedFile(path, QStringLiteral("The file is not a whole number of %1-byte pages.").arg(pageSize));
    } else if (keyed && size % smallestPage != 0) {
        throw damagedFile(path, QStringLiteral("The encrypted file is not a whole number of pages."));
    }
}

BrevastolError SQLiteConnection::damagedFile(const QString &path, const QString &reason)
{
    return BrevastolError(QStringLiteral("The database file is damaged and cannot be read."), {},
                          path + QStringLiteral(": ") + reason);
}

void SQLiteConnection::configure()
{
    sqlite3_busy_timeout(m_handle, 5000);
    sqlite3_progress_handler(m_handle, progressInterval, stopWhenCancelled, nullptr);
    if (m_path != QLatin1String(":memory:")) {
        prepare(QStringLiteral("PRAGMA journal_mode = WAL"))->allRows();
        prepare(QStringLiteral("PRAGMA synchronous = NORMAL"))->run();
    }
    prepare(QStringLiteral("PRAGMA foreign_keys = ON"))->run();
    prepare(QStringLiteral("PRAGMA cache_size = -65536"))->run();
    sqlite3_create_function_v2(m_handle, "brevastolUUIDText", -1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, uuidText, nullptr,
                               nullptr, nullptr);
}

std::int64_t SQLiteConnection::lastInsertRowID() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

int SQLiteConnection::changeCount() const
{
    return sqlite3_changes(m_handle);
}

namespace {

// The connection owns its cached statements for its whole life (they are never evicted,
// and no statement may be used after its connection), so what it hands out for them need
// not own them too: a handle without a reference count costs the caller no atomic
// counting on every preparation and release, which point reads would otherwise pay each time.
std::shared_ptr<SQLiteStatement> borrowed(const std::shared_ptr<SQLiteStatement> &owned)
{
    return std::shared_ptr<SQLiteStatement>(std::shared_ptr<SQLiteStatement>(), owned.get());
}

} // namespace

std::shared_ptr<SQLiteStatement> SQLiteConnection::prepare(const QString &sql, bool cached)
{
    if (cached) {
        // Same buffer and length means the same text: the kept copy stops the buffer from changing.
        if (m_lastCachedStatement && sql.constData() == m_lastCachedSql.constData()
            && sql.size() == m_lastCachedSql.size()) {
            m_lastCachedStatement->reset();
            return borrowed(m_lastCachedStatement);
        }
        const auto found = m_cachedStatements.constFind(sql);
        if (found != m_cachedStatements.constEnd()) {
            (*found)->reset();
            m_lastCachedSql = sql;
            m_lastCachedStatement = *found;
            return borrowed(*found);
        }
    }
    sqlite3_stmt *handle = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_handle, utf8.constData(), -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
    if (rc != SQLITE_OK || !handle) {
        sqlite3_finalize(handle);
        fail(sql);
    }
    auto statement = std::make_shared<SQLiteStatement>(*this, handle, sql);
    // Statements made from query shapes without end (lists of any length) must not pile up
    // for the connection's whole life: past the limit a statement lives only for its use.
    if (!cached || m_cachedStatements.size() >= cachedStatementLimit)
        return statement;
    m_cachedStatements.insert(sql, statement);
    return borrowed(statement);
}

void SQLiteConnection::execute(const QString &sql, const QList<SQLiteValue> &values, bool cached)
{
    const auto statement = prepare(sql, cached);
    if (!values.isEmpty())
        statement->bind(values);
    statement->run();
}

QList<SQLiteRow> SQLiteConnection::query(const QString &sql, const QList<SQLiteValue> &values)
{
    const auto statement = prepare(sql);
    if (!values.isEmpty())
        statement->bind(values);
    return statement->allRows();
}

SQLiteValue SQLiteConnection::scalar(const QString &sql, const QList<SQLiteValue> &values)
{
    const QList<SQLiteRow> rows = query(sql, values);
    if (rows.isEmpty() || rows.first().isEmpty())
        return SQLiteValue::null();
    return rows.first().first();
}

void SQLiteConnection::executeScript(const QString &sql)
{
    if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void SQLiteConnection::beginTransaction()
{
    if (m_transactionDepth != 0)
        throw BrevastolError(QStringLiteral("A transaction is already running. Transactions cannot be nested — finish the current one before starting another."));
    if (m_mainWriteLock) {
        execute(QStringLiteral("BEGIN DEFERRED"));
        try {
            execute(*m_mainWriteLock, {}, true);
        } catch (const OperationCancelled &) {
            rollbackTransaction();
            throw;
        } catch (const BrevastolError &) {
            const bool busy = (sqlite3_extended_errcode(m_handle) & 0xff) == SQLITE_BUSY;
            rollbackTransaction();
            if (busy)
                throw;
            // The statement no longer fits the database (its table is gone): lock everything.
            execute(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    m_transactionDepth = 1;
}

void SQLiteConnection::commitTransaction()
{
    execute(QStringLiteral("COMMIT"));
    m_transactionDepth = 0;
}

void SQLiteConnection::rollbackTransaction()
{
    // A rollback must run to its end, also when it is a cancellation that ends the work.
    const CancelToken::Pause pause;
    try {
        execute(QStringLiteral("ROLLBACK"));
    } catch (const BrevastolError &) {
        // COMMIT may already have ended the transaction; the original failure is what matters.
    }
    m_transactionDepth = 0;
}

void SQLiteConnection::backup(const QString &toPath)
{
    // The copy is written under a name of its own beside the target and takes the target's
    // name only once it is complete and checked: a copy that fails half-way (a full disk,
    // say) never leaves a file under that name that looks like a database, and an earlier
    // file there stays as it was.
    const QFileInfo target(toPath);
    const QString writing = QDir(target.absolutePath())
                                .filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.')
                                          + QString::number(QRandomGenerator::system()->generate64(), 16)
                                          + QStringLiteral(".writing"));
    const auto removeWithCompanions = [](const QString &path) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    };
    try {
        if (m_key) {
            exportEverything(writing, m_key);
        } else {
            SQLiteConnection copy(writing);
            sqlite3_backup *backup = sqlite3_backup_init(copy.m_handle, "main", m_handle, "main");
            if (!backup)
                throw copy.lastError(QStringLiteral("backup to ") + toPath);
            // In runs of pages, so that a cancellation is heard between them.
            int rc = SQLITE_OK;
            while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (CancelToken *cancelled = CancelToken::cancelledHere()) {
                    sqlite3_backup_finish(backup);
                    throw cancelled->error();
                }
                rc = sqlite3_backup_step(backup, backupPagesPerStep);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(10);
            }
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                throw BrevastolError(
                    QStringLiteral("A safety copy of the database could not be created, so the change was not applied."), {},
                    QStringLiteral("sqlite3_backup_step returned ") + QString::number(rc));
            // Fold the log into the file so that the copy stands alone.
            copy.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        {
            SQLiteConnection copy(writing, m_key);
            if (copy.scalar(QStringLiteral("PRAGMA quick_check")).textValue() != QStringLiteral("ok"))
                throw BrevastolError(
                    QStringLiteral("A safety copy of the database could not be created, so the change was not applied."), {},
                    QStringLiteral("The copy did not pass its check."));
        }
        // A log left beside an earlier file of that name would be read as the new one's.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(toPath + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(writing).constData(), QFile::encodeName(toPath).constData()) != 0) {
            const int error = errno;
            throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {toPath},
                                 QString::fromLocal8Bit(std::strerror(error)));
        }
    } catch (...) {
        removeWithCompanions(writing);
        throw;
    }
    removeWithCompanions(writing);
}

bool SQLiteConnection::integrityCheckPassed()
{
    SQLiteValue result;
    try {
        result = scalar(QStringLiteral("PRAGMA integrity_check"));
    } catch (const OperationCancelled &) {
        throw;
    } catch (const BrevastolError &) {
        return false;
    }
    switch (result.kind()) {
    case SQLiteValue::Kind::integer:
    case SQLiteValue::Kind::real:
    case SQLiteValue::Kind::text:
        return result.textValue() == QStringLiteral("ok");
    default:
        return false;
    }
}

qint64 SQLiteConnection::outsideChangeCount()
{
    // Nobody else can commit while this connection holds its write transaction.
    if (isInsideTransaction())
        return m_outsideChanges;
    try {
        const auto statement = prepare(QStringLiteral("PRAGMA data_version"), true);
        std::optional<qint64> version;
        if (statement->step())
            version = statement->value(0).integerValue();
        statement->reset();
        if (version && m_lastDataVersion && *version != *m_lastDataVersion)
            ++m_outsideChanges;
        if (version)
            m_lastDataVersion = version;
    } catch (const BrevastolError &) {
        // Unknown counts as unchanged: the next successful reading catches up.
    }
    return m_outsideChanges;
}

bool SQLiteConnection::hasAttachedSchema(const QString &name)
{
    try {
        return scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?"), {SQLiteValue::text(name)})
                   .doubleValue()
                   .value_or(0)
            > 0;
    } catch (const BrevastolError &) {
        return false;
    }
}

QStringList SQLiteConnection::foreignKeyViolations()
{
    auto describe = [](const SQLiteRow &row, int column) {
        if (column >= row.size())
            return QStringLiteral("?");
        const SQLiteValue &value = row.at(column);
        switch (value.kind()) {
        case SQLiteValue::Kind::integer:
        case SQLiteValue::Kind::real:
        case SQLiteValue::Kind::text:
            return *value.textValue();
        default:
            return QStringLiteral("?");
        }
    };
    QStringList violations;
    for (const SQLiteRow &row : query(QStringLiteral("PRAGMA foreign_key_check")))
        violations.append(describe(row, 0) + QStringLiteral(" → ") + describe(row, 2));
    return violations;
}

void SQLiteConnection::copyIntoAttachedTarget(const QString &copySql, const QList<SQLiteValue> &copyValues,
                                              const QString &toPath, const std::optional<DatabaseKey> &key)
{
    // No key: an empty key, which attaches the target without encryption.
    const QString keyText = key ? key->sqlcipherKeyText() : QString();
    {
        const auto attach = prepare(attachTargetSql, true);
        try {
            attach->bind({SQLiteValue::text(toPath), SQLiteValue::text(keyText)}).run();
        } catch (...) {
            attach->reset();
            throw;
        }
        attach->reset();
    }
    try {
        const auto copy = prepare(copySql, true);
        try {
            if (!copyValues.isEmpty())
                copy->bind(copyValues);
            copy->run();
        } catch (...) {
            // A statement left mid-way keeps the target busy and would stop the detach.
            copy->reset();
            throw;
        }
        copy->reset();
    } catch (...) {
        const CancelToken::Pause pause;
        try {
            execute(detachTargetSql, {}, true);
        } catch (const BrevastolError &) {
            // The export's own failure is the one worth reporting.
        }
        throw;
    }
    execute(detachTargetSql, {}, true);
}

void SQLiteConnection::exportSchema(const QString &schema, const QString &toPath,
                                    const std::optional<DatabaseKey> &key)
{
    copyIntoAttachedTarget(QStringLiteral("SELECT sqlcipher_export('brevastol_target', ?)"),
                           {SQLiteValue::text(schema)}, toPath, key);
}

void SQLiteConnection::exportEverything(const QString &toPath, const std::optional<DatabaseKey> &key)
{
    copyIntoAttachedTarget(QStringLiteral("SELECT sqlcipher_export('brevastol_target', 'main')"), {}, toPath, key);
}

void SQLiteConnection::fail(const std::optional<QString> &context) const
{
    // An interrupted statement, and one that failed inside work stopped meanwhile (an
    // export whose inner statements were interrupted), end with the cancellation.
    if (CancelToken *cancelled = CancelToken::cancelledHere())
        throw cancelled->error();
    throw lastError(context);
}

BrevastolError SQLiteConnection::lastError(const std::optional<QString> &context) const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
    const int code = sqlite3_extended_errcode(m_handle);
    QString detail = QStringLiteral("SQLite: ") + message + QStringLiteral(" [") + QString::number(code)
                     + QLatin1Char(']');
    if (context)
        detail += QLatin1Char('\n') + *context;
    return BrevastolError(plainSentence(message, code), {}, detail);
}

} // namespace brevastol
