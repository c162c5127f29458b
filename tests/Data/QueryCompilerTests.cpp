/*
 * Checks the compiler that turns a Query and a Selection into SQLite text with a list of bound
 * values. One table of cases feeds two tests: the first compares text and bindings exactly, the
 * second runs the same queries on a real database, so a case added to the table is covered by
 * both. The remaining tests cover the column list for records, the quoting of names, the wording
 * of refusals and the lookup of a field by its path. All names come from the shop data model,
 * except where a test builds a small schema of its own.
 */
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/RecordReference.h"
#include "ShopDatabase.h"
#include "Support/BrevastolError.h"

#include <QDate>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Selection = QueryCompiler::Selection;

// The column list expected for whole records of "Order": the four system columns, then the table's
// own fields, then the reference column. The field "receipt" is missing because it holds file
// content. Column order matters, since the cases compare the SQL text exactly.
const QString orderColumns = QStringLiteral(
    R"("Order"."id", "Order"."createdAt", "Order"."modifiedAt", "Order"."revision", "Order"."number", )"
    R"("Order"."total", "Order"."placedAt", "Order"."note", "Order"."customerId")");
// The alias carries the number of the join within its query, so this text fits where the customer
// is the first relationship followed.
const QString customerJoin = QStringLiteral(R"(LEFT JOIN "Customer" AS "join1" ON "join1"."id" = "Order"."customerId")");
// SQLite has no escape character for LIKE unless the statement names one. Without this clause the
// backslashes in the bound patterns would be matched as ordinary text.
const QString likeEscape = QStringLiteral(R"( LIKE ? ESCAPE '\')");

// Without a third argument the value is an invalid QVariant, which the compiler treats as nothing;
// "is not empty" on customer.city is built this way.
QueryCondition where(const QString &path, QueryOperator operation, QVariant value = QVariant())
{
    return QueryCondition::comparison(path, operation, std::move(value));
}

// Leaves the value out of the call altogether, to cover the two-argument form of comparison as
// well.
QueryCondition whereNothing(const QString &path, QueryOperator operation)
{
    return QueryCondition::comparison(path, operation);
}

Query orders() { return Query(QStringLiteral("Order")); }

// A fixed id, so the expected bindings can be written down. The cases reach it through a record, a
// reference and plain text, and all three have to bind the same blob.
const QUuid someId = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));

// A query, what to select from it, and the exact result expected. The members are filled by
// position, so their order here must match the entries in cases().
struct Case {
    // Shown with a failure through SCOPED_TRACE, as the loops give no other hint which entry went
    // wrong.
    const char *name;
    Query query;
    // Decides more than the column list: a count or a single aggregate drops the orders, the limit
    // and the offset of the query, while a grouped selection brings its own GROUP BY and ORDER BY.
    Selection selection;
    QString sql;
    // In the order of the question marks in the SQL, which need not be the order of the calls. A
    // search text comes first because MATCH opens the WHERE clause: searching "rush deliv" with
    // number > 10 binds the search text and then 10.
    QList<SQLiteValue> bindings;
};

// The tail has to start with its own space, since nothing is put between the table name and the
// tail. An empty tail gives the plain SELECT.
QString recordsOf(const QString &tail) { return QStringLiteral("SELECT ") + orderColumns + QStringLiteral(" FROM \"Order\"") + tail; }

