// A backup package as it lies in a folder, each of its entries any bytes: its data database,
// its files database and its digest. Reading and listing it answer its information or a
// sentence; restoring it either puts in place a copy that opens whole or leaves the live
// data exactly as it was.
//
// Input: one byte saying which entries are there, the digest's length (two bytes) and the
// data database's length (three bytes), then the digest, the data database and, in what is
// left, the files database.
#include "FuzzSupport.h"

#include "Data/Backups/DatabaseBackup.h"
#include "SQLite/SQLiteConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace brevastol;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    fuzz::expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                 "the input's files can be written");
}

// A folder of the process's own, emptied for every input.
QString workFolder()
{
    static const QString folder = QDir::temp().filePath(QStringLiteral("brevastol-fuzz-backup-")
                                                        + QString::number(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/Backups/input.brevastolbackup"));
    QDir().mkpath(folder + QStringLiteral("/live"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t present = input.byte();
    const size_t digestLength = size_t(input.byte()) | size_t(input.byte()) << 8;
    const size_t dataLength = size_t(input.byte()) | size_t(input.byte()) << 8 | size_t(input.byte()) << 16;
    QByteArray rest = input.rest();
    const QByteArray digest = rest.left(qsizetype(digestLength));
    rest.remove(0, digest.size());
    const QByteArray dataBytes = rest.left(qsizetype(dataLength));
    const QByteArray filesBytes = rest.mid(dataBytes.size());

    const QString folder = workFolder();
    const QString package = folder + QStringLiteral("/Backups/input.brevastolbackup");
    if (present & 1)
        put(package + QStringLiteral("/data.sqlite"), dataBytes);
    if (present & 2)
        put(package + QStringLiteral("/files.sqlite"), filesBytes);
    if (present & 4)
        put(package + QStringLiteral("/contents.sha256"), digest);
    const QString live = folder + QStringLiteral("/live/data.sqlite");
    fuzz::run([&] {
        SQLiteConnection connection(live);
        connection.executeScript(QStringLiteral("CREATE TABLE \"Customers\" (\"id\" BLOB PRIMARY KEY NOT NULL, \"name\" TEXT);"
                                                "INSERT INTO \"Customers\" VALUES (x'01', 'Ada');"));
        connection.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    const QByteArray liveBefore = contents(live);

    std::optional<DatabaseBackup::Info> info;
    fuzz::run([&] { info = DatabaseBackup::read(package, std::nullopt, std::nullopt); });
    fuzz::run([&] { (void)DatabaseBackup::list({folder + QStringLiteral("/Backups")}, std::nullopt); });
    bool restored = false;
    fuzz::run([&] {
        DatabaseBackup::restore(package, std::nullopt, live, std::nullopt,
                                info ? info->applicationIdentifier : QStringLiteral("com.example.fuzz"),
                                info ? info->schemaVersion : 1);
        restored = true;
    });

    if (!restored) {
        fuzz::expect(contents(live) == liveBefore, "a refused restore leaves the live data as it was");
    } else {
        fuzz::run([&] {
            SQLiteConnection connection(live);
            fuzz::expect(connection.integrityCheckPassed(), "a restored database is whole");
        });
    }
    return 0;
}
