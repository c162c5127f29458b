// Scripts against a real session over a real database file: the `database` object,
// queries and collections, record objects and their scope, relationships and files.

#include "../Data/SessionTestSupport.h"
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptingTestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace brevastol::test {
namespace {

// Gives an id the spelling scripts see from `r.id`: lower case without braces. Expected values are
// compared as plain text, so a brace or an upper-case digit would make equal ids look different.
QString bridgeIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// Each test gets its own database file, session, script context and bridge. SetUp writes the rows
// straight into the file, then opens the session over it and installs the bridge. The tests send
// script text through `run` or `failure` and compare the described result or the error message.
// The report log shows which kinds of database request a script caused, so a test can check how an
// answer was obtained as well as the answer itself.
class DatabaseBridgeTest : public ::testing::Test {
protected:
    // Rows go in over a plain connection before the session opens, so the session finds them as
    // stored data with no pending changes. Many expected results depend on these exact rows, so a
    // new or altered row here can shift sums, counts and orderings in several tests.
    void SetUp() override
    {
        SQLiteConnection connection(file.path());
        // The number lands behind a literal zero, so only 1 to 9 give a valid day: `stamp(8)` is
        // 2024-01-08. These times decide the creation order that `first()` and relationship
        // collections are expected to follow.
        auto stamp = [](int n) { return QStringLiteral("2024-01-0%1T00:00:00.000Z").arg(n); };
        north = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("North"))}});
        // Anna is the fully filled customer. Her credit is stored as the whole number 1250 and is
        // expected to read as 12.5 in a script, so the column holds hundredths.
        anna = insertRow(connection, QStringLiteral("Customer"),
                         {{QStringLiteral("name"), text(QStringLiteral("Anna"))},
                          {QStringLiteral("city"), text(QStringLiteral("Berlin"))},
                          {QStringLiteral("vip"), integer(1)},
                          {QStringLiteral("credit"), integer(1250)},
                          {QStringLiteral("born"), text(QStringLiteral("1990-05-01"))},
                          {QStringLiteral("regionId"), idValue(north)}},
                         stamp(1));
        bernd = insertRow(connection, QStringLiteral("Customer"),
                          {{QStringLiteral("name"), text(QStringLiteral("Bernd"))},
                           {QStringLiteral("city"), text(QStringLiteral("Paris"))},
                           {QStringLiteral("regionId"), idValue(north)}},
                          stamp(2));
        // Carla shares Berlin with Anna and has no region or orders, which gives the city
        // conditions two matches.
        insertRow(connection, QStringLiteral("Customer"),
                  {{QStringLiteral("name"), text(QStringLiteral("Carla"))}, {QStringLiteral("city"), text(QStringLiteral("Berlin"))}},
                  stamp(3));
        insertRow(connection, QStringLiteral("Customer"),
                  {{QStringLiteral("name"), text(QStringLiteral("Dora"))}, {QStringLiteral("city"), text(QStringLiteral("Rome"))}},
                  stamp(4));
        // Emil has only a name. He is the one match for a city that equals null, and the customer
        // whose `region` is expected to be null.
        insertRow(connection, QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Emil"))}}, stamp(5));
        // Anna's orders, created out of their number order so that "first" means the earliest.
        laterOrder = insertRow(connection, QStringLiteral("Order"),
                               {{QStringLiteral("number"), integer(2)}, {QStringLiteral("total"), SQLiteValue::real(7)},
                                {QStringLiteral("note"), text(QStringLiteral("express delivery"))},
                                {QStringLiteral("customerId"), idValue(anna)}},
                               stamp(8));
        firstOrder = insertRow(connection, QStringLiteral("Order"),
                               {{QStringLiteral("number"), integer(1)}, {QStringLiteral("total"), SQLiteValue::real(2)},
                                {QStringLiteral("note"), text(QStringLiteral("normal"))},
                                {QStringLiteral("customerId"), idValue(anna)}},
                               stamp(6));
        // This order has no total on purpose. The database aggregate leaves it out of the average
        // while the collection counts it, which is why the two expected averages differ.
        insertRow(connection, QStringLiteral("Order"),
                  {{QStringLiteral("number"), integer(3)}, {QStringLiteral("note"), text(QStringLiteral("express"))},
                   {QStringLiteral("customerId"), idValue(anna)}},
                  stamp(9));
        // The text is seven bytes in UTF-8, because ü and ß take two bytes each. The literal is
        // split before the final e, since e is a hexadecimal digit and would otherwise be read as
        // part of the escape.
        StoredFile receipt{QStringLiteral("receipt.txt"), QStringLiteral("txt"), std::nullopt, std::nullopt,
                           QByteArray("Gr\xC3\xBC\xC3\x9F" "e"), std::nullopt, std::nullopt};
        // Bernd's order has the only stored file and belongs to another customer, so it also
        // serves as the record that must not appear in Anna's orders.
        berndOrder = insertRow(connection, QStringLiteral("Order"),
                               {{QStringLiteral("number"), integer(4)}, {QStringLiteral("total"), SQLiteValue::real(10)},
                                {QStringLiteral("receipt"), SQLiteValue::blob(receipt.storage())},
                                {QStringLiteral("customerId"), idValue(bernd)}},
                               stamp(7));
        // Linked records come in the order they were created.
        const QUuid red =
            insertRow(connection, QStringLiteral("Tag"), {{QStringLiteral("label"), text(QStringLiteral("red"))}}, stamp(1));
        const QUuid blue =
            insertRow(connection, QStringLiteral("Tag"), {{QStringLiteral("label"), text(QStringLiteral("blue"))}}, stamp(2));
        // The names of the join table and its two columns come from the schema rather than being
        // written out here. They are quoted into the statement because SQL placeholders can stand
        // for values but not for identifiers.
        const Relationship tags = *file.schema().relationship(QStringLiteral("Order.tags"));
        for (const QUuid &tag : {red, blue}) {
            // Column A takes the order's id and column B the tag's, matching a relationship that
            // is looked up from the Order side. Swapping the two values would link nothing that
            // either side could find.
            connection.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(*tags.joinTable) + QStringLiteral(" (")
                                   + quoteIdentifier(*tags.joinColumnA) + QStringLiteral(", ")
                                   + quoteIdentifier(*tags.joinColumnB) + QStringLiteral(") VALUES (?, ?)"),
                               {idValue(firstOrder), idValue(tag)});
        }

        session = file.open();
        // The log is attached before the bridge exists and emptied as the last step, so whatever
        // opening and installing reported is gone. A test may therefore expect an empty log
        // without clearing it first.
        reports.attach(*session);
        script = std::make_shared<ScriptContext>();
        bridge = std::make_unique<DatabaseBridge>(session, script);
        bridge->install();
        reports.reports.clear();
    }

    // Each script is a block of its own, so its declarations do not meet the next one's.
    static QString block(const QString &text) { return QStringLiteral("{\n") + text + QStringLiteral("\n}"); }

    // The value of the last expression in the block becomes the result, turned into text by
    // `describe`. That text is not always what JavaScript's `String()` gives: a table object reads
    // “table Customer” here but “[object Object]” there.
    QString run(const QString &text)
    {
        return ScriptContext::describe(bridge->run(block(text), QStringLiteral("test.js")));
    }

    // Runs the script the same way as `run`, but hands back the message of the error it raises,
    // for tests that expect a refusal.
    QString failure(const QString &text)
    {
        return errorOf([&] { bridge->run(block(text), QStringLiteral("test.js")); });
    }

    // Joins the ids in list order, so a comparison with a script's `map(r => r.id).join(',')`
    // checks the order of the records as well as which ones came back.
    QString ids(const QList<RecordPointer> &records)
    {
        QStringList list;
        for (const RecordPointer &record : records)
            list.append(bridgeIdText(record->id()));
        return list.join(QLatin1Char(','));
    }

    // Members are destroyed in reverse order of declaration, so the bridge goes before the script
    // context and session it was given, and the database file goes last. Keep that order when
    // adding members.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session;
    std::shared_ptr<ScriptContext> script;
    std::unique_ptr<DatabaseBridge> bridge;
    ReportLog reports;
    // Ids of the rows that tests look up directly. Orders are named by creation time, not number:
    // `firstOrder` has number 1 and `laterOrder` number 2, although the latter was inserted first.
    QUuid north, anna, bernd, firstOrder, laterOrder, berndOrder;
};

