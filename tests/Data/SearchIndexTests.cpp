/*
 * Tests the SQLite full-text index that lets a person search a table's text fields. The first
 * tests need no database: they ask SearchIndex which tables and fields qualify, what SQL it
 * builds, and how typed text becomes a MATCH expression. The others share a fixture holding a
 * database file with the sample tables but no index. They change rows, triggers or the schema,
 * call SearchIndex::synchronise, and inspect the index through its entries and sqlite_schema. Rows
 * written before that call reach the index by filling, later ones by triggers, so the order of
 * writes and calls decides what a test proves.
 */
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/Queries/SearchIndex.h"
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

namespace {

// The id is derived from the name, so two fields of the same name get the same id, even in
// different tables.
Field field(const QString &name, FieldType type = FieldType::text)
{
    Field f;
    f.id = QStringLiteral("f.") + name;
    f.name = name;
    f.type = type;
    return f;
}

// Searchable unless told otherwise. Pass std::nullopt for a table whose setting was never made,
// which is a different input from false although both count as off.
Table table(const QString &name, const QList<Field> &fields, std::optional<bool> searchable = true)
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    t.fields = fields;
    t.isSearchable = searchable;
    return t;
}

// Authors leaves its search setting absent while Books is switched on, so synchronising this
// schema wants exactly one index, Books_search. The relationship is added last because it refers
// to both tables by name, and it gives Books a managed foreign key that must stay out of the
// index.
Schema library()
{
    Schema schema;
    schema.tables = {table(QStringLiteral("Authors"), {field(QStringLiteral("name"))}, std::nullopt),
                     table(QStringLiteral("Books"), {field(QStringLiteral("title")), field(QStringLiteral("pages"), FieldType::integer),
                                                     field(QStringLiteral("blurb"))})};
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Authors"), QStringLiteral("Books"), QStringLiteral("author"),
                                QStringLiteral("books"), Relationship::DeleteRule::cascade, false);
    return schema;
}

// Returns a reference into schema.tables, so that tests can edit the table in place. Appending to
// schema.tables may move the elements and leave the reference dangling. An unknown name throws,
// which fails the test at once.
Table &tableIn(Schema &schema, const QString &name)
{
    for (Table &t : schema.tables) {
        if (t.name == name)
            return t;
    }
    throw std::runtime_error("no such table in the fixture");
}

} // namespace

TEST(SearchIndex, WhichTablesAndFieldsAreIndexed)
{
    Schema schema = library();
    const Table &books = tableIn(schema, QStringLiteral("Books"));
    QStringList indexed;
    // The order matters as well as the choice: the fields come back in the table's own order, and
    // the generated column lists follow it.
    for (const Field &f : SearchIndex::indexedFields(books))
        indexed.append(f.name);
    // The foreign key is relationship-managed, the page count is not text.
    EXPECT_EQ(indexed, (QStringList{QStringLiteral("title"), QStringLiteral("blurb")}));
    EXPECT_TRUE(SearchIndex::isSearchable(books));

    const Table &authors = tableIn(schema, QStringLiteral("Authors"));
    EXPECT_TRUE(SearchIndex::isIndexable(authors));
    EXPECT_FALSE(SearchIndex::isSearchable(authors)); // absent counts as off
    EXPECT_FALSE(SearchIndex::isSearchable(table(QStringLiteral("A"), {field(QStringLiteral("a"))}, false)));

    // No text of its own: nothing to index even when switched on.
    Table numbers = table(QStringLiteral("Numbers"), {field(QStringLiteral("n"), FieldType::integer)});
    // This field is text, so only its being managed by a relationship can exclude it. Together
    // with the integer field it covers both reasons for leaving a field out.
    Field managedText = field(QStringLiteral("ref"));
    managedText.managedByRelationship = QStringLiteral("r");
    numbers.fields.append(managedText);
    EXPECT_FALSE(SearchIndex::isIndexable(numbers));
    EXPECT_FALSE(SearchIndex::isSearchable(numbers));

    // The label field alone would qualify, so the refusal must come from the table itself being
    // managed by a relationship.
    Table link = table(QStringLiteral("link_A_b"), {field(QStringLiteral("label"))});
    link.managedByRelationship = QStringLiteral("A.b");
    EXPECT_FALSE(SearchIndex::isIndexable(link));
    EXPECT_FALSE(SearchIndex::isSearchable(link));

    EXPECT_EQ(SearchIndex::tableName(QStringLiteral("Books")), QStringLiteral("Books_search"));
}