// In SQL a comparison with null is never true, so the negated operators need a branch of their
// own: number not equal to 7 becomes "number" IS NULL OR "number" <> ?, or rows without a number
// would vanish from the result. Equals and not equals with nothing become IS NULL and IS NOT NULL
// and bind no value, whereas greater than nothing keeps its question mark, binds null and so
// matches no row. Is empty also accepts '' on a text field, but on a number tests for null alone.
QList<Case> cases()
{
    // Bound as "Ann" by equals and as "%Ann%" by contains.
    const auto ann = QVariant(QStringLiteral("Ann"));
    // Has no field values, as a comparison with a record uses its id.
    const auto record = std::make_shared<BrevastolRecord>(QStringLiteral("Customer"), someId, QHash<QString, SQLiteValue>{}, false);
    // Bindings are given in stored form. The amount 12.5 is bound as 1250, true as 1, the date
    // field as 1990-05-17, and a point in time with milliseconds and Z. In LIKE patterns the
    // backslash is escaped before % and _, because the other way round would double the
    // backslashes just added: 50%_off becomes 50\%\_off and then gets a % at each end for
    // contains. A search quotes each word and puts a * after the last, so "deliv" also finds
    // longer words. A search text without any word compiles to WHERE 0, which finds nothing.
    // SQLite accepts OFFSET only after LIMIT, hence LIMIT -1 for an offset alone.
    return {
        {"join through a to-one step", orders().adding(where(QStringLiteral("customer.name"), QueryOperator::equals, ann)),
         Selection::records(), recordsOf(QStringLiteral(" ") + customerJoin + QStringLiteral(R"( WHERE "join1"."name" = ?)")),
         {text(QStringLiteral("Ann"))}},
        {"equals nothing", orders().adding(whereNothing(QStringLiteral("note"), QueryOperator::equals)), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."note" IS NULL)")), {}},
        {"equals the null object", orders().adding(where(QStringLiteral("note"), QueryOperator::equals, QVariant::fromValue(nullptr))),
         Selection::records(), recordsOf(QStringLiteral(R"( WHERE "Order"."note" IS NULL)")), {}},
        {"not equals a value", orders().adding(where(QStringLiteral("number"), QueryOperator::notEquals, 7)), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE ("Order"."number" IS NULL OR "Order"."number" <> ?))")), {integer(7)}},
        {"not equals nothing", orders().adding(whereNothing(QStringLiteral("number"), QueryOperator::notEquals)),
         Selection::records(), recordsOf(QStringLiteral(R"( WHERE "Order"."number" IS NOT NULL)")), {}},
        {"greater than nothing binds null",
         orders().adding(whereNothing(QStringLiteral("number"), QueryOperator::greaterThan)), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."number" > ?)")), {SQLiteValue()}},
        {"the four orderings",
         orders()
             .adding(where(QStringLiteral("number"), QueryOperator::greaterThan, 1))
             .adding(where(QStringLiteral("number"), QueryOperator::greaterThanOrEqual, 2))
             .adding(where(QStringLiteral("total"), QueryOperator::lessThan, 3.5))
             .adding(where(QStringLiteral("total"), QueryOperator::lessThanOrEqual, QStringLiteral("4.25"))),
         Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."number" > ? AND "Order"."number" >= ? AND "Order"."total" < ? AND "Order"."total" <= ?)")),
         {integer(1), integer(2), SQLiteValue::real(3.5), SQLiteValue::real(4.25)}},
        {"contains escapes percent and underscore",
         orders().adding(where(QStringLiteral("note"), QueryOperator::contains, QStringLiteral("50%_off"))), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."note")") + likeEscape), {text(QStringLiteral(R"(%50\%\_off%)"))}},
        {"begins with escapes the backslash first",
         orders().adding(where(QStringLiteral("note"), QueryOperator::beginsWith, QStringLiteral(R"(a\b)"))), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."note")") + likeEscape), {text(QStringLiteral(R"(a\\b%)"))}},
        {"matches is a pattern without wildcards",
         orders().adding(where(QStringLiteral("note"), QueryOperator::matches, QStringLiteral("x_y"))), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."note")") + likeEscape), {text(QStringLiteral(R"(x\_y)"))}},
        {"does not match counts null as not matching",
         orders().adding(where(QStringLiteral("note"), QueryOperator::doesNotMatch, QStringLiteral("rush"))), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE ("Order"."note" IS NULL OR "Order"."note" NOT LIKE ? ESCAPE '\'))")),
         {text(QStringLiteral("rush"))}},
        {"contains a number looks for its digits",
         orders().adding(where(QStringLiteral("note"), QueryOperator::contains, 2.5)), Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."note")") + likeEscape), {text(QStringLiteral("%2.5%"))}},
        {"contains the empty text", orders().adding(where(QStringLiteral("note"), QueryOperator::contains, QString(""))),
         Selection::records(), recordsOf(QStringLiteral(R"( WHERE "Order"."note")") + likeEscape), {text(QStringLiteral("%%"))}},
        {"is empty on text and on a number",
         orders()
             .adding(whereNothing(QStringLiteral("note"), QueryOperator::isEmpty))
             .adding(where(QStringLiteral("number"), QueryOperator::isEmpty, QStringLiteral("ignored"))),
         Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE ("Order"."note" IS NULL OR "Order"."note" = '') AND "Order"."number" IS NULL)")), {}},
        {"is not empty on text and on a number",
         orders()
             .adding(whereNothing(QStringLiteral("note"), QueryOperator::isNotEmpty))
             .adding(whereNothing(QStringLiteral("number"), QueryOperator::isNotEmpty)),
         Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE ("Order"."note" IS NOT NULL AND "Order"."note" <> '') AND "Order"."number" IS NOT NULL)")),
         {}},
        {"a record compares by its id blob, a relationship name by its reference column",
         orders().adding(where(QStringLiteral("customer"), QueryOperator::equals, QVariant::fromValue(record))),
         Selection::records(), recordsOf(QStringLiteral(R"( WHERE "Order"."customerId" = ?)")), {idValue(someId)}},
        {"a record reference and an id text compare as the blob too",
         orders()
             .adding(where(QStringLiteral("customerId"), QueryOperator::equals,
                           QVariant::fromValue(RecordReference(QStringLiteral("Customer"), someId))))
             .adding(where(QStringLiteral("customer"), QueryOperator::notEquals, someId.toString(QUuid::WithoutBraces))),
         Selection::records(),
         recordsOf(QStringLiteral(R"( WHERE "Order"."customerId" = ? AND ("Order"."customerId" IS NULL OR "Order"."customerId" <> ?))")),
         {idValue(someId), idValue(someId)}},
        {"values take their stored forms",
         Query(QStringLiteral("Customer"))
             .adding(where(QStringLiteral("born"), QueryOperator::lessThan,
                           QDateTime(QDate(1990, 5, 17), QTime(0, 0), QTimeZone::utc())))
             .adding(where(QStringLiteral("vip"), QueryOperator::equals, true))
             .adding(where(QStringLiteral("credit"), QueryOperator::greaterThan, 12.5))
             .adding(where(QStringLiteral("createdAt"), QueryOperator::greaterThanOrEqual,
                           QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), QTimeZone::utc()))),
         Selection::count(),
         QStringLiteral(R"(SELECT count(*) FROM "Customer" WHERE "Customer"."born" < ? AND "Customer"."vip" = ? AND )"
                        R"("Customer"."credit" > ? AND "Customer"."createdAt" >= ?)"),
         {text(QStringLiteral("1990-05-17")), integer(1), integer(1250), text(QStringLiteral("2024-02-03T04:05:06.000Z"))}},
        {"nested groups",
         orders().adding(QueryCondition::any(
             {QueryCondition::every({where(QStringLiteral("number"), QueryOperator::equals, 1),
                                     where(QStringLiteral("note"), QueryOperator::beginsWith, QStringLiteral("a"))}),
              where(QStringLiteral("customer.city"), QueryOperator::equals, QStringLiteral("Oslo"))})),
         Selection::records(),
         recordsOf(QStringLiteral(" ") + customerJoin
                   + QStringLiteral(R"( WHERE (("Order"."number" = ? AND "Order"."note" LIKE ? ESCAPE '\') OR "join1"."city" = ?))")),
         {integer(1), text(QStringLiteral("a%")), text(QStringLiteral("Oslo"))}},
        {"empty groups restrict nothing",
         orders()
             .adding(QueryCondition::any({}))
             .adding(QueryCondition::every({QueryCondition::any({}), where(QStringLiteral("number"), QueryOperator::equals, 3)})),
         Selection::records(), recordsOf(QStringLiteral(R"( WHERE ("Order"."number" = ?))")), {integer(3)}},
        {"only empty groups leave no WHERE", orders().adding(QueryCondition::every({QueryCondition::any({})})),
         Selection::records(), recordsOf(QString()), {}},
        {"one join per relationship prefix, a second step joins from the first",
         orders()
             .adding(where(QStringLiteral("customer.name"), QueryOperator::equals, ann))
             .adding(where(QStringLiteral("customer.region.name"), QueryOperator::equals, QStringLiteral("North")))
             .adding(where(QStringLiteral("customer.city"), QueryOperator::isNotEmpty))
             .ordered(QStringLiteral("customer.name")),
         Selection::records(),
         recordsOf(QStringLiteral(" ") + customerJoin
                   + QStringLiteral(R"( LEFT JOIN "Region" AS "join2" ON "join2"."id" = "join1"."regionId")")
                   + QStringLiteral(R"( WHERE "join1"."name" = ? AND "join2"."name" = ? AND ("join1"."city" IS NOT NULL AND "join1"."city" <> ''))")
                   + QStringLiteral(R"( ORDER BY "join1"."name" COLLATE NOCASE ASC)")),
         {text(QStringLiteral("Ann")), text(QStringLiteral("North"))}},
        {"orders: text without case, numbers and ids plain",
         orders().ordered(QStringLiteral("note")).ordered(QStringLiteral("total"), true).ordered(QStringLiteral("customer"), true),
         Selection::records(),
         recordsOf(QStringLiteral(R"( ORDER BY "Order"."note" COLLATE NOCASE ASC, "Order"."total" DESC, "Order"."customerId" DESC)")),
         {}},
        {"full-text search with a condition, ranked by bm25",
         orders().searching(QStringLiteral("rush deliv")).adding(where(QStringLiteral("number"), QueryOperator::greaterThan, 10)),
         Selection::records(),
         recordsOf(QStringLiteral(R"( JOIN "Order_search" ON "Order_search"."recordId" = "Order"."id")")
                   + QStringLiteral(R"( WHERE "Order_search"."Order_search" MATCH ? AND "Order"."number" > ? ORDER BY bm25("Order_search"."Order_search"))")),
         {text(QStringLiteral(R"("rush" "deliv"*)")), integer(10)}},
        {"full-text search and a join, orders decide",
         orders().searching(QStringLiteral("rush")).adding(where(QStringLiteral("customer.name"), QueryOperator::contains, ann))
             .ordered(QStringLiteral("number")),
         Selection::records(),
         recordsOf(QStringLiteral(R"( JOIN "Order_search" ON "Order_search"."recordId" = "Order"."id" )") + customerJoin
                   + QStringLiteral(R"( WHERE "Order_search"."Order_search" MATCH ? AND "join1"."name" LIKE ? ESCAPE '\' ORDER BY "Order"."number" ASC)")),
         {text(QStringLiteral(R"("rush"*)")), text(QStringLiteral("%Ann%"))}},
        {"a search text without a word finds nothing and binds nothing",
         orders().searching(QStringLiteral(" ,.;! ")), Selection::records(), recordsOf(QStringLiteral(" WHERE 0")), {}},
        {"limit and offset", orders().limited(50).skipping(20), Selection::records(),
         recordsOf(QStringLiteral(" LIMIT 50 OFFSET 20")), {}},
        {"an offset alone", orders().skipping(20), Selection::records(), recordsOf(QStringLiteral(" LIMIT -1 OFFSET 20")), {}},
        {"an offset of 0", orders().limited(5).skipping(0), Selection::records(), recordsOf(QStringLiteral(" LIMIT 5")), {}},
        {"a count ignores orders, limit and offset",
         orders().adding(where(QStringLiteral("number"), QueryOperator::equals, 4)).ordered(QStringLiteral("note")).limited(3).skipping(9),
         Selection::count(), QStringLiteral(R"(SELECT count(*) FROM "Order" WHERE "Order"."number" = ?)"), {integer(4)}},
        {"one aggregate", orders().ordered(QStringLiteral("note")).limited(2), Selection::aggregate(QStringLiteral("sum"), QStringLiteral("total")),
         QStringLiteral(R"(SELECT sum("Order"."total") FROM "Order")"), {}},
        {"an aggregate across a join", orders(), Selection::aggregate(QStringLiteral("max"), QStringLiteral("customer.credit")),
         QStringLiteral(R"(SELECT max("join1"."credit") FROM "Order" )") + customerJoin, {}},
        {"aggregates per group",
         orders().adding(where(QStringLiteral("number"), QueryOperator::lessThan, 100)),
         Selection::grouped(QStringLiteral("total"), QStringLiteral("total"), QStringLiteral("customer.name")),
         QStringLiteral(R"(SELECT "join1"."name", total("Order"."total") FROM "Order" )") + customerJoin
             + QStringLiteral(R"( WHERE "Order"."number" < ? GROUP BY "join1"."name" ORDER BY "join1"."name")"),
         {integer(100)}},
        {"counts per group", orders(), Selection::grouped(QStringLiteral("count"), std::nullopt, QStringLiteral("note")),
         QStringLiteral(R"(SELECT "Order"."note", count(*) FROM "Order" GROUP BY "Order"."note" ORDER BY "Order"."note")"), {}},
        {"a link table is queried like any table",
         Query(QStringLiteral("link_Order_tags")).adding(where(QStringLiteral("Order"), QueryOperator::equals,
                                                              QVariant::fromValue(RecordReference(QStringLiteral("Order"), someId)))),
         Selection::count(), QStringLiteral(R"(SELECT count(*) FROM "link_Order_tags" WHERE "link_Order_tags"."Order" = ?)"),
         {idValue(someId)}},
    };
}

} // namespace

