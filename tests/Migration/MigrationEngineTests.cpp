/*
 * Runs the migration engine against real SQLite files and checks the tables, the rows, the
 * metadata and the safety copies it leaves. A typical case builds a small shop at version 1, fills
 * it by plain SQL, migrates it to a changed model and compares the result with a picture of the
 * structure taken before. The parameterised cases run once on a plain file and once on an
 * encrypted one. The failing cases all ask for the same outcome: structure, rows and stored model
 * as they were, and the connection fit for further use. The last two tests need no file and cover
 * names, in-memory databases and the SQL of copied columns.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/StoredFile.h"
#include "Data/Queries/SearchIndex.h"
#include "Data/DatabaseMetadata.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Migration/MigrationEngine.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/SchemaSQL.h"
#include "Support/Logbook.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// An SQL literal with its quotes included, because insert pastes it straight into the statement.
const QString stamp = QStringLiteral("'2026-01-01T00:00:00.000Z'");

// Version 1 of a small shop. Customer changes in place, Product is rebuilt, Order
// is renamed, Note goes away and Invoice comes new in version 2.
Schema shopBefore()
{
    Table customer = modelTable(QStringLiteral("Customer"), {field({QStringLiteral("Name")}), field({QStringLiteral("Phone")}),
                                                             field({QStringLiteral("Old")})});
    // Makes the engine keep a full-text index, Customer_search, for this table.
    customer.isSearchable = true;
    const Table product = modelTable(QStringLiteral("Product"),
                                     {field({QStringLiteral("Qty")}), field({QStringLiteral("Price"), FieldType::amount}),
                                      field({QStringLiteral("Code")})});
    // The last flag asks for an index, which carries the table and field names:
    // index_Order_on_Total. Renaming the table therefore has to replace the index as well.
    const Table order = modelTable(QStringLiteral("Order"), {field({QStringLiteral("Total"), FieldType::integer, false, false, true})});
    const Table note = modelTable(QStringLiteral("Note"), {field({QStringLiteral("Text")})});
    return model(1, {customer, product, order, note});
}

// Starts from a copy of the old model, so tables and fields keep their identities and a changed
// name is planned as a rename, not as a deletion and a new field. Tables are removed and appended
// last, because that can invalidate the references into the list taken above.
Schema shopAfter()
{
    Schema s = shopBefore();
    s.version = 2;
    Table &customer = s.tables[0];
    customer.fields[0].name = QStringLiteral("FullName");
    customer.fields[1].indexed = true;
    // Old goes before Email is appended, so the position 2 still means Old.
    customer.fields.removeAt(2);
    customer.fields.append(field({QStringLiteral("Email")}));
    Table &product = s.tables[1];
    // A changed type cannot be done in place, so Product has to be rebuilt and its rows copied
    // over.
    product.fields[0].type = FieldType::integer;
    // Amounts are stored as whole numbers of the smallest unit. With one more decimal place each
    // stored number grows tenfold: 1999 at two places becomes 19990 at three.
    product.fields[1].scale = 3;
    // Deleted and made again under the same name.
    product.fields[2] = field({QStringLiteral("Code")}, QStringLiteral("f.Code.again"));
    // Required and without a value in the old rows, so the rebuild has to supply one; the test
    // below expects 0.
    product.fields.append(field({QStringLiteral("Stock"), FieldType::integer, true}));
    s.tables[2].name = QStringLiteral("Purchase");
    // Note sits at position 3 in the old list and must go before Invoice is appended at the end.
    s.tables.removeAt(3);
    s.tables.append(modelTable(QStringLiteral("Invoice"), {field({QStringLiteral("Number")})}));
    return s;
}

// Writes one row by plain SQL, past the application's own record code, and fills in the system
// columns itself. The values are pasted as SQL, so text needs its own quotes and the order must
// match the columns. At least one column is needed, or the list would end in a comma. Ids are
// random, so tests that compare rows sort by a field.
void insert(SQLiteConnection &connection, const QString &table, const QStringList &columns, const QString &values)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(quoteIdentifier(column));
    connection.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(table)
                       + QStringLiteral(" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", ") + quoted.join(QStringLiteral(", "))
                       + QStringLiteral(") VALUES (randomblob(16), ") + stamp + QStringLiteral(", ") + stamp
                       + QStringLiteral(", 1, ") + values + QLatin1Char(')'));
}

// Chosen so that each conversion meets an ordinary value, a value that cannot be converted and a
// NULL. Later tests count on three customers, three products, two orders and one note.
void fillShop(SQLiteConnection &c)
{
    insert(c, QStringLiteral("Customer"), {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Old")}, QStringLiteral("'Ada', '1', 'x'"));
    insert(c, QStringLiteral("Customer"), {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Old")}, QStringLiteral("'Bob', '2', 'y'"));
    // NULLs in the optional fields must still be NULL after the migration, not empty text.
    insert(c, QStringLiteral("Customer"), {QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Old")}, QStringLiteral("'Cy', NULL, NULL"));
    insert(c, QStringLiteral("Product"), {QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Code")}, QStringLiteral("'5', 1999, 'A'"));
    // The text 'many' has no integer form, and the negative price shows that scaling keeps the
    // sign.
    insert(c, QStringLiteral("Product"), {QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Code")}, QStringLiteral("'many', -50, 'B'"));
    insert(c, QStringLiteral("Product"), {QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Code")}, QStringLiteral("'12', NULL, 'C'"));
    insert(c, QStringLiteral("Order"), {QStringLiteral("Total")}, QStringLiteral("10"));
    insert(c, QStringLiteral("Order"), {QStringLiteral("Total")}, QStringLiteral("20"));
    insert(c, QStringLiteral("Note"), {QStringLiteral("Text")}, QStringLiteral("'remember'"));
}

// Takes the first column of each row, so queries that check several fields join them into one
// text. A value without text reads as the word NULL.
QStringList column(SQLiteConnection &c, const QString &sql)
{
    QStringList values;
    for (const SQLiteRow &row : c.query(sql))
        values.append(row.first().textValue().value_or(QStringLiteral("NULL")));
    return values;
}

qint64 count(SQLiteConnection &c, const QString &table)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).asInteger();
}

// The table sqlite_schema lists tables, indexes, views and triggers alike, so one check serves for
// all of them.
bool hasObject(SQLiteConnection &c, const QString &name)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?"), {SQLiteValue::text(name)}).asInteger() > 0;
}

// Returns the names in the order of the table, which lets tests check positions too. The table
// name stands inside an SQL string and must not contain a single quote.
QStringList columnsOf(SQLiteConnection &c, const QString &table)
{
    return column(c, QStringLiteral("SELECT name FROM pragma_table_info(") + QLatin1Char('\'') + table + QStringLiteral("')"));
}

// A picture of the structure to compare before and after. SQLite keeps no SQL text for the indexes
// it makes by itself, so those are represented by their names. Rows are not part of it, and tests
// check them separately.
QStringList structure(SQLiteConnection &c)
{
    return column(c, QStringLiteral("SELECT coalesce(sql, name) FROM sqlite_schema ORDER BY name"));
}

// Hidden files are listed too, so a half-written copy with a hidden name would be noticed. A
// folder that does not exist gives an empty list.
QStringList backups(const TemporaryFolder &folder)
{
    return QDir(folder.filePath(QStringLiteral("Backups"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The parameter chooses between a plain file (false) and an encrypted one (true). The same
// expectations must hold for both.
class MigrationEngineTest : public ::testing::TestWithParam<bool> {
protected:
    std::optional<DatabaseKey> key() const
    {
        if (!GetParam())
            return std::nullopt;
        return DatabaseKey::derivedKey(QByteArray(32, 'k'));
    }
    QString path() const { return folder.filePath(QStringLiteral("shop.db")); }
    // Each call makes a further connection to the same file under the same key, so a test can look
    // at the file through a second one.
    std::unique_ptr<SQLiteConnection> open() const { return std::make_unique<SQLiteConnection>(path(), key()); }

    // A file at version 1 with data in every table.
    std::unique_ptr<SQLiteConnection> filledShop()
    {
        // The engine itself creates version 1, so the file also has the metadata and indexes that
        // the later migration builds on.
        auto c = open();
        MigrationEngine(*c).migrate(shopBefore());
        fillShop(*c);
        return c;
    }

    // A member outlives the local connections of a test body, so the files are closed before the
    // folder is removed.
    TemporaryFolder folder;
};

} // namespace

TEST_P(MigrationEngineTest, ANewFileGetsEverythingWithoutCopyOrQuestion)
{
    auto c = open();
    bool asked = false;
    // The assignment both records the call and answers yes, so a question asked by mistake would
    // show in the flag without stopping the migration.
    const MigrationEngine::Result result = MigrationEngine(*c).migrate(
        shopBefore(), std::nullopt, [&](const MigrationPlan &) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(result.didChangeAnything);
    EXPECT_FALSE(result.backupPath);
    // A new file has an empty plan from version 0 to 1: there is nothing to change step by step,
    // and the tables are created whole.
    EXPECT_EQ(result.plan, (MigrationPlan{{}, {}, 0, 1}));
    for (const char *name : {"Customer", "Product", "Order", "Note", "Customer_search", "index_Order_on_Total"})
        EXPECT_TRUE(hasObject(*c, QString::fromLatin1(name))) << name;
    DatabaseMetadata metadata(*c);
    EXPECT_EQ(metadata.storedSchema(), shopBefore());
    EXPECT_EQ(metadata.string(DatabaseMetadata::Key::dataVersion), QStringLiteral("1"));
    EXPECT_TRUE(metadata.string(DatabaseMetadata::Key::createdAt));
    EXPECT_TRUE(metadata.string(DatabaseMetadata::Key::migratedAt));
    EXPECT_EQ(DatabaseEncryption::state(path()),
              GetParam() ? DatabaseEncryption::State::encrypted : DatabaseEncryption::State::plain);

    // Opened again at the same data model nothing happens.
    const QStringList before = structure(*c);
    const MigrationEngine::Result again = MigrationEngine(*c).migrate(shopBefore());
    EXPECT_FALSE(again.didChangeAnything);
    EXPECT_TRUE(again.plan.isEmpty());
    EXPECT_FALSE(again.backupPath);
    // An opening without changes must leave the structure text equal, which also rules out indexes
    // being dropped and made again in another form.
    EXPECT_EQ(structure(*c), before);
    EXPECT_TRUE(backups(folder).isEmpty());
}

TEST_P(MigrationEngineTest, EveryKindOfStepKeepsTheData)
{
    auto c = filledShop();
    QList<int> numbers;
    int total = 0;
    // The first callback accepts the plan. The second is told of each step with its number and the
    // total, and both are recorded to compare them with the plan.
    const MigrationEngine::Result result = MigrationEngine(*c).migrate(
        shopAfter(), std::nullopt, [](const MigrationPlan &) { return true; },
        [&](const MigrationStep &, int number, int count) {
            numbers.append(number);
            total = count;
        });
    ASSERT_TRUE(result.didChangeAnything);
    QStringList kinds;
    for (const MigrationStep &step : result.plan.steps)
        kinds.append(step.description());
    // The order matters. The old index goes before its table is renamed, and indexes are made at
    // the end, when tables and columns have their final names. All changes to Product are gathered
    // into a single rebuild instead of copying its rows once for each.
    EXPECT_EQ(kinds, (QStringList{
                         "Remove index “index_Order_on_Total”.",
                         "Rename table “Order” to “Purchase”.",
                         "Create table “Invoice”.",
                         "Rename field “Name” to “FullName” in “Customer”.",
                         "Add field “Email” to “Customer”.",
                         "Remove field “Old” from “Customer” and discard its values.",
                         "Rebuild table “Product”: the new required field “Stock” needs a value in every existing record; the type of “Qty” changes from Text to Number (integer); the decimal places of “Price” change from 2 to 3",
                         "Delete table “Note” and all of its records.",
                         "Index Customer.Phone.",
                         "Index Purchase.Total.",
                     }));
    // Steps are numbered from 1, so the last number equals the total.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(total, 10);

    // The renamed field keeps its place, Old is gone and the new Email stands at the end.
    EXPECT_EQ(columnsOf(*c, QStringLiteral("Customer")),
              (QStringList{"id", "createdAt", "modifiedAt", "revision", "FullName", "Phone", "Email"}));
    // Joining with || gives NULL if any part is NULL, so missing values are shown as a dash. Email
    // is new and therefore empty for all three customers.
    EXPECT_EQ(column(*c, QStringLiteral("SELECT FullName || '/' || coalesce(Phone, '-') || '/' || coalesce(Email, '-') FROM Customer ORDER BY FullName")),
              (QStringList{"Ada/1/-", "Bob/2/-", "Cy/-/-"}));
    // Product A keeps its quantity and goes from 1999 to 19990, B loses 'many' to NULL and goes
    // from -50 to -500, and C keeps a missing price as missing. Code still holds its values
    // although the field was deleted and made again, because a field with the same name takes over
    // the old column.
    EXPECT_EQ(column(*c, QStringLiteral("SELECT coalesce(Qty, 'NULL') || '/' || coalesce(Price, 'NULL') || '/' || Code || '/' || Stock FROM Product ORDER BY Code")),
              (QStringList{"5/19990/A/0", "NULL/-500/B/0", "12/NULL/C/0"}));
    // The text '5' must have become a real integer; comparing the joined text above would not show
    // the difference.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT typeof(Qty) FROM Product WHERE Code = 'A'")).asText(), QStringLiteral("integer"));
    EXPECT_EQ(count(*c, QStringLiteral("Purchase")), 2);
    EXPECT_EQ(count(*c, QStringLiteral("Invoice")), 0);
    // The last name is the table a rebuild works with. It must not remain once Product has its new
    // form.
    for (const char *gone : {"Note", "Order", "index_Order_on_Total", "brevastolRebuild_Product"})
        EXPECT_FALSE(hasObject(*c, QString::fromLatin1(gone))) << gone;
    for (const char *made : {"index_Customer_on_Phone", "index_Purchase_on_Total"})
        EXPECT_TRUE(hasObject(*c, QString::fromLatin1(made))) << made;

    // The search index follows the renamed column.
    EXPECT_EQ(column(*c, QStringLiteral("SELECT FullName FROM Customer_search WHERE Customer_search MATCH '\"Bob\"'")),
              QStringList{"Bob"});
    // A plain insert after the migration shows that the index is still kept up to date: three
    // customers from before and this one make four.
    insert(*c, QStringLiteral("Customer"), {QStringLiteral("FullName")}, QStringLiteral("'Dee'"));
    EXPECT_EQ(count(*c, QStringLiteral("Customer_search")), 4);

    DatabaseMetadata metadata(*c);
    EXPECT_EQ(metadata.storedSchema(), shopAfter());
    EXPECT_EQ(metadata.string(DatabaseMetadata::Key::schemaVersion), QStringLiteral("2"));
    // The structure is at version 2 while the data version stays at 1. That difference is what
    // later tells an opening that a data update is due.
    EXPECT_EQ(metadata.string(DatabaseMetadata::Key::dataVersion), QStringLiteral("1"));
    // The setting belongs to the connection and not to the file, so it is read on the one that ran
    // the migration.
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA foreign_keys")).asInteger(), 1);
    EXPECT_TRUE(c->integrityCheckPassed());

    // The safety copy lies in Backups beside the file and holds the data as it was.
    ASSERT_TRUE(result.backupPath);
    EXPECT_EQ(QFileInfo(*result.backupPath).absolutePath(), QFileInfo(folder.filePath(QStringLiteral("Backups"))).absoluteFilePath());
    // The time is written with dashes, because a colon is not allowed in file names on every
    // platform.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^shop-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{3}Z\\.db$"))
                    .match(QFileInfo(*result.backupPath).fileName())
                    .hasMatch())
        << result.backupPath->toStdString();
    // Exactly one file in the folder: no second copy and no remains of an unfinished one.
    EXPECT_EQ(backups(folder), QStringList{QFileInfo(*result.backupPath).fileName()});
    // The copy opens under the key of the original. Note is deleted in the live file but still has
    // its row here, so the copy was taken before the first step.
    SQLiteConnection copy(*result.backupPath, key());
    EXPECT_EQ(count(copy, QStringLiteral("Note")), 1);
    EXPECT_EQ(DatabaseMetadata(copy).storedSchema(), shopBefore());
}

TEST_P(MigrationEngineTest, AFailingStepUndoesEverythingAndNamesTheCopy)
{
    auto c = filledShop();
    // All three products now share one code, which makes the unique rule added below impossible to
    // satisfy.
    c->execute(QStringLiteral("UPDATE Product SET Code = 'A'"));
    const QStringList before = structure(*c);
    Schema after = shopBefore();
    after.version = 2;
    // A change that would succeed by itself, in another table. It must be undone together with the
    // failing one.
    after.tables[0].fields.append(field({QStringLiteral("Email")}));
    after.tables[1].fields[2].unique = true;
    try {
        MigrationEngine(*c).migrate(after);
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        const QStringList copies = backups(folder);
        ASSERT_EQ(copies.size(), 1);
        const QString copyPath = QDir(folder.filePath(QStringLiteral("Backups"))).filePath(copies.first());
        // The original cause comes first, then the assurance and the full path of the copy, so the
        // user can find the file.
        EXPECT_EQ(error.englishMessage(), QStringLiteral("A record with these values already exists. The database is unchanged; a safety copy from before the attempt is at ")
                                              + copyPath + QLatin1Char('.'));
        // The text is already complete, so there are no placeholders left to fill. The technical
        // detail of the first error is still carried along.
        EXPECT_TRUE(error.arguments().isEmpty());
        EXPECT_TRUE(error.technicalDetail());
    }
    EXPECT_EQ(structure(*c), before);
    EXPECT_EQ(count(*c, QStringLiteral("Product")), 3);
    EXPECT_EQ(DatabaseMetadata(*c).storedSchema(), shopBefore());
    // Rolling back a transaction does not restore connection settings, so these are checked apart
    // from the structure. With foreign keys left off, later writes would go unchecked; with the
    // old rename behaviour left on, later renames would not follow into triggers and views.
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA foreign_keys")).asInteger(), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA legacy_alter_table")).asInteger(), 0);
    EXPECT_FALSE(c->isInsideTransaction());
}

TEST_P(MigrationEngineTest, RowsLeftPointingAtNothingUndoTheWholePlan)
{
    auto c = open();
    const Table customer = modelTable(QStringLiteral("Customer"), {field({QStringLiteral("Name")})});
    // At version 1 the key is an ordinary field without a foreign key, so any value is accepted.
    const Table order = modelTable(QStringLiteral("Order"), {field({QStringLiteral("customerKey"), FieldType::uuid})});
    MigrationEngine(*c).migrate(model(1, {customer, order}));
    // Random keys match no customer. Four rows are used because the message names at most three
    // examples.
    for (int i = 0; i < 4; ++i)
        insert(*c, QStringLiteral("Order"), {QStringLiteral("customerKey")}, QStringLiteral("randomblob(16)"));
    Table linked = order;
    // Handing the field to the relationship gives the table a foreign key that the existing four
    // rows break.
    linked.fields[0].managedByRelationship = QStringLiteral("orders");
    const Schema after = model(2, {customer, linked}, {oneToMany(QStringLiteral("orders"), QStringLiteral("Customer"),
                                                                 QStringLiteral("Order"), QStringLiteral("customerKey"))});
    try {
        MigrationEngine(*c).migrate(after);
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        // The count covers all 4 records, while the list in brackets stops after three.
        EXPECT_TRUE(error.englishMessage().startsWith(QStringLiteral(
            "The change was undone because it would have left 4 record(s) pointing at something that no longer exists (Order → Customer, Order → Customer, Order → Customer). Nothing in the database was altered. The database is unchanged;")))
            << error.englishMessage().toStdString();
    }
    EXPECT_EQ(count(*c, QStringLiteral("Order")), 4);
    EXPECT_EQ(DatabaseMetadata(*c).storedSchema()->version, 1);
    // The table text must be the old one. A foreign key left behind would make these rows invalid
    // although the model still says version 1.
    EXPECT_FALSE(c->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Order'")).asText().contains(QStringLiteral("FOREIGN KEY")));
}

TEST_P(MigrationEngineTest, ADeclinedPlanLeavesTheFileUntouched)
{
    auto c = filledShop();
    const QStringList before = structure(*c);
    MigrationPlan offered;
    EXPECT_THROW(MigrationEngine(*c).migrate(shopAfter(), std::nullopt,
                                             [&](const MigrationPlan &plan) {
                                                 // Kept for the check below: the question must show
                                                 // the complete plan of ten steps, not a summary or a
                                                 // part of it.
                                                 offered = plan;
                                                 return false;
                                             }),
                 MigrationDeclined);
    EXPECT_EQ(offered.steps.size(), 10);
    EXPECT_EQ(structure(*c), before);
    EXPECT_EQ(DatabaseMetadata(*c).storedSchema(), shopBefore());
    EXPECT_EQ(count(*c, QStringLiteral("Note")), 1);
    // Even the folder is missing, so with nothing to write before the question, the copy is made
    // only after the plan has been accepted.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Backups"))));
}

TEST_P(MigrationEngineTest, MissingSystemColumnsAreAddedEvenWhenThePlanIsDeclined)
{
    auto c = open();
    const Schema before = model(1, {modelTable(QStringLiteral("Item"), {field({QStringLiteral("Name")})})});
    // Made by hand without createdAt, modifiedAt and revision, to stand for a table that lacks
    // columns which the engine expects in every table.
    c->execute(QStringLiteral("CREATE TABLE \"Item\" (\"id\" BLOB PRIMARY KEY, \"Name\" TEXT)"));
    c->execute(QStringLiteral("INSERT INTO \"Item\" VALUES (randomblob(16), 'lamp')"));
    // With version 1 stored, the engine sees an existing database at that model and not a new
    // file.
    DatabaseMetadata(*c).store(before);

    Schema after = before;
    after.version = 2;
    after.tables[0].fields.append(field({QStringLiteral("Colour")}));
    EXPECT_THROW(MigrationEngine(*c).migrate(after, std::nullopt, [](const MigrationPlan &) { return false; }), MigrationDeclined);
    // The system columns were added although the plan was declined, while Colour was not. They
    // belong to no step of the plan, so the answer to the question does not cover them.
    EXPECT_EQ(columnsOf(*c, QStringLiteral("Item")), (QStringList{"id", "Name", "createdAt", "modifiedAt", "revision"}));
    // Existing rows get fixed starting values: the beginning of 1970 for both times and 1 for the
    // revision.
    EXPECT_EQ(column(*c, QStringLiteral("SELECT createdAt || ' ' || modifiedAt || ' ' || revision FROM Item")),
              QStringList{"1970-01-01T00:00:00.000Z 1970-01-01T00:00:00.000Z 1"});
    // Adding the columns already writes to the file, so here the copy has to exist before the
    // question is asked.
    EXPECT_EQ(backups(folder).size(), 1);

    // At the same data model the added columns alone count as a change.
    auto other = open();
    // Removes one system column again. The stored model is still version 1, since the declined
    // migration did not replace it.
    other->execute(QStringLiteral("ALTER TABLE \"Item\" DROP COLUMN \"revision\""));
    const MigrationEngine::Result result = MigrationEngine(*other).migrate(before);
    EXPECT_TRUE(result.didChangeAnything);
    // The plan compares models, and these are equal. The repaired column therefore shows in
    // didChangeAnything and in the copy, not in the steps.
    EXPECT_TRUE(result.plan.isEmpty());
    EXPECT_TRUE(result.backupPath);
}

TEST_P(MigrationEngineTest, NewerDataIsRefusedWithoutACopy)
{
    auto c = filledShop();
    Schema older = shopBefore();
    // Replaces the stored model and leaves the tables alone, as the refusal must rest on the
    // version number by itself.
    DatabaseMetadata(*c).store([] { Schema s = shopBefore(); s.version = 5; return s; }());
    older.version = 4;
    try {
        MigrationEngine(*c).migrate(older);
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        // The version of the data comes first, then the version this application understands.
        EXPECT_EQ(error.arguments(), (QStringList{"5", "4"}));
        EXPECT_TRUE(error.englishMessage().startsWith(QStringLiteral("This data was last used by a newer version of this application (data model version 5; this one understands 4).")));
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Backups"))));

    // An unreadable model must be an error. Taken for a missing one, it would make the engine
    // treat a full database as a new file.
    DatabaseMetadata(*c).set(QStringLiteral("{broken"), DatabaseMetadata::Key::schemaSnapshot);
    EXPECT_THROW(MigrationEngine(*c).migrate(shopAfter()), BrevastolError);
    EXPECT_EQ(count(*c, QStringLiteral("Note")), 1);
}

TEST_P(MigrationEngineTest, NoRoomForTheCopyStopsBeforeAnythingIsWritten)
{
    auto c = filledShop();
    const QStringList before = structure(*c);
    MigrationEngine engine(*c);
    // Stands in for the measured free space, so a full disk can be tested on any machine. With 0
    // bytes no copy fits.
    engine.knownFreeBytes = 0;
    try {
        engine.migrate(shopAfter());
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        // The format is compared instead of the finished message, so the check does not depend on
        // the sizes filled in.
        EXPECT_TRUE(error.englishFormat().startsWith(QStringLiteral("There is not enough free space on this disk")));
    }
    EXPECT_EQ(structure(*c), before);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Backups"))));

    // A file where the folder should be: the folder cannot be made, and nothing changes.
    folder.writeFile(QStringLiteral("Backups"), "not a folder");
    // Without a safety copy there must be no migration, whatever the reason the copy could not be
    // made.
    EXPECT_THROW(MigrationEngine(*c).migrate(shopAfter()), BrevastolError);
    EXPECT_EQ(structure(*c), before);
}

TEST_P(MigrationEngineTest, TheCopyCoversTheFilesDatabaseAndLeavesNoHalfWrittenFile)
{
    auto c = filledShop();
    {
        // Made by hand under the name that belongs to the main file. The block closes it, so the
        // migration finds a complete file that is not in use.
        SQLiteConnection files(DatabaseEncryption::filesDatabasePath(path()), key());
        files.execute(QStringLiteral("CREATE TABLE \"blobs\" (\"id\" BLOB PRIMARY KEY, \"bytes\" BLOB NOT NULL)"));
        files.execute(QStringLiteral("INSERT INTO \"blobs\" VALUES (randomblob(16), x'cafe')"));
    }
    const QString chosen = folder.filePath(QStringLiteral("elsewhere"));
    // A folder given by the caller replaces the usual Backups folder, and it need not exist
    // beforehand.
    const MigrationEngine::Result result = MigrationEngine(*c).migrate(shopAfter(), chosen);
    ASSERT_TRUE(result.backupPath);
    EXPECT_EQ(QFileInfo(*result.backupPath).absolutePath(), QFileInfo(chosen).absoluteFilePath());
    // The name is derived from the copy just as the live one is derived from the main file. The
    // two copies thus belong together and can be opened as a pair.
    const QString filesCopy = DatabaseEncryption::filesDatabasePath(*result.backupPath);
    EXPECT_TRUE(filesCopy.endsWith(QStringLiteral(".files.db")));
    // The listing includes hidden files and must match exactly, so a temporary file left behind
    // would fail the test.
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QFileInfo(*result.backupPath).fileName(), QFileInfo(filesCopy).fileName()}));
    // One key serves both files, so this copy must open under it as well and still hold the bytes
    // CAFE.
    SQLiteConnection files(filesCopy, key());
    EXPECT_EQ(files.scalar(QStringLiteral("SELECT hex(bytes) FROM blobs")).asText(), QStringLiteral("CAFE"));
    if (GetParam()) {
        EXPECT_EQ(DatabaseEncryption::state(*result.backupPath), DatabaseEncryption::State::encrypted);
    }
}

TEST_P(MigrationEngineTest, FilesOfFieldsThatAreGoneAreRemovedAfterTheMigration)
{
    const Schema before = model(1, {modelTable(QStringLiteral("Letter"), {field({QStringLiteral("Name")}),
                                                                         field({QStringLiteral("Photo"), FieldType::image}),
                                                                         field({QStringLiteral("Scan"), FieldType::file})})});
    Schema after = before;
    after.version = 2;
    // Removes Scan, the last field. Photo stays and keeps the files database in use.
    after.tables[0].fields.removeLast();

    auto c = open();
    // Files are stored through the main connection, so the files database has to be attached
    // before the first one is written.
    AttachmentStore::attach(*c, AttachmentStore::path(path()), key());
    MigrationEngine(*c).migrate(before);
    StoredFile file;
    file.name = QStringLiteral("a.png");
    file.type = QStringLiteral("png");
    file.bytes = "photo";
    // Photo and the first Scan share this owner. Cleaning up by owner alone would therefore remove
    // too much or too little; the field has to count.
    const QUuid owner = QUuid::createUuid();
    AttachmentStore::store(file, *c, QStringLiteral("Letter"), owner, QStringLiteral("Photo"));
    file.bytes = "scan!!";
    AttachmentStore::store(file, *c, QStringLiteral("Letter"), owner, QStringLiteral("Scan"));
    AttachmentStore::store(file, *c, QStringLiteral("Letter"), QUuid::createUuid(), QStringLiteral("Scan"));

    // The log is shared by the whole process. The level is remembered and put back, and the
    // observer is removed while the list it writes to still exists.
    Logbook &log = Logbook::shared();
    const LogLevel level = log.level();
    // The message has level info and would not reach the observer under a stricter level.
    log.setLevel(LogLevel::info);
    QList<Logbook::Entry> entries;
    log.setObserver([&](const Logbook::Entry &entry) { entries.append(entry); });
    MigrationEngine(*c).migrate(after);
    log.setObserver({});
    log.setLevel(level);

    // Three files were stored and the two of Scan are removed, which leaves the photo.
    EXPECT_EQ(AttachmentStore::count(*c, AttachmentStore::schemaName()), 1);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].level, LogLevel::info);
    EXPECT_EQ(entries[0].subsystem, QStringLiteral("app"));
    // Two scans of 6 bytes each make the 12 bytes. The photo is in neither number.
    EXPECT_EQ(entries[0].message, QStringLiteral("Removed 2 document(s) totalling 12 bytes whose field no longer exists."));

    // Without any file field left the files database is no longer attached; the
    // migration still succeeds and leaves the remaining file where it is.
    Schema plain = after;
    plain.version = 3;
    plain.tables[0].fields.removeLast();
    auto bare = std::make_unique<SQLiteConnection>(folder.filePath(QStringLiteral("other.db")), key());
    MigrationEngine(*bare).migrate(after);
    // The files database was not attached to this connection, so the clean-up has nothing to look
    // through and must not fail on that.
    EXPECT_TRUE(MigrationEngine(*bare).migrate(plain).didChangeAnything);
}

// Text fields that a person may well call "rank" or "rowid": a new file with them, and
// an older file that gains them, both open and search them.
TEST_P(MigrationEngineTest, FieldsNamedLikeSearchColumnsAreCreatedAndAdded)
{
    // Searchable from the start, so the file already has an index that must take in the new fields
    // later.
    Table memo = modelTable(QStringLiteral("Memo"), {field({QStringLiteral("title")})});
    memo.isSearchable = true;
    const Schema before = model(1, {memo});
    Schema after = before;
    after.version = 2;
    // In SQLite's full-text tables rank and rowid have a meaning of their own, and Memo_search is
    // the name of the index itself. Used unchanged as index columns, such names would clash.
    for (const char *name : {"rank", "rowid", "recordId", "Memo_search"})
        after.tables[0].fields.append(field({QString::fromLatin1(name)}));
    // Runs parallel to the list of words below: the word at position i is written into the field
    // at position i.
    const QStringList added{QStringLiteral("rank"), QStringLiteral("rowid"), QStringLiteral("recordId"), QStringLiteral("Memo_search")};
    // Asks the index directly. The inner double quotes make the word a phrase, so it is not read
    // as search syntax.
    const auto finds = [](SQLiteConnection &c, const QString &word) {
        return c.scalar(QStringLiteral("SELECT count(*) FROM \"Memo_search\" WHERE \"Memo_search\" MATCH ?"),
                        {SQLiteValue::text(QLatin1Char('"') + word + QLatin1Char('"'))})
            .asInteger();
    };
    // A search as the application runs it: the table joined with its index.
    const auto searchFinds = [&after](SQLiteConnection &c, const QString &word) {
        // The compiler needs the new model to know the fields that can be searched. Running its
        // SQL shows that the names also work in the join, where a column of the table and one of
        // the index could be confused.
        const QueryCompiler::Compiled search = QueryCompiler::compile(Query(QStringLiteral("Memo")).searching(word), after);
        return c.query(search.sql, search.bindings).size();
    };
    const QStringList words{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("delta")};

    auto c = open();
    MigrationEngine(*c).migrate(before);
    // Written before the new fields exist, so finding it later proves that old rows are in the
    // index made by the migration.
    insert(*c, QStringLiteral("Memo"), {QStringLiteral("title")}, QStringLiteral("'kept'"));
    ASSERT_NO_THROW(MigrationEngine(*c).migrate(after));
    EXPECT_EQ(DatabaseMetadata(*c).storedSchema(), after);
    insert(*c, QStringLiteral("Memo"), added, QStringLiteral("'alpha', 'beta', 'gamma', 'delta'"));
    // One hit each: no row is missing from the index and none was entered twice.
    for (const char *word : {"kept", "alpha", "beta", "gamma", "delta"})
        EXPECT_EQ(finds(*c, QString::fromLatin1(word)), 1) << word;
    EXPECT_NO_THROW(MigrationEngine(*c).migrate(after)) << "every later opening works too";

    auto fresh = std::make_unique<SQLiteConnection>(folder.filePath(QStringLiteral("fresh.db")), key());
    // The same model reached without a migration. Creating an index and changing one must treat
    // the names alike.
    ASSERT_NO_THROW(MigrationEngine(*fresh).migrate(after));
    insert(*fresh, QStringLiteral("Memo"), added, QStringLiteral("'alpha', 'beta', 'gamma', 'delta'"));
    EXPECT_EQ(finds(*fresh, QStringLiteral("delta")), 1);

    // Each word stands in the field of one reserved name; the migrated file and the new
    // one find it through the application's own search.
    for (qsizetype i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(added[i].toStdString());
        EXPECT_EQ(searchFinds(*c, words[i]), 1);
        EXPECT_EQ(searchFinds(*fresh, words[i]), 1);
    }
    EXPECT_EQ(searchFinds(*c, QStringLiteral("kept")), 1);
    // This row was written to the migrated file alone, so a hit here would mean the search matches
    // too much.
    EXPECT_EQ(searchFinds(*fresh, QStringLiteral("kept")), 0);
}

// The search index is made again within the migration's transaction: when that fails,
// the file keeps its old data model and the older version still opens it.
TEST_P(MigrationEngineTest, ASearchIndexThatCannotBeMadeUndoesTheMigration)
{
    auto c = filledShop();
    // An ordinary table outside the data model stands where Note's index would go.
    c->execute(QStringLiteral("CREATE TABLE \"Note_search\" (\"x\")"));
    // Taken after the extra table was made, since that table belongs to what must survive.
    const QStringList before = structure(*c);
    Schema after = shopBefore();
    after.version = 2;
    // Makes the engine want an index called Note_search, the name that is already taken.
    after.tables[3].isSearchable = true;
    // A further change to the same table, which must be undone when the index fails.
    after.tables[3].fields.append(field({QStringLiteral("Title")}));
    try {
        MigrationEngine(*c).migrate(after);
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        // The engine names the obstacle and leaves the foreign table alone. Dropping it would
        // destroy data the engine does not own.
        EXPECT_TRUE(error.englishMessage().startsWith(
            QStringLiteral("The search index of “Note” cannot be created, because a table called “Note_search” already exists.")))
            << error.englishMessage().toStdString();
    }
    EXPECT_EQ(structure(*c), before);
    EXPECT_EQ(DatabaseMetadata(*c).storedSchema(), shopBefore());
    EXPECT_FALSE(c->isInsideTransaction());
    // At version 1 Note is not searchable, so the occupied name does not matter and the old model
    // opens as before.
    EXPECT_NO_THROW(MigrationEngine(*c).migrate(shopBefore()));
    EXPECT_EQ(count(*c, QStringLiteral("Note")), 1);

    // A new file whose index cannot be made is left without a data model, so the next
    // opening starts from the beginning again.
    auto fresh = std::make_unique<SQLiteConnection>(folder.filePath(QStringLiteral("fresh.db")), key());
    fresh->execute(QStringLiteral("CREATE TABLE \"Note_search\" (\"x\")"));
    EXPECT_THROW(MigrationEngine(*fresh).migrate(after), BrevastolError);
    // The missing snapshot is what marks the file as new. Had it been stored before the index
    // failed, the next opening would find a model whose index does not exist.
    EXPECT_FALSE(DatabaseMetadata(*fresh).string(DatabaseMetadata::Key::schemaSnapshot));
    // The tables created before the failure are gone too, so the next attempt does not meet half
    // of them.
    EXPECT_FALSE(hasObject(*fresh, QStringLiteral("Note")));
}

// Bool supplies false and true. The names given here replace the numbers in the test names, so a
// failure shows which kind of file it happened on.
INSTANTIATE_TEST_SUITE_P(PlainAndKeyed, MigrationEngineTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "keyed" : "plain"; });

TEST(MigrationEngine, CopyNamesAndInMemoryDatabases)
{
    // A fixed moment in UTC with milliseconds, so the whole name can be compared.
    const QDateTime moment(QDate(2026, 12, 16), QTime(0, 15, 30, 123), QTimeZone::utc());
    // The ending of the original is kept, and the time goes between name and ending.
    EXPECT_EQ(MigrationEngine::backupFileName(QStringLiteral("/x/shop.db"), moment), QStringLiteral("shop-2026-12-16T00-15-30.123Z.db"));
    // A name without an ending gets .sqlite.
    EXPECT_EQ(MigrationEngine::backupFileName(QStringLiteral("/x/shop"), moment), QStringLiteral("shop-2026-12-16T00-15-30.123Z.sqlite"));
    EXPECT_FALSE(MigrationEngine::backupFileName(QStringLiteral("/x/a.b.db"), moment).contains(QLatin1Char(':')));

    SQLiteConnection memory(QStringLiteral(":memory:"));
    MigrationEngine engine(memory);
    // An in-memory database has no file beside which a copy could lie. The result is empty rather
    // than an error, so a migration can go on without one.
    EXPECT_FALSE(engine.makeBackup(std::nullopt));
    engine.migrate(shopBefore());
    fillShop(memory);
    // The same engine runs a second migration on its connection, and the changes happen as usual
    // although no copy exists.
    const MigrationEngine::Result result = engine.migrate(shopAfter());
    EXPECT_FALSE(result.backupPath);
    EXPECT_EQ(count(memory, QStringLiteral("Purchase")), 2);
}

// Shows the SQL that fills one column during a rebuild. The first value names the new column,
// followed by the old column, the type to convert to and the value to use instead of NULL; the
// last two are the old and new field types.
TEST(MigrationEngine, MappedValues)
{
    using M = MigrationStep::ColumnMapping;
    // A new column without an old one and without a substitute is filled with NULL.
    EXPECT_EQ(MigrationEngine::mappedValue(M{QStringLiteral("a")}), QStringLiteral("NULL"));
    // With a substitute but no old column, each row gets the substitute itself, like the 0 for
    // Stock above.
    EXPECT_EQ(MigrationEngine::mappedValue(M{QStringLiteral("a"), {}, {}, QStringLiteral("0")}), QStringLiteral("0"));
    EXPECT_EQ(MigrationEngine::mappedValue(M{QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("\"b\""));
    // The conversion is inside and COALESCE outside, so the substitute is used both for an old
    // NULL and for a conversion that gives NULL.
    EXPECT_EQ(MigrationEngine::mappedValue(M{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("TEXT"), QStringLiteral("''")}),
              QStringLiteral("COALESCE(CAST(\"b\" AS TEXT), '')"));
    // From integer to text a plain CAST is enough. Without a substitute there is no COALESCE, and
    // a NULL stays NULL.
    EXPECT_EQ(MigrationEngine::mappedValue(M{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("TEXT"), {}, FieldType::integer, FieldType::text}),
              QStringLiteral("CAST(\"b\" AS TEXT)"));
}