TEST(SearchIndex, Statements)
{
    Schema schema = library();
    const Table &books = tableIn(schema, QStringLiteral("Books"));
    // The recordId column is UNINDEXED: it can be read back to find the source row, but its
    // content is not matched by a search. The tokenizer option strips accents, which a later test
    // relies on when it finds Highbury by typing HIGHBÜRY.
    EXPECT_EQ(SearchIndex::createStatement(books), QStringLiteral(R"(CREATE VIRTUAL TABLE "Books_search" USING fts5(
    "recordId" UNINDEXED, "title", "blurb",
    tokenize = 'unicode61 remove_diacritics 2'
))"));
    // The update trigger removes the old entry and then inserts a new one. The delete has to come
    // first: the id normally stays the same, so the other order would remove the entry just
    // written.
    EXPECT_EQ(SearchIndex::triggerStatements(books), (QStringList{
                                                         QStringLiteral(R"(CREATE TRIGGER "Books_search_insert"
AFTER INSERT ON "Books" BEGIN
    INSERT INTO "Books_search" ("recordId", "title", "blurb") VALUES (new."id", new."title", new."blurb");
END)"),
                                                         QStringLiteral(R"(CREATE TRIGGER "Books_search_delete"
AFTER DELETE ON "Books" BEGIN
    DELETE FROM "Books_search" WHERE "recordId" = old."id";
END)"),
                                                         QStringLiteral(R"(CREATE TRIGGER "Books_search_update"
AFTER UPDATE ON "Books" BEGIN
    DELETE FROM "Books_search" WHERE "recordId" = old."id";
    INSERT INTO "Books_search" ("recordId", "title", "blurb") VALUES (new."id", new."title", new."blurb");
END)"),
                                                     }));

    // Identifiers are quoted after the suffix is added. My "Notes" first becomes My
    // "Notes"_search, then each inner quote is doubled and the whole is wrapped, giving "My
    // ""Notes""_search". The suffix therefore sits inside the outer quotes.
    const Table odd = table(QStringLiteral("My \"Notes\""), {field(QStringLiteral("a\"b"))});
    EXPECT_TRUE(SearchIndex::createStatement(odd).startsWith(
        QStringLiteral(R"(CREATE VIRTUAL TABLE "My ""Notes""_search" USING fts5(
    "recordId" UNINDEXED, "a""b",)")));
    EXPECT_TRUE(SearchIndex::triggerStatements(odd)[0].startsWith(QStringLiteral(R"(CREATE TRIGGER "My ""Notes""_search_insert"
AFTER INSERT ON "My ""Notes""" BEGIN)")));
}

TEST(SearchIndex, MatchExpressions)
{
    // Input without a letter or digit yields std::nullopt instead of an empty expression, so
    // callers can skip the query. Otherwise every word is quoted, which turns AND, OR and NOT into
    // ordinary words, and the last one gets a star as a prefix search. In the case with operators
    // the trailing ( ) * ^ vanish, so the star lands on "NOT", the last word that remains.
    // Whitespace includes the no-break and em spaces, and a letter outside the Basic Multilingual
    // Plane must survive although it takes two UTF-16 units.
    const struct {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("   \n\t "), std::nullopt},
        {QStringLiteral("?! ... ,;"), std::nullopt},
        {QStringLiteral("\"\""), std::nullopt},
        {QStringLiteral("smith"), QStringLiteral("\"smith\"*")},
        {QStringLiteral("  anna\nsmith  "), QStringLiteral("\"anna\" \"smith\"*")},
        {QStringLiteral("o'neil"), QStringLiteral("\"oneil\"*")},
        {QStringLiteral("Müller straße"), QStringLiteral("\"Müller\" \"straße\"*")},
        {QStringLiteral("x-ray under_score 42"), QStringLiteral("\"x-ray\" \"under_score\" \"42\"*")},
        {QStringLiteral("\"quoted\" AND OR NOT ( ) * ^"), QStringLiteral("\"quoted\" \"AND\" \"OR\" \"NOT\"*")},
        {QStringLiteral("東京 Ελλάδα"), QStringLiteral("\"東京\" \"Ελλάδα\"*")},
        {QStringLiteral("a\u00A0b\u2003c"), QStringLiteral("\"a\" \"b\" \"c\"*")},
        {QStringLiteral("𝒜bc"), QStringLiteral("\"𝒜bc\"*")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchIndex::matchExpression(c.text), c.expected) << c.text.toStdString();
}

// Gives each test a fresh database in its own temporary folder. The helpers write source rows,
// search the index as a person would, and count or list what SQLite holds, so tests can compare
// the source tables with the index.
class SearchIndexDatabase : public ::testing::Test {
protected:
    // Creates the tables of the schema but not the search index. Tests call
    // SearchIndex::synchronise themselves, so they can put rows or conflicting objects in place
    // beforehand.
    void SetUp() override
    {
        schema = library();
        connection = std::make_unique<SQLiteConnection>(folder.filePath(QStringLiteral("library.sqlite")));
        for (const QString &statement : SchemaSQL::createEverything(schema))
            connection->execute(statement);
    }

    // A null QString for the blurb is stored as SQL NULL, while an empty but non-null one would be
    // stored as empty text. The returned id is the very value bound to the row, so it can be
    // compared directly with recordId in the index.
    SQLiteValue addBook(const QString &title, const QString &blurb = QString())
    {
        const SQLiteValue id = UUIDStorage::value(QUuid::createUuid());
        connection->execute(QStringLiteral("INSERT INTO \"Books\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"title\", \"blurb\") "
                                           "VALUES (?, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', 1, ?, ?)"),
                            {id, SQLiteValue::text(title), blurb.isNull() ? SQLiteValue::null() : SQLiteValue::text(blurb)});
        return id;
    }

    // The ids of the books a person's search text finds, best first.
    QList<SQLiteValue> search(const QString &text)
    {
        // Text without a usable word has no expression, and the query is then not run at all.
        // Otherwise the expression is bound as a parameter. bm25 gives better matches smaller
        // numbers, so plain ascending order puts the best first.
        const auto expression = SearchIndex::matchExpression(text);
        if (!expression)
            return {};
        QList<SQLiteValue> found;
        for (const SQLiteRow &row : connection->query(
                 QStringLiteral("SELECT \"recordId\" FROM \"Books_search\" WHERE \"Books_search\" MATCH ? ORDER BY bm25(\"Books_search\")"),
                 {SQLiteValue::text(*expression)}))
            found.append(row.first());
        return found;
    }

    // The statement must yield an integer, because the result is dereferenced without a check.
    // SELECT count(*) meets this even for an empty table.
    qint64 count(const QString &sql, const QList<SQLiteValue> &values = {})
    {
        return *connection->scalar(sql, values).integerValue();
    }

    // One entry means the row is in step with the index, zero that it was missed or removed, and
    // more than one that an old entry was left behind.
    qint64 entriesFor(const SQLiteValue &id)
    {
        return count(QStringLiteral("SELECT count(*) FROM \"Books_search\" WHERE \"recordId\" = ?"), {id});
    }

    // Sorted by name, so that results can be compared with a fixed list whatever order the objects
    // were created in.
    QStringList schemaObjects(const QString &type)
    {
        QStringList names;
        for (const SQLiteRow &row :
             connection->query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = ? ORDER BY name"), {SQLiteValue::text(type)}))
            names.append(row.first().asText());
        return names;
    }

    QStringList triggers() { return schemaObjects(QStringLiteral("trigger")); }

    // Listed in the alphabetical order in which schemaObjects returns them. Changing the order
    // here would break the comparisons.
    const QStringList bookTriggers{QStringLiteral("Books_search_delete"), QStringLiteral("Books_search_insert"),
                                   QStringLiteral("Books_search_update")};

    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes before the folder that contains its database file.
    test::TemporaryFolder folder;
    Schema schema;
    std::unique_ptr<SQLiteConnection> connection;
};

TEST_F(SearchIndexDatabase, TriggersKeepTheIndexInStep)
{
    // Run while Books is still empty, so every entry checked below was made by the triggers and
    // not by filling.
    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(SearchIndex::existingIndexTables(*connection), QStringList{QStringLiteral("Books_search")});
    EXPECT_EQ(triggers(), bookTriggers);

    const SQLiteValue dune = addBook(QStringLiteral("Dune"), QStringLiteral("Spice and sand worms on Arrakis"));
    const SQLiteValue emma = addBook(QStringLiteral("Emma"), QStringLiteral("Matchmaking in Highbury"));
    EXPECT_EQ(search(QStringLiteral("arrak")), QList<SQLiteValue>{dune});   // the last word is a prefix
    // The expression is "sand" "arrak"*: sand must occur as a whole word, and arrak may be the
    // start of Arrakis. With the words swapped, arrak has to be a whole word and nothing matches.
    EXPECT_EQ(search(QStringLiteral("sand arrak")), QList<SQLiteValue>{dune});
    EXPECT_TRUE(search(QStringLiteral("arrak sand")).isEmpty());             // but only the last one
    EXPECT_TRUE(search(QStringLiteral("spice highbury")).isEmpty());         // every word must occur
    EXPECT_EQ(search(QStringLiteral("HIGHBÜRY")), QList<SQLiteValue>{emma}); // case and accents do not matter
    EXPECT_TRUE(search(QStringLiteral("?!")).isEmpty());
    EXPECT_EQ(entriesFor(dune), 1);

    connection->execute(QStringLiteral("UPDATE \"Books\" SET \"title\" = 'Dune Messiah' WHERE \"id\" = ?"), {dune});
    EXPECT_EQ(search(QStringLiteral("messiah")), QList<SQLiteValue>{dune});
    // An update of a column the index does not hold still leaves one entry.
    connection->execute(QStringLiteral("UPDATE \"Books\" SET \"pages\" = 412 WHERE \"id\" = ?"), {dune});
    // The update trigger names no columns, so it fires for pages too. It deletes and reinserts the
    // entry, and a missing delete would show here as a count of 2.
    EXPECT_EQ(entriesFor(dune), 1);

    connection->execute(QStringLiteral("DELETE FROM \"Books\" WHERE \"id\" = ?"), {dune});
    EXPECT_EQ(entriesFor(dune), 0);
    EXPECT_TRUE(search(QStringLiteral("messiah")).isEmpty());
    // Only the entry for Emma remains, so the delete trigger removed one row's entry and not more.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Books_search\"")), 1);
}

TEST_F(SearchIndexDatabase, ExistingRowsAreFilledIn)
{
    // Both books are added before any trigger exists, so only the filling done by synchronise can
    // bring them into the index.
    const SQLiteValue before = addBook(QStringLiteral("Walden"), QStringLiteral("Life in the woods"));
    addBook(QStringLiteral("Untitled")); // a NULL blurb is fine
    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(search(QStringLiteral("wood")), QList<SQLiteValue>{before});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Books_search\"")), 2);
}

TEST_F(SearchIndexDatabase, ACurrentIndexIsLeftAlone)
{
    SearchIndex::synchronise(schema, *connection);
    const SQLiteValue book = addBook(QStringLiteral("Ulysses"));
    // An entry the triggers would never make: still there afterwards means nothing was rebuilt.
    connection->execute(QStringLiteral("INSERT INTO \"Books_search\" (\"recordId\", \"title\") VALUES (x'00', 'marker')"));
    SearchIndex::synchronise(schema, *connection);
    // The two entries are the book and the marker. A rebuild would refill from Books alone and
    // leave 1.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Books_search\"")), 2);
    EXPECT_EQ(entriesFor(book), 1);
}

// SQLite keeps the text of a CREATE statement much as it was written. Synchronising compares that
// text with the statement it would generate, so the comparison has to ignore differences in
// whitespace or it would rebuild a good index.
TEST_F(SearchIndexDatabase, SpacingDoesNotMakeAStatementDifferent)
{
    const Table &books = tableIn(schema, QStringLiteral("Books"));
    QString respaced = SearchIndex::createStatement(books);
    // Changes both the indentation and the breaks after commas, leaving every token as it was.
    respaced.replace(QStringLiteral("\n    "), QStringLiteral("\n\t  ")).replace(QStringLiteral(", "), QStringLiteral(",\n  "));
    connection->execute(respaced);
    for (const QString &trigger : SearchIndex::triggerStatements(books))
        connection->execute(QString(trigger).replace(QLatin1Char('\n'), QStringLiteral("\n\n")));
    connection->execute(QStringLiteral("INSERT INTO \"Books_search\" (\"recordId\", \"title\") VALUES (x'00', 'marker')"));

    SearchIndex::synchronise(schema, *connection);
    // The marker has no row in Books, so it survives only if the respaced table and triggers were
    // all accepted as current.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Books_search\" WHERE \"title\" = 'marker'")), 1);
}

// A new text field changes the wanted CREATE statement, so the index table has to be made anew,
// filled from the source rows and given new triggers.
TEST_F(SearchIndexDatabase, AddedTextFieldRebuildsAndRefills)
{
    SearchIndex::synchronise(schema, *connection);
    const SQLiteValue book = addBook(QStringLiteral("Moby Dick"));
    connection->execute(QStringLiteral("ALTER TABLE \"Books\" ADD COLUMN \"subtitle\" TEXT"));
    // Written while the old triggers still run, so only a refill brings it into the index.
    connection->execute(QStringLiteral("UPDATE \"Books\" SET \"subtitle\" = 'The Whale' WHERE \"id\" = ?"), {book});
    // The schema is changed only after the column exists in the database, because filling the new
    // index reads that column from Books.
    tableIn(schema, QStringLiteral("Books")).fields.append(field(QStringLiteral("subtitle")));

    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(search(QStringLiteral("whale")), QList<SQLiteValue>{book});
    // A refill that kept the earlier entries would leave two for this book.
    EXPECT_EQ(entriesFor(book), 1);
    EXPECT_EQ(triggers(), bookTriggers);
    // The trigger names alone would not show this: a trigger kept from before has the right name
    // but would leave the subtitle of later books out of the index.
    EXPECT_TRUE(connection->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Books_search_insert'"))
                    .asText()
                    .contains(QStringLiteral("new.\"subtitle\"")));
}

// Both synchronisations are needed: the first creates the index, and the second sees that no
// searchable table wants it any more.
TEST_F(SearchIndexDatabase, SwitchingOffDropsTheIndexAndItsTriggers)
{
    SearchIndex::synchronise(schema, *connection);
    tableIn(schema, QStringLiteral("Books")).isSearchable = false;
    SearchIndex::synchronise(schema, *connection);
    EXPECT_TRUE(SearchIndex::existingIndexTables(*connection).isEmpty());
    EXPECT_TRUE(triggers().isEmpty());
    // FTS5 stores its data in several ordinary tables beside the virtual one. Comparing the full
    // list shows that these went as well.
    EXPECT_EQ(schemaObjects(QStringLiteral("table")), (QStringList{QStringLiteral("Authors"), QStringLiteral("Books")}));
    // The source rows are untouched and can still be written.
    addBook(QStringLiteral("Still here"));
    // The insert above would have failed if an insert trigger had been left on Books, since it
    // would write to an index table that no longer exists.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Books\"")), 1);
}

// Dropping a table in SQLite drops its triggers, but the index is a table of its own and stays.
// Its definition still looks current, so the missing triggers must be enough to make synchronise
// refill it.
TEST_F(SearchIndexDatabase, RebuiltSourceTableGetsItsTriggersBack)
{
    SearchIndex::synchronise(schema, *connection);
    const SQLiteValue before = addBook(QStringLiteral("Beloved"));

    // A rebuild as a migration does it: the new table under another name, rows copied,
    // the old one dropped (its triggers with it), the new one renamed.
    const Table &books = tableIn(schema, QStringLiteral("Books"));
    connection->execute(SchemaSQL::createTable(books, schema, QStringLiteral("Books_rebuild")));
    // SELECT * copies by position, which works because both tables are created from the same
    // definition and so have their columns in the same order.
    connection->execute(QStringLiteral("INSERT INTO \"Books_rebuild\" SELECT * FROM \"Books\""));
    connection->execute(QStringLiteral("DROP TABLE \"Books\""));
    connection->execute(QStringLiteral("ALTER TABLE \"Books_rebuild\" RENAME TO \"Books\""));
    EXPECT_TRUE(triggers().isEmpty());
    const SQLiteValue during = addBook(QStringLiteral("Jazz")); // missed by the index for now
    connection->execute(QStringLiteral("DELETE FROM \"Books\" WHERE \"id\" = ?"), {before});
    EXPECT_EQ(entriesFor(before), 1); // stale

    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(triggers(), bookTriggers);
    // Merely adding missing rows would not do: the entry of a deleted book has to go as well, so
    // the old contents cannot be kept.
    EXPECT_EQ(entriesFor(before), 0);
    EXPECT_EQ(search(QStringLiteral("jazz")), QList<SQLiteValue>{during});
    // Added after the last synchronisation, so finding it proves that the restored insert trigger
    // works.
    const SQLiteValue after = addBook(QStringLiteral("Paradise"));
    EXPECT_EQ(search(QStringLiteral("paradise")), QList<SQLiteValue>{after});
}

// One trigger is missing and another has the expected name but a body that indexes nothing.
// Checking names alone would accept the second, so the trigger text has to be compared.
TEST_F(SearchIndexDatabase, AChangedOrMissingTriggerIsReplaced)
{
    SearchIndex::synchronise(schema, *connection);
    connection->execute(QStringLiteral("DROP TRIGGER \"Books_search_update\""));
    connection->execute(QStringLiteral("DROP TRIGGER \"Books_search_insert\""));
    connection->execute(QStringLiteral("CREATE TRIGGER \"Books_search_insert\" AFTER INSERT ON \"Books\" BEGIN SELECT 1; END"));
    const SQLiteValue book = addBook(QStringLiteral("Orlando"));
    EXPECT_EQ(entriesFor(book), 0);

    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(triggers(), bookTriggers);
    // The book was added while the insert trigger did nothing, so replacing the triggers has to be
    // followed by a refill.
    EXPECT_EQ(entriesFor(book), 1);
    // Exercises the update trigger, which had been dropped altogether.
    connection->execute(QStringLiteral("UPDATE \"Books\" SET \"title\" = 'Orlando Furioso' WHERE \"id\" = ?"), {book});
    EXPECT_EQ(search(QStringLiteral("furios")), QList<SQLiteValue>{book});
}

TEST_F(SearchIndexDatabase, OrdinaryTablesNamedLikeIndexesAreNeverDropped)
{
    // One in the data model, one left over outside it: neither is a full-text table.
    schema.tables.append(table(QStringLiteral("Job_search"), {field(QStringLiteral("role"))}, false));
    connection->execute(SchemaSQL::createTable(schema.tables.last(), schema));
    connection->execute(QStringLiteral("INSERT INTO \"Job_search\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"role\") "
                                       "VALUES (x'01', 'a', 'b', 1, 'welder')"));
    // Suffix matching ignores case, so this table looks like an index by name. Only its not being
    // a full-text table protects it.
    connection->execute(QStringLiteral("CREATE TABLE \"Leftover_SEARCH\" (x)"));
    connection->execute(QStringLiteral("INSERT INTO \"Leftover_SEARCH\" VALUES (1)"));
    // A full-text table no searchable table wants is dropped, whatever the case of its suffix.
    connection->execute(QStringLiteral("CREATE VIRTUAL TABLE \"Gone_Search\" USING fts5(\"recordId\" UNINDEXED, \"x\")"));
    // This trigger sits on Authors, so dropping the Gone_Search table does not remove it. It needs
    // a drop of its own, and its name differs in case from the table's.
    connection->execute(QStringLiteral("CREATE TRIGGER \"Gone_search_insert\" AFTER INSERT ON \"Authors\" BEGIN SELECT 1; END"));

    EXPECT_EQ(SearchIndex::existingIndexTables(*connection), QStringList{QStringLiteral("Gone_Search")});
    SearchIndex::synchronise(schema, *connection);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Job_search\"")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Leftover_SEARCH\"")), 1);
    // One call does both jobs: it drops the index nobody wants and creates the one for Books.
    EXPECT_EQ(SearchIndex::existingIndexTables(*connection), QStringList{QStringLiteral("Books_search")});
    EXPECT_EQ(triggers(), bookTriggers);
}

