#include "Data/Backups/DatabaseBackup.h"

#include "Data/Backups/BackupPackage.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/Backups/DiskSpace.h"
#include "Data/DatabaseMetadata.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Support/CancelToken.h"
#include "Support/Logbook.h"
#include "Support/ProcessIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace brevastol::DatabaseBackup {

namespace {

const QString logSubsystem = QStringLiteral("backup");
const QString dataFileName = QStringLiteral("data.sqlite");
const QString filesFileName = QStringLiteral("files.sqlite");
const QString manifestFileName = QStringLiteral("manifest.json");
const QString digestFileName = QStringLiteral("contents.sha256");
const QString filesSchema = QStringLiteral("brevastolFiles");
const QString passwordRequiredIdentifier = QStringLiteral("brevastol.backup.passwordRequired");
const QString incompletePackageIdentifier = QStringLiteral("brevastol.backup.incompletePackage");
// A package is written in a hidden staging folder beside it, and a restore makes its
// incoming copies hidden beside the live files.
const QString stagingSuffix = QStringLiteral(".writing");
// Inside a staging folder while it is written: who writes it.
const QString writerNoteName = QStringLiteral(".writer");
const QString incomingPrefix = QStringLiteral(".restoring-");
const QStringList companionSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

const QString markerSuffix = QStringLiteral(".restore");

std::function<void()> &betweenRestoreRenames()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &afterRestoreRenames()
{
    static std::function<void()> hook;
    return hook;
}

// ---- files ------------------------------------------------------------------

bool isPresent(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

void removeItem(const QString &path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void removeCompanions(const QString &path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    removeCompanions(path);
}

void moveItem(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BrevastolError(QStringLiteral("“%@” could not be moved to “%@”."), {from, to},
                             QString::fromLocal8Bit(std::strerror(errno)));
}

// Makes the renames in a folder survive a power loss.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// ---- the digest of a package's databases -------------------------------------------

// A package lists the SHA-256 of its databases in "contents.sha256", in the form the
// sha256sum tool writes and checks, so that a restore can prove the package whole before it
// replaces anything: damage that leaves a database readable (a changed value, a changed data
// model snapshot) shows nowhere else. Readers that do not know the entry pass it by.
const QStringList digestedNames = {dataFileName, filesFileName};
constexpr qsizetype hexDigestLength = 64;

BrevastolError damagedBackup(const QString &detail)
{
    return BrevastolError(QStringLiteral("That backup is damaged, so nothing was changed."), {}, detail);
}

// The file's SHA-256 in lower-case hexadecimal digits. Hears the token in scope between chunks.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The file “%@” could not be read."), {path}, file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        CancelToken::checkHere();
        const qint64 count = file.read(buffer.data(), buffer.size());
        if (count < 0)
            throw BrevastolError(QStringLiteral("The file “%@” could not be read."), {path}, file.errorString());
        if (count == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), count));
    }
    return hash.result().toHex();
}

QByteArray digestText(const QMap<QString, QByteArray> &digests)
{
    QByteArray text;
    for (auto entry = digests.cbegin(); entry != digests.cend(); ++entry)
        text += entry.value() + "  " + entry.key().toUtf8() + '\n';
    return text;
}

// Written and flushed to the disk before the package gets its name: a package that is there
// after a power loss has its digest whole.
void writeDurably(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()
        || !file.flush() || ::fsync(file.handle()) != 0)
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
}

// The digests the package lists, by file name; none for a package without the entry (one
// written before there was one, or a bare database file). An entry that is there but does
// not read as one is damage.
std::optional<QMap<QString, QByteArray>> readDigest(const QString &packagePath)
{
    if (!QFileInfo(packagePath).isDir())
        return std::nullopt;
    const QString path = QDir(packagePath).filePath(digestFileName);
    if (!isPresent(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw damagedBackup(digestFileName + QStringLiteral(": ") + file.errorString());
    // Two lines of about eighty bytes: anything far longer is not this entry.
    const QByteArray text = file.read(1024);
    if (!file.atEnd() || !text.endsWith('\n'))
        throw damagedBackup(digestFileName + QStringLiteral(" is not a list of digests"));
    QMap<QString, QByteArray> digests;
    for (const QByteArray &line : text.chopped(1).split('\n')) {
        const QByteArray hex = line.left(hexDigestLength).toLower();
        const QString name = QString::fromUtf8(line.mid(hexDigestLength + 2));
        const bool wellFormed = line.size() > hexDigestLength + 2 && line.mid(hexDigestLength, 2) == "  "
            && std::all_of(hex.cbegin(), hex.cend(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!wellFormed || !digestedNames.contains(name) || digests.contains(name))
            throw damagedBackup(digestFileName + QStringLiteral(" is not a list of digests"));
        digests.insert(name, hex);
    }
    if (!digests.contains(dataFileName))
        throw damagedBackup(digestFileName + QStringLiteral(" has no digest of ") + dataFileName);
    return digests;
}

// Proves that the package's databases are the bytes its digest lists. A package without a
// digest passes, for the restore to check as deeply as it can; a listed database that is
// missing altogether is left for reading to name.
void checkDigest(const QString &packagePath)
{
    const std::optional<QMap<QString, QByteArray>> digests = readDigest(packagePath);
    if (!digests)
        return;
    for (const QString &name : digestedNames) {
        const QString path = QDir(packagePath).filePath(name);
        const bool present = QFileInfo(path).isFile();
        if (!digests->contains(name)) {
            if (present)
                throw damagedBackup(name + QStringLiteral(" is not in ") + digestFileName);
            continue;
        }
        if (present && fileDigest(path) != digests->value(name))
            throw damagedBackup(name + QStringLiteral(" does not match its digest"));
    }
}

// ---- the writer of a staging folder ------------------------------------------------------

// A staging folder keeps the time it was made while the files inside it grow, so its time
// cannot tell a backup still being written from one whose writer was killed: the folder
// names its writer instead.
void noteWriter(const QString &staging)
{
    QFile note(QDir(staging).filePath(writerNoteName));
    const QByteArray identity = ProcessIdentity::current().toUtf8();
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) || note.write(identity) != identity.size())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {note.fileName()},
                             note.errorString());
}

