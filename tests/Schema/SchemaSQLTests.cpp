/*
 * Checks the SQL that SchemaSQL derives from a data model, first as text and then by running it.
 * One fixture schema, built afresh by sqlShop for each use, feeds both halves: the plain tests
 * compare exact CREATE statements, index definitions and table order, while the SchemaSQLDatabase
 * tests execute the output of createEverything in a new SQLite file and then insert and delete
 * rows. Expected texts and counts are worked out from that schema, so adding a table, field or
 * relationship to it means updating the lists and numbers in several tests.
 */
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Schema/SchemaSQL.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace brevastol;
using DeleteRule = Relationship::DeleteRule;
using SchemaSQL::IndexDefinition;

// Readable failure messages for texts and lists of texts.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The id is built from the name alone, so two fields with the same name in different tables share
// an id: "name" in Customers and in Students both become "f.name". Anything that looks a field up
// by id across tables would confuse them.
Field field(const QString &name, FieldType type, bool required = false, bool unique = false, bool indexed = false)
{
    Field f;
    f.id = QStringLiteral("f.") + name;
    f.name = name;
    f.type = type;
    f.required = required;
    f.unique = unique;
    f.indexed = indexed;
    return f;
}

// The id gets the prefix "t.", which keeps it different from the name. Code that mixes up ids and
// names therefore fails here instead of passing by luck.
Table sqlTable(const QString &name, const QList<Field> &fields = {})
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    t.fields = fields;
    return t;
}

// Inside a quoted SQL identifier a double quote has to be doubled, so Odd"Name must come out as
// "Odd""Name". These two names make a missed quoting step show up as a wrong text or as a syntax
// error in the database.
const QString oddName = QStringLiteral("Odd\"Name");
const QString oddField = QStringLiteral("say \"hi\"");

// Stored deliberately out of dependency order; every delete rule, a link table,
// a user field named like a system field and names with double quotes in them.
Schema sqlShop()
{
    Schema schema;
    schema.tables = {
        sqlTable(QStringLiteral("Invoices"),
              {field(QStringLiteral("number"), FieldType::text), field(QStringLiteral("total"), FieldType::amount, false, false, true),
               field(QStringLiteral("revision"), FieldType::integer),
               field(QStringLiteral("code"), FieldType::text, true, true, true)}),
        sqlTable(QStringLiteral("Customers"),
              {field(QStringLiteral("name"), FieldType::text, true), field(QStringLiteral("city"), FieldType::text, false, false, true)}),
        sqlTable(QStringLiteral("Notes"), {field(QStringLiteral("body"), FieldType::text)}),
        sqlTable(QStringLiteral("Lines"), {field(QStringLiteral("quantity"), FieldType::integer)}),
        sqlTable(QStringLiteral("Students"), {field(QStringLiteral("name"), FieldType::text)}),
        sqlTable(QStringLiteral("Subjects"), {field(QStringLiteral("title"), FieldType::text)}),
        sqlTable(oddName, {field(oddField, FieldType::text, false, false, true)}),
    };
    // The last argument makes the key required. Here true yields "customer" BLOB NOT NULL in
    // Invoices, while the false used for Notes below leaves the column nullable, which ON DELETE
    // SET NULL needs in order to work.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), DeleteRule::prevent, true);
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Notes"), QStringLiteral("customer"),
                                QStringLiteral("notes"), DeleteRule::nullify, false);
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Invoices"), QStringLiteral("Lines"), QStringLiteral("invoice"),
                                QStringLiteral("lines"), DeleteRule::cascade, true);
    // This adds an eighth table, link_Students_subjects, with one key column for each side.
    // Students and Subjects themselves gain no column from it.
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Students"), QStringLiteral("Subjects"), QStringLiteral("subjects"),
                                 QStringLiteral("students"));
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), oddName, QStringLiteral("owner"),
                                QStringLiteral("odds"), DeleteRule::cascade, false);
    return schema;
}

// Returns a reference into the given schema, so the schema must outlive the result; calling it
// with a temporary would leave the reference dangling. An unknown name throws, which fails the
// test at once and avoids comparing against a wrong table.
const Table &named(const Schema &schema, const QString &name)
{
    for (const Table &t : schema.tables) {
        if (t.name == name)
            return t;
    }
    throw std::runtime_error("no such table in the fixture");
}