TEST_F(DatabaseBridgeTest, DatabaseHoldsOneReadOnlyTableObjectPerVisibleTable)
{
    // Beside the tables, `database` carries the functions and facts of the other groups.
    EXPECT_EQ(run(QStringLiteral("Object.keys(database).filter(k => database[k] !== null && "
                                 "typeof database[k] === 'object').join(',')")),
              QStringLiteral("Region,Customer,Order,Tag"));
    // The assignment neither raises an error nor takes effect: the property still holds the very
    // same object afterwards.
    EXPECT_EQ(run(QStringLiteral("const t = database.Customer; database.Customer = 5; database.Customer === t")),
              QStringLiteral("true"));
    EXPECT_EQ(run(QStringLiteral("String(database.Customer)")), QStringLiteral("[object Object]"));
    EXPECT_EQ(run(QStringLiteral("database.Customer")), QStringLiteral("table Customer"));
    EXPECT_EQ(run(QStringLiteral("database.Customer.where('city', '=', 'Berlin')")),
              QStringLiteral("query on Customer (2 records)"));
    // One prototype per visible table, matching the four names listed above.
    EXPECT_EQ(bridge->prototypes().keys().size(), 4);
    // The other script objects are installed by the same call.
    EXPECT_EQ(run(QStringLiteral("[typeof language.detect, typeof ai, typeof security, typeof system].join(' ')")),
              QStringLiteral("function object object object"));
}