// None when the folder names no writer, or a note cut short while it was written.
std::optional<QString> writerOf(const QString &staging)
{
    QFile note(QDir(staging).filePath(writerNoteName));
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString identity = QString::fromUtf8(note.read(256));
    const qsizetype colon = identity.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon + 1 >= identity.size())
        return std::nullopt;
    return identity;
}

// ---- the marker of a restore under way ----------------------------------------------

// The names, in the live database's folder, of a restore's incoming copies and of the place
// the previous data is moved aside to.
struct RestoreMarker {
    QString incoming;
    std::optional<QString> incomingFiles;
    QString aside;
};

QString markerPath(const QString &liveDatabasePath)
{
    const QFileInfo info(liveDatabasePath);
    return QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + markerSuffix);
}

bool isMarkerName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) && name.endsWith(markerSuffix);
}

void writeMarker(const QString &path, const RestoreMarker &marker)
{
    QJsonObject json{{QStringLiteral("incoming"), marker.incoming}, {QStringLiteral("aside"), marker.aside}};
    if (marker.incomingFiles)
        json.insert(QStringLiteral("incomingFiles"), *marker.incomingFiles);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) < 0 || !file.flush()
        || ::fsync(file.handle()) != 0)
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
    file.close();
    syncFolder(QFileInfo(path).absolutePath());
}

// A marker cut off while it was written was written before anything moved: it stands for nothing.
std::optional<RestoreMarker> readMarker(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject json = document.object();
    const QString incoming = json.value(QStringLiteral("incoming")).toString();
    const QString aside = json.value(QStringLiteral("aside")).toString();
    const QJsonValue files = json.value(QStringLiteral("incomingFiles"));
    // Only plain names in the marker's own folder are followed.
    const auto plainName = [](const QString &name) {
        return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")
            && name != QLatin1String(".");
    };
    if (!plainName(incoming) || !plainName(aside) || (!files.isUndefined() && !plainName(files.toString())))
        return std::nullopt;
    RestoreMarker marker{incoming, std::nullopt, aside};
    if (!files.isUndefined())
        marker.incomingFiles = files.toString();
    return marker;
}

QString standardizedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Removes the listed files and their logs when it goes out of scope, unless released.
class TemporaryFiles {
public:
    explicit TemporaryFiles(QStringList paths) : m_paths(std::move(paths)) {}
    ~TemporaryFiles()
    {
        for (const QString &path : std::as_const(m_paths))
            removeWithCompanions(path);
    }
    TemporaryFiles(const TemporaryFiles &) = delete;
    TemporaryFiles &operator=(const TemporaryFiles &) = delete;

private:
    QStringList m_paths;
};

class TemporaryFolder {
public:
    explicit TemporaryFolder(QString path) : m_path(std::move(path)) {}
    ~TemporaryFolder() { removeItem(m_path); }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

private:
    QString m_path;
};

// ---- the attached files database ------------------------------------------------

QString filesTable(const QString &schema, const QString &table)
{
    return quoteIdentifier(schema) + QLatin1Char('.') + quoteIdentifier(table);
}

bool hasAttachedSchema(SQLiteConnection &connection, const QString &schema)
{
    try {
        const SQLiteValue count = connection.scalar(
            QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?"), {SQLiteValue::text(schema)});
        return count.integerValue().value_or(0) > 0;
    } catch (const BrevastolError &) {
        return false;
    }
}

std::int64_t storedFileCount(SQLiteConnection &connection, const QString &schema)
{
    return connection.scalar(QStringLiteral("SELECT count(*) FROM ") + filesTable(schema, QStringLiteral("blobs")))
        .integerValue()
        .value_or(0);
}

std::int64_t filesChangeCount(SQLiteConnection &connection, const QString &schema)
{
    const SQLiteValue value = connection.scalar(QStringLiteral("SELECT \"changeCount\" FROM ")
                                                + filesTable(schema, QStringLiteral("state")));
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
    case SQLiteValue::Kind::real:
        return value.integerValue().value_or(0);
    default:
        return 0;
    }
}

// What the stored files are, read from every file's description and never from
// its bytes: ids, names, types, dates, sizes and owners in id order. The change
// counter alone cannot say that two files databases are the same, since it starts
// again from an older value after a restore.
QByteArray filesFingerprint(SQLiteConnection &connection, const QString &schema)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto statement = connection.prepare(
        QStringLiteral("SELECT \"id\", \"name\", \"type\", \"created\", \"modified\", \"size\", \"ownerTable\", "
                       "\"ownerId\", \"ownerColumn\" FROM ")
        + filesTable(schema, QStringLiteral("blobs")) + QStringLiteral(" ORDER BY \"id\""));
    statement->forEachRow([&hash](const SQLiteRow &row) {
        for (const SQLiteValue &value : row) {
            QByteArray bytes;
            switch (value.kind()) {
            case SQLiteValue::Kind::integer:
                bytes = QByteArray::number(qlonglong(value.asInteger()));
                break;
            case SQLiteValue::Kind::real:
                bytes = QByteArray::number(value.asReal(), 'g', 17);
                break;
            case SQLiteValue::Kind::text:
                bytes = value.asText().toUtf8();
                break;
            case SQLiteValue::Kind::blob:
                bytes = value.asBlob();
                break;
            case SQLiteValue::Kind::null:
                break;
            }
            const char kind = char('0' + int(value.kind()));
            hash.addData(QByteArrayView(&kind, 1));
            hash.addData(QByteArray::number(bytes.size()) + ':');
            hash.addData(bytes);
        }
    });
    return hash.result();
}

// ---- reading values of the information table -------------------------------------

QString describeValue(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::text:
        return value.asText();
    case SQLiteValue::Kind::integer:
    case SQLiteValue::Kind::real:
        return *value.textValue();
    default:
        return QString();
    }
}

std::optional<std::int64_t> wholeNumber(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
    case SQLiteValue::Kind::real:
        return value.integerValue();
    default:
        return std::nullopt;
    }
}

// Seconds since 1970 as a moment; nothing for what is not a number or lies beyond
// the millisecond range of a 64-bit count.
std::optional<QDateTime> momentFromSeconds(const SQLiteValue &value)
{
    if (value.kind() != SQLiteValue::Kind::integer && value.kind() != SQLiteValue::Kind::real)
        return std::nullopt;
    const double seconds = *value.doubleValue();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
}