// Any change in spacing, aliases or brackets fails here, even if the SQL still means the same. The
// expected texts in cases() have to change along with the compiler.
TEST(QueryCompiler, CompiledSqlAndBindings)
{
    const Schema schema = shopSchema();
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto compiled = QueryCompiler::compile(c.query, schema, c.selection);
        // Compared as std::string so that a failure prints readable SQL.
        EXPECT_EQ(compiled.sql.toStdString(), c.sql.toStdString());
        EXPECT_EQ(compiled.bindings, c.bindings);
        // Also checks the table of cases itself. Counting characters works because no case has a
        // question mark in a table or field name, and values are bound instead of being written
        // into the SQL.
        EXPECT_EQ(compiled.sql.count(QLatin1Char('?')), compiled.bindings.size());
    }
}

// Comparing text cannot show that SQLite accepts it. Running each case proves that the tables,
// columns, joins and search index named in the SQL exist and that the syntax is valid. The rows
// returned are not looked at.
TEST(QueryCompiler, EveryCompiledCaseRunsOnARealDatabase)
{
    // One database serves all cases, since they do nothing but read.
    const auto database = TestDatabase::make();
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // A case that throws is recorded and the loop goes on, so one run reports all failing
        // cases.
        EXPECT_NO_THROW(database->rows(c.query, c.selection));
    }
}