// Each case pairs a script with a query built by hand in C++. Both go to the same session, and the
// records, their order, the count and the first record must agree. The expected values are
// computed rather than written down, so the cases survive changes to the rows as long as each
// still matches something.
TEST_F(DatabaseBridgeTest, EveryQueryWordGivesTheRecordsOfTheEquivalentQuery)
{
    const RecordReference annaReference(QStringLiteral("Customer"), anna);
    // Each builder call returns a query that is used as a value, so `customers` and `orders` serve
    // as unchanged starting points for every case.
    const Query customers(QStringLiteral("Customer"));
    const Query orders(QStringLiteral("Order"));
    auto equalsTo = [](const QString &path, const QVariant &value) {
        return QueryCondition::comparison(path, QueryOperator::equals, value);
    };
    // Besides ordinary queries, the cases settle the lenient spellings. 'DESC' in capitals sorts
    // downwards, while an unknown direction such as 'down' sorts upwards. An empty `whereAny`
    // group adds no condition. `limit(undefined)` keeps the earlier limit of 2, but `limit(null)`
    // removes it. A record object can be compared with a relationship, and a dotted path such as
    // 'customer.name' reaches into the related record.
    const struct {
        QString script;
        Query query;
    } cases[] = {
        {QStringLiteral("database.Customer.orderBy('name')"), customers.ordered(QStringLiteral("name"))},
        {QStringLiteral("database.Customer.where('name', 'contains', 'a').orderBy('name').limit(5)"),
         customers.adding(QueryCondition::comparison(QStringLiteral("name"), QueryOperator::contains, QStringLiteral("a")))
             .ordered(QStringLiteral("name"))
             .limited(5)},
        {QStringLiteral("database.Customer.whereAny(g => { g.where('city', '=', 'Berlin'); g.where('city', '=', 'Rome'); }).orderBy('name', 'DESC')"),
         customers.adding(QueryCondition::any({equalsTo(QStringLiteral("city"), QStringLiteral("Berlin")),
                                               equalsTo(QStringLiteral("city"), QStringLiteral("Rome"))}))
             .ordered(QStringLiteral("name"), true)},
        {QStringLiteral("database.Customer.orderBy('name', 'down')"), customers.ordered(QStringLiteral("name"))},
        {QStringLiteral("database.Customer.whereAny(g => {}).orderBy('name')"), customers.ordered(QStringLiteral("name"))},
        {QStringLiteral("database.Customer.orderBy('name').limit(2).limit(undefined)"),
         customers.ordered(QStringLiteral("name")).limited(2)},
        {QStringLiteral("database.Customer.orderBy('name').limit(2).limit(null)"), customers.ordered(QStringLiteral("name"))},
        {QStringLiteral("database.Customer.where('city', '=', null).orderBy('name')"),
         customers.adding(equalsTo(QStringLiteral("city"), FieldCodec::nullObject())).ordered(QStringLiteral("name"))},
        {QStringLiteral("database.Order.where('customer', '=', database.Customer.find('%1')).orderBy('number')").arg(bridgeIdText(anna)),
         orders.adding(equalsTo(QStringLiteral("customer"), QVariant::fromValue(annaReference))).ordered(QStringLiteral("number"))},
        {QStringLiteral("database.Order.where('customer.name', 'beginsWith', 'B')"),
         orders.adding(QueryCondition::comparison(QStringLiteral("customer.name"), QueryOperator::beginsWith, QStringLiteral("B")))},
        {QStringLiteral("database.Order.search('express').orderBy('number')"),
         orders.searching(QStringLiteral("express")).ordered(QStringLiteral("number"))},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.script.toStdString());
        const QList<RecordPointer> expected = session->records(each.query);
        // Two empty results would agree without proving anything, and the call to `first()` below
        // needs at least one record. ASSERT ends the test here instead of carrying on.
        ASSERT_FALSE(expected.isEmpty());
        // The three words are appended to the same script text, so each run builds its query from
        // scratch and no result is carried over from the run before.
        EXPECT_EQ(run(each.script + QStringLiteral(".all().map(r => r.id).join(',')")), ids(expected));
        EXPECT_EQ(run(each.script + QStringLiteral(".count()")), QString::number(session->count(each.query)));
        EXPECT_EQ(run(each.script + QStringLiteral(".first().id")), bridgeIdText(expected.first()->id()));
    }
}

TEST_F(DatabaseBridgeTest, CountsAggregatesAndFirstAreAskedOfTheDatabase)
{
    // The totals are 7, 2 and 10, plus one order without a total, so the sum is 19.
    EXPECT_EQ(run(QStringLiteral("database.Order.sum('total')")), QStringLiteral("19"));
    // The order without a total is left out of the divisor: 19 / 3 = 6.333333333333333. The array
    // version of `average` gives 4.75 for the same orders.
    EXPECT_EQ(run(QStringLiteral("database.Order.average('total')")), QStringLiteral("6.333333333333333"));
    EXPECT_EQ(run(QStringLiteral("database.Order.minimum('total') + ' ' + database.Order.maximum('total')")),
              QStringLiteral("2 10"));
    // The highest order number is 4, so nothing matches, and the maximum of no records is null
    // rather than zero.
    EXPECT_EQ(run(QStringLiteral("database.Order.where('number', '>', 100).maximum('total')")), QStringLiteral("null"));
    reports.reports.clear();
    // `first()` must narrow the limit of 20 to a single row before asking. All five customers
    // would fit within the limit, so a reported row count of 5 would mean that the whole list was
    // fetched.
    run(QStringLiteral("database.Customer.limit(20).first()"));
    ASSERT_EQ(reports.kinds(), QStringList{QStringLiteral("records")});
    EXPECT_EQ(reports.reports.first().rows, 1);
    reports.reports.clear();
    run(QStringLiteral("database.Customer.count()"));
    EXPECT_EQ(reports.kinds(), QStringList{QStringLiteral("count")});
}