BrevastolError notABackup(const QString &fileName)
{
    return BrevastolError(QStringLiteral("That file is not a Brevastol backup."), {}, fileName);
}

BrevastolError damaged(const QString &fileName, const QString &detail)
{
    return BrevastolError(QStringLiteral("“%@” is damaged: the database inside it cannot be read."), {fileName}, detail);
}

// A database file is always a whole number of pages of at least 512 bytes; an
// encrypted file cut short anywhere else is damaged, whatever its key.
bool hasWholePages(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    return size >= 512 && size % 512 == 0;
}

// A plain database whose first 16 bytes were overwritten looks encrypted by them alone. The
// fixed values after them in a plain header (page size, file format versions, payload
// fractions) tell it apart; the random bytes of an encrypted file match them by chance about
// once in a trillion files.
bool isPlainWithItsNameOverwritten(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(24);
    if (header.size() < 24)
        return false;
    const auto byte = [&header](int index) { return int(quint8(header.at(index))); };
    const int pageSize = byte(16) << 8 | byte(17);
    const bool pageSizeFits = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    const auto isVersion = [](int value) { return value == 1 || value == 2; };
    return pageSizeFits && isVersion(byte(18)) && isVersion(byte(19)) && byte(21) == 64 && byte(22) == 32
        && byte(23) == 32;
}

// ---- steps of writing and restoring ---------------------------------------------

std::optional<DatabaseKey> passphraseKey(const std::optional<QString> &password)
{
    if (!password)
        return std::nullopt;
    return DatabaseKey::passphrase(*password);
}

void verifyIntegrity(SQLiteConnection &connection)
{
    if (!connection.integrityCheckPassed())
        throw damagedBackup(QStringLiteral("PRAGMA integrity_check did not answer ok"));
}

void verify(const QString &dataPath, const std::optional<DatabaseKey> &key)
{
    SQLiteConnection copy(dataPath, key);
    verifyIntegrity(copy);
    std::optional<std::int64_t> rows;
    try {
        rows = copy.scalar(QStringLiteral("SELECT count(*) FROM brevastolBackup")).integerValue();
    } catch (const BrevastolError &) {
    }
    if (rows != 1)
        throw BrevastolError(QStringLiteral("The backup was written but could not be read back."));
}

std::int64_t recordCount(SQLiteConnection &connection)
{
    const QList<SQLiteRow> tables = connection.query(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       "AND name NOT LIKE 'brevastol%'"));
    std::int64_t total = 0;
    for (const SQLiteRow &row : tables) {
        if (row.isEmpty() || row.first().kind() != SQLiteValue::Kind::text)
            continue;
        try {
            total += connection.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(row.first().asText()))
                         .integerValue()
                         .value_or(0);
        } catch (const BrevastolError &) {
            // A table that cannot be counted (a virtual table without its module) adds nothing.
        }
    }
    return total;
}

// What the opening of the restored data will read first, checked before the live files are
// touched: its data model snapshot decodes, and it holds as many records as the package
// says it was written with.
void checkRestoredCopy(SQLiteConnection &restored, const Info &info)
{
    std::int64_t records = 0;
    try {
        records = recordCount(restored);
    } catch (const OperationCancelled &) {
        throw;
    } catch (const BrevastolError &error) {
        throw damagedBackup(error.technicalDetail().value_or(error.englishMessage()));
    }
    if (records != info.recordCount)
        throw damagedBackup(QStringLiteral("it holds %1 records and was written with %2").arg(records).arg(info.recordCount));
    try {
        const bool hasMetadata =
            restored.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                            {SQLiteValue::text(DatabaseMetadata::tableName)})
                .integerValue()
                .value_or(0)
            > 0;
        if (hasMetadata)
            DatabaseMetadata(restored).storedSchema();
    } catch (const OperationCancelled &) {
        throw;
    } catch (const BrevastolError &error) {
        throw damagedBackup(error.englishMessage()
                            + (error.technicalDetail() ? QLatin1Char('\n') + *error.technicalDetail() : QString()));
    }
}

// Opens with the key, and failing that without one; the second failure is passed on.
std::unique_ptr<SQLiteConnection> openWithFallback(const QString &path, const std::optional<DatabaseKey> &key)
{
    if (key) {
        try {
            return std::make_unique<SQLiteConnection>(path, key);
        } catch (const BrevastolError &) {
        }
    }
    return std::make_unique<SQLiteConnection>(path, std::nullopt);
}

// Copies the main database of the source into a new file under the key, or plain without one.
void copyUnderKey(SQLiteConnection &source, const QString &toPath, const std::optional<DatabaseKey> &key)
{
    if (key)
        source.exportSchema(QStringLiteral("main"), toPath, key);
    else if (!source.key())
        source.backup(toPath);
    else
        source.exportSchema(QStringLiteral("main"), toPath, std::nullopt);
}