// File and picture contents stay out of the columns read for whole records. The tests also pin
// what happens when a table is unknown or when nothing is left to list.
TEST(QueryCompiler, RecordColumnsLeaveOutFilesAndPictures)
{
    const Schema schema = shopSchema();
    EXPECT_EQ(QueryCompiler::recordColumns(QStringLiteral("Order"), schema), orderColumns);
    // The picture field "photo" must be absent, while the reference column "regionId" is still
    // there and comes last.
    const QString customer = QueryCompiler::recordColumns(QStringLiteral("Customer"), schema);
    EXPECT_FALSE(customer.contains(QStringLiteral("photo")));
    EXPECT_TRUE(customer.endsWith(QStringLiteral(R"("Customer"."regionId")")));
    // An unknown table gives a star for that table instead of an error. Refusing unknown tables is
    // left to compile, as the first entry in the list of refusals shows.
    EXPECT_EQ(QueryCompiler::recordColumns(QStringLiteral("Nowhere"), schema), QStringLiteral(R"("Nowhere".*)"));

    Schema onlyFiles;
    // An ordinary table whose single field is left out still has its four system columns, so its
    // list is never empty.
    onlyFiles.tables = {makeTable(QStringLiteral("Scans"), {makeField(QStringLiteral("scan"), FieldType::file)})};
    Table link = makeTable(QStringLiteral("link_x"), {makeField(QStringLiteral("a"), FieldType::image)});
    // Marks the table as belonging to a relationship. Such a table gets no system columns, so with
    // its one picture field left out the list would be empty and the SELECT invalid; the star
    // takes its place.
    link.managedByRelationship = QStringLiteral("x");
    onlyFiles.tables.append(link);
    EXPECT_EQ(QueryCompiler::recordColumns(QStringLiteral("link_x"), onlyFiles), QStringLiteral(R"("link_x".*)"));
    EXPECT_EQ(QueryCompiler::recordColumns(QStringLiteral("Scans"), onlyFiles),
              QStringLiteral(R"("Scans"."id", "Scans"."createdAt", "Scans"."modifiedAt", "Scans"."revision")"));
}

