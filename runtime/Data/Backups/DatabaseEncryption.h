#pragma once

#include "SQLite/DatabaseKey.h"

#include <QString>
#include <optional>

namespace brevastol {

// Brings a database file, and the attached files database beside it, to plain
// or encrypted. Runs before the file is opened for use; no connection to it may be open.
namespace DatabaseEncryption {

enum class State { missing, plain, encrypted, damaged };

// By the first 16 bytes: the SQLite header means plain, anything else encrypted. Only a
// path where nothing exists is missing; a file that cannot be read, or holds fewer than
// 16 bytes, is damaged.
State state(const QString &path);

// Writes a converted copy beside the file, checks it, keeps the unconverted file
// as the safety copy and replaces the live file by the copy in one rename.
void convert(const QString &path, const std::optional<DatabaseKey> &from, const std::optional<DatabaseKey> &to,
             const std::optional<QString> &backupDirectory = std::nullopt);

// Converts what is not in the wanted state (the files database first); answers a
// sentence for people when the database itself was converted.
std::optional<QString> bring(const QString &path, const std::optional<DatabaseKey> &target,
                             const std::optional<DatabaseKey> &previousKey,
                             const std::optional<QString> &backupDirectory = std::nullopt);

// To be called once the database has been opened for use: the converted files have
// proved themselves, so the unconverted safety copies (plain data, after
// encrypting) are removed instead of lying beside them indefinitely.
void databaseWasOpened(const QString &path, const std::optional<QString> &backupDirectory = std::nullopt);

// Where the unconverted file is kept after a conversion.
QString safetyCopyPath(const QString &path, const std::optional<QString> &backupDirectory = std::nullopt);
// The converted copy while it is made and checked.
QString convertedCopyPath(const QString &path);
// The attached files database beside a database file: data.sqlite gives data.files.sqlite.
QString filesDatabasePath(const QString &path);

} // namespace DatabaseEncryption

} // namespace brevastol