// An earlier package of the same application in the destination folder whose
// "files.sqlite" holds exactly the stored files of the live database, so that it
// can be cloned instead of exported. Only plain packages qualify, and only with the
// live change counter and number of stored files: the counter alone can repeat after
// a restore.
std::optional<QString> reusableFilesCopy(SQLiteConnection &live, const QString &destination,
                                         const QString &packagePath, const QString &applicationIdentifier,
                                         std::int64_t changeCount, std::int64_t attachmentCount)
{
    if (changeCount < 1)
        return std::nullopt;
    const QString writing = standardizedPath(packagePath);
    struct Candidate {
        QString path;
        QDateTime modified;
    };
    QList<Candidate> candidates;
    const QFileInfoList entries = QDir(destination).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().endsWith(fileExtension) || standardizedPath(entry.filePath()) == writing)
            continue;
        const QString dataPath = BackupPackage::database(entry.filePath());
        if (!QFileInfo(QDir(entry.filePath()).filePath(filesFileName)).isFile() || !QFileInfo(dataPath).isFile()
            || DatabaseEncryption::state(dataPath) != DatabaseEncryption::State::plain)
            continue;
        try {
            SQLiteConnection data(dataPath);
            const QList<SQLiteRow> rows = data.query(
                QStringLiteral("SELECT applicationIdentifier, attachmentChangeCount, attachmentCount FROM brevastolBackup LIMIT 1"));
            if (rows.isEmpty() || rows.first().size() != 3)
                continue;
            if (describeValue(rows.first().at(0)) != applicationIdentifier)
                continue;
            if (wholeNumber(rows.first().at(1)).value_or(0) != changeCount)
                continue;
            if (wholeNumber(rows.first().at(2)) != attachmentCount)
                continue;
        } catch (const BrevastolError &) {
            continue;
        }
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        candidates.append({entry.filePath(), modified});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.modified > b.modified; });

    std::optional<QByteArray> liveFiles;
    for (const Candidate &candidate : std::as_const(candidates)) {
        try {
            if (!liveFiles)
                liveFiles = filesFingerprint(live, filesSchema);
            const QString filesPath = QDir(candidate.path).filePath(filesFileName);
            if (DatabaseEncryption::state(filesPath) != DatabaseEncryption::State::plain)
                continue;
            SQLiteConnection files(filesPath);
            if (filesFingerprint(files, QStringLiteral("main")) == *liveFiles)
                return candidate.path;
        } catch (const BrevastolError &) {
            if (!liveFiles)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

QString jsonText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'"':
            escaped += QStringLiteral("\\\"");
            break;
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (character.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += character;
        }
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray manifestText(const QString &applicationIdentifier, const QString &applicationVersion,
                        const QDateTime &created, std::int64_t records, std::int64_t attachments, bool withPassword)
{
    const QList<std::pair<QString, QString>> members = {
        {QStringLiteral("what"),
         jsonText(QStringLiteral("A Brevastol backup. The files beside this one are ordinary SQLite databases; "
                                 "data.sqlite holds the records and files.sqlite holds the documents and pictures "
                                 "that belong to them, one row per file."))},
        {QStringLiteral("application"), jsonText(applicationIdentifier)},
        {QStringLiteral("applicationVersion"), jsonText(applicationVersion)},
        {QStringLiteral("created"), jsonText(CanonicalFormat::timestampText(created))},
        {QStringLiteral("records"), QString::number(records)},
        {QStringLiteral("attachments"), QString::number(attachments)},
        {QStringLiteral("encrypted"), jsonText(withPassword ? QStringLiteral("with a password of its own — SQLCipher")
                                                            : QStringLiteral("with the application's own key, or not at all"))},
        {QStringLiteral("note"),
         jsonText(QStringLiteral("This file is written for people. Brevastol itself reads the brevastolBackup table "
                                 "inside data.sqlite and never this."))},
    };
    QString text = QStringLiteral("{\n");
    for (qsizetype i = 0; i < members.size(); ++i) {
        text += QStringLiteral("  \"") + members.at(i).first + QStringLiteral("\": ") + members.at(i).second;
        text += i + 1 < members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

void writeManifest(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, file.errorString());
}

// Puts the finished staging folder under the package's name. A package already
// there is moved aside first and only removed once the new one is in place.
void movePackageIntoPlace(const QString &staging, const QString &packagePath)
{
    if (!isPresent(packagePath)) {
        moveItem(staging, packagePath);
        return;
    }
    const QFileInfo package(packagePath);
    const QString replaced = QDir(package.absolutePath()).filePath(QLatin1Char('.') + package.fileName()
                                                                   + QStringLiteral(".replaced"));
    removeItem(replaced);
    moveItem(packagePath, replaced);
    try {
        moveItem(staging, packagePath);
    } catch (...) {
        std::rename(QFile::encodeName(replaced).constData(), QFile::encodeName(packagePath).constData());
        throw;
    }
    removeItem(replaced);
}

Info placeholder(const QString &path)
{
    const QFileInfo info(path);
    Info result;
    result.url = path;
    const QDateTime born = info.birthTime();
    result.created = born.isValid() ? born.toUTC() : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    result.byteSize = BackupPackage::byteSize(path);
    result.needsPassword = true;
    return result;
}

struct Move {
    QString from;
    QString to;
};

// Undoes moves, last first. False when one of them could not be undone.
bool moveBack(const QList<Move> &moves)
{
    bool allBack = true;
    for (auto move = moves.crbegin(); move != moves.crend(); ++move) {
        if (std::rename(QFile::encodeName(move->to).constData(), QFile::encodeName(move->from).constData()) != 0)
            allBack = false;
    }
    return allBack;
}

QString errorText(const std::exception &error)
{
    if (const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error)) {
        QString text = brevastolError->englishMessage();
        if (brevastolError->technicalDetail())
            text += QLatin1Char('\n') + *brevastolError->technicalDetail();
        return text;
    }
    return QString::fromUtf8(error.what());
}

// Swaps the restored files in for the live ones. The live files (with their logs)
// are moved aside, not removed, so that a failure before both restored files are
// in place can put them back; they are removed only when both are.
void swapIntoPlace(const QString &restoredData, const std::optional<QString> &restoredFiles,
                   const QString &liveDatabasePath, const QString &asideData)
{
    const QString liveFiles = DatabaseEncryption::filesDatabasePath(liveDatabasePath);
    const QString asideFiles = DatabaseEncryption::filesDatabasePath(asideData);
    const QString folder = QFileInfo(liveDatabasePath).absolutePath();

    const QString marker = markerPath(liveDatabasePath);
    writeMarker(marker, {QFileInfo(restoredData).fileName(),
                         restoredFiles ? std::optional<QString>(QFileInfo(*restoredFiles).fileName()) : std::nullopt,
                         QFileInfo(asideData).fileName()});
    // Back as it was before: the marker stands for nothing any more.
    const auto dropMarker = [&] {
        QFile::remove(marker);
        syncFolder(folder);
    };

    QList<Move> aside;
    auto strandedError = [&](const std::exception &cause) {
        return BrevastolError(QStringLiteral("The backup could not be put in place, and the previous data could not be moved back either. Nothing was deleted: the previous database lies at “%@”."),
                              {asideData}, errorText(cause));
    };
    try {
        for (const QString &suffix : companionSuffixes) {
            if (isPresent(liveDatabasePath + suffix)) {
                moveItem(liveDatabasePath + suffix, asideData + suffix);
                aside.append({liveDatabasePath + suffix, asideData + suffix});
            }
        }
        for (const QString &suffix : companionSuffixes) {
            if (isPresent(liveFiles + suffix)) {
                moveItem(liveFiles + suffix, asideFiles + suffix);
                aside.append({liveFiles + suffix, asideFiles + suffix});
            }
        }
    } catch (const std::exception &error) {
        if (!moveBack(aside))
            throw strandedError(error);
        dropMarker();
        throw;
    }

    QStringList placed;
    try {
        moveItem(restoredData, liveDatabasePath);
        placed.append(liveDatabasePath);
        if (const auto &hook = betweenRestoreRenames())
            hook();
        if (restoredFiles) {
            moveItem(*restoredFiles, liveFiles);
            placed.append(liveFiles);
        }
    } catch (const std::exception &error) {
        // Moving an aside file back replaces the restored one in the same rename;
        // a restored file with nothing to give way to is removed afterwards.
        const bool allBack = moveBack(aside);
        for (const QString &path : std::as_const(placed)) {
            const bool replaced = std::any_of(aside.cbegin(), aside.cend(),
                                              [&path](const Move &move) { return move.from == path; });
            if (!replaced && allBack)
                QFile::remove(path);
        }
        syncFolder(folder);
        Logbook::shared().warning(QStringLiteral("A restore was stopped before it finished: ") + errorText(error),
                                  logSubsystem);
        if (!allBack)
            throw strandedError(error);
        dropMarker();
        throw;
    }
    syncFolder(folder);
    if (const auto &hook = afterRestoreRenames())
        hook();
    for (const Move &move : std::as_const(aside))
        QFile::remove(move.to);
    dropMarker();
}

} // namespace

// ---- Info -------------------------------------------------------------------------

QString Info::name() const
{
    return QFileInfo(url).fileName();
}

QJsonValue Info::toJson() const
{
    return QJsonObject{
        {QStringLiteral("url"), url},
        {QStringLiteral("created"), CanonicalFormat::timestampText(created)},
        {QStringLiteral("byteSize"), qint64(byteSize)},
        {QStringLiteral("applicationIdentifier"), applicationIdentifier},
        {QStringLiteral("applicationVersion"), applicationVersion},
        {QStringLiteral("schemaVersion"), qint64(schemaVersion)},
        {QStringLiteral("recordCount"), qint64(recordCount)},
        {QStringLiteral("needsPassword"), needsPassword},
    };
}

Info Info::fromJson(const QJsonValue &json)
{
    try {
        const JsonReader reader(json);
        Info info;
        info.url = reader.string(QStringLiteral("url"));
        const JsonReader created = reader.member(QStringLiteral("created"));
        const std::optional<QDateTime> moment = CanonicalFormat::dateFromTimestampText(created.string());
        if (!moment)
            throw JsonReader::Failure{created.path() + QStringLiteral(": not a timestamp")};
        info.created = *moment;
        info.byteSize = reader.integer(QStringLiteral("byteSize"));
        info.applicationIdentifier = reader.string(QStringLiteral("applicationIdentifier"));
        info.applicationVersion = reader.string(QStringLiteral("applicationVersion"));
        info.schemaVersion = reader.integer(QStringLiteral("schemaVersion"));
        info.recordCount = reader.integer(QStringLiteral("recordCount"));
        info.needsPassword = reader.boolean(QStringLiteral("needsPassword"));
        return info;
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("That is not a description of a backup."), {}, failure.description);
    }
}

