#include "Data/Backups/DatabaseEncryption.h"

#include "SQLite/SQLiteConnection.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brevastol::DatabaseEncryption {

namespace {

const QString convertSuffix = QStringLiteral(".convert");
const QString safetySuffix = QStringLiteral(".before-encryption");

bool isPresent(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

void removeQuietly(const QString &path)
{
    QFile::remove(path);
}

void removeWithCompanions(const QString &path)
{
    removeQuietly(path);
    removeQuietly(path + QStringLiteral("-wal"));
    removeQuietly(path + QStringLiteral("-shm"));
    removeQuietly(path + QStringLiteral("-journal"));
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes a rename in a folder survive a power loss.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

void syncFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The safety copy is made while the live file stays in place: a hard link when the
// folder is on the same volume, else a full copy put under its name in one rename.
void keepSafetyCopy(const QString &path, const QString &safetyPath)
{
    const QByteArray source = QFile::encodeName(path);
    const QByteArray target = QFile::encodeName(safetyPath);
    if (::link(source.constData(), target.constData()) == 0)
        return;
    const QString partial = safetyPath + QStringLiteral(".partial");
    removeQuietly(partial);
    QFile original(path);
    if (!original.copy(partial)) {
        const QString reason = original.errorString();
        removeQuietly(partial);
        throw BrevastolError(QStringLiteral("The database could not be converted, and has been left exactly as it was."),
                             {}, reason);
    }
    syncFile(partial);
    if (std::rename(QFile::encodeName(partial).constData(), target.constData()) != 0) {
        const QString reason = systemErrorText(errno);
        removeQuietly(partial);
        throw BrevastolError(QStringLiteral("The database could not be converted, and has been left exactly as it was."),
                             {}, reason);
    }
}

QString errorText(const BrevastolError &error)
{
    QString text = error.englishMessage();
    if (error.technicalDetail())
        text += QLatin1Char('\n') + *error.technicalDetail();
    return text;
}

bool integrityAnswersOk(SQLiteConnection &connection)
{
    const QList<SQLiteRow> rows = connection.query(QStringLiteral("PRAGMA integrity_check"));
    return rows.size() == 1 && rows.first().size() == 1
           && rows.first().first() == SQLiteValue::text(QStringLiteral("ok"));
}

// Whether a file opens under the key and reads as a sound database.
bool opensSoundly(const QString &path, const std::optional<DatabaseKey> &key)
{
    try {
        SQLiteConnection connection(path, key);
        return integrityAnswersOk(connection);
    } catch (const BrevastolError &) {
        return false;
    }
}

bool opensWith(const QString &path, const std::optional<DatabaseKey> &key)
{
    try {
        SQLiteConnection connection(path, key);
        return true;
    } catch (const BrevastolError &) {
        return false;
    }
}

// A live file that is missing while a converted or safety copy lies beside it was
// interrupted in the middle of a change: put a sound copy back rather than let the
// next open create an empty database in its place. True when a copy was put back.
bool recoverInterruptedConversion(const QString &path, const std::optional<DatabaseKey> &target,
                                  const std::optional<DatabaseKey> &previousKey,
                                  const std::optional<QString> &backupDirectory)
{
    if (isPresent(path))
        return false;
    const QString converted = convertedCopyPath(path);
    const QString safety = safetyCopyPath(path, backupDirectory);
    const bool hasConverted = isPresent(converted);
    const bool hasSafety = isPresent(safety);
    if (!hasConverted && !hasSafety)
        return false;

    if (hasConverted) {
        bool sound = false;
        switch (state(converted)) {
        case State::plain:
            sound = opensSoundly(converted, std::nullopt);
            break;
        case State::encrypted:
            sound = (target && opensSoundly(converted, target)) || (previousKey && opensSoundly(converted, previousKey));
            break;
        case State::missing:
        case State::damaged:
            break;
        }
        if (sound && std::rename(QFile::encodeName(converted).constData(), QFile::encodeName(path).constData()) == 0) {
            syncFolder(QFileInfo(path).absolutePath());
            return true;
        }
    }
    if (hasSafety && (state(safety) == State::plain || state(safety) == State::encrypted)) {
        // Put back by copy, so that the safety copy stays until the database is sound again.
        const QString partial = path + QStringLiteral(".restore");
        removeQuietly(partial);
        if (QFile::copy(safety, partial)) {
            syncFile(partial);
            if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0) {
                syncFolder(QFileInfo(path).absolutePath());
                removeWithCompanions(converted);
                return true;
            }
        }
        removeQuietly(partial);
    }
    throw BrevastolError(QStringLiteral("The database file “%@” is missing, and the copies left by an interrupted encryption change could not be put back. Nothing was changed."),
                         {path});
}

// A safety copy is only needed until the converted file has been opened once.
void discardSafetyCopyIfProven(const QString &path, const std::optional<DatabaseKey> &wanted,
                               const std::optional<QString> &backupDirectory)
{
    const QString safety = safetyCopyPath(path, backupDirectory);
    if (!isPresent(safety))
        return;
    const State current = state(path);
    const bool inWantedState = wanted ? current == State::encrypted : current == State::plain;
    if (inWantedState && opensWith(path, wanted))
        removeQuietly(safety);
}

QString notInThisBuild()
{
    return QStringLiteral("This application's data is encrypted, but the key it was encrypted with is not in this build. Rebuild from the project this application was made from.");
}

// Whether the first page could be encrypted data. An encrypted page reads as random bytes,
// nearly every value of a byte among its 512; text, a file of zeros or one byte repeated
// use a small part of them.
bool firstPageLooksEncrypted(const QString &path)
{
    constexpr qint64 page = 512;
    constexpr qsizetype fewestValues = 128;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // what cannot be read is not judged here
    const QByteArray first = file.read(page);
    QSet<char> values(first.cbegin(), first.cend());
    return values.size() >= fewestValues;
}

// Data the wanted state cannot be reached from, since no key for it is known: a file that
// is not a database at all says it is damaged, as opening it would, rather than blaming a
// key it never had.
[[noreturn]] void refuseWithoutKey(const QString &path)
{
    SQLiteConnection::refuseDamagedFile(path, true);
    if (!firstPageLooksEncrypted(path))
        throw SQLiteConnection::damagedFile(path, QStringLiteral("The file is neither a database nor encrypted data."));
    throw BrevastolError(notInThisBuild());
}

} // namespace

State state(const QString &path)
{
    if (!isPresent(path))
        return State::missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return State::damaged;
    const QByteArray header = file.read(16);
    if (header.size() < 16)
        return State::damaged;
    static const QByteArray sqliteHeader("SQLite format 3\0", 16);
    return header == sqliteHeader ? State::plain : State::encrypted;
}

QString safetyCopyPath(const QString &path, const std::optional<QString> &backupDirectory)
{
    const QFileInfo info(path);
    const QString folder = backupDirectory ? *backupDirectory : info.absolutePath();
    return QDir(folder).filePath(info.fileName() + safetySuffix);
}

QString convertedCopyPath(const QString &path)
{
    return path + convertSuffix;
}

QString filesDatabasePath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? info.fileName() + QStringLiteral(".files")
                                          : info.completeBaseName() + QStringLiteral(".files.") + suffix;
    return QDir(info.path()).filePath(name);
}