TEST_F(DatabaseBridgeTest, CollectionsAreArraysWithHiddenMembers)
{
    // `Object.keys` finds five keys for five records, so only the indexes are enumerable. The
    // added functions such as `count` and `first` stay hidden from code that walks over the keys.
    EXPECT_EQ(run(QStringLiteral("const c = database.Customer.orderBy('name').limit(5).all();"
                                 "[Array.isArray(c), c.length, c.count(), c.first().name, Object.keys(c).length].join(' ')")),
              QStringLiteral("true 5 5 Anna 5"));
    // Here the average divides by all four records, 19 / 4 = 4.75, although one has no total.
    // `minimum` also works on text and passes over the order without a note: “express” sorts
    // before “express delivery” because it is the shorter beginning of it.
    EXPECT_EQ(run(QStringLiteral("const o = database.Order.all(); [o.sum('total'), o.average('total'), o.minimum('total'),"
                                 " o.maximum('total'), o.minimum('note')].join(' ')")),
              QStringLiteral("19 4.75 2 10 express"));
    // Only real numbers are added up. The null and the text '3' are both skipped, which leaves 2
    // and not 5 or a joined string.
    EXPECT_EQ(run(QStringLiteral("__makeCollection([{ total: 2 }, { total: null }, { total: '3' }], { kind: 'query' }).sum('total')")),
              QStringLiteral("2"));
    // An empty collection has no average, so the answer is null instead of the NaN that 0 / 0
    // would give.
    EXPECT_EQ(run(QStringLiteral("__makeCollection([], { kind: 'query' }).average('x')")), QStringLiteral("null"));
    EXPECT_EQ(run(QStringLiteral("database.Region.where('name', '=', 'none').all()")), QStringLiteral("0 records"));
    // The description lists at most five entries and counts the rest: with seven entries it shows
    // 1 to 5 and then “2 more”.
    const QString seven = run(QStringLiteral("__makeCollection([1, 2, 3, 4, 5, 6, 7], { kind: 'query' })"));
    EXPECT_EQ(seven, QStringLiteral("7 records:\n  1\n  2\n  3\n  4\n  5\n  … and 2 more"));
    const QString one = run(QStringLiteral("database.Region.all()"));
    // The heading uses the singular for one record. Only the beginning is compared, and the text
    // inside the parentheses is left open.
    EXPECT_TRUE(one.startsWith(QStringLiteral("1 record:\n  Region “North” ("))) << one.toStdString();
}

// The full message is compared, so any change of wording, quotation marks or dashes has to be
// repeated here. The cases cover wrong arguments to the public functions, malformed calls to the
// internal `__` hooks, and writes that a record does not allow.
TEST_F(DatabaseBridgeTest, MisuseIsAnsweredWithWholeSentences)
{
    // Assigning to a misspelled field such as `nmae` raises nothing by itself. The mistake
    // surfaces when the field is read through the hook or when the record is saved, each with its
    // own message. `insertMany` counts entries from one, so the 5 in `[{}, 5]` is entry 2.
    const struct {
        QString script;
        QString message;
    } cases[] = {
        {QStringLiteral("database.Customer.search(5)"), QStringLiteral("search needs some text, for example search(\"möller\").")},
        {QStringLiteral("database.Customer.where('name')"),
         QStringLiteral("where needs a field and a comparison, for example where(\"total\", \">\", 1000).")},
        {QStringLiteral("database.Customer.whereAny(5)"),
         QStringLiteral("whereAny needs a function that adds the conditions, for example whereAny(group => { group.where(\"city\", \"=\", \"Berlin\"); }).")},
        {QStringLiteral("database.Customer.insertMany('x')"),
         QStringLiteral("insertMany needs a list, for example database.Customer.insertMany([{ name: \"Möller GmbH\" }]).")},
        {QStringLiteral("database.Customer.insertMany([{}, 5])"), QStringLiteral("insertMany: entry 2 is not an object of fields.")},
        {QStringLiteral("database.transaction(5)"),
         QStringLiteral("transaction needs a function containing the changes that belong together.")},
        {QStringLiteral("database.Customer.where('name', '==', 'x').all()"),
         QStringLiteral("“==” is not a comparison Brevastol knows. Use one of: =, !=, >, >=, <, <=, contains, beginsWith, matches, doesNotMatch, isEmpty, isNotEmpty.")},
        {QStringLiteral("__queryRun({ conditions: [] })"), QStringLiteral("Internal error: a query without a table reached the database.")},
        {QStringLiteral("__queryCount({ table: 'Customer', conditions: [5] })"),
         QStringLiteral("Internal error: a malformed condition reached the database.")},
        {QStringLiteral("__recordGet(42, 'name')"), QStringLiteral("A record was expected here, but something else was given.")},
        {QStringLiteral("database.Customer.first().nmae = 1; __recordGet(database.Customer.first(), 'nmae')"),
         QStringLiteral("“Customer” has no field called “nmae”.")},
        {QStringLiteral("__recordGetRelated(database.Customer.first(), 'friends')"),
         QStringLiteral("“Customer” has no relationship called “friends”.")},
        {QStringLiteral("const c = database.Customer.first(); c.nmae = 'Ann'; c.save()"),
         QStringLiteral("“Customer” has no field called “nmae”. A record only holds the fields of its table — for a value of your own, use a variable.")},
        {QStringLiteral("database.Order.first().customer = 'x'"),
         QStringLiteral("Order.customer needs a record, but was given \"x\".")},
        {QStringLiteral("database.Customer.first().orders = []"),
         QStringLiteral("\"Customer.orders\" is a collection of records and cannot be replaced. Add and remove records instead.")},
        {QStringLiteral("database.Customer.first().orders[0] = 1"),
         QStringLiteral("\"Customer.orders\" is a collection of records and cannot be replaced. Add and remove records instead.")},
        {QStringLiteral("database.Customer.first().orders.add(database.Order.first())"),
         QStringLiteral("The records in \"Customer.orders\" choose to belong here themselves. Set \"Order.customer\" on the record instead, then save it.")},
        {QStringLiteral("database.Customer.first().id = 'x'"), QStringLiteral("“id” is maintained by Brevastol and cannot be changed.")},
        {QStringLiteral("database.Customer.find(42)"), QStringLiteral("“42” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”.")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.script.toStdString());
        EXPECT_EQ(failure(each.script), each.message);
    }
    // An id a script built from a whole document comes back quoted by its ends.
    const QString said = failure(QStringLiteral("database.Customer.find('x'.repeat(2 ** 24) + 'END')"));
    EXPECT_LT(said.size(), 500);
    EXPECT_TRUE(said.contains(QStringLiteral("xEND” is not a record identifier."))) << said.left(80).toStdString();
    // Nothing was stored by the refused save.
    EXPECT_EQ(run(QStringLiteral("database.Customer.find('%1').name").arg(bridgeIdText(anna))), QStringLiteral("Anna"));
}

