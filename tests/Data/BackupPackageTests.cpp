/*
 * Exercises the helpers for a backup that may be a folder or a single file: finding the database
 * in it, adding up its size and copying one file over another. Each test builds its own temporary
 * folder, so the tests can run in any order. A path that does not exist has a defined result for
 * each helper: the lookup returns it unchanged, the size is zero, and the copy throws.
 */
#include "Data/Backups/BackupPackage.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(BackupPackageTest, DatabaseOfAFolderIsItsDataFileAndOfAFileTheFileItself)
{
    test::TemporaryFolder folder;
    QDir().mkpath(folder.filePath(QStringLiteral("a.brevastolbackup")));
    folder.writeFile(QStringLiteral("b.brevastolbackup"), "x");
    EXPECT_EQ(BackupPackage::database(folder.filePath(QStringLiteral("a.brevastolbackup"))),
              folder.filePath(QStringLiteral("a.brevastolbackup/data.sqlite")));
    EXPECT_EQ(BackupPackage::database(folder.filePath(QStringLiteral("b.brevastolbackup"))),
              folder.filePath(QStringLiteral("b.brevastolbackup")));
    EXPECT_EQ(BackupPackage::database(folder.filePath(QStringLiteral("missing"))), folder.filePath(QStringLiteral("missing")));
}

TEST(BackupPackageTest, ByteSizeAddsTheDirectEntriesOfAFolder)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("p/data.sqlite"), QByteArray(1000, 'd'));
    folder.writeFile(QStringLiteral("p/files.sqlite"), QByteArray(234, 'f'));
    folder.writeFile(QStringLiteral("p/.hidden"), QByteArray(6, 'h'));
    folder.writeFile(QStringLiteral("single"), QByteArray(77, 's'));
    // 1000 + 234 + 6 = 1240, so hidden files count too; a listing that skipped dot files would
    // give 1234.
    EXPECT_EQ(BackupPackage::byteSize(folder.filePath(QStringLiteral("p"))), 1240);
    EXPECT_EQ(BackupPackage::byteSize(folder.filePath(QStringLiteral("single"))), 77);
    EXPECT_EQ(BackupPackage::byteSize(folder.filePath(QStringLiteral("missing"))), 0);
}

TEST(BackupPackageTest, CloneOrCopyReplacesTheDestination)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("source"), QByteArray("the stored files"));
    // The old content is longer than the new one, so a copy that wrote over it without truncating
    // would leave a tail behind.
    folder.writeFile(QStringLiteral("target"), QByteArray("something older and longer than the source"));
    BackupPackage::cloneOrCopy(folder.filePath(QStringLiteral("source")), folder.filePath(QStringLiteral("target")));
    QFile target(folder.filePath(QStringLiteral("target")));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("the stored files"));

    try {
        BackupPackage::cloneOrCopy(folder.filePath(QStringLiteral("missing")), folder.filePath(QStringLiteral("copy")));
        ADD_FAILURE() << "copied a missing file";
    } catch (const BrevastolError &error) {
        // The format still holds its %@ placeholders, so the comparison does not depend on the
        // temporary paths.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be copied to “%@”."));
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("copy"))));
}