// Keeps the order of the list, because the callers check the order as well as the names.
QStringList tableNames(const QList<Table> &tables)
{
    QStringList result;
    for (const Table &t : tables)
        result.append(t.name);
    return result;
}

} // namespace

// The cases pin the storage class of each field type and the order of the constraints, NOT NULL
// before UNIQUE. The fourth case also sets indexed, which leaves no trace in the column text
// because an index is a statement of its own.
TEST(SchemaSQL, ColumnDefinitions)
{
    const struct {
        Field field;
        const char *expected;
    } cases[] = {
        {field(QStringLiteral("a"), FieldType::text), R"("a" TEXT)"},
        {field(QStringLiteral("a"), FieldType::integer, true), R"("a" INTEGER NOT NULL)"},
        {field(QStringLiteral("a"), FieldType::decimal, false, true), R"("a" REAL UNIQUE)"},
        {field(QStringLiteral("a"), FieldType::amount, true, true, true), R"("a" INTEGER NOT NULL UNIQUE)"},
        {field(QStringLiteral("a"), FieldType::date), R"("a" TEXT)"},
        {field(QStringLiteral("a"), FieldType::time), R"("a" TEXT)"},
        {field(QStringLiteral("a"), FieldType::timestamp), R"("a" TEXT)"},
        {field(QStringLiteral("a"), FieldType::boolean), R"("a" INTEGER)"},
        {field(QStringLiteral("a"), FieldType::image), R"("a" BLOB)"},
        {field(QStringLiteral("a"), FieldType::file), R"("a" BLOB)"},
        {field(QStringLiteral("a"), FieldType::uuid), R"("a" BLOB)"},
        {field(QStringLiteral("say \"hi\""), FieldType::text), R"("say ""hi""" TEXT)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SchemaSQL::columnDefinition(c.field), QString::fromUtf8(c.expected)) << c.expected;

    // Scale and computation never show in the column.
    Field computed = field(QStringLiteral("total"), FieldType::amount);
    computed.scale = 4;
    computed.computation = FieldComputation{};
    EXPECT_EQ(SchemaSQL::columnDefinition(computed), QStringLiteral(R"("total" INTEGER)"));
}

TEST(SchemaSQL, CreateTableOfAnOrdinaryTable)
{
    const Schema schema = sqlShop();
    // The columns come in a fixed order: system columns, the table's own fields, then foreign
    // keys, followed by the table constraints. The fixture's own "revision" field collides with
    // the system column, so it appears once, in the system form with NOT NULL; a second column of
    // that name would make SQLite reject the statement.
    EXPECT_EQ(SchemaSQL::createTable(named(schema, QStringLiteral("Invoices")), schema), QStringLiteral(R"(CREATE TABLE "Invoices" (
    "id" BLOB NOT NULL,
    "createdAt" TEXT NOT NULL,
    "modifiedAt" TEXT NOT NULL,
    "revision" INTEGER NOT NULL,
    "number" TEXT,
    "total" INTEGER,
    "code" TEXT NOT NULL UNIQUE,
    "customer" BLOB NOT NULL,
    PRIMARY KEY ("id"),
    FOREIGN KEY ("customer") REFERENCES "Customers"("id") ON DELETE RESTRICT ON UPDATE CASCADE
))"));
    // The optional relationship gives a "customer" column without NOT NULL, paired with SET NULL.
    // With NOT NULL on the column, deleting a customer that has notes would fail instead of
    // clearing the key.
    EXPECT_EQ(SchemaSQL::createTable(named(schema, QStringLiteral("Notes")), schema), QStringLiteral(R"(CREATE TABLE "Notes" (
    "id" BLOB NOT NULL,
    "createdAt" TEXT NOT NULL,
    "modifiedAt" TEXT NOT NULL,
    "revision" INTEGER NOT NULL,
    "body" TEXT,
    "customer" BLOB,
    PRIMARY KEY ("id"),
    FOREIGN KEY ("customer") REFERENCES "Customers"("id") ON DELETE SET NULL ON UPDATE CASCADE
))"));
    EXPECT_EQ(SchemaSQL::createTable(named(schema, oddName), schema), QStringLiteral(R"(CREATE TABLE "Odd""Name" (
    "id" BLOB NOT NULL,
    "createdAt" TEXT NOT NULL,
    "modifiedAt" TEXT NOT NULL,
    "revision" INTEGER NOT NULL,
    "say ""hi""" TEXT,
    "owner" BLOB,
    PRIMARY KEY ("id"),
    FOREIGN KEY ("owner") REFERENCES "Customers"("id") ON DELETE CASCADE ON UPDATE CASCADE
))"));
}