TEST_F(DatabaseBridgeTest, FindWithoutIdentifierAsksNothing)
{
    // An undefined or null id means that there is nothing to look up, so `find` returns null
    // without an error. The report log was emptied in SetUp and must still be empty, which proves
    // that no request was made.
    EXPECT_EQ(run(QStringLiteral("String(database.Customer.find(undefined)) + String(database.Customer.find(null))")),
              QStringLiteral("nullnull"));
    EXPECT_TRUE(reports.reports.isEmpty());
    // Upper-case ids are accepted on the way in, although ids are always compared here in lower
    // case on the way out.
    EXPECT_EQ(run(QStringLiteral("database.Customer.find('%1').name").arg(bridgeIdText(anna).toUpper())), QStringLiteral("Anna"));
    // A well-formed id that belongs to no record gives null. That differs from a value such as 42,
    // which is not an identifier at all and raises an error.
    EXPECT_EQ(run(QStringLiteral("database.Customer.find('%1')").arg(bridgeIdText(QUuid::createUuid()))), QStringLiteral("null"));
}

TEST_F(DatabaseBridgeTest, FieldsReadAsTheirScriptKinds)
{
    const QString find = QStringLiteral("const c = database.Customer.find('%1');").arg(bridgeIdText(anna));
    // `join` writes null as an empty string, so the gap between the two bars is the missing photo.
    // The flag stored as 1 reads as true, the date becomes a JavaScript Date at midnight UTC, and
    // 1250 becomes 12.5.
    EXPECT_EQ(run(find + QStringLiteral("[c.name, c.vip, c.credit, c.born.toISOString(), c.photo, c.revision, c.isNew].join('|')")),
              QStringLiteral("Anna|true|12.5|1990-05-01T00:00:00.000Z||1|false"));
    EXPECT_EQ(run(find + QStringLiteral("c.id")), bridgeIdText(anna));
    // The foreign key column can be read through the hook by its column name, although it is not
    // among the names listed when a script loops over a record.
    EXPECT_EQ(run(find + QStringLiteral("__recordGet(c, 'regionId')")), bridgeIdText(north));
    EXPECT_EQ(run(QStringLiteral("__recordIsNew(undefined)")), QStringLiteral("false"));
    // `lock()` succeeds, and `lockedBy()` leaves nothing after the comma, so a script's own lock
    // is not reported as held by somebody else.
    EXPECT_EQ(run(find + QStringLiteral("[c.lock(), c.lockedBy()].join(',')")), QStringLiteral("true,"));

    const RecordPointer record = session->find(QStringLiteral("Order"), firstOrder);
    // The flag is set directly on the shared record, so the script object made from it reflects a
    // deletion without any row being removed from the file. Reading a field must then fail and
    // name both the table and the field.
    record->isDeleted = true;
    script->setGlobal(bridge->javaScriptObject(record), QStringLiteral("gone"));
    EXPECT_EQ(failure(QStringLiteral("gone.total")),
              QStringLiteral("This Order has been deleted, so “total” can no longer be read."));
}

TEST_F(DatabaseBridgeTest, FieldWritesChangeTheRecordUntilItIsSaved)
{
    // Three kinds of write: the same name again, a number with too many decimals, and null.
    // Setting the value a field already has does not count as a change, so only credit and city
    // are expected in the changed set.
    run(QStringLiteral("const c = database.Customer.find('%1'); c.name = 'Anna'; c.credit = 19.999; c.city = null;")
                    .arg(bridgeIdText(anna)));
    // The record was never saved, yet looking it up again finds the pending changes. The session
    // hands out the same record the script was working on.
    const RecordPointer record = session->find(QStringLiteral("Customer"), anna);
    EXPECT_EQ(record->changedColumns, (QSet<QString>{QStringLiteral("credit"), QStringLiteral("city")}));
    // 19.999 is rounded to the nearest hundredth, 20.00, and held as 2000. Cutting off the extra
    // decimals would have given 1999.
    EXPECT_EQ(record->values.value(QStringLiteral("credit")).integerValue(), 2000);
    EXPECT_EQ(failure(QStringLiteral("database.Customer.find('%1').vip = 'yes'").arg(bridgeIdText(anna))),
              QStringLiteral("“Customer.vip” expects yes or no, but was given the text “yes”. The field is of type Yes/No."));
}