// A double quote inside a name would end the quoted name early, so it is written twice: Odd"Table
// becomes "Odd""Table".
TEST(QueryCompiler, NamesAreQuotedWithInnerQuotesDoubled)
{
    Schema schema;
    schema.tables = {makeTable(QStringLiteral(R"(Odd"Table)"), {makeField(QStringLiteral(R"(we"ird)"))})};
    // The order uses the odd field name too but leaves no trace in the SQL, because a count drops
    // orders.
    const auto compiled = QueryCompiler::compile(
        Query(QStringLiteral(R"(Odd"Table)"))
            .adding(where(QStringLiteral(R"(we"ird)"), QueryOperator::equals, QStringLiteral("x")))
            .ordered(QStringLiteral(R"(we"ird)")),
        schema, Selection::count());
    EXPECT_EQ(compiled.sql, QStringLiteral(R"(SELECT count(*) FROM "Odd""Table" WHERE "Odd""Table"."we""ird" = ?)"));
}

namespace {

// Like Case, but with the sentence of the expected refusal in place of SQL and bindings.
struct Refusal {
    const char *name;
    Query query;
    Selection selection;
    QString message;
};

// Returns "(compiled)" when nothing is thrown, so a query that should have been refused appears as
// a mismatch next to the expected sentence. Exceptions other than BrevastolError are not caught.
QString compilerRefusal(const Query &query, const Schema &schema, const Selection &selection)
{
    try {
        QueryCompiler::compile(query, schema, selection);
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(compiled)");
}

// A data model with faults no data model editor makes, for the compiler's internal errors.
Schema brokenSchema()
{
    Schema schema;
    // Neither table has a field called "ghostId", although the first relationship below names it
    // as its reference column.
    schema.tables = {makeTable(QStringLiteral("Parent"), {makeField(QStringLiteral("name"))}),
                     makeTable(QStringLiteral("Child"), {makeField(QStringLiteral("label"))})};
    schema.relationships = {oneToMany(QStringLiteral("ghost"), QStringLiteral("Parent"), QStringLiteral("Child"),
                                      QStringLiteral("children"), QStringLiteral("ghostParent"), QStringLiteral("ghostId")),
                            oneToMany(QStringLiteral("keyless"), QStringLiteral("Parent"), QStringLiteral("Child"),
                                      QStringLiteral("others"), QStringLiteral("keylessParent"), QString())};
    // Index 1 is "keyless", so the sequence of the list above matters. Resetting the optional
    // leaves the relationship with no reference column at all, which is a different fault from
    // naming one that does not exist.
    schema.relationships[1].foreignKeyField.reset();
    return schema;
}

} // namespace

// Pins the full wording of the refusals, including the hints. A changed sentence has to be changed
// here as well.
TEST(QueryCompiler, EveryErrorSentence)
{
    const Schema schema = shopSchema();
    // Shared by several entries. It is const, so adding, ordered and searching return a new query
    // and no entry sees the conditions of another.
    const Query customers(QStringLiteral("Customer"));
    // A hint appears when a known name is close to the misspelt one: "citty" is one letter away
    // from "city", whereas "postcode" is too far from all names in "Customer". Fields and
    // relationships are both candidates. An unknown name inside a longer path is reported with the
    // table reached at that step, so customer.citty blames "Customer", not "Order", and quotes the
    // whole path in brackets. The entry with the current time stays repeatable because its
    // sentence does not contain the value.
    const QList<Refusal> refusals{
        {"no such table", Query(QStringLiteral("Orders")), Selection::records(), QStringLiteral("There is no table called “Orders”.")},
        {"searching a table without an index", customers.searching(QStringLiteral("ann")), Selection::records(),
         QStringLiteral("“Customer” is not set up for searching. Switch on “Full-text search” for the table in the data model — it needs at least one text field.")},
        {"searching a link table", Query(QStringLiteral("link_Order_tags")).searching(QStringLiteral("x")), Selection::count(),
         QStringLiteral("“link_Order_tags” is not set up for searching. Switch on “Full-text search” for the table in the data model — it needs at least one text field.")},
        {"two dots in a row", orders().adding(where(QStringLiteral("customer..name"), QueryOperator::equals, 1)), Selection::records(),
         QStringLiteral("“customer..name” is not a field name.")},
        {"the empty path", orders().ordered(QString()), Selection::records(), QStringLiteral("“” is not a field name.")},
        {"a trailing dot", orders().ordered(QStringLiteral("customer.")), Selection::records(),
         QStringLiteral("“customer.” is not a field name.")},
        {"a swapped pair gets a hint", customers.adding(where(QStringLiteral("nmae"), QueryOperator::equals, 1)), Selection::records(),
         QStringLiteral("“Customer” has no field or relationship called “nmae”. Did you mean “name”?")},
        {"inside a path the whole path is named",
         orders().adding(where(QStringLiteral("customer.citty"), QueryOperator::equals, 1)), Selection::records(),
         QStringLiteral("“Customer” has no field or relationship called “citty” (in “customer.citty”). Did you mean “city”?")},
        {"relationship names are candidates too", orders().ordered(QStringLiteral("customr.name")), Selection::records(),
         QStringLiteral("“Order” has no field or relationship called “customr” (in “customr.name”). Did you mean “customer”?")},
        {"no hint beyond three edits", customers.ordered(QStringLiteral("postcode")), Selection::records(),
         QStringLiteral("“Customer” has no field or relationship called “postcode”.")},
        {"a to-many step", customers.adding(where(QStringLiteral("orders.number"), QueryOperator::equals, 1)), Selection::records(),
         QStringLiteral("“orders.number” goes through “orders”, which is a collection of records rather than a single one. A query can only follow single references. Query “Order” instead and compare from that side.")},
        {"a many-to-many step", orders().ordered(QStringLiteral("tags")), Selection::records(),
         QStringLiteral("“tags” goes through “tags”, which is a collection of records rather than a single one. A query can only follow single references. Query “Tag” instead and compare from that side.")},
        {"contains without a value", orders().adding(whereNothing(QStringLiteral("note"), QueryOperator::contains)),
         Selection::records(), QStringLiteral("“contains” compares text, so it needs some text to look for.")},
        {"begins with a date",
         orders().adding(where(QStringLiteral("note"), QueryOperator::beginsWith, QDateTime::currentDateTimeUtc())),
         Selection::records(), QStringLiteral("“beginsWith” compares text, so it needs some text to look for.")},
        {"matches a boolean", orders().adding(where(QStringLiteral("note"), QueryOperator::matches, true)), Selection::records(),
         QStringLiteral("“matches” compares text, so it needs some text to look for.")},
        {"does not match a record reference",
         orders().adding(where(QStringLiteral("note"), QueryOperator::doesNotMatch,
                               QVariant::fromValue(RecordReference(QStringLiteral("Order"), someId)))),
         Selection::records(), QStringLiteral("“doesNotMatch” compares text, so it needs some text to look for.")},
        {"adding up a file", orders(), Selection::aggregate(QStringLiteral("sum"), QStringLiteral("receipt")),
         QStringLiteral("“receipt” holds file content, which cannot be added up or compared.")},
        {"grouping by a picture", orders(), Selection::grouped(QStringLiteral("count"), std::nullopt, QStringLiteral("customer.photo")),
         QStringLiteral("“customer.photo” holds file content, which cannot group anything.")},
        {"adding up a file per group", orders(), Selection::grouped(QStringLiteral("total"), QStringLiteral("receipt"), QStringLiteral("note")),
         QStringLiteral("“receipt” holds file content, which cannot be added up.")},
        {"a value the field cannot take", orders().adding(where(QStringLiteral("number"), QueryOperator::equals, QStringLiteral("many"))),
         Selection::records(),
         QStringLiteral("“Order.number” expects a whole number, but was given the text “many”. The field is of type Number (integer).")},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        // Compared as std::string so that the quotation marks and dashes in the sentences stay
        // readable in a failure.
        EXPECT_EQ(compilerRefusal(r.query, schema, r.selection).toStdString(), r.message.toStdString());
    }

    // The shop data model is sound and cannot trigger the internal errors, so they need a schema
    // with built-in faults.
    const Schema broken = brokenSchema();
    const Query children(QStringLiteral("Child"));
    // A relationship at the end of a path stands for its reference column. "ghostParent" therefore
    // leads to "ghostId", which "Child" does not have.
    EXPECT_EQ(compilerRefusal(children.ordered(QStringLiteral("ghostParent")), broken, Selection::records()),
              QStringLiteral("Internal error: “Child.ghostId” is missing."));
    // Here the relationship is followed to a further field. That needs a join, and a join cannot
    // be written without a reference column.
    EXPECT_EQ(compilerRefusal(children.ordered(QStringLiteral("keylessParent.name")), broken, Selection::records()),
              QStringLiteral("Internal error: “keylessParent” has no reference column."));
    // The name is a known property, so the hint names it; only a damaged data model gets here.
    EXPECT_EQ(compilerRefusal(children.ordered(QStringLiteral("keylessParent")), broken, Selection::records()).toStdString(),
              "“Child” has no field or relationship called “keylessParent”. Did you mean “keylessParent”?");
}

// The hint is already part of the sentence when the error is made, so no arguments are left to
// fill in and the format equals the finished message. A message with placeholders would fail both
// checks.
TEST(QueryCompiler, TheUnknownNameSentenceIsFinishedAndUntranslated)
{
    try {
        QueryCompiler::compile(orders().ordered(QStringLiteral("nte")), shopSchema(), Selection::records());
        // Needed because a query that compiles would otherwise leave the test without a single
        // check.
        FAIL() << "compiled";
    } catch (const BrevastolError &error) {
        EXPECT_TRUE(error.arguments().isEmpty());
        EXPECT_EQ(error.englishFormat(), error.englishMessage());
        EXPECT_EQ(error.englishMessage(), QStringLiteral("“Order” has no field or relationship called “nte”. Did you mean “note”?"));
    }
}

// Looks up the field at the end of a path without compiling a query. The rules differ from those
// for conditions: empty steps are forgiven, but a relationship name alone is not accepted as a
// field.
TEST(QueryCompiler, FieldForPath)
{
    const Schema schema = shopSchema();
    // Paths start at the table given here, so "total" means the field of "Order".
    const QueryCompiler compiler(schema, QStringLiteral("Order"));
    EXPECT_EQ(compiler.fieldForPath(QStringLiteral("total")).type, FieldType::decimal);
    // Follows two single references, from the order to its customer and on to the region. The id
    // does not say which table the field belongs to, so the check shows that the path resolves to
    // a field of that name.
    EXPECT_EQ(compiler.fieldForPath(QStringLiteral("customer.region.name")).id, QStringLiteral("field.name"));
    // Empty steps are skipped, so this reads as customer.credit. The same kind of path is refused
    // by compile, where "customer..name" is not a field name.
    EXPECT_EQ(compiler.fieldForPath(QStringLiteral("..customer..credit.")).type, FieldType::amount);
    // System columns can be found as well, not just the fields a table declares.
    EXPECT_EQ(compiler.fieldForPath(QStringLiteral("revision")).type, FieldType::integer);
    // The paths fail for different reasons: one ends at a relationship, two go through a
    // collection, two have no step at all and one names nothing known. All give the same sentence,
    // without a hint, and quote the path exactly as it was passed in.
    for (const QString &path : {QStringLiteral("customer"), QStringLiteral("customer.orders.number"), QString(),
                               QStringLiteral("."), QStringLiteral("nothing"), QStringLiteral("tags.label")}) {
        try {
            compiler.fieldForPath(path);
            // Reached when a path resolved although it should not; the loop then goes on with the
            // remaining paths.
            ADD_FAILURE() << path.toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("“") + path + QStringLiteral("” does not lead to a field."));
        }
    }
}
