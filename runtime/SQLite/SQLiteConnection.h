#pragma once

#include "SQLite/DatabaseKey.h"
#include "SQLite/SQLiteValue.h"
#include "Support/BrevastolError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

struct sqlite3;

namespace brevastol {

class SQLiteStatement;

// One open database file, plain or encrypted with SQLCipher. Used from one
// thread at a time; statements of it must not outlive it.
//
// A statement stops with the cancellation of a CancelToken in scope on the thread that
// runs it (CancelToken::Scope): long reads, copies and checks can be cancelled, and a
// script's time limit reaches the database work the script started.
class SQLiteConnection {
public:
    // Opens, applies and proves the key, and configures. Only a file that does not exist is
    // created; one that exists but cannot be a database (empty, too short, cut off, not a
    // whole number of pages) is refused as damaged and left exactly as it is.
    explicit SQLiteConnection(const QString &path, std::optional<DatabaseKey> key = std::nullopt);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection &) = delete;
    SQLiteConnection &operator=(const SQLiteConnection &) = delete;

    const QString &path() const { return m_path; }
    const std::optional<DatabaseKey> &key() const { return m_key; }
    bool isInsideTransaction() const { return m_transactionDepth > 0; }
    std::int64_t lastInsertRowID() const;
    int changeCount() const;
    sqlite3 *handle() const { return m_handle; }

    // With cached true the same SQL text gets the same statement back, reset and unbound
    // (up to `cachedStatementLimit` texts; later ones are prepared afresh each time).
    static constexpr qsizetype cachedStatementLimit = 256;
    std::shared_ptr<SQLiteStatement> prepare(const QString &sql, bool cached = false);
    void execute(const QString &sql, const QList<SQLiteValue> &values = {}, bool cached = false);
    QList<SQLiteRow> query(const QString &sql, const QList<SQLiteValue> &values = {});
    SQLiteValue scalar(const QString &sql, const QList<SQLiteValue> &values = {});
    void executeScript(const QString &sql);

    // BEGIN IMMEDIATE takes the write lock of every attached database as well. A connection
    // whose attached database is written through another connection names a statement that
    // writes nothing to its main database: its transactions then begin deferred and run that
    // statement first, which takes the main database's write lock alone.
    void setMainWriteLock(std::optional<QString> statement) { m_mainWriteLock = std::move(statement); }

    // Runs the callback inside BEGIN IMMEDIATE … COMMIT; any failure rolls back.
    // Transactions never nest: a second one while the first runs is refused.
    template <typename Callback>
    std::invoke_result_t<Callback &> transaction(Callback &&callback)
    {
        using Result = std::invoke_result_t<Callback &>;
        beginTransaction();
        try {
            if constexpr (std::is_void_v<Result>) {
                callback();
                commitTransaction();
            } else {
                Result result = callback();
                commitTransaction();
                return result;
            }
        } catch (...) {
            rollbackTransaction();
            throw;
        }
    }

    // A complete copy in a new file (a keyed database is copied under the same key). The
    // copy gets the path's name only once it is written and checked; on failure or
    // cancellation an earlier file there is left as it was.
    void backup(const QString &toPath);
    bool integrityCheckPassed();
    // Grows whenever another connection, in this process or another, has committed a change
    // to the main database since the last call; this connection's own writes leave it.
    qint64 outsideChangeCount();
    // Whether a database is attached under that name; false when that cannot be read.
    bool hasAttachedSchema(const QString &name);
    // One "table → referenced table" text per dangling row.
    QStringList foreignKeyViolations();

    // Copies a schema of this connection into a new file under the given key (none: plain).
    void exportSchema(const QString &schema, const QString &toPath, const std::optional<DatabaseKey> &key);
    void exportEverything(const QString &toPath, const std::optional<DatabaseKey> &key);

    // The error value for the library's most recent failure on this handle.
    BrevastolError lastError(const std::optional<QString> &context = std::nullopt) const;
    // Throws that failure; a statement stopped by a cancelled token throws the token's
    // cancellation instead.
    [[noreturn]] void fail(const std::optional<QString> &context = std::nullopt) const;

    // Refuses a file that exists but cannot hold a database: empty, shorter than the
    // smallest page, or, when it is encrypted (keyed), not a whole number of pages. A path
    // that names nothing, or no file on disk, passes. Throws the damaged-file sentence.
    static void refuseDamagedFile(const QString &path, bool keyed);
    static BrevastolError damagedFile(const QString &path, const QString &reason);

private:
    void applyKey(const DatabaseKey &key);
    void configure();
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void copyIntoAttachedTarget(const QString &copySql, const QList<SQLiteValue> &copyValues,
                                const QString &toPath, const std::optional<DatabaseKey> &key);

    sqlite3 *m_handle = nullptr;
    QString m_path;
    std::optional<DatabaseKey> m_key;
    QHash<QString, std::shared_ptr<SQLiteStatement>> m_cachedStatements;
    // The last cache hit, found again without hashing when the caller passes the same string.
    QString m_lastCachedSql;
    std::shared_ptr<SQLiteStatement> m_lastCachedStatement;
    int m_transactionDepth = 0;
    std::optional<QString> m_mainWriteLock;
    qint64 m_outsideChanges = 0;
    std::optional<qint64> m_lastDataVersion;
};

// A table or column name written for SQL: in double quotes, inner ones doubled.
QString quoteIdentifier(const QString &name);

} // namespace brevastol