// A link table has no system columns. Its primary key is the pair of both foreign keys, so the
// same two rows can be linked only once, and both sides cascade so that a link goes when either
// end is deleted.
TEST(SchemaSQL, CreateTableOfALinkTable)
{
    const Schema schema = sqlShop();
    EXPECT_EQ(SchemaSQL::createTable(named(schema, QStringLiteral("link_Students_subjects")), schema),
              QStringLiteral(R"(CREATE TABLE "link_Students_subjects" (
    "Student" BLOB NOT NULL,
    "Subject" BLOB NOT NULL,
    PRIMARY KEY ("Student", "Subject"),
    FOREIGN KEY ("Student") REFERENCES "Students"("id") ON DELETE CASCADE,
    FOREIGN KEY ("Subject") REFERENCES "Subjects"("id") ON DELETE CASCADE
))"));
}

TEST(SchemaSQL, CreateTableUnderAnotherName)
{
    const Schema schema = sqlShop();
    const Table &invoices = named(schema, QStringLiteral("Invoices"));
    const QString own = SchemaSQL::createTable(invoices, schema);
    // The third argument replaces only the name in the first line. Taking section 1 onward drops
    // that line from both texts, and the remainder, with columns and foreign keys, has to be
    // identical.
    const QString other = SchemaSQL::createTable(invoices, schema, QStringLiteral("Invoices_rebuild"));
    EXPECT_TRUE(other.startsWith(QStringLiteral("CREATE TABLE \"Invoices_rebuild\" (\n")));
    EXPECT_EQ(other.section(QLatin1Char('\n'), 1), own.section(QLatin1Char('\n'), 1));
}

TEST(SchemaSQL, TableWithoutRelationshipsHasNoForeignKeys)
{
    const Schema schema = sqlShop();
    // Customers is the "one" side of three relationships, yet it gets no clause, because the key
    // sits in the table on the "many" side.
    EXPECT_TRUE(SchemaSQL::foreignKeyClauses(named(schema, QStringLiteral("Customers")), schema).isEmpty());
    EXPECT_EQ(SchemaSQL::createTable(named(schema, QStringLiteral("Subjects")), schema), QStringLiteral(R"(CREATE TABLE "Subjects" (
    "id" BLOB NOT NULL,
    "createdAt" TEXT NOT NULL,
    "modifiedAt" TEXT NOT NULL,
    "revision" INTEGER NOT NULL,
    "title" TEXT,
    PRIMARY KEY ("id")
))"));
}

TEST(SchemaSQL, ForeignKeyClausesAreTheSameForTheSameRelationships)
{
    const Schema first = sqlShop();
    const Schema second = sqlShop(); // new relationship ids, same relationships otherwise
    // The clauses are matched by table name and compared as text, so an id leaking into the SQL,
    // or an order that depends on ids, would make the two schemas differ.
    for (const Table &t : first.tables)
        EXPECT_EQ(SchemaSQL::foreignKeyClauses(t, first), SchemaSQL::foreignKeyClauses(named(second, t.name), second));
}