// ---- errors -------------------------------------------------------------------------

BrevastolError passwordRequired()
{
    return BrevastolError(QStringLiteral("This backup is protected by a password."), {}, passwordRequiredIdentifier);
}

bool isPasswordRequired(const std::exception &error)
{
    const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error);
    return brevastolError && brevastolError->technicalDetail() == passwordRequiredIdentifier;
}

void detail::setBetweenRestoreRenames(std::function<void()> hook)
{
    betweenRestoreRenames() = std::move(hook);
}

void detail::setAfterRestoreRenames(std::function<void()> hook)
{
    afterRestoreRenames() = std::move(hook);
}

// ---- an interrupted restore -------------------------------------------------------------

bool finishInterruptedRestore(const QString &liveDatabasePath)
{
    const QString marker = markerPath(liveDatabasePath);
    if (!isPresent(marker))
        return false;
    const QString folder = QFileInfo(liveDatabasePath).absolutePath();
    const QDir directory(folder);
    const std::optional<RestoreMarker> names = readMarker(marker);
    if (!names) {
        QFile::remove(marker);
        syncFolder(folder);
        return false;
    }
    const QString incoming = directory.filePath(names->incoming);
    const QString aside = directory.filePath(names->aside);
    const QString liveFiles = DatabaseEncryption::filesDatabasePath(liveDatabasePath);
    const QString asideFiles = DatabaseEncryption::filesDatabasePath(aside);

    // The incoming copies were whole before the marker was written, so the restore goes
    // forward; only when its data is nowhere does the previous data come back.
    if (isPresent(incoming) || isPresent(liveDatabasePath)) {
        if (isPresent(incoming)) {
            // The previous data's log must not be read into the restored file.
            removeCompanions(liveDatabasePath);
            moveItem(incoming, liveDatabasePath);
        }
        if (names->incomingFiles) {
            const QString incomingFiles = directory.filePath(*names->incomingFiles);
            if (isPresent(incomingFiles)) {
                removeCompanions(liveFiles);
                moveItem(incomingFiles, liveFiles);
            }
        } else {
            // The backup held no stored files, and the data it brings refers to none.
            removeWithCompanions(liveFiles);
        }
        syncFolder(folder);
        removeWithCompanions(aside);
        removeWithCompanions(asideFiles);
    } else {
        for (const QString &suffix : companionSuffixes) {
            if (isPresent(aside + suffix))
                moveItem(aside + suffix, liveDatabasePath + suffix);
            if (isPresent(asideFiles + suffix))
                moveItem(asideFiles + suffix, liveFiles + suffix);
        }
    }
    syncFolder(folder);
    QFile::remove(marker);
    syncFolder(folder);
    Logbook::shared().info(QStringLiteral("An interrupted restore over ") + liveDatabasePath
                               + QStringLiteral(" was completed before the data was opened."),
                           logSubsystem);
    return true;
}

// ---- leftovers ------------------------------------------------------------------

