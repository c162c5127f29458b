/*
 * Checks the key and value table that a database file carries about itself, against real SQLite
 * files in a temporary folder. Values go in through set, store or setAppliedDataUpdates and come
 * back through string, storedSchema or appliedDataUpdates, so the typed calls and the raw text are
 * compared with each other. The connection holds the shared state: two DatabaseMetadata objects on
 * it see each other's writes at once.
 */
#include "Data/DatabaseMetadata.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/CanonicalFormat.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Key = DatabaseMetadata::Key;

TEST(DatabaseMetadata, CreatesItsTableOnceAndReadsAndWritesKeys)
{
    TemporaryFolder folder;
    SQLiteConnection connection(folder.filePath(QStringLiteral("data.sqlite")));
    DatabaseMetadata metadata(connection);
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'brevastolMetadata'")).asText(),
              QStringLiteral("CREATE TABLE \"brevastolMetadata\" (\n    \"key\" TEXT NOT NULL PRIMARY KEY,\n    \"value\" TEXT\n)"));
    EXPECT_FALSE(metadata.string(Key::dataVersion));
    metadata.set(QStringLiteral("4"), Key::dataVersion);
    DatabaseMetadata second(connection);
    EXPECT_EQ(second.string(Key::dataVersion), QStringLiteral("4"));
    // Clearing a key leaves its row in place with a NULL value; the UPDATE statements below need
    // that row to have something to change.
    second.set(std::nullopt, Key::dataVersion);
    EXPECT_FALSE(metadata.string(Key::dataVersion));

    // The column has TEXT affinity, so SQLite turns the number 7 into the text '7' and 2.5 into
    // '2.5'. A blob is not converted, and x'00' then reads as no value.
    connection.execute(QStringLiteral("UPDATE brevastolMetadata SET value = 7 WHERE key = 'dataVersion'"));
    EXPECT_EQ(metadata.string(Key::dataVersion), QStringLiteral("7"));
    connection.execute(QStringLiteral("UPDATE brevastolMetadata SET value = 2.5 WHERE key = 'dataVersion'"));
    EXPECT_EQ(metadata.string(Key::dataVersion), QStringLiteral("2.5"));
    connection.execute(QStringLiteral("UPDATE brevastolMetadata SET value = x'00' WHERE key = 'dataVersion'"));
    EXPECT_FALSE(metadata.string(Key::dataVersion));
}

TEST(DatabaseMetadata, KeysByTheirExactNames)
{
    EXPECT_EQ(DatabaseMetadata::keyFromRawValue(QStringLiteral("schemaSnapshot")), Key::schemaSnapshot);
    EXPECT_EQ(DatabaseMetadata::keyFromRawValue(QStringLiteral("appliedDataUpdates")), Key::appliedDataUpdates);
    EXPECT_FALSE(DatabaseMetadata::keyFromRawValue(QStringLiteral("SchemaSnapshot")));
    EXPECT_FALSE(DatabaseMetadata::keyFromRawValue(QStringLiteral("version")));
    EXPECT_EQ(DatabaseMetadata::tableName, QStringLiteral("brevastolMetadata"));
}

TEST(DatabaseMetadata, StoresADataModelAndReadsItBack)
{
    TemporaryFolder folder;
    SQLiteConnection connection(folder.filePath(QStringLiteral("data.sqlite")));
    DatabaseMetadata metadata(connection);
    EXPECT_FALSE(metadata.storedSchema());
    const Schema schema = model(6, {modelTable(QStringLiteral("Customer"), {field({QStringLiteral("Name")})})});
    metadata.store(schema);
    EXPECT_EQ(metadata.storedSchema(), schema);
    EXPECT_EQ(metadata.string(Key::schemaVersion), QStringLiteral("6"));
    EXPECT_EQ(metadata.string(Key::uuidStorage), QStringLiteral("blob16"));
    EXPECT_EQ(metadata.string(Key::runtimeVersion), QStringLiteral("0.1.0"));
    EXPECT_TRUE(CanonicalFormat::dateFromTimestampText(*metadata.string(Key::migratedAt)));

    // A missing snapshot reads as no model, as above, but an unreadable one must throw, or a
    // damaged file would pass for a new one.
    metadata.set(QStringLiteral("{not a data model"), Key::schemaSnapshot);
    EXPECT_THROW(metadata.storedSchema(), BrevastolError);
}

TEST(DatabaseMetadata, AppliedDataUpdatesAreSortedLines)
{
    TemporaryFolder folder;
    SQLiteConnection connection(folder.filePath(QStringLiteral("data.sqlite")));
    DatabaseMetadata metadata(connection);
    EXPECT_TRUE(metadata.appliedDataUpdates().isEmpty());
    // A QSet has no order of its own; sorting before joining gives the same text for the same
    // names.
    metadata.setAppliedDataUpdates({QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(metadata.string(Key::appliedDataUpdates), QStringLiteral("a\nb"));
    // Empty lines are skipped: x, an empty line and y give two names, not three.
    metadata.set(QStringLiteral("x\n\ny"), Key::appliedDataUpdates);
    EXPECT_EQ(metadata.appliedDataUpdates(), (QSet<QString>{QStringLiteral("x"), QStringLiteral("y")}));
    metadata.set(QString(), Key::appliedDataUpdates);
    EXPECT_TRUE(metadata.appliedDataUpdates().isEmpty());
    metadata.setAppliedDataUpdates({});
    // An optional without a value never equals a QString, so an empty set is stored as present
    // text and not as a cleared key.
    EXPECT_EQ(metadata.string(Key::appliedDataUpdates), QString());
}
