#include "Data/DatabaseEncryption.h"
#include "Data/DatabaseOpening.h"
#include "Data/DatabaseSession.h"
#include "Migration/DatabaseMetadata.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Key = DatabaseMetadata::Key;

namespace {

Schema items(qint64 version, QList<Field> fields = {field({QStringLiteral("Name")})})
{
    return model(version, {modelTable(QStringLiteral("Item"), std::move(fields))});
}

} // namespace

TEST(DatabaseOpening, ANewFileIsCreatedWithNothingPending)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening opening = DatabaseOpening::open(path, items(3));
    EXPECT_FALSE(opening.pendingDataUpdate());
    EXPECT_FALSE(opening.storedSchema());
    EXPECT_TRUE(opening.migration().didChangeAnything);
    const auto session = opening.makeSession();
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Item\"")).asInteger(), 0);
    EXPECT_EQ(DatabaseMetadata(session->connection()).string(Key::dataVersion), QStringLiteral("3"));
}

TEST(DatabaseOpening, AnOlderDataVersionLeavesADataUpdatePending)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const std::optional<DatabaseKey> key = DatabaseKey::passphrase(QStringLiteral("it's secret"));
    {
        DatabaseOpening first = DatabaseOpening::open(path, items(3), std::nullopt, key);
        DatabaseMetadata(first.connection()).set(QStringLiteral("3"), Key::dataVersion);
    }
    DatabaseOpening opening = DatabaseOpening::open(path, items(5, {field({QStringLiteral("Name")}), field({QStringLiteral("Size")})}),
                                                    std::nullopt, key);
    EXPECT_EQ(opening.pendingDataUpdate(), (DatabaseOpening::DataUpdate{3, 5}));
    EXPECT_EQ(opening.storedSchema()->version, 3);
    EXPECT_EQ(DatabaseEncryption::state(path), DatabaseEncryption::State::encrypted);

    DatabaseOpening::finishDataUpdate(opening.connection(), opening.schema());
    EXPECT_EQ(DatabaseMetadata(opening.connection()).string(Key::dataVersion), QStringLiteral("5"));

    DatabaseOpening::markDataUpdateApplied(opening.connection(), QStringLiteral("prices"));
    DatabaseOpening::markDataUpdateApplied(opening.connection(), QStringLiteral("prices"));
    EXPECT_EQ(DatabaseOpening::appliedDataUpdates(opening.connection()), QSet<QString>{QStringLiteral("prices")});
}

TEST(DatabaseOpening, TheDataVersionFallsBackToTheStoredModel)
{
    const Schema four = items(4);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("3"), four), 3);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("+7"), std::nullopt), 7);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("-2"), std::nullopt), -2);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("3.0"), four), 4);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral(" 3"), four), 4);
    EXPECT_EQ(DatabaseOpening::dataVersion(std::nullopt, four), 4);
    EXPECT_FALSE(DatabaseOpening::dataVersion(QStringLiteral("x"), std::nullopt));

    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    {
        DatabaseOpening first = DatabaseOpening::open(path, four);
        DatabaseMetadata(first.connection()).set(std::nullopt, Key::dataVersion);
    }
    EXPECT_FALSE(DatabaseOpening::open(path, four).pendingDataUpdate());
}

TEST(DatabaseOpening, ADeclinedMigrationOpensNothing)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening::open(path, items(1));
    EXPECT_THROW(DatabaseOpening::open(path, items(2, {field({QStringLiteral("Other")})}), std::nullopt, std::nullopt,
                                       [](const MigrationPlan &) { return false; }),
                 MigrationDeclined);
    EXPECT_EQ(DatabaseOpening::open(path, items(1)).storedSchema(), items(1));

    // A wrong key is the connection's refusal.
    EXPECT_THROW(DatabaseOpening::open(path, items(1), std::nullopt, DatabaseKey::passphrase(QStringLiteral("no"))),
                 BrevastolError);
}

TEST(DatabaseOpening, OpeningRemovesCopiesKeptFromAnEncryptionChange)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening::open(path, items(1));
    const DatabaseKey key = DatabaseKey::derivedKey(QByteArray(32, 'z'));
    DatabaseEncryption::convert(path, std::nullopt, key);
    ASSERT_TRUE(QFileInfo::exists(DatabaseEncryption::safetyCopyPath(path)));
    DatabaseOpening::open(path, items(1), std::nullopt, key);
    EXPECT_FALSE(QFileInfo::exists(DatabaseEncryption::safetyCopyPath(path)));
}