void convert(const QString &path, const std::optional<DatabaseKey> &from, const std::optional<DatabaseKey> &to,
             const std::optional<QString> &backupDirectory)
{
    const QString converted = convertedCopyPath(path);
    const QString safety = safetyCopyPath(path, backupDirectory);
    removeWithCompanions(converted);

    // Opening a missing file would create an empty one and convert that.
    const State current = state(path);
    if (current == State::missing || current == State::damaged)
        throw BrevastolError(QStringLiteral("The database could not be converted, and has been left exactly as it was."),
                             {}, (current == State::missing ? QStringLiteral("There is no database file at ")
                                                            : QStringLiteral("The database file is damaged: "))
                                     + path);
    try {
        SQLiteConnection source(path, from);
        source.exportEverything(converted, to);
        SQLiteConnection copy(converted, to);
        if (!integrityAnswersOk(copy))
            throw BrevastolError(QStringLiteral("The database file is damaged and cannot be read."), {},
                                 QStringLiteral("The integrity check of the converted copy did not answer \"ok\"."));
    } catch (const BrevastolError &error) {
        removeWithCompanions(converted);
        throw BrevastolError(QStringLiteral("The database could not be converted, and has been left exactly as it was."),
                             {}, errorText(error));
    }
    // Both connections are closed here, and closing folded their logs into the files.
    syncFile(converted);

    QDir().mkpath(QFileInfo(safety).absolutePath());
    removeQuietly(safety);
    try {
        keepSafetyCopy(path, safety);
    } catch (...) {
        removeWithCompanions(converted);
        throw;
    }

    // No log of the old file may ever be applied to the new one.
    removeQuietly(path + QStringLiteral("-wal"));
    removeQuietly(path + QStringLiteral("-shm"));
    if (std::rename(QFile::encodeName(converted).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = systemErrorText(errno);
        removeWithCompanions(converted);
        removeQuietly(safety);
        throw BrevastolError(
            QStringLiteral("The converted database could not be put in place. The original is untouched."), {},
            reason);
    }
    syncFolder(QFileInfo(path).absolutePath());
    removeQuietly(path + QStringLiteral("-wal"));
    removeQuietly(path + QStringLiteral("-shm"));
}

std::optional<QString> bring(const QString &path, const std::optional<DatabaseKey> &target,
                             const std::optional<DatabaseKey> &previousKey,
                             const std::optional<QString> &backupDirectory)
{
    const QString filesPath = filesDatabasePath(path);
    // A copy just put back has not been opened for use yet, so its safety copy stays.
    if (!recoverInterruptedConversion(filesPath, target, previousKey, backupDirectory))
        discardSafetyCopyIfProven(filesPath, target, backupDirectory);
    if (!recoverInterruptedConversion(path, target, previousKey, backupDirectory))
        discardSafetyCopyIfProven(path, target, backupDirectory);

    if (isPresent(filesPath)) {
        const State files = state(filesPath);
        if (files == State::plain && target) {
            convert(filesPath, std::nullopt, target, backupDirectory);
        } else if (files == State::encrypted && !target) {
            if (!previousKey)
                refuseWithoutKey(filesPath);
            convert(filesPath, previousKey, std::nullopt, backupDirectory);
        }
    }

    switch (state(path)) {
    case State::missing:
    // Opening the file refuses it and says why; converting it could only make things worse.
    case State::damaged:
        return std::nullopt;
    case State::plain:
        if (!target)
            return std::nullopt;
        convert(path, std::nullopt, target, backupDirectory);
        return T(QStringLiteral("The database was encrypted."));
    case State::encrypted:
        if (target)
            return std::nullopt;
        if (!previousKey)
            refuseWithoutKey(path);
        convert(path, previousKey, std::nullopt, backupDirectory);
        return T(QStringLiteral("The database is no longer encrypted."));
    }
    return std::nullopt;
}

void databaseWasOpened(const QString &path, const std::optional<QString> &backupDirectory)
{
    removeQuietly(safetyCopyPath(filesDatabasePath(path), backupDirectory));
    removeQuietly(safetyCopyPath(path, backupDirectory));
}

} // namespace brevastol::DatabaseEncryption