void removeStaleLeftovers(const QString &folder)
{
    const QDir directory(folder);
    if (folder.isEmpty() || !directory.exists())
        return;
    const QDateTime untouchedSince =
        QDateTime::currentDateTimeUtc().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(staleLeftoverAge).count());
    const QFileInfoList entries =
        directory.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // What an interrupted restore's marker names is for the next opening to put in place.
    QSet<QString> awaited;
    for (const QFileInfo &entry : entries) {
        if (!isMarkerName(entry.fileName()))
            continue;
        if (const std::optional<RestoreMarker> marker = readMarker(entry.filePath())) {
            for (const QString &suffix : companionSuffixes) {
                awaited.insert(marker->incoming + suffix);
                if (marker->incomingFiles)
                    awaited.insert(*marker->incomingFiles + suffix);
            }
        }
    }
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (awaited.contains(name))
            continue;
        const bool staging = name.startsWith(QLatin1Char('.')) && name.endsWith(fileExtension + stagingSuffix);
        if (!staging && !name.startsWith(incomingPrefix))
            continue;
        const std::optional<QString> writer = staging && entry.isDir() && !entry.isSymLink()
            ? writerOf(entry.filePath())
            : std::nullopt;
        if (writer) {
            if (ProcessIdentity::isRunning(*writer))
                continue;
        } else {
            // Left by a writer that named nobody, or killed before it could: judged by its
            // time. A link to nothing has no time and goes.
            const QDateTime touched = entry.lastModified();
            if (touched.isValid() && touched > untouchedSince)
                continue;
        }
        removeItem(entry.filePath());
        Logbook::shared().info(QStringLiteral("Removed what an interrupted backup or restore left: ") + entry.filePath(),
                               logSubsystem);
    }
}

// ---- writing ------------------------------------------------------------------------

Info write(SQLiteConnection &live, const QString &packagePath, const std::optional<QString> &password,
           const QString &applicationIdentifier, const QString &applicationVersion, std::int64_t schemaVersion,
           const std::optional<DatabaseKey> &liveKey, const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    int step = 0;
    const auto nextStep = [&] {
        CancelToken::checkHere();
        if (cancelToken)
            cancelToken->report(step, writeSteps);
        ++step;
    };
    const QFileInfo package(packagePath);
    const QString destination = package.absolutePath();
    if (!QDir().mkpath(destination))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {destination});

    DiskSpace::ensureRoom(DiskSpace::databaseFootprint(live.path()), packagePath);

    removeStaleLeftovers(destination);
    const QString staging = QDir(destination).filePath(QLatin1Char('.') + package.fileName() + stagingSuffix);
    removeItem(staging);
    if (!QDir().mkdir(staging))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {staging});
    const TemporaryFolder stagingGuard(staging);
    noteWriter(staging);

    const std::optional<DatabaseKey> backupKey = password ? passphraseKey(password) : liveKey;
    const QString stagingData = QDir(staging).filePath(dataFileName);
    const QString stagingFiles = QDir(staging).filePath(filesFileName);

    nextStep();
    if (!backupKey && !live.key())
        live.backup(stagingData);
    else
        live.exportSchema(QStringLiteral("main"), stagingData, backupKey);

    nextStep();
    std::int64_t attachmentCount = 0;
    std::int64_t changeCount = 0;
    bool reused = false;
    QByteArray takenOverFilesDigest;
    if (hasAttachedSchema(live, filesSchema)) {
        try {
            attachmentCount = storedFileCount(live, filesSchema);
        } catch (const BrevastolError &) {
        }
        try {
            changeCount = filesChangeCount(live, filesSchema);
        } catch (const BrevastolError &) {
        }
        if (attachmentCount > 0) {
            // A cloned copy is plain, so it only fits a package whose data copy is plain too.
            if (!backupKey) {
                if (const auto earlier = reusableFilesCopy(live, destination, packagePath, applicationIdentifier,
                                                           changeCount, attachmentCount)) {
                    try {
                        BackupPackage::cloneOrCopy(QDir(*earlier).filePath(filesFileName), stagingFiles);
                    } catch (const BrevastolError &) {
                    }
                    reused = QFileInfo::exists(stagingFiles);
                    // The clone is the earlier package's bytes: its digest is the one recorded
                    // there, which also carries on any damage the earlier copy took since.
                    if (reused) {
                        try {
                            if (const auto digests = readDigest(*earlier))
                                takenOverFilesDigest = digests->value(filesFileName);
                        } catch (const BrevastolError &) {
                        }
                    }
                }
            }
            if (!reused)
                live.exportSchema(filesSchema, stagingFiles, backupKey);
        }
    }

    nextStep();
    const std::int64_t records = recordCount(live);
    // Milliseconds are what a moment keeps, so the stored seconds read back as the same moment.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), QTimeZone::utc());

    {
        SQLiteConnection data(stagingData, backupKey);
        data.execute(QStringLiteral("DROP TABLE IF EXISTS brevastolBackup"));
        data.execute(QStringLiteral("CREATE TABLE brevastolBackup (\n"
                                    "    createdAt REAL NOT NULL,\n"
                                    "    applicationIdentifier TEXT NOT NULL,\n"
                                    "    applicationVersion TEXT NOT NULL,\n"
                                    "    schemaVersion INTEGER NOT NULL,\n"
                                    "    recordCount INTEGER NOT NULL,\n"
                                    "    attachmentCount INTEGER NOT NULL DEFAULT 0,\n"
                                    "    attachmentChangeCount INTEGER NOT NULL DEFAULT 0\n"
                                    ")"));
        data.execute(QStringLiteral("INSERT INTO brevastolBackup VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {SQLiteValue::real(double(now.toMSecsSinceEpoch()) / 1000.0), SQLiteValue::text(applicationIdentifier),
                      SQLiteValue::text(applicationVersion), SQLiteValue::integer(schemaVersion),
                      SQLiteValue::integer(records), SQLiteValue::integer(attachmentCount),
                      SQLiteValue::integer(changeCount)});
        data.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    nextStep();
    verify(stagingData, backupKey);

    if (attachmentCount > 0) {
        auto countCopy = [&]() -> std::int64_t {
            if (!QFileInfo::exists(stagingFiles))
                return -1;
            try {
                SQLiteConnection files(stagingFiles, backupKey);
                return storedFileCount(files, QStringLiteral("main"));
            } catch (const BrevastolError &) {
                return -1;
            }
        };
        std::int64_t found = countCopy();
        if (reused && found != attachmentCount) {
            takenOverFilesDigest.clear();
            removeWithCompanions(stagingFiles);
            live.exportSchema(filesSchema, stagingFiles, backupKey);
            SQLiteConnection files(stagingFiles, backupKey);
            found = storedFileCount(files, QStringLiteral("main"));
        }
        if (found != attachmentCount)
            throw BrevastolError(QStringLiteral("The backup was not written: it should hold %@ files and holds %@. Nothing has been changed."),
                                 {QString::number(attachmentCount), QString::number(found)});
    }

    writeManifest(QDir(staging).filePath(manifestFileName),
                  manifestText(applicationIdentifier, applicationVersion, now, records, attachmentCount,
                               password.has_value()));
    removeCompanions(stagingData);
    removeCompanions(stagingFiles);
    QMap<QString, QByteArray> digests{{dataFileName, fileDigest(stagingData)}};
    if (attachmentCount > 0)
        digests.insert(filesFileName,
                       takenOverFilesDigest.isEmpty() ? fileDigest(stagingFiles) : takenOverFilesDigest);
    writeDurably(QDir(staging).filePath(digestFileName), digestText(digests));
    QFile::remove(QDir(staging).filePath(writerNoteName));

    nextStep();
    movePackageIntoPlace(staging, packagePath);
    if (cancelToken)
        cancelToken->report(writeSteps, writeSteps);
    syncFolder(destination);
    Logbook::shared().info(QStringLiteral("Backup written to ") + packagePath
                               + (reused ? QStringLiteral(" (stored files taken over from an earlier backup)") : QString()),
                           logSubsystem);

    Info info;
    info.url = packagePath;
    info.created = now;
    info.byteSize = BackupPackage::byteSize(packagePath);
    info.applicationIdentifier = applicationIdentifier;
    info.applicationVersion = applicationVersion;
    info.schemaVersion = schemaVersion;
    info.recordCount = records;
    info.needsPassword = password.has_value();
    return info;
}

