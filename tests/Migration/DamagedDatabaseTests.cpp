// Opening a database whose files are damaged, and a migration that is cancelled: either
// way the files stay exactly as they were, ready for a restore or the next attempt.

#include "Data/AttachmentStore.h"
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "MigrationFixtures.h"
#include "Migration/MigrationStep.h"
#include "Support/CancelToken.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Damages, removes or begins to migrate databases on disk and compares their bytes before and
// after the attempt to open them. Helpers fill a keyed database with pictures, read and overwrite
// raw files and list a folder; the tests then expect a particular error and unchanged files. The
// sessions that prepare data are closed before the bytes are read, since the comparison looks at
// the database file itself.
const QString damagedSentence = QStringLiteral("The database file is damaged and cannot be read.");

Schema withPictures(qint64 version = 1)
{
    return model(version, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")}),
                                                               field({QStringLiteral("Photo"), FieldType::image})})});
}

// A file that can't be opened reads as empty, so callers that rely on real content check its size
// or existence separately.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are flushed when the QFile goes out of scope, so they are on disk before the next
// opening. A failed assertion leaves this helper, not the calling test.
void writeContents(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A keyed database with a picture stored in its files database, closed.
void fillDatabase(const QString &path, const DatabaseKey &key)
{
    const auto session = DatabaseSession::open(path, withPictures(), std::nullopt, key);
    // Forty names of 400 characters and forty pictures of 5000 bytes put at least 16000 bytes into
    // the data and 200000 into the pictures, enough for both files to be cut in half meaningfully.
    for (int index = 0; index < 40; ++index) {
        const RecordPointer item = session->create(QStringLiteral("Item"));
        item->setStoredValue(SQLiteValue::text(QString(400, QLatin1Char('n'))), QStringLiteral("Name"));
        StoredFile picture;
        picture.name = QStringLiteral("p.png");
        picture.type = QStringLiteral("png");
        picture.bytes = QByteArray(5000, char(index));
        item->setStoredValue(SQLiteValue::blob(picture.storage()), QStringLiteral("Photo"));
        session->save(item);
    }
}

// Sorted, and with hidden files and folders included, so that two lists can be compared directly
// and any temporary file left behind shows.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DamagedDatabase, ACutDataOrFilesDatabaseIsRefusedAndLeftAsItIs)
{
    const DatabaseKey key = DatabaseKey::passphrase(QStringLiteral("key"));
    for (const bool filesDatabase : {false, true}) {
        TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("data.sqlite"));
        fillDatabase(path, key);
        const QString damaged = filesDatabase ? AttachmentStore::path(path) : path;
        const QByteArray whole = contents(damaged);
        // Guards against an empty or tiny file, for which the cuts below would prove little.
        ASSERT_GT(whole.size(), 8192);
        // Length 0 is a case of its own: plain SQLite takes an empty file for a new database, so
        // without a refusal the loss would pass as a fresh start.
        for (const qint64 length : {qint64(0), qint64(1), qint64(15), whole.size() / 2}) {
            writeContents(damaged, whole.left(length));
            // Listed after the cut and before the opening, so a difference can only come from the
            // refused attempt.
            const QStringList before = entries(folder.path());
            try {
                DatabaseSession::open(path, withPictures(), std::nullopt, key);
                ADD_FAILURE() << "opened " << filesDatabase << " " << length;
            } catch (const BrevastolError &error) {
                EXPECT_EQ(error.englishMessage(), damagedSentence)
                    << filesDatabase << " " << length << ": " << error.description().toStdString();
            }
            // Read again after the refusal, because an opening that repaired or recreated the file
            // would destroy what a restore might still need.
            EXPECT_EQ(contents(damaged), whole.left(length)) << filesDatabase << " " << length;
            EXPECT_EQ(entries(folder.path()), before) << "nothing new beside it";
        }
    }
}

TEST(DamagedDatabase, AMissingFilesDatabaseIsRefusedWhileRecordsReferToIt)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const DatabaseKey key = DatabaseKey::passphrase(QStringLiteral("key"));
    fillDatabase(path, key);
    // The forty rows still refer to pictures in the removed file, so a new empty one would hide
    // the loss.
    ASSERT_TRUE(QFile::remove(AttachmentStore::path(path)));
    const QByteArray data = contents(path);
    try {
        DatabaseSession::open(path, withPictures(), std::nullopt, key);
        ADD_FAILURE() << "opened without its stored files";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), damagedSentence);
    }
    EXPECT_FALSE(QFileInfo::exists(AttachmentStore::path(path))) << "no empty files database in its place";
    EXPECT_EQ(contents(path), data);

    // Data that holds no reference into it gets a new files database, as does a new file.
    TemporaryFolder other;
    const QString empty = other.filePath(QStringLiteral("data.sqlite"));
    // Creates both databases without a single record. Removing the files database then loses
    // nothing, and the same opening that was refused above has to succeed.
    DatabaseSession::open(empty, withPictures(), std::nullopt, key);
    ASSERT_TRUE(QFile::remove(AttachmentStore::path(empty)));
    EXPECT_NO_THROW(DatabaseSession::open(empty, withPictures(), std::nullopt, key));
    EXPECT_TRUE(QFileInfo::exists(AttachmentStore::path(empty)));
}

TEST(DamagedDatabase, ACancelledMigrationLeavesTheFileAsItWas)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const Schema before = model(1, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")})}),
                                    modelTable(QStringLiteral("Other"), {field({QStringLiteral("Title")})})});
    {
        const auto session = DatabaseSession::open(path, before);
        for (int index = 0; index < 20; ++index) {
            const RecordPointer item = session->create(QStringLiteral("Item"));
            item->setStoredValue(SQLiteValue::text(QStringLiteral("n%1").arg(index)), QStringLiteral("Name"));
            session->save(item);
        }
    }
    const QByteArray data = contents(path);
    // Version 2 adds a column to Item, drops Other and adds Third, so the migration has work in
    // several tables when it is cancelled.
    const Schema after = model(2, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")}),
                                                                       field({QStringLiteral("Count"), FieldType::integer})}),
                                   modelTable(QStringLiteral("Third"), {field({QStringLiteral("Label")})})});

    // Cancelled as the first of its steps begins, when the safety copy is already made.
    const auto token = CancelToken::make();
    // The callback cancels from inside the running migration, at the point where progress reaches
    // 1. It holds the token by reference, so the token has to outlive the opening.
    token->setProgress([&token](qint64 done, qint64) {
        if (done == 1)
            token->cancel();
    });
    EXPECT_THROW(DatabaseSession::open(path, after, std::nullopt, std::nullopt, {}, {}, token), OperationCancelled);
    // Byte for byte the same, not merely the same records: no step may have reached the file.
    EXPECT_EQ(contents(path), data);

    // The next opening migrates it in full.
    const auto session = DatabaseSession::open(path, after);
    // All twenty items are still there after the second attempt, so the cancelled one left nothing
    // that blocks or disturbs it.
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 20);
}