TEST(SchemaSQL, IndexesAndTheirNames)
{
    const Schema schema = sqlShop();
    // Builds the expected definition of a plain index on one column. For "Invoices" and "total"
    // the name is index_Invoices_on_total and the unique flag is false.
    const auto index = [](const QString &tableName, const QString &column) {
        return IndexDefinition{QStringLiteral("index_") + tableName + QStringLiteral("_on_") + column, tableName, {column}, false};
    };
    // The unique field "code" is indexed by its constraint and gets no index of its own.
    EXPECT_EQ(SchemaSQL::indexes(named(schema, QStringLiteral("Invoices")), schema),
              (QList<IndexDefinition>{index(QStringLiteral("Invoices"), QStringLiteral("total")),
                                      index(QStringLiteral("Invoices"), QStringLiteral("customer"))}));
    // Only "Subject" needs an index here. The primary key ("Student", "Subject") already has one
    // that serves lookups by its leading column, "Student", but not lookups by "Subject" alone.
    EXPECT_EQ(SchemaSQL::indexes(named(schema, QStringLiteral("link_Students_subjects")), schema),
              (QList<IndexDefinition>{index(QStringLiteral("link_Students_subjects"), QStringLiteral("Subject"))}));
    EXPECT_TRUE(SchemaSQL::indexes(named(schema, QStringLiteral("Students")), schema).isEmpty());

    const QList<IndexDefinition> odd = SchemaSQL::indexes(named(schema, oddName), schema);
    // This has to be an ASSERT, because the next lines read odd[0] and must not run on an empty
    // list. The two entries are the indexed field and the "owner" key.
    ASSERT_EQ(odd.size(), 2);
    // The definition holds the name unescaped, with single double quotes. Doubling happens only
    // when a statement is built, so escaping the name earlier would double the quotes twice.
    EXPECT_EQ(odd[0].name, QStringLiteral("index_Odd\"Name_on_say \"hi\""));
    EXPECT_EQ(odd[0].createStatement(), QStringLiteral(R"(CREATE INDEX "index_Odd""Name_on_say ""hi""" ON "Odd""Name" ("say ""hi"""))"));
    EXPECT_EQ(odd[0].dropStatement(), QStringLiteral(R"(DROP INDEX IF EXISTS "index_Odd""Name_on_say ""hi""")"));

    // Several columns are joined with underscores, so T with a and b gives index_T_on_a_b.
    EXPECT_EQ(SchemaSQL::indexName(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("index_T_on_a_b"));
    const IndexDefinition unique{QStringLiteral("u"), QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, true};
    EXPECT_EQ(unique.createStatement(), QStringLiteral(R"(CREATE UNIQUE INDEX "u" ON "T" ("a", "b"))"));
    EXPECT_EQ(IndexDefinition::fromJson(unique.toJson()), unique);
    // The two definitions differ only in the unique flag, which proves that equality takes it into
    // account. Without that, the round trip through JSON above could lose the flag unnoticed.
    EXPECT_NE(unique, (IndexDefinition{QStringLiteral("u"), QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, false}));
}

TEST(SchemaSQL, DamagedIndexDefinitionIsRefusedWithASentence)
{
    try {
        // The name is a number and the other entries are absent. Reading must end in a
        // BrevastolError; another exception type would pass the handler by and fail the test.
        IndexDefinition::fromJson(QJsonObject{{QStringLiteral("name"), 3}});
        FAIL() << "read a damaged index definition";
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.englishFormat().startsWith(QStringLiteral("The data model file could not be read.")));
        EXPECT_TRUE(error.technicalDetail().has_value());
    }
}

TEST(SchemaSQL, DependencyOrderComesInWaves)
{
    const Schema schema = sqlShop();
    // Each wave holds the tables whose referenced tables are already placed. Customers, Students
    // and Subjects reference nothing and come first; Invoices, Notes, the odd table and the link
    // table need only those; Lines waits for Invoices and so comes last, although it is stored
    // before Students.
    EXPECT_EQ(tableNames(SchemaSQL::tablesInDependencyOrder(schema)),
              (QStringList{QStringLiteral("Customers"), QStringLiteral("Students"), QStringLiteral("Subjects"),
                           QStringLiteral("Invoices"), QStringLiteral("Notes"), oddName,
                           QStringLiteral("link_Students_subjects"), QStringLiteral("Lines")}));

    // A table referencing itself is no circle.
    Schema tree;
    tree.tables = {sqlTable(QStringLiteral("Folders"))};
    SchemaBuilder::addOneToMany(tree, QStringLiteral("Folders"), QStringLiteral("Folders"), QStringLiteral("parent"),
                                QStringLiteral("children"), DeleteRule::cascade, false);
    EXPECT_EQ(tableNames(SchemaSQL::tablesInDependencyOrder(tree)), QStringList{QStringLiteral("Folders")});
    EXPECT_TRUE(SchemaSQL::tablesInDependencyOrder(Schema{}).isEmpty());
}

TEST(SchemaSQL, CirclesAreRefused)
{
    // Returns the arguments of the error, or an empty list when nothing was thrown, so a schema
    // accepted by mistake fails the comparison at the call. The check inside is an EXPECT because
    // gtest's fatal assertions cannot be used in a function that returns a value.
    const auto refusal = [](const Schema &schema) -> QStringList {
        try {
            SchemaSQL::createEverything(schema);
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(),
                      QStringLiteral("These tables reference each other in a circle and cannot be created: %@. Break the circle by making one of the relationships optional."));
            return error.arguments();
        }
        return {};
    };

    Schema circle;
    circle.tables = {sqlTable(QStringLiteral("Zebras")), sqlTable(QStringLiteral("Apes")), sqlTable(QStringLiteral("Keepers"))};
    SchemaBuilder::addOneToMany(circle, QStringLiteral("Zebras"), QStringLiteral("Apes"), QStringLiteral("zebra"),
                                QStringLiteral("apes"), DeleteRule::prevent, false);
    SchemaBuilder::addOneToMany(circle, QStringLiteral("Apes"), QStringLiteral("Zebras"), QStringLiteral("ape"),
                                QStringLiteral("zebras"), DeleteRule::prevent, false);
    // The names arrive as one argument, joined and sorted, although Zebras is stored before Apes.
    // Keepers can be created and is therefore not listed.
    EXPECT_EQ(refusal(circle), QStringList{QStringLiteral("Apes, Zebras")});

    // The "one" table is missing: the table holding the key, and what depends on it, cannot be placed.
    Schema missing;
    missing.tables = {sqlTable(QStringLiteral("Orders")), sqlTable(QStringLiteral("Items")), sqlTable(QStringLiteral("Free"))};
    // Filled in by hand so that it names a table the schema lacks. tableA is the "one" side and
    // tableB, Orders, holds the key.
    Relationship dangling;
    dangling.name = QStringLiteral("Orders.shop");
    dangling.tableA = QStringLiteral("Shops");
    dangling.tableB = QStringLiteral("Orders");
    dangling.foreignKeyField = QStringLiteral("shop");
    missing.relationships.append(dangling);
    SchemaBuilder::addOneToMany(missing, QStringLiteral("Orders"), QStringLiteral("Items"), QStringLiteral("order"),
                                QStringLiteral("items"), DeleteRule::cascade, true);
    // Orders waits for Shops, which never gets placed, and Items waits for Orders, so both are
    // reported. Free has no relationships and stays out of the list.
    EXPECT_EQ(refusal(missing), QStringList{QStringLiteral("Items, Orders")});
}

TEST(SchemaSQL, CreateEverythingListsTablesThenTheirIndexes)
{
    const Schema schema = sqlShop();
    const QStringList statements = SchemaSQL::createEverything(schema);
    QStringList heads;
    // Keeps only the first line of each statement. A CREATE TABLE shrinks to its opening line,
    // while a CREATE INDEX is a single line and is compared whole.
    for (const QString &statement : statements)
        heads.append(statement.section(QLatin1Char('\n'), 0, 0));
    EXPECT_EQ(heads, (QStringList{
                         QStringLiteral(R"(CREATE TABLE "Customers" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_Customers_on_city" ON "Customers" ("city"))"),
                         QStringLiteral(R"(CREATE TABLE "Students" ()"),
                         QStringLiteral(R"(CREATE TABLE "Subjects" ()"),
                         QStringLiteral(R"(CREATE TABLE "Invoices" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_Invoices_on_total" ON "Invoices" ("total"))"),
                         QStringLiteral(R"(CREATE INDEX "index_Invoices_on_customer" ON "Invoices" ("customer"))"),
                         QStringLiteral(R"(CREATE TABLE "Notes" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_Notes_on_customer" ON "Notes" ("customer"))"),
                         QStringLiteral(R"(CREATE TABLE "Odd""Name" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_Odd""Name_on_say ""hi""" ON "Odd""Name" ("say ""hi"""))"),
                         QStringLiteral(R"(CREATE INDEX "index_Odd""Name_on_owner" ON "Odd""Name" ("owner"))"),
                         QStringLiteral(R"(CREATE TABLE "link_Students_subjects" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_link_Students_subjects_on_Subject" ON "link_Students_subjects" ("Subject"))"),
                         QStringLiteral(R"(CREATE TABLE "Lines" ()"),
                         QStringLiteral(R"(CREATE INDEX "index_Lines_on_invoice" ON "Lines" ("invoice"))"),
                     }));
    // The list above compares only the first lines of tables, so this checks one complete
    // statement against createTable.
    EXPECT_EQ(statements[0], SchemaSQL::createTable(named(schema, QStringLiteral("Customers")), schema));
}

