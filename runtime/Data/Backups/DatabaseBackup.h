#pragma once

#include "SQLite/DatabaseKey.h"
#include "Support/BrevastolError.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class CancelToken;
class SQLiteConnection;

// Backup packages of an application's data: written from the open database,
// read, listed and restored over the live files.
namespace DatabaseBackup {

// What is known of one package.
struct Info {
    // The package folder, or a bare database file read as a package.
    QString url;
    QDateTime created;
    std::int64_t byteSize = 0;
    QString applicationIdentifier;
    QString applicationVersion;
    std::int64_t schemaVersion = 0;
    std::int64_t recordCount = 0;
    // Read with a password, or not readable at all.
    bool needsPassword = false;

    QString name() const;
    const QString &id() const { return url; }

    QJsonValue toJson() const;
    static Info fromJson(const QJsonValue &json);
    bool operator==(const Info &) const = default;
};

inline const QString fileExtension = QStringLiteral(".brevastolbackup");

// Writes a package at the given path (its folder is created when missing). The
// live connection has its files database attached as "brevastolFiles" when the
// data model holds files or pictures. With a password both copies are keyed with
// it; without one they keep the live key (or stay plain). Beside them "contents.sha256"
// lists their SHA-256 as sha256sum writes it, for a restore to prove them whole; readers
// that do not know it pass it by. Cancelling the token leaves the folder as it was; the
// token hears of the steps done out of `writeSteps`.
Info write(SQLiteConnection &live, const QString &packagePath, const std::optional<QString> &password,
           const QString &applicationIdentifier, const QString &applicationVersion, std::int64_t schemaVersion,
           const std::optional<DatabaseKey> &liveKey, const std::shared_ptr<CancelToken> &cancelToken = {});
inline constexpr int writeSteps = 5;

// Reads a package's information; with a password only that password is tried,
// without one the live key and then no key.
Info read(const QString &packagePath, const std::optional<QString> &password,
          const std::optional<DatabaseKey> &liveKey);

// The packages in the folders, each once, newest first. A package that cannot be
// read is listed with what the file system knows of it. Fails only with the token's
// cancellation.
QList<Info> list(const QStringList &folders, const std::optional<DatabaseKey> &liveKey,
                 const std::shared_ptr<CancelToken> &cancelToken = {});

// Replaces the live database and its files database by the package's copies,
// written under the live key. No connection to the live database may be open.
// The package is proved whole first: by the digest of its databases written beside them,
// or, for a package without one, as deeply as it can be (the integrity of both databases,
// their counts of records and files); the restored copy's data model must read as well.
// Any damage fails with "That backup is damaged, so nothing was changed.".
// Until both restored files are in place the live files are only moved aside, so a
// failure on the way puts them back as they were. The token is heard until the live
// files are touched; a cancellation before that leaves them as they were.
void restore(const QString &packagePath, const std::optional<QString> &password, const QString &liveDatabasePath,
             const std::optional<DatabaseKey> &liveKey, const QString &expectedIdentifier,
             std::int64_t currentSchemaVersion, const std::shared_ptr<CancelToken> &cancelToken = {});

// A restore writes a marker beside the live database, naming its incoming copies, before it
// moves anything; a restore killed on the way leaves it. Opening the database completes that
// restore first: the incoming copies are put in place (the previous data comes back only
// when the incoming data is gone). True when there was one to complete; fails with the
// file system's error, leaving the marker for the next try.
bool finishInterruptedRestore(const QString &liveDatabasePath);

// Removes what a backup or restore killed midway left hidden in the folder: a package's
// staging folder once the process writing it is gone (one that names no writer, and a
// restore's incoming copies, once nothing has touched them for `staleLeftoverAge`: no backup
// or restore still running could be using them then). Writing, listing and restoring call
// it for the folders they use. Never fails.
inline constexpr std::chrono::minutes staleLeftoverAge{15};
void removeStaleLeftovers(const QString &folder);

// "This backup is protected by a password.", told apart by its technical detail.
BrevastolError passwordRequired();
bool isPasswordRequired(const std::exception &error);

namespace detail {
// Runs between moving the restored database and its files database into place;
// tests use it to interrupt a restore there. Nothing by default.
void setBetweenRestoreRenames(std::function<void()> hook);
// Runs once both are in place, before the previous files and the marker are removed.
void setAfterRestoreRenames(std::function<void()> hook);
} // namespace detail

} // namespace DatabaseBackup

} // namespace brevastol