// ---- reading ------------------------------------------------------------------------

Info read(const QString &packagePath, const std::optional<QString> &password,
          const std::optional<DatabaseKey> &liveKey)
{
    if (!isPresent(packagePath))
        throw BrevastolError(QStringLiteral("There is no backup at “%@” any more."), {packagePath});

    QList<std::optional<DatabaseKey>> candidates;
    if (password)
        candidates = {passphraseKey(password)};
    else if (liveKey)
        candidates = {liveKey, std::nullopt};
    else
        candidates = {std::nullopt};

    const QString fileName = QFileInfo(packagePath).fileName();
    const QString dataPath = BackupPackage::database(packagePath);
    if (!QFileInfo(dataPath).isFile())
        throw BrevastolError(QStringLiteral("“%@” is not a whole backup — the database inside it is missing."),
                             {fileName}, QFileInfo(dataPath).fileName());
    // Opening an empty file would make a database of it: reading changes nothing. A
    // file that cannot be a database at all is damaged; only an intact encrypted one
    // can be waiting for its password.
    const DatabaseEncryption::State state = DatabaseEncryption::state(dataPath);
    if (state == DatabaseEncryption::State::damaged)
        throw damaged(fileName, QStringLiteral("shorter than a database header"));
    if (state == DatabaseEncryption::State::encrypted && !hasWholePages(dataPath))
        throw damaged(fileName, QStringLiteral("not a whole number of database pages"));
    if (state == DatabaseEncryption::State::encrypted && isPlainWithItsNameOverwritten(dataPath))
        throw damaged(fileName, QStringLiteral("a plain database whose first bytes are overwritten"));

    Info info;
    std::int64_t attachmentCount = 0;
    {
        std::unique_ptr<SQLiteConnection> data;
        QString openingProblem;
        for (const std::optional<DatabaseKey> &candidate : std::as_const(candidates)) {
            try {
                data = std::make_unique<SQLiteConnection>(dataPath, candidate);
                break;
            } catch (const BrevastolError &error) {
                openingProblem = error.technicalDetail().value_or(error.englishMessage());
            }
        }
        if (!data && state == DatabaseEncryption::State::plain)
            throw damaged(fileName, openingProblem);
        if (!data)
            throw passwordRequired();

        QList<SQLiteRow> rows;
        try {
            rows = data->query(QStringLiteral("SELECT createdAt, applicationIdentifier, applicationVersion, "
                                              "schemaVersion, recordCount, attachmentCount FROM brevastolBackup LIMIT 1"));
        } catch (const BrevastolError &error) {
            // A database without the information table is something else; one whose
            // table or catalogue cannot be read is a damaged backup.
            std::optional<std::int64_t> tables;
            try {
                tables = data->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'brevastolBackup'"))
                             .integerValue();
            } catch (const BrevastolError &) {
            }
            if (tables == 0)
                throw notABackup(fileName);
            throw damaged(fileName, error.technicalDetail().value_or(error.englishMessage()));
        }
        if (rows.isEmpty() || rows.first().size() != 6)
            throw notABackup(fileName);
        const SQLiteRow &row = rows.first();
        const std::optional<QDateTime> created = momentFromSeconds(row.at(0));
        const std::optional<std::int64_t> schemaVersion = wholeNumber(row.at(3));
        const std::optional<std::int64_t> records = wholeNumber(row.at(4));
        const std::optional<std::int64_t> attachments = wholeNumber(row.at(5));
        // A damaged or foreign file may hold anything here; it is refused, not guessed at.
        if (!created || !schemaVersion || !records || !attachments)
            throw notABackup(fileName);
        info.url = packagePath;
        info.created = *created;
        info.applicationIdentifier = describeValue(row.at(1));
        info.applicationVersion = describeValue(row.at(2));
        info.schemaVersion = *schemaVersion;
        info.recordCount = *records;
        info.needsPassword = password.has_value();
        attachmentCount = *attachments;
    }

    if (attachmentCount > 0) {
        const QString filesPath = QDir(packagePath).filePath(filesFileName);
        std::optional<std::int64_t> found;
        if (QFileInfo(packagePath).isDir() && QFileInfo(filesPath).isFile()
            && DatabaseEncryption::state(filesPath) != DatabaseEncryption::State::damaged) {
            const std::optional<DatabaseKey> key = password ? passphraseKey(password) : liveKey;
            for (const std::optional<DatabaseKey> &candidate : {key, std::optional<DatabaseKey>()}) {
                try {
                    SQLiteConnection files(filesPath, candidate);
                    found = storedFileCount(files, QStringLiteral("main"));
                    break;
                } catch (const BrevastolError &) {
                }
            }
        }
        if (found != attachmentCount)
            throw BrevastolError(QStringLiteral("“%@” is missing its documents: it should hold %@ and holds %@. Restoring it would leave every attachment empty."),
                                 {fileName, QString::number(attachmentCount),
                                  found ? QString::number(*found) : QStringLiteral("none")},
                                 incompletePackageIdentifier);
    }

    info.byteSize = BackupPackage::byteSize(packagePath);
    return info;
}