// The statements run as they are, and the database then enforces every delete rule.
class SchemaSQLDatabase : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one starts with its own folder and
    // empty tables. SQLite leaves foreign keys unenforced by default and nothing here switches
    // them on, so the delete tests also depend on SQLiteConnection doing so.
    void SetUp() override
    {
        connection = std::make_unique<SQLiteConnection>(folder.filePath(QStringLiteral("shop.sqlite")));
        for (const QString &statement : SchemaSQL::createEverything(sqlShop()))
            connection->execute(statement);
    }

    // Adds a row with a new id and fixed system values, followed by the caller's columns, and
    // returns the id for use as a foreign key. Columns and values must match in number and order,
    // since they are paired by position. It cannot fill the link table, which has no system
    // columns.
    SQLiteValue insert(const QString &tableName, const QStringList &columns = {}, const QList<SQLiteValue> &values = {})
    {
        const SQLiteValue id = UUIDStorage::value(QUuid::createUuid());
        QStringList allColumns{QStringLiteral("\"id\""), QStringLiteral("\"createdAt\""), QStringLiteral("\"modifiedAt\""),
                               QStringLiteral("\"revision\"")};
        QList<SQLiteValue> allValues{id, SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z")),
                                     SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z")), SQLiteValue::integer(1)};
        for (const QString &column : columns)
            allColumns.append(quoteIdentifier(column));
        allValues.append(values);
        QStringList marks;
        // One placeholder for each value, the four system values included: one extra column gives
        // five marks. Values are bound, while names cannot be and are quoted instead.
        for (qsizetype i = 0; i < allValues.size(); ++i)
            marks.append(QStringLiteral("?"));
        connection->execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(tableName) + QStringLiteral(" (")
                                + allColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                            allValues);
        return id;
    }

    // Deleting an id that matches no row is not an error in SQL, so the tests confirm the effect
    // by counting afterwards.
    void remove(const QString &tableName, const SQLiteValue &id)
    {
        connection->execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(tableName) + QStringLiteral(" WHERE \"id\" = ?"), {id});
    }

    // The query must yield an integer, because the result is dereferenced without a check. A
    // count(*) meets this even on an empty table, where it gives 0.
    qint64 count(const QString &sql, const QList<SQLiteValue> &values = {})
    {
        return *connection->scalar(sql, values).integerValue();
    }

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes before the folder that holds its database file.
    test::TemporaryFolder folder;
    std::unique_ptr<SQLiteConnection> connection;
};