// The index for Books needs the name Books_search. When an ordinary table holds it, synchronise
// must report an error and leave that table and its rows alone.
TEST_F(SearchIndexDatabase, AnIndexNameTakenByATableIsRefused)
{
    // The format is compared with its placeholders still in place. The names are returned
    // separately as arguments, so the sentence can be translated.
    const QString sentence = QStringLiteral("The search index of “%@” cannot be created, because a table called “%@” already exists. Rename that table.");
    // Returns the arguments of the error, or an empty list when nothing was thrown, which then
    // fails the comparison with the expected names. The lambda captures by reference and so uses
    // whatever schema holds at the time of the call.
    const auto refusal = [&]() -> QStringList {
        try {
            SearchIndex::synchronise(schema, *connection);
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(), sentence);
            return error.arguments();
        }
        return {};
    };

    // A table of the data model that carries the index's name (case aside, as SQLite compares).
    Schema clash = schema;
    clash.tables.append(table(QStringLiteral("books_SEARCH"), {field(QStringLiteral("shelf"))}, false));
    connection->execute(SchemaSQL::createTable(clash.tables.last(), clash));
    connection->execute(QStringLiteral("INSERT INTO \"books_SEARCH\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"shelf\") "
                                       "VALUES (x'01', 'a', 'b', 1, 'top')"));
    // Puts the schema with the extra table into the fixture and keeps the plain one in clash,
    // ready to be swapped back for the second half.
    std::swap(schema, clash);
    // The arguments give the searchable table and the index name it wants, Books_search, not the
    // spelling books_SEARCH used by the table in the way.
    EXPECT_EQ(refusal(), (QStringList{QStringLiteral("Books"), QStringLiteral("Books_search")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"books_SEARCH\"")), 1);
    // The refusal must leave no triggers behind, because they would write to a table that is not
    // an index.
    EXPECT_TRUE(triggers().isEmpty());

    // A table outside the data model under that name is not ours to drop either.
    std::swap(schema, clash);
    EXPECT_EQ(refusal(), (QStringList{QStringLiteral("Books"), QStringLiteral("Books_search")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"books_SEARCH\"")), 1);
}