TEST_F(DatabaseBridgeTest, RecordObjectsAreOnePerRecordWithinAScope)
{
    const QString find = QStringLiteral("database.Customer.find('%1')").arg(bridgeIdText(anna));
    // The same customer is reached by id twice, by a query, and through an order's relationship.
    // Strict equality holds only if all four lead to one script object within a single run.
    EXPECT_EQ(run(QStringLiteral("const a = %1; a === %1 && a === database.Customer.where('name', '=', 'Anna').first()"
                                 " && a === database.Order.find('%2').customer")
                      .arg(find, bridgeIdText(firstOrder))),
              QStringLiteral("true"));
    // `run` closes its scope on the way out, so no record object remains registered between two
    // scripts.
    EXPECT_EQ(bridge->objectsInScopeCount(), 0);
    // A global keeps the object beyond its scope. The next script gets a new object for the same
    // customer, so the two are not identical, but the old one can still read its fields.
    run(QStringLiteral("globalThis.kept = %1; undefined").arg(find));
    EXPECT_EQ(run(QStringLiteral("kept === %1").arg(find)), QStringLiteral("false"));
    EXPECT_EQ(run(QStringLiteral("kept.name")), QStringLiteral("Anna"));
    // `Object.keys` lists own properties, whereas `for...in` also follows the prototype. The field
    // and relationship names appear only in the second list, so they live on the table's prototype
    // and are not copied into each record object.
    EXPECT_EQ(run(QStringLiteral("JSON.stringify(Object.keys(%1))").arg(find)), QStringLiteral("[\"__record\"]"));
    EXPECT_EQ(run(QStringLiteral("const names = []; for (const k in %1) names.push(k); names.join(',')").arg(find)),
              QStringLiteral("__record,id,createdAt,modifiedAt,revision,name,city,vip,credit,born,photo,region,orders"));
    // The ten field names are the four maintained ones, id, createdAt, modifiedAt and revision,
    // plus the customer's name, city, vip, credit, born and photo. Relationships are listed
    // separately.
    EXPECT_EQ(run(QStringLiteral("const o = %1; [o.__fieldNames.length, o.__relationshipNames.join('+')].join(' ')").arg(find)),
              QStringLiteral("10 region+orders"));

    bridge->run(find, QStringLiteral("keep.js"));
    EXPECT_EQ(bridge->objectsInScopeCount(), 0);
    const RecordPointer record = session->find(QStringLiteral("Customer"), anna);
    // Objects can also be made from C++ outside a run. They are shared in the same way until
    // `endAccessScope` is called, after which the same record gets a new object.
    const ScriptValue first = bridge->javaScriptObject(record);
    EXPECT_TRUE(first.strictlyEquals(bridge->javaScriptObject(record)));
    // Turning a script object back into a record accepts the object itself or a plain record
    // pointer, and both lead to the same record. Any other value, such as the number 5, raises an
    // error.
    EXPECT_EQ(bridge->record(QVariant::fromValue(first)), record);
    EXPECT_EQ(bridge->record(QVariant::fromValue(record)), record);
    EXPECT_EQ(errorOf([&] { bridge->record(QVariant(5)); }),
              QStringLiteral("A record was expected here, but something else was given."));
    bridge->endAccessScope();
    EXPECT_FALSE(first.strictlyEquals(bridge->javaScriptObject(record)));
}

TEST_F(DatabaseBridgeTest, RelationshipsReadBothWays)
{
    const QString customer = QStringLiteral("const c = database.Customer.find('%1');").arg(bridgeIdText(anna));
    EXPECT_EQ(run(QStringLiteral("database.Order.find('%1').customer.name").arg(bridgeIdText(firstOrder))), QStringLiteral("Anna"));
    EXPECT_EQ(run(QStringLiteral("database.Customer.find('%1').region.name").arg(bridgeIdText(anna))), QStringLiteral("North"));
    EXPECT_EQ(run(QStringLiteral("String(database.Customer.where('name', '=', 'Emil').first().region)")), QStringLiteral("null"));

    reports.reports.clear();
    // Counting a to-many relationship asks the database for a number and loads no records. The log
    // has to be emptied first, since earlier scripts in this test have loaded records.
    EXPECT_EQ(run(customer + QStringLiteral("c.orders.count()")), QStringLiteral("3"));
    EXPECT_TRUE(reports.kinds().contains(QStringLiteral("count")));
    EXPECT_FALSE(reports.kinds().contains(QStringLiteral("records")));
    // `first` means the earliest created order, number 1 of 6 January, although number 2 was
    // inserted before it.
    EXPECT_EQ(run(customer + QStringLiteral("c.orders.first().number")), QStringLiteral("1"));
    // Anna's totals are 2, 7 and none. Only 7 is above 3, and the missing total does not match, so
    // order number 2 remains.
    EXPECT_EQ(run(customer + QStringLiteral("c.orders.where('total', '>', 3).all().map(o => o.number).join(',')")),
              QStringLiteral("2"));
    EXPECT_EQ(run(customer + QStringLiteral("c.orders.sum('total')")), QStringLiteral("9"));

    reports.reports.clear();
    // Using the relationship like an array, by length, index or `map`, does load the records, as
    // the log shows afterwards. They come in creation order, and the object also passes
    // `Array.isArray`.
    EXPECT_EQ(run(customer + QStringLiteral("const v = c.orders; [v.length, v.map(o => o.number).join('+'), v[2].number,"
                                            " v.__isRelationship, Array.isArray(v)].join(' ')")),
              QStringLiteral("3 1+2+3 3 true true"));
    EXPECT_TRUE(reports.kinds().contains(QStringLiteral("records")));
    EXPECT_EQ(run(customer + QStringLiteral("const numbers = []; for (const o of c.orders) numbers.push(o.number); numbers.join(',')")),
              QStringLiteral("1,2,3"));
    // `has` checks whether a record belongs to the collection: `laterOrder` is Anna's,
    // `berndOrder` is not. The `in` operator sees only indexes that exist, so 5 is absent from a
    // collection of three.
    EXPECT_EQ(run(customer + QStringLiteral("[c.orders.has(database.Order.find('%1')), c.orders.has(database.Order.find('%2')),"
                                            " 0 in c.orders, 5 in c.orders].join(' ')")
                                 .arg(bridgeIdText(laterOrder), bridgeIdText(berndOrder))),
              QStringLiteral("true false true false"));
    EXPECT_EQ(run(customer + QStringLiteral("c.orders.all().count()")), QStringLiteral("3"));

    // Many-to-many sets are loaded, from either side.
    const QString order = QStringLiteral("const o = database.Order.find('%1');").arg(bridgeIdText(firstOrder));
    reports.reports.clear();
    // Unlike the orders of a customer, counting the tags issues no count request, because the
    // number is taken from the loaded set.
    EXPECT_EQ(run(order + QStringLiteral("o.tags.count()")), QStringLiteral("2"));
    EXPECT_FALSE(reports.kinds().contains(QStringLiteral("count")));
    EXPECT_EQ(run(order + QStringLiteral("o.tags.map(t => t.label).join(',')")), QStringLiteral("red,blue"));
    // Goes from the order to its red tag and back again. Only `firstOrder` was linked, so the way
    // back finds order number 1 alone.
    EXPECT_EQ(run(order + QStringLiteral("o.tags[0].orders.map(x => x.number).join(',')")), QStringLiteral("1"));
}