TEST_F(SchemaSQLDatabase, EveryTableAndIndexIsCreated)
{
    // Seven tables from the fixture plus the link table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")), 8);
    // The escape makes the underscore literal, as it is a wildcard in LIKE. The pattern leaves out
    // the indexes SQLite makes for primary keys and UNIQUE, whose names begin with
    // sqlite_autoindex. The eight left are two each for Invoices and the odd table and one each
    // for Customers, Notes, Lines and the link table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'index\\_%' ESCAPE '\\'")), 8);
}

TEST_F(SchemaSQLDatabase, PreventRefusesTheDeleteAndKeepsTheRows)
{
    const SQLiteValue customer = insert(QStringLiteral("Customers"), {QStringLiteral("name")}, {SQLiteValue::text(QStringLiteral("Ada"))});
    insert(QStringLiteral("Invoices"), {QStringLiteral("code"), QStringLiteral("customer")},
           {SQLiteValue::text(QStringLiteral("A-1")), customer});
    try {
        remove(QStringLiteral("Customers"), customer);
        FAIL() << "a customer with invoices was deleted";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), QStringLiteral("This record is still linked to other records and cannot be deleted or changed."));
    }
    // The counts show that the refused delete left both tables as they were.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Customers\"")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Invoices\"")), 1);
}

