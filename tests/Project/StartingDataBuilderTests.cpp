/*
 * Builds starting data from a development database and opens the resulting bytes as a database of
 * their own to see which rows, files and search entries came along. The parameterised fixture
 * fills a small shop once per test, plain or encrypted, and uses the same key for the source, the
 * build and the copy. A test passes a choice of tables to the builder, writes the bytes to a
 * numbered file and queries it. Separate tests cover choices that ship nothing and the counting of
 * rows.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/Queries/SearchIndex.h"
#include "Project/StartingData.h"
#include "Project/StartingDataBuilder.h"
#include "ProjectFixtures.h"
#include "Schema/SchemaBuilder.h"
#include "SQLite/UUIDStorage.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Extent = StartingData::Extent;

namespace {

// Customer (searchable, with a photo) n—m Tag, and Note with a scan of its own.
Schema shopSchema()
{
    Schema schema;
    schema.version = 1;
    // The table is kept in a variable because it must be marked searchable before a copy of it
    // goes into the schema's list.
    Table customer = projectTable(QStringLiteral("Customer"), {projectField(QStringLiteral("Name")),
                                                              projectField(QStringLiteral("Photo"), FieldType::image)});
    customer.isSearchable = true;
    schema.tables = {customer, projectTable(QStringLiteral("Tag"), {projectField(QStringLiteral("Name"))}),
                     projectTable(QStringLiteral("Note"), {projectField(QStringLiteral("Name")),
                                                           projectField(QStringLiteral("Scan"), FieldType::file)})};
    // The relationship names its tables, so they have to be in the schema first. It adds the link
    // table link_Customer_tags, which the tests count separately.
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Customer"), QStringLiteral("Tag"), QStringLiteral("tags"),
                                 QStringLiteral("customers"));
    return schema;
}

// Makes a stored file that carries its content in the row itself: the bytes are set and
// blobIdentifier is left unset, the same form the builder is expected to produce.
SQLiteValue inlineFile(const QByteArray &bytes)
{
    StoredFile file;
    file.name = QStringLiteral("inline.txt");
    file.type = QStringLiteral("txt");
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// The parameter decides whether the database is encrypted, so the same expectations are held
// against a plain and an encrypted source.
class StartingDataBuilderTest : public ::testing::TestWithParam<bool> {
protected:
    StartingDataBuilderTest()
    {
        // A fixed input gives the same key in each run. Without the parameter the key stays empty,
        // and the session, the build and the reopened copy all work unencrypted.
        if (GetParam())
            key = DatabaseKey::derivedKey(QByteArray(32, 's'));
        session = DatabaseSession::open(folder.filePath(QStringLiteral("development.sqlite")), schema, std::nullopt, key);
        DatabaseSession &s = *session;
        // Ann has a photo and a tag, Bob has neither, so the tests see rows with and without a
        // file and exactly one link row.
        ann = addRecord(s, QStringLiteral("Customer"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("Ann"))},
                                                        {QStringLiteral("Photo"), pictureValue("ann's face")}});
        addRecord(s, QStringLiteral("Customer"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("Bob"))}});
        const RecordPointer vip = addRecord(s, QStringLiteral("Tag"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("vip"))}});
        s.link(*vip, *ann, *schema.relationshipStep(QStringLiteral("Customer"), QStringLiteral("tags")));
        addRecord(s, QStringLiteral("Note"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("kept inline"))},
                                              {QStringLiteral("Scan"), pictureValue("scanned")}});
    }

    // The produced bytes as a database file of their own.
    std::unique_ptr<SQLiteConnection> open(const QByteArray &bytes)
    {
        // The counter gives each copy its own file name, so a second build in one test does not
        // overwrite the first. The first file is built-1.sqlite, a name the encryption check
        // relies on.
        const QString path = folder.filePath(QStringLiteral("built-%1.sqlite").arg(++built));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered; SQLite must not open the file before that.
        file.close();
        return std::make_unique<SQLiteConnection>(path, key);
    }

    // The order matters: the constructor body opens the session with the folder, the schema and
    // the key, and the session is released before the temporary folder is removed.
    TemporaryFolder folder;
    Schema schema = shopSchema();
    std::optional<DatabaseKey> key;
    std::shared_ptr<DatabaseSession> session;
    RecordPointer ann;
    int built = 0;
};

} // namespace

TEST_P(StartingDataBuilderTest, EverythingKeepsEveryRowWithItsFilesInline)
{
    // With the extent "everything" the set of identities can stay empty.
    const auto bytes = StartingDataBuilder::build(*session, schema, {Extent::everything, {}}, key);
    ASSERT_TRUE(bytes);
    const auto copy = open(*bytes);
    EXPECT_EQ(textsOf(*copy, QStringLiteral("Customer"), QStringLiteral("Name")), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(rowCount(*copy, QStringLiteral("link_Customer_tags")), 1);
    EXPECT_EQ(textsOf(*copy, QStringLiteral("Note"), QStringLiteral("Name")), QStringList{"kept inline"});
    // The files must have moved into the rows, so the copy has to work without an attached files
    // database.
    EXPECT_FALSE(copy->hasAttachedSchema(AttachmentStore::schemaName()));

    const SQLiteValue photo = copy->scalar(QStringLiteral("SELECT \"Photo\" FROM \"Customer\" WHERE \"id\" = ?"),
                                           {UUIDStorage::value(ann->id())});
    const StoredFile file = StoredFile::read(photo.asBlob());
    // No identifier is left to look up elsewhere; the content now travels in the column, together
    // with the original file name.
    EXPECT_FALSE(file.blobIdentifier);
    EXPECT_EQ(file.bytes, QByteArray("ann's face"));
    EXPECT_EQ(file.name, QStringLiteral("photo.png"));
    EXPECT_EQ(StoredFile::read(copy->scalar(QStringLiteral("SELECT \"Scan\" FROM \"Note\"")).asBlob()).bytes,
              QByteArray("scanned"));
    // The search index came along and still finds the shipped rows.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM \"Customer_search\" WHERE \"Customer_search\" MATCH 'Ann'")).asInteger(), 1);
    EXPECT_TRUE(copy->scalar(QStringLiteral("SELECT \"value\" FROM \"brevastolMetadata\" WHERE \"key\" = 'schemaSnapshot'")).textValue());

    if (key) {
        // A plain SQLite file begins with 15 characters and a zero byte. The length 16 is passed
        // explicitly so that the zero is part of the comparison.
        EXPECT_NE(bytes->left(16), QByteArray("SQLite format 3", 16));
        // Opened without the key, the copy must refuse even a simple count.
        EXPECT_THROW(SQLiteConnection(folder.filePath(QStringLiteral("built-1.sqlite"))).scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")),
                     BrevastolError);
    } else {
        EXPECT_EQ(bytes->left(16), QByteArray("SQLite format 3", 16));
    }
}

TEST_P(StartingDataBuilderTest, OnlyTheChosenTablesKeepTheirRows)
{
    // The projectTable fixture's tables are chosen by identity, here "t." followed by the name,
    // not by the bare name.
    const auto bytes = StartingDataBuilder::build(*session, schema, {Extent::only, {QStringLiteral("t.Customer")}}, key);
    ASSERT_TRUE(bytes);
    const auto copy = open(*bytes);
    EXPECT_EQ(rowCount(*copy, QStringLiteral("Customer")), 2);
    EXPECT_EQ(rowCount(*copy, QStringLiteral("Tag")), 0);
    // A link row needs both of its ends. Tag ships empty, so the link table is emptied too,
    // although Customer was chosen.
    EXPECT_EQ(rowCount(*copy, QStringLiteral("link_Customer_tags")), 0);
    EXPECT_EQ(rowCount(*copy, QStringLiteral("Note")), 0);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM \"Customer_search\" WHERE \"Customer_search\" MATCH 'Bob'")).asInteger(), 1);

    // Identities that match no table still make a file, with every table emptied.
    const auto none = StartingDataBuilder::build(*session, schema, {Extent::only, {QStringLiteral("t.Gone")}}, key);
    // This differs from an empty set of identities, for which the builder returns nothing at all.
    ASSERT_TRUE(none);
    const auto empty = open(*none);
    for (const Table &table : schema.tables)
        EXPECT_EQ(rowCount(*empty, table.name), 0) << table.name.toStdString();
    // Metadata is not part of the user's rows and stays complete even when each table of the
    // schema is emptied.
    EXPECT_EQ(rowCount(*empty, QStringLiteral("brevastolMetadata")), rowCount(session->connection(), QStringLiteral("brevastolMetadata")));
    // The search index must follow the rows: two entries where both customers stay, none where
    // they were removed. Otherwise a search would hit rows that no longer exist.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT count(*) FROM \"Customer_search\"")).asInteger(), 2);
    EXPECT_EQ(empty->scalar(QStringLiteral("SELECT count(*) FROM \"Customer_search\"")).asInteger(), 0);
}

TEST_P(StartingDataBuilderTest, FilesThatAreGoneOrAlreadyInlineStayAsTheyAre)
{
    const RecordPointer lost = addRecord(*session, QStringLiteral("Customer"),
                                         {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("Cy"))},
                                          {QStringLiteral("Photo"), pictureValue("gone soon")}});
    // The raw column value is read before the file is removed, so it can be compared with the copy
    // afterwards.
    const SQLiteValue reference = session->connection().scalar(
        QStringLiteral("SELECT \"Photo\" FROM \"Customer\" WHERE \"id\" = ?"), {UUIDStorage::value(lost->id())});
    // Removes the stored content but not the row, which leaves the photo column pointing at a file
    // that is gone.
    AttachmentStore::removeAll(session->connection(), QStringLiteral("Customer"), lost->id());
    // A file written straight into the row, as older data has it.
    const SQLiteValue inlined = inlineFile("already here");
    // No WHERE clause is needed, because the fixture adds a single note.
    session->connection().execute(QStringLiteral("UPDATE \"Note\" SET \"Scan\" = ?"), {inlined});

    const auto bytes = StartingDataBuilder::build(*session, schema, {Extent::everything, {}}, key);
    ASSERT_TRUE(bytes);
    const auto copy = open(*bytes);
    // A reference that cannot be resolved is copied as it stands; it neither stops the build nor
    // becomes null. Content that is already inline is not wrapped a second time.
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT \"Photo\" FROM \"Customer\" WHERE \"id\" = ?"), {UUIDStorage::value(lost->id())}),
              reference);
    EXPECT_EQ(copy->scalar(QStringLiteral("SELECT \"Scan\" FROM \"Note\"")), inlined);
}

// Bool supplies false and true, and the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, StartingDataBuilderTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "encrypted" : "plain"; });

TEST(StartingDataBuilder, NothingToShipMakesNoFile)
{
    TemporaryFolder folder;
    Schema schema;
    schema.tables = {projectTable(QStringLiteral("Item"), {projectField(QStringLiteral("Name"))})};
    const auto session = DatabaseSession::open(folder.filePath(QStringLiteral("d.sqlite")), schema);
    // Both forms of an empty choice give no value, so a caller can tell "ship no database" from a
    // database with empty tables.
    EXPECT_FALSE(StartingDataBuilder::build(*session, schema, StartingData(), std::nullopt));
    EXPECT_FALSE(StartingDataBuilder::build(*session, schema, {Extent::only, {}}, std::nullopt));

    // Without a files database nothing is inlined, and the build still succeeds.
    addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("x"))}});
    // Item has only a text field, so adding a record has not brought a files database into being.
    EXPECT_FALSE(session->hasAttachmentStore());
    const auto bytes = StartingDataBuilder::build(*session, schema, {Extent::everything, {}}, std::nullopt);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->left(16), QByteArray("SQLite format 3", 16));
}

TEST(StartingDataBuilder, RowCountsOfTheVisibleTables)
{
    TemporaryFolder folder;
    const Schema schema = shopSchema();
    const auto session = DatabaseSession::open(folder.filePath(QStringLiteral("d.sqlite")), schema);
    addRecord(*session, QStringLiteral("Tag"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("a"))}});
    addRecord(*session, QStringLiteral("Tag"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("b"))}});
    // The schema still lists Note while the database has lost it. Counting must report 0 for such
    // a table instead of failing on the query.
    session->connection().execute(QStringLiteral("DROP TABLE \"Note\""));
    // The link table is part of the schema but missing from the expected map, because only tables
    // visible to the user are counted.
    const QMap<QString, qint64> expected{{QStringLiteral("Customer"), 0}, {QStringLiteral("Tag"), 2}, {QStringLiteral("Note"), 0}};
    EXPECT_EQ(StartingDataBuilder::rowCounts(*session, schema), expected);
}