TEST_F(DatabaseBridgeTest, StoredFilesAreSnapshotsWithTheirFacts)
{
    const QString receipt = QStringLiteral("const f = database.Order.find('%1').receipt;").arg(bridgeIdText(berndOrder));
    // The size counts bytes, so the five letters of “Grüße” make 7. The empty place before the
    // text is the creation time, which this file does not have.
    EXPECT_EQ(run(receipt + QStringLiteral("[f.name, f.type, f.size, f.isImage, f.created, f.text].join('|')")),
              QStringLiteral("receipt.txt|txt|7|false||Grüße"));
    EXPECT_EQ(run(receipt + QStringLiteral("String(f)")), QStringLiteral("receipt.txt, 7 bytes"));
    EXPECT_EQ(run(receipt + QStringLiteral("f")), QStringLiteral("receipt.txt, 7 bytes"));
    // Only the facts are enumerable. `textAs` and `saveTo` can be called but do not show up among
    // the keys.
    EXPECT_EQ(run(receipt + QStringLiteral("Object.keys(f).join(',')")), QStringLiteral("name,type,size,created,modified,isImage,text"));
    // 'latin1' is not a recognised encoding name and gives null, which `join` shows as nothing.
    // 'isoLatin1' is recognised and reads every byte as one character, hence a length of 7 for the
    // same file.
    EXPECT_EQ(run(receipt + QStringLiteral("[f.textAs('utf8'), f.textAs('latin1'), f.textAs('isoLatin1').length].join('|')")),
              QStringLiteral("Grüße||7"));

    // Each byte sequence has a different meaning or is invalid in another encoding, so the test
    // fails if the name is ignored. The byte order marks must not appear in the text. The UTF-16
    // case passes its length of 6 explicitly, because a C string would end at the first zero byte.
    const struct {
        QByteArray bytes;
        QString encoding;
        QString text;
    } encodings[] = {
        {QByteArray("\xEF\xBB\xBFok"), QStringLiteral("utf8WithBOM"), QStringLiteral("ok")},
        {QByteArray("caf\xE9"), QStringLiteral("windows1252"), QStringLiteral("café")},
        {QByteArray("\xA4"), QStringLiteral("isoLatin9"), QStringLiteral("€")},
        {QByteArray("\xFF\xFEh\0i\0", 6), QStringLiteral("utf16"), QStringLiteral("hi")},
        {QByteArray("\x8A"), QStringLiteral("macRoman"), QStringLiteral("ä")},
    };
    for (const auto &each : encodings) {
        SCOPED_TRACE(each.encoding.toStdString());
        // Inside the loop this name hides the fixture's database file. Only the bytes are set,
        // because decoding depends on nothing else.
        StoredFile file;
        file.bytes = each.bytes;
        EXPECT_EQ(DatabaseBridge::textAs(file, each.encoding), std::optional(each.text));
    }
    StoredFile broken;
    // These bytes are not valid UTF-8. Decoding gives no value at all instead of a text with
    // replacement characters, and the script object's `text` is null accordingly. Without a name
    // the file is described simply as “file”.
    broken.bytes = QByteArray("\xFF\xFE\xFD");
    EXPECT_EQ(DatabaseBridge::textAs(broken, QStringLiteral("utf8")), std::nullopt);
    EXPECT_EQ(ScriptContext::describe(bridge->javaScriptObject(broken)), QStringLiteral("file, 3 bytes"));
    EXPECT_TRUE(bridge->javaScriptObject(broken).property(QStringLiteral("text")).isNull());

    TemporaryFolder folder;
    const QString target = folder.filePath(QStringLiteral("copy.txt"));
    // `saveTo` returns the path it wrote to, which lets a script tell success from failure.
    EXPECT_EQ(run(receipt + QStringLiteral("f.saveTo('%1')").arg(target)), target);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("Gr\xC3\xBC\xC3\x9F" "e"));
    // The folder “missing” does not exist. It is not created on the way, and the failed write
    // gives null rather than an error.
    EXPECT_EQ(run(receipt + QStringLiteral("String(f.saveTo('%1'))").arg(folder.filePath(QStringLiteral("missing/x.txt")))),
              QStringLiteral("null"));
}

TEST_F(DatabaseBridgeTest, TemporaryCopiesKeepOnlyTheLastNameComponent)
{
    // Both kinds of slash separate components, so “a\b\c.txt” is written as “c.txt” on every
    // platform. When nothing usable remains after the last separator, as with “dir/”, “..” or an
    // empty name, the copy is called “file”.
    const struct {
        QString name;
        QString written;
    } cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../outside.txt"), QStringLiteral("outside.txt")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("a\\b\\c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral(".."), QStringLiteral("file")},
        {QStringLiteral("."), QStringLiteral("file")},
        {QStringLiteral("dir/"), QStringLiteral("file")},
        {QString(), QStringLiteral("file")},
    };
    QStringList folders;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        StoredFile file;
        file.name = each.name;
        file.bytes = "data";
        const std::optional<QString> path = DatabaseBridge::writeTemporaryCopy(file);
        ASSERT_TRUE(path);
        const QFileInfo info(*path);
        EXPECT_EQ(info.fileName(), each.written);
        EXPECT_EQ(info.size(), 4);
        EXPECT_TRUE(info.absolutePath().startsWith(QDir::tempPath()));
        // Every copy gets a folder of its own, so the several files called “file” in these cases
        // cannot overwrite each other.
        EXPECT_FALSE(folders.contains(info.absolutePath()));
        // Other users of the machine may neither read nor write the folder. Masking with both
        // flags must leave nothing; the owner's permissions are not checked.
        EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        folders.append(info.absolutePath());
    }
    // The copies remain on disk after `writeTemporaryCopy` returns, so the test removes the
    // folders it collected.
    for (const QString &folder : folders)
        QDir(folder).removeRecursively();
}