TEST_F(SchemaSQLDatabase, NullifyClearsAndCascadeDeletes)
{
    const SQLiteValue customer = insert(QStringLiteral("Customers"), {QStringLiteral("name")}, {SQLiteValue::text(QStringLiteral("Ada"))});
    insert(QStringLiteral("Notes"), {QStringLiteral("body"), QStringLiteral("customer")},
           {SQLiteValue::text(QStringLiteral("call back")), customer});
    insert(oddName, {oddField, QStringLiteral("owner")}, {SQLiteValue::text(QStringLiteral("x")), customer});
    // A row without an owner has a NULL key, so the cascade must pass it over.
    insert(oddName, {oddField}, {SQLiteValue::text(QStringLiteral("unowned"))});

    remove(QStringLiteral("Customers"), customer);
    // One delete sets off two rules: the note stays with its key cleared, and of the two odd rows
    // only the unowned one remains.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Notes\" WHERE \"customer\" IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Odd\"\"Name\"")), 1);

    // A new customer is needed because the first one is gone and an invoice requires one. The
    // prevent rule guards the customer, so deleting the invoice itself is allowed and takes both
    // of its lines along.
    const SQLiteValue payer = insert(QStringLiteral("Customers"), {QStringLiteral("name")}, {SQLiteValue::text(QStringLiteral("Bo"))});
    const SQLiteValue invoice = insert(QStringLiteral("Invoices"), {QStringLiteral("code"), QStringLiteral("customer")},
                                       {SQLiteValue::text(QStringLiteral("B-1")), payer});
    insert(QStringLiteral("Lines"), {QStringLiteral("invoice")}, {invoice});
    insert(QStringLiteral("Lines"), {QStringLiteral("invoice")}, {invoice});
    remove(QStringLiteral("Invoices"), invoice);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Lines\"")), 0);
}

// Three links are made: ada with maths, ada with art, bo with art. Deleting ada removes two and
// leaves one; deleting art then removes the last, so the cascade is tested from both sides.
TEST_F(SchemaSQLDatabase, LinkRowsGoWithEitherSide)
{
    const SQLiteValue ada = insert(QStringLiteral("Students"));
    const SQLiteValue bo = insert(QStringLiteral("Students"));
    const SQLiteValue maths = insert(QStringLiteral("Subjects"));
    const SQLiteValue art = insert(QStringLiteral("Subjects"));
    const QString link = QStringLiteral("INSERT INTO \"link_Students_subjects\" (\"Student\", \"Subject\") VALUES (?, ?)");
    connection->execute(link, {ada, maths});
    connection->execute(link, {ada, art});
    connection->execute(link, {bo, art});
    EXPECT_THROW(connection->execute(link, {bo, art}), BrevastolError); // the pair is the key

    remove(QStringLiteral("Students"), ada);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"link_Students_subjects\"")), 1);
    remove(QStringLiteral("Subjects"), art);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"link_Students_subjects\"")), 0);
}

TEST_F(SchemaSQLDatabase, RequiredAndUniqueColumnsAreEnforced)
{
    const SQLiteValue customer = insert(QStringLiteral("Customers"), {QStringLiteral("name")}, {SQLiteValue::text(QStringLiteral("Ada"))});
    // The row has no "name", which is required in Customers.
    EXPECT_THROW(insert(QStringLiteral("Customers")), BrevastolError);
    insert(QStringLiteral("Invoices"), {QStringLiteral("code"), QStringLiteral("customer")}, {SQLiteValue::text(QStringLiteral("A-1")), customer});
    // Repeats the code A-1 with a valid customer, so only the UNIQUE constraint can refuse it. The
    // last insert uses the unused code A-2 for the same reason, leaving the unknown customer id as
    // the only cause of failure.
    EXPECT_THROW(insert(QStringLiteral("Invoices"), {QStringLiteral("code"), QStringLiteral("customer")},
                        {SQLiteValue::text(QStringLiteral("A-1")), customer}),
                 BrevastolError);
    // A key pointing nowhere is refused too.
    EXPECT_THROW(insert(QStringLiteral("Invoices"), {QStringLiteral("code"), QStringLiteral("customer")},
                        {SQLiteValue::text(QStringLiteral("A-2")), UUIDStorage::value(QUuid::createUuid())}),
                 BrevastolError);
}
