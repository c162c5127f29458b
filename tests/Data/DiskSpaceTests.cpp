#include "Data/Backups/DiskSpace.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(DiskSpaceTest, FileSizes)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("five"), "12345");
    EXPECT_EQ(DiskSpace::fileSize(folder.filePath(QStringLiteral("five"))), 5);
    EXPECT_EQ(DiskSpace::fileSize(folder.filePath(QStringLiteral("missing"))), 0);
}

TEST(DiskSpaceTest, EnsureRoomKeepsAMargin)
{
    const std::int64_t needed = 1000000;
    EXPECT_NO_THROW(DiskSpace::ensureRoom(needed, QStringLiteral("/tmp/x"), needed + DiskSpace::safetyMargin));
    try {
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