// ---- listing ------------------------------------------------------------------------

QList<Info> list(const QStringList &folders, const std::optional<DatabaseKey> &liveKey,
                 const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    QSet<QString> seen;
    QList<Info> result;
    for (const QString &folder : folders) {
        const QDir directory(folder);
        if (!directory.exists())
            continue;
        removeStaleLeftovers(folder);
        const QFileInfoList entries = directory.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            if (!entry.fileName().endsWith(fileExtension))
                continue;
            const QString standardized = standardizedPath(entry.filePath());
            if (seen.contains(standardized))
                continue;
            seen.insert(standardized);
            CancelToken::checkHere();
            try {
                result.append(read(entry.filePath(), std::nullopt, liveKey));
            } catch (const OperationCancelled &) {
                throw;
            } catch (const std::exception &) {
                if (isPresent(entry.filePath()))
                    result.append(placeholder(entry.filePath()));
            }
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const Info &a, const Info &b) { return a.created > b.created; });
    return result;
}

// ---- restoring ----------------------------------------------------------------------

void restore(const QString &packagePath, const std::optional<QString> &password, const QString &liveDatabasePath,
             const std::optional<DatabaseKey> &liveKey, const QString &expectedIdentifier,
             std::int64_t currentSchemaVersion, const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    // The package is proved whole before anything else is read of it, by its bytes alone, so
    // that damage is never taken for a password it lacks or for data it does not hold.
    checkDigest(packagePath);
    const Info info = [&] {
        try {
            return read(packagePath, password, liveKey);
        } catch (const BrevastolError &error) {
            // Reading forgives failures of single keys; one that came of a cancellation is that.
            CancelToken::checkHere();
            // What reading calls damaged, and stored files that are there but do not read as
            // the package says, are one thing to the person restoring: a damaged backup.
            const bool unreadable =
                error.englishFormat() == QStringLiteral("“%@” is damaged: the database inside it cannot be read.");
            const bool filesSpoilt = error.technicalDetail() == incompletePackageIdentifier
                && QFileInfo(QDir(packagePath).filePath(filesFileName)).isFile();
            if (unreadable || filesSpoilt)
                throw damagedBackup(error.englishMessage());
            throw;
        } catch (...) {
            CancelToken::checkHere();
            throw;
        }
    }();
    if (info.applicationIdentifier != expectedIdentifier)
        throw BrevastolError(QStringLiteral("That backup belongs to a different application (%@), so restoring it would replace this one's data with somebody else's."),
                             {info.applicationIdentifier});
    if (info.schemaVersion > currentSchemaVersion)
        throw BrevastolError(QStringLiteral("That backup was made by a newer version of this application (it expects version %@, this one is at %@). Update the application first."),
                             {QString::number(info.schemaVersion), QString::number(currentSchemaVersion)});

    const std::optional<DatabaseKey> sourceKey = password ? passphraseKey(password) : liveKey;
    std::unique_ptr<SQLiteConnection> source;
    try {
        source = openWithFallback(BackupPackage::database(packagePath), sourceKey);
    } catch (const OperationCancelled &) {
        throw;
    } catch (const BrevastolError &error) {
        // Reading has just opened it with the same keys.
        throw damagedBackup(error.technicalDetail().value_or(error.englishMessage()));
    }
    verifyIntegrity(*source);
    // The stored files are checked as well before anything is copied: a package whose
    // files database is damaged would restore records without their files.
    const QString packageFiles = QDir(packagePath).filePath(filesFileName);
    std::unique_ptr<SQLiteConnection> files;
    if (QFileInfo(packagePath).isDir() && QFileInfo(packageFiles).isFile()) {
        try {
            files = openWithFallback(packageFiles, sourceKey);
        } catch (const OperationCancelled &) {
            throw;
        } catch (const BrevastolError &error) {
            throw damagedBackup(error.technicalDetail().value_or(error.englishMessage()));
        }
        verifyIntegrity(*files);
    }

    const QString folder = QFileInfo(liveDatabasePath).absolutePath();
    // An earlier restore that was killed is finished first, so that its leftovers go and
    // its marker gives way to this one's.
    finishInterruptedRestore(liveDatabasePath);
    removeStaleLeftovers(folder);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString restoredData = QDir(folder).filePath(incomingPrefix + uuid + QStringLiteral(".sqlite"));
    const QString restoredFiles = DatabaseEncryption::filesDatabasePath(restoredData);
    const QString asideData = QDir(folder).filePath(QStringLiteral(".replaced-") + uuid + QStringLiteral(".sqlite"));
    const TemporaryFiles temporaries({restoredData, restoredFiles});

    copyUnderKey(*source, restoredData, liveKey);
    source.reset();

    const bool restoresFiles = files != nullptr;
    if (files) {
        copyUnderKey(*files, restoredFiles, liveKey);
        files.reset();
    }

    {
        SQLiteConnection restored(restoredData, liveKey);
        try {
            restored.execute(QStringLiteral("DROP TABLE IF EXISTS brevastolBackup"));
        } catch (const BrevastolError &) {
        }
        restored.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        checkRestoredCopy(restored, info);
    }
    removeCompanions(restoredData);
    removeCompanions(restoredFiles);

    // The last moment a cancellation is heard: once the live files move, the swap finishes.
    CancelToken::checkHere();
    const CancelToken::Pause swapping;
    swapIntoPlace(restoredData, restoresFiles ? std::optional<QString>(restoredFiles) : std::nullopt, liveDatabasePath,
                  asideData);
    Logbook::shared().info(QStringLiteral("Backup ") + info.name() + QStringLiteral(" restored over ") + liveDatabasePath,
                           logSubsystem);
}

} // namespace brevastol::DatabaseBackup