// Files, XML, imports and exports belong to the transfer layer above this one: a bridge
// installed without its installer has none of them, and its other groups are complete.
TEST_F(DatabaseBridgeTest, WithoutTheTransferInstallerTheOtherGroupsStillInstall)
{
    // `typeof` is used because it answers 'undefined' even for a global that was never declared,
    // where naming the global directly would raise an error. `join()` without an argument
    // separates with commas.
    EXPECT_EQ(run(QStringLiteral("[typeof files, typeof xml, typeof __importRecords, "
                                 "typeof database.Customer.importFrom, typeof database.Customer.all().exportTo].join()")),
              QStringLiteral("undefined,undefined,undefined,undefined,undefined"));
    EXPECT_EQ(run(QStringLiteral("[typeof system, typeof database.backupTo, typeof database.encrypt].join()")),
              QStringLiteral("object,function,function"));
}

TEST_F(DatabaseBridgeTest, HooksOutlivingTheBridgeAnswerTheirNeutralValue)
{
    // The object is stored on `globalThis` so that it survives both the end of the script and the
    // end of the bridge.
    bridge->run(QStringLiteral("globalThis.kept = database.Customer.first(); undefined"), QStringLiteral("keep.js"));
    bridge.reset();
    // The script context is still held by the fixture, so it can evaluate without the bridge. Each
    // hook answers as if there were no data: null for a field, 0 for a count, an empty list for a
    // query. With a live bridge, `__queryRun({})` and `find('x')` would raise errors instead.
    EXPECT_EQ(ScriptContext::describe(script->evaluate(
                  QStringLiteral("[String(kept.name), __queryCount({ table: 'Customer' }), __queryRun({}).length,"
                                 " String(database.Customer.find('x'))].join(' ')"),
                  QStringLiteral("after.js"))),
              QStringLiteral("null 0 0 null"));
}

// Database work a script starts is native work the engine cannot stop by itself: it ends
// at the script's time limit all the same, and searches too large to be worth running are
// refused before they start.
TEST_F(DatabaseBridgeTest, DatabaseWorkAScriptStartsEndsAtItsTimeLimit)
{
    {
        // The rows are written over a separate connection in a block of its own, which closes it
        // before the script runs. The session has therefore not read any of the new rows.
        SQLiteConnection connection(file.path());
        // Adds 300,000 customers. Each name is 100 random bytes written as 200 hexadecimal digits,
        // so it can never contain “zzzz”, and the search has to look at every row without finding
        // a match among them.
        connection.executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO \"Customer\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"name\") "
            "SELECT randomblob(16), '2024-02-01T00:00:00.000Z', '2024-02-01T00:00:00.000Z', 1, "
            "hex(randomblob(100)) FROM n;"));
    }
    // The limit of a hundredth of a second is far below what the scan needs, so the stop must come
    // while the database is still working.
    script->setTimeLimit(0.01);
    reports.reports.clear();
    // A scan of every name, none of whose pages this session has read yet: a second or so of
    // reading, decrypting and matching for the database, next to nothing for the script engine.
    const BrevastolError stopped = thrownError([&] {
        // Calls the bridge directly instead of using `run`, because the script's file name has to
        // appear in the expected message.
        bridge->run(QStringLiteral("database.Customer.where('name', 'contains', 'zzzz').count()"),
                    QStringLiteral("app/slow.js"));
    });
    EXPECT_EQ(stopped.englishMessage(),
              QStringLiteral("The script “app/slow.js” was stopped because it ran longer than its time limit of 0.01 seconds."));
    EXPECT_TRUE(reports.reports.isEmpty()) << "the count was stopped before it had an answer";

    // The limit belongs to the shared script context and stays in force until changed, so it is
    // raised before the next script. The correct count of 4 shows that the session still answers
    // after the interrupted work.
    script->setTimeLimit(10);
    EXPECT_EQ(run(QStringLiteral("database.Order.count()")), QStringLiteral("4")) << "the next script runs";
}

TEST_F(DatabaseBridgeTest, ASearchTooLargeToRunIsRefusedAtOnce)
{
    // The text has 2 × 2^24 = 33,554,432 characters and far too many words as well. The message
    // about length shows that the length is checked first.
    EXPECT_EQ(failure(QStringLiteral("database.Order.search('w '.repeat(2 ** 24)).count()")),
              QStringLiteral("That search is too long: a search can hold at most 1000 characters."));
    // Thirty-two words are just allowed and make only 256 characters. Repeating a word does not
    // change the result: the two orders whose notes contain “express” are found.
    EXPECT_EQ(run(QStringLiteral("database.Order.search('express '.repeat(32)).count()")), QStringLiteral("2"));
    // One word more makes 33 words in 264 characters, well within the length limit, so the word
    // limit alone refuses it. Repeated words are counted each time.
    EXPECT_EQ(failure(QStringLiteral("database.Order.search('express '.repeat(33)).count()")),
              QStringLiteral("That search has too many words: a search can hold at most 32 words."));
}

} // namespace
} // namespace brevastol::test
