/*
 * Checks the measurements behind the decision whether a copy may be written: file sizes, a
 * volume's free bytes, and the refusal when room runs short. Sizes come from small files in a
 * temporary folder, while the refusal is driven by a free-byte count passed in, so its outcome
 * does not depend on the real disk. Only the closing case leaves that count out.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/DiskSpace.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(DiskSpaceTest, FileSizes)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("five"), "12345");
    EXPECT_EQ(DiskSpace::fileSize(folder.filePath(QStringLiteral("five"))), 5);
    EXPECT_EQ(DiskSpace::fileSize(folder.filePath(QStringLiteral("missing"))), 0);
}

TEST(DiskSpaceTest, ADatabaseTakesItsFilesDatabaseAlong)
{
    test::TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("data.sqlite"));
    EXPECT_EQ(DiskSpace::databaseFootprint(database), 0) << "nothing there yet";
    folder.writeFile(QStringLiteral("data.sqlite"), QByteArray(700, 'd'));
    EXPECT_EQ(DiskSpace::databaseFootprint(database), 700) << "no files database beside it";
    // AttachmentStore::path says where the companion belongs, and the folder adds its own path
    // again, so only the file name is passed on. 700 and 300 bytes make 1000.
    folder.writeFile(QFileInfo(AttachmentStore::path(database)).fileName(), QByteArray(300, 'f'));
    EXPECT_EQ(DiskSpace::databaseFootprint(database), 1000);
}

TEST(DiskSpaceTest, FreeRoomIsMeasuredWhereThereIsAVolume)
{
    test::TemporaryFolder folder;
    // copy.sqlite is never written: free room has to be found for a file that does not exist yet,
    // as long as its folder does.
    const std::optional<std::int64_t> free = DiskSpace::freeBytes(folder.filePath(QStringLiteral("copy.sqlite")));
    ASSERT_TRUE(free.has_value());
    EXPECT_GE(*free, 0);
    EXPECT_FALSE(DiskSpace::freeBytes(QStringLiteral("/no/such/folder/anywhere/file")).has_value());
}

TEST(DiskSpaceTest, EnsureRoomKeepsAMargin)
{
    const std::int64_t needed = 1000000;
    EXPECT_NO_THROW(DiskSpace::ensureRoom(needed, QStringLiteral("/tmp/x"), needed + DiskSpace::safetyMargin));
    try {
        // One byte under the need plus the margin is refused; the exact sum above still passes.
        DiskSpace::ensureRoom(needed, QStringLiteral("/tmp/x"), needed + DiskSpace::safetyMargin - 1);
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("There is not enough free space on this disk: this copy needs about %@ and only %@ is "
                                 "free. Nothing was written — free some space and try again."));
        EXPECT_EQ(error.arguments(), (QStringList{DiskSpace::byteCountText(needed + DiskSpace::safetyMargin),
                                                  DiskSpace::byteCountText(needed + DiskSpace::safetyMargin - 1)}));
    }
    EXPECT_EQ(DiskSpace::byteCountText(210715200), QStringLiteral("210.7 MB"));
    // Where nothing can be measured, nothing is refused.
    EXPECT_NO_THROW(DiskSpace::ensureRoom(needed, QStringLiteral("/no/such/folder/anywhere/file")));
}