TEST_F(SearchIndexDatabase, FailuresCarryTheStatement)
{
    SearchIndex::synchronise(schema, *connection);
    Table missing = table(QStringLiteral("Nowhere"), {field(QStringLiteral("a"))});
    try {
        SearchIndex::fill(missing, *connection);
        // FAIL returns from the test and, by default, does not throw, so the handler below cannot
        // swallow it.
        FAIL() << "filled an index table that does not exist";
    } catch (const BrevastolError &error) {
        // An assertion, because the next line dereferences the detail.
        ASSERT_TRUE(error.technicalDetail().has_value());
        EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral("INSERT INTO \"Nowhere_search\""))) << error.technicalDetail()->toStdString();
    }

    // A searchable table whose source table is missing: the index is created, filling it fails.
    schema.tables.append(missing);
    EXPECT_THROW(SearchIndex::synchronise(schema, *connection), BrevastolError);
}

// Names the full-text engine keeps for itself, or that the index already uses, are
// ordinary field names to a person; each works in a searchable table.
TEST_F(SearchIndexDatabase, FieldsNamedLikeTheIndexsOwnColumnsAreIndexed)
{
    // Each case is a set of field names for one Notes table. FTS5 refuses columns called rank or
    // rowid, and recordId and the index table's own name are already in use, so such fields get
    // another column name in the index: rank becomes rank_1, as the last check of this test shows.
    // The case with rank, rank_1 and rank_1_ makes sure that a replacement name does not collide
    // with a real field.
    const struct {
        const char *what;
        QStringList fields;
    } cases[] = {
        {"rank", {QStringLiteral("rank")}},
        {"rowid", {QStringLiteral("rowid")}},
        {"recordId", {QStringLiteral("recordId")}},
        {"the index table's name", {QStringLiteral("Notes_search")}},
        {"other cases", {QStringLiteral("RANK"), QStringLiteral("RowId"), QStringLiteral("recordid"), QStringLiteral("notes_SEARCH")}},
        {"beside a field with the would-be column name", {QStringLiteral("rank"), QStringLiteral("rank_1"), QStringLiteral("rank_1_")}},
        {"with ordinary fields", {QStringLiteral("title"), QStringLiteral("rank"), QStringLiteral("oid"), QStringLiteral("_rowid_")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Field> fields;
        for (const QString &name : c.fields)
            fields.append(field(name));
        // A copy, so the fixture's schema never contains Notes. Synchronising with the original at
        // the end of the round then removes the Notes index.
        Schema notes = schema;
        notes.tables.append(table(QStringLiteral("Notes"), fields));
        connection->execute(SchemaSQL::createTable(notes.tables.last(), notes));
        const SQLiteValue before = UUIDStorage::value(QUuid::createUuid());
        // Writes the word followed by the field's position into each field, for example early0 and
        // early1. A hit therefore tells which field was indexed. With fewer than ten fields no
        // such word is the beginning of another, so the prefix search cannot mix them up.
        const auto insertNote = [&](const SQLiteValue &id, const QString &word) {
            QStringList columns{QStringLiteral("\"id\", \"createdAt\", \"modifiedAt\", \"revision\"")};
            QStringList values{QStringLiteral("?, 'a', 'b', 1")};
            QList<SQLiteValue> bound{id};
            for (qsizetype i = 0; i < c.fields.size(); ++i) {
                columns.append(quoteIdentifier(c.fields[i]));
                values.append(QStringLiteral("?"));
                bound.append(SQLiteValue::text(word + QString::number(i)));
            }
            connection->execute(QStringLiteral("INSERT INTO \"Notes\" (") + columns.join(QStringLiteral(", "))
                                    + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                bound);
        };
        // Inserted before the index exists, so the early words test filling. The late words,
        // inserted after synchronising, test the insert trigger.
        insertNote(before, QStringLiteral("early"));

        ASSERT_NO_THROW(SearchIndex::synchronise(notes, *connection));
        const SQLiteValue after = UUIDStorage::value(QUuid::createUuid());
        insertNote(after, QStringLiteral("late"));
        // Queries the index table directly. The expression is dereferenced without a check, so the
        // text must contain a word. Ordering by rank uses the FTS5 column of that name, which
        // still works when a field is called rank because that field is stored under another
        // column name.
        const auto found = [&](const QString &text) {
            QList<SQLiteValue> ids;
            for (const SQLiteRow &row : connection->query(
                     QStringLiteral("SELECT \"recordId\" FROM \"Notes_search\" WHERE \"Notes_search\" MATCH ? ORDER BY rank"),
                     {SQLiteValue::text(*SearchIndex::matchExpression(text))}))
                ids.append(row.first());
            return ids;
        };
        // The application's own search joins the table, whose field may bear the index's name.
        const auto searched = [&](const QString &text) {
            const QueryCompiler::Compiled search = QueryCompiler::compile(
                Query(QStringLiteral("Notes")).searching(text), notes, QueryCompiler::Selection::records(QStringLiteral("\"Notes\".\"id\"")));
            QList<SQLiteValue> ids;
            for (const SQLiteRow &row : connection->query(search.sql, search.bindings))
                ids.append(row.first());
            return ids;
        };
        // Every field is searchable, the one with the reserved name included: filled and kept in step.
        for (qsizetype i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(found(QStringLiteral("early") + QString::number(i)), QList<SQLiteValue>{before}) << i;
            EXPECT_EQ(found(QStringLiteral("late") + QString::number(i)), QList<SQLiteValue>{after}) << i;
            EXPECT_EQ(searched(QStringLiteral("early") + QString::number(i)), QList<SQLiteValue>{before}) << i;
            EXPECT_EQ(searched(QStringLiteral("late") + QString::number(i)), QList<SQLiteValue>{after}) << i;
        }
        // Changes only the last field, so the update trigger must map that field to its index
        // column. The earlier fields keep their words.
        connection->execute(QStringLiteral("UPDATE \"Notes\" SET ") + quoteIdentifier(c.fields.last())
                                + QStringLiteral(" = 'changed' WHERE \"id\" = ?"),
                            {after});
        EXPECT_EQ(found(QStringLiteral("changed")), QList<SQLiteValue>{after});
        EXPECT_EQ(searched(QStringLiteral("changed")), QList<SQLiteValue>{after});
        // A second synchronisation finds the index current.
        connection->execute(QStringLiteral("INSERT INTO \"Notes_search\" (\"recordId\") VALUES (x'00')"));
        SearchIndex::synchronise(notes, *connection);
        // The three entries are the early note, the late note and the marker. A rebuild would have
        // left 2.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"Notes_search\"")), 3);

        // The next case creates Notes again with other fields, so the table must go first.
        // Synchronising with a schema that lacks Notes then drops its index.
        connection->execute(QStringLiteral("DROP TABLE \"Notes\""));
        SearchIndex::synchronise(schema, *connection);
    }
    // An ordinary field name keeps its own column, as before.
    EXPECT_TRUE(SearchIndex::createStatement(table(QStringLiteral("Notes"), {field(QStringLiteral("rank")), field(QStringLiteral("title"))}))
                    .contains(QStringLiteral("\"recordId\" UNINDEXED, \"rank_1\", \"title\",")));
}
