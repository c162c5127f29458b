// The native hooks under the `database` object, called from scripts against a real
// session over a real database file: what each hook does, the sentence each refusal
// carries, all-or-nothing insertMany and transaction, and how errors thrown by scripts
// travel through the hooks.

#include "../Data/SessionTestSupport.h"
#include "Data/StoredFile.h"
#include "SQLite/SQLiteConnection.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptingTestSupport.h"
#include "Support/RuntimeText.h"

namespace brevastol::test {
namespace {

// A script's id must match this text exactly: the table below compares it with === and checks ids
// against /^[0-9a-f-]{36}$/. Braces or upper-case digits would fail both.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

// googletest builds a new fixture for each test, so every test starts from the same seed: one
// Customer, one Order that belongs to it, and one Tag linked to that Order. Bare numbers such as 1
// in the count checks rest on this seed. Within one test, saved changes stay in place from one
// script to the next.
class DatabaseBridgeHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed rows are written in SQL on a separate connection before the session and the
        // bridge exist, so setup depends on none of the hooks under test.
        SQLiteConnection connection(file.path());
        anna = insertRow(connection, QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Anna"))}});
        // The stored file gives the Order a known earlier value: after a path that cannot be read
        // is assigned, the script must still see the name receipt.txt.
        StoredFile receipt;
        receipt.name = QStringLiteral("receipt.txt");
        receipt.type = QStringLiteral("txt");
        receipt.bytes = "paid";
        // The customerId key is what lets order.customer.name answer Anna. The row sets no total,
        // so a test can later find its own rows by that field.
        order = insertRow(connection, QStringLiteral("Order"),
                          {{QStringLiteral("number"), integer(1)},
                           {QStringLiteral("receipt"), SQLiteValue::blob(receipt.storage())},
                           {QStringLiteral("customerId"), idValue(anna)}});
        // This is the one Tag linked from the start. Adding a second tag therefore makes
        // order.tags.length 2, and removing it brings the length back to 1.
        const QUuid red = insertRow(connection, QStringLiteral("Tag"), {{QStringLiteral("label"), text(QStringLiteral("red"))}});
        // Table and column names are taken from the schema and not spelled out here. Column A
        // holds the Order id and column B the Tag id, so the bound values below must keep that
        // order.
        const Relationship tags = *file.schema().relationship(QStringLiteral("Order.tags"));
        connection.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(*tags.joinTable) + QStringLiteral(" (")
                               + quoteIdentifier(*tags.joinColumnA) + QStringLiteral(", ")
                               + quoteIdentifier(*tags.joinColumnB) + QStringLiteral(") VALUES (?, ?)"),
                           {idValue(order), idValue(red)});

        session = file.open();
        // Collects what the session reports. The cache test counts the entries of kind "linked" to
        // tell how often related records were really fetched.
        reports.attach(*session);
        // The fixture keeps its own share of the context, so scripts can still be evaluated after
        // the bridge has been destroyed.
        script = std::make_shared<ScriptContext>();
        bridge = std::make_unique<DatabaseBridge>(session, script);
        // Puts the `database` object and the double-underscore hooks within reach of scripts;
        // every script in these tests needs it to have run.
        bridge->install();
    }

    // The language is set through a static call and not on the fixture, so the German test would
    // otherwise carry its setting into whichever test runs next.
    void TearDown() override { RuntimeText::use(RuntimeText::Language::english); }

    // Runs a function body with `anna` and `order` at hand; answers the text of its
    // result, or "error: " and the message of what it threw.
    QString outcome(const QString &body)
    {
        // The outer braces keep both constants local, so the next run in the same context can
        // declare them again. The body sits in an arrow function so that it may use return, and
        // the block's value is that of the try or the catch. The three-argument form of arg()
        // substitutes in one pass, so a percent sign inside the body is left alone. A thrown value
        // that is no Error has no message to rely on and is shown through String().
        const QString wrapped =
            QStringLiteral("{ const anna = database.Customer.find('%1'); const order = database.Order.find('%2');\n"
                           "try { String((() => {\n%3\n})()) } catch (e) { 'error: ' + (e instanceof Error ? e.message : String(e)) } }")
                .arg(idText(anna), idText(order), body);
        // The script has already turned its result into a string, so a body that returns nothing
        // reads "undefined" and a null reads "null".
        return ScriptContext::describe(bridge->run(wrapped, QStringLiteral("hooks.js")));
    }

    // Counts in the table itself through the session's connection, which checks the written rows
    // independently of what a script's count() answers.
    qint64 rows(const QString &table) { return rowCount(session->connection(), table); }

    // Declared first and so destroyed last: the file outlives the session that is opened on it.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session;
    std::shared_ptr<ScriptContext> script;
    // Held by unique_ptr so that a test can destroy the bridge early while the context and the
    // session live on.
    std::unique_ptr<DatabaseBridge> bridge;
    ReportLog reports;
    QUuid anna, order;
};

// The cases run in order against one database, and tags saved by one case remain for the later
// ones. Cases that count tags therefore filter by a label of their own or look at the links of one
// record, not at the size of the whole table.
TEST_F(DatabaseBridgeHooksTest, EachHookDoesItsWorkOrRefusesWithItsSentence)
{
    // Prefix for the cases on deleted records. It saves before deleting, so the record has really
    // had a row, and it leaves the variable c for the rest of the body to probe.
    const QString deleted = QStringLiteral("const c = database.Customer.create(); c.name = 'x'; c.save(); c.delete();");
    // Shared by the hooks that take a record. Numbers, a string, undefined and an empty object are
    // all refused with it, while a record is accepted either as the script object or as its
    // __record.
    const QString recordExpected = QStringLiteral("error: A record was expected here, but something else was given.");
    // Answers a value that is no list as well as a list holding something other than plain
    // objects: a number, null, a nested array, a Date or a record's own __record. Unlike a refused
    // field, it carries no "Row 2 of 2" in front.
    const QString listExpected = QStringLiteral(
        "error: insertMany needs a list of objects, for example database.Tag.insertMany([{ name: \"Möller GmbH\" }]).");
    // Some conversions worth knowing before changing a case: a whole-number field rounds halves
    // away from zero, so 2.5 reads back as 3 and -2.5 as -3, and the text '12' becomes 12. A
    // credit of 19.999 reads back as 20. A yes/no field takes 1 and 0 but not 'yes'. Assigning
    // undefined clears a field just as null does.
    const struct {
        QString body;
        // Sentences are compared in full, quotation marks included. With { zeta: 1, alpha: 2 } the
        // complaint names alpha although zeta is written first, so the refusal does not follow the
        // order of the script's keys. An unknown key whose value is undefined is passed over, and
        // that row still counts as inserted.
        QString expected;
    } cases[] = {
        // Fields.
        {QStringLiteral("return anna.id === '%1'").arg(idText(anna)), QStringLiteral("true")},
        {QStringLiteral("return __recordGet(anna.__record, 'name')"), QStringLiteral("Anna")},
        {QStringLiteral("return __recordGet(anna, 'nickname')"), QStringLiteral("error: “Customer” has no field called “nickname”.")},
        {QStringLiteral("__recordSet(anna, 'nickname', 1)"), QStringLiteral("error: “Customer” has no field called “nickname”.")},
        {QStringLiteral("anna.id = 'x'"), QStringLiteral("error: “id” is maintained by Brevastol and cannot be changed.")},
        {deleted + QStringLiteral("c.revision = 4"), QStringLiteral("error: “revision” is maintained by Brevastol and cannot be changed.")},
        {deleted + QStringLiteral("return c.name"),
         QStringLiteral("error: This Customer has been deleted, so “name” can no longer be read.")},
        {deleted + QStringLiteral("c.name = 'y'"), QStringLiteral("error: This Customer has been deleted and can no longer be changed.")},
        {QStringLiteral("order.number = 2.5; const up = order.number; order.number = -2.5; const down = order.number;"
                        " order.number = '12'; return [up, down, order.number].join()"),
         QStringLiteral("3,-3,12")},
        {QStringLiteral("order.number = 'twelve'"),
         QStringLiteral("error: “Order.number” expects a whole number, but was given the text “twelve”. The field is of type Number (integer).")},
        {QStringLiteral("anna.credit = 19.999; return anna.credit"), QStringLiteral("20")},
        {QStringLiteral("anna.vip = 1; const yes = anna.vip; anna.vip = 0; return [yes, anna.vip].join()"), QStringLiteral("true,false")},
        {QStringLiteral("anna.vip = 'yes'"),
         QStringLiteral("error: “Customer.vip” expects yes or no, but was given the text “yes”. The field is of type Yes/No.")},
        {QStringLiteral("anna.city = 'Bonn'; anna.city = null; const a = anna.city; anna.city = undefined;"
                        " return String(a) + '|' + String(anna.city)"),
         QStringLiteral("null|null")},
        {QStringLiteral("try { order.receipt = '/no/such/folder/bill.pdf' } catch (e) { return e.message + ' ' + order.receipt.name }"),
         QStringLiteral("“/no/such/folder/bill.pdf” could not be read, so “receipt” was left as it was. receipt.txt")},
        {QStringLiteral("order.receipt = 'not base64!'"),
         QStringLiteral("error: “Order.receipt” expects a path to a file, or base64 content, but was given the text “not base64!”."
                        " The field is of type File.")},
        {QStringLiteral("anna.photo = order.receipt"),
         QStringLiteral("error: “Customer.photo” expects a file, but was given a value of a kind this field cannot hold."
                        " The field is of type Image.")},
        {QStringLiteral("return __recordGet(42, 'name')"), recordExpected},
        // To-one relationships.
        {QStringLiteral("return order.customer.name"), QStringLiteral("Anna")},
        {QStringLiteral("return database.Order.create().customer"), QStringLiteral("null")},
        {QStringLiteral("return __recordGetRelated(order, 'buyer')"), QStringLiteral("error: “Order” has no relationship called “buyer”.")},
        {QStringLiteral("const o = database.Order.create(); o.customer = anna; const a = o.customer.name;"
                        " __recordSetRelated(o, 'customer'); return a + ' ' + o.customer"),
         QStringLiteral("Anna null")},
        {QStringLiteral("__recordSetRelated(order, 'buyer', 5)"), QStringLiteral("error: “Order” has no relationship called “buyer”.")},
        {QStringLiteral("__recordSetRelated(order, 'customer', 5)"), recordExpected},
        {QStringLiteral("__recordSetRelated(anna, 'orders', order)"),
         QStringLiteral("error: “Customer.orders” is a collection of records. Set the reference on the other side instead —"
                        " a Order chooses which Customer it belongs to.")},
        // Saving, deleting and asking.
        {QStringLiteral("const t = database.Tag.create(); t.label = 'green'; const was = t.isNew; t.save();"
                        " return [was, t.isNew, database.Tag.where('label', '=', 'green').count()].join()"),
         QStringLiteral("true,false,1")},
        {QStringLiteral("__recordSave(undefined)"), recordExpected},
        {QStringLiteral("const t = database.Tag.create(); t.label = 'gone'; t.save(); t.delete();"
                        " return database.Tag.where('label', '=', 'gone').count()"),
         QStringLiteral("0")},
        {QStringLiteral("__recordDelete({})"), recordExpected},
        {QStringLiteral("return [__recordIsNew(undefined), __recordIsNew(anna), __recordIsNew(database.Tag.create())].join()"),
         QStringLiteral("false,false,true")},
        {QStringLiteral("return [anna.lock(), anna.unlock(), anna.lockedBy()].map(String).join()"),
         QStringLiteral("true,undefined,null")},
        {QStringLiteral("return __recordLock('anna')"), recordExpected},
        // Tables.
        {QStringLiteral("const c = database.Customer.create(); return [c.isNew, /^[0-9a-f-]{36}$/.test(c.id)].join()"),
         QStringLiteral("true,true")},
        {QStringLiteral("return __tableCreate('Nothing')"), QStringLiteral("error: There is no table called “Nothing”.")},
        {QStringLiteral("return database.Tag.insertMany([])"), QStringLiteral("0")},
        {QStringLiteral("return __tableInsertMany('Tag', 'red')"), listExpected},
        {QStringLiteral("return __tableInsertMany('Tag', [{ label: 'a' }, 5])"), listExpected},
        {QStringLiteral("return __tableInsertMany('Tag', [null])"), listExpected},
        {QStringLiteral("return __tableInsertMany('Tag', [['a']])"), listExpected},
        {QStringLiteral("return __tableInsertMany('Tag', [new Date()])"), listExpected},
        {QStringLiteral("return __tableInsertMany('Tag', [anna.__record])"), listExpected},
        {QStringLiteral("return database.Tag.insertMany([{ label: 'a' }, { label: 'b', ignored: undefined }])"), QStringLiteral("2")},
        {QStringLiteral("return database.Tag.insertMany([{ zeta: 1, alpha: 2 }])"),
         QStringLiteral("error: Row 1 of 1: “Tag” has no field called “alpha”.")},
        {QStringLiteral("return database.Tag.insertMany([{ label: 'a' }, { id: 'x' }])"),
         QStringLiteral("error: Row 2 of 2: “id” is maintained by Brevastol and cannot be changed.")},
        {QStringLiteral("return database.Customer.insertMany([{ name: 'Ben', orders: [] }])"),
         QStringLiteral("error: Row 1 of 1: “Customer” has no field called “orders”.")},
        {QStringLiteral("return __tableInsertMany('Order', [{ customer: 'Anna' }])"),
         QStringLiteral("error: Row 1 of 1: A record was expected here, but something else was given.")},
        // Many-to-many links.
        {QStringLiteral("const t = database.Tag.create(); t.label = 'blue'; t.save(); order.tags.add(t);"
                        " const linked = [order.tags.has(t), order.tags.length, t.orders.length];"
                        " order.tags.remove(t); return linked.concat([order.tags.has(t), order.tags.length, t.orders.length]).join()"),
         QStringLiteral("true,2,1,false,1,0")},
        {QStringLiteral("order.tags.add(database.Tag.create())"),
         QStringLiteral("error: This Tag has not been saved yet, so it cannot be linked yet. Save it first.")},
        {QStringLiteral("__linkAdd(order, 'labels', 5)"), QStringLiteral("error: “Order” has no relationship called “labels”.")},
        {QStringLiteral("__linkHas(order, 'tags', 5)"), recordExpected},
        {QStringLiteral("__linkRemove(5, 'tags', order)"), recordExpected},
        // Transactions.
        {QStringLiteral("return database.transaction(() => 42)"), QStringLiteral("42")},
        {QStringLiteral("return database.transaction(() => {})"), QStringLiteral("undefined")},
        {QStringLiteral("return database.transaction(() => database.Tag.insertMany([{ label: 'x' }]))"),
         QStringLiteral("error: A transaction is already running. Transactions cannot be nested — finish the current one before"
                        " starting another.")},
    };
    for (const auto &each : cases) {
        // All cases fail on the same source line, so the trace adds the script body that tells
        // them apart.
        SCOPED_TRACE(each.body.toStdString());
        EXPECT_EQ(outcome(each.body), each.expected);
    }
}

TEST_F(DatabaseBridgeHooksTest, InsertManyWritesAllRowsOrNone)
{
    const qint64 before = rows(QStringLiteral("Order"));
    // Takes the sentence a plain assignment gives and cuts off the seven characters of "error: ".
    // The row message can then be checked as the row prefix plus exactly that sentence, without
    // copying its wording here.
    const QString inner = outcome(QStringLiteral("order.number = 'ten'")).mid(QStringLiteral("error: ").size());
    EXPECT_EQ(outcome(QStringLiteral("return database.Order.insertMany([{ number: 10 }, { number: 'ten' }])")),
              QStringLiteral("error: Row 2 of 2: ") + inner);
    // Row 1 with number 10 was valid by itself, so an unchanged count shows that it was withdrawn
    // when row 2 failed.
    EXPECT_EQ(rows(QStringLiteral("Order")), before);

    // A to-one key links the new record, null leaves it unlinked; the bridge's own save
    // checks are not asked.
    int asked = 0;
    // The comma expression counts the call and then answers true, so a check that did run would
    // show up in the count and not as a refused save.
    bridge->willSave = [&](const RecordPointer &) { return ++asked, true; };
    EXPECT_EQ(outcome(QStringLiteral("return database.Order.insertMany([{ customer: anna, total: 5 }, { customer: null, total: 6 }])")),
              QStringLiteral("2"));
    EXPECT_EQ(asked, 0);
    // One seeded order plus the two new ones makes three.
    EXPECT_EQ(rows(QStringLiteral("Order")), before + 2);
    // Totals 5 and 6 each belong to one row, so they identify it. For 5 the && goes on to the
    // customer's name, Anna; for 6 the customer is null, the && stops there and String() makes it
    // "null".
    EXPECT_EQ(outcome(QStringLiteral("return ['5', '6'].map(t => String(database.Order.where('total', '=', Number(t)).first().customer"
                                     " && database.Order.where('total', '=', Number(t)).first().customer.name)).join()")),
              QStringLiteral("Anna,null"));
}

TEST_F(DatabaseBridgeHooksTest, TransactionsKeepAllWritesOrNone)
{
    const qint64 tags = rows(QStringLiteral("Tag"));
    // The work's own error object arrives in the catch, with its property, after the rollback.
    EXPECT_EQ(outcome(QStringLiteral(
                  "const thrown = new Error('stop'); thrown.code = 7; let one;"
                  " try { database.transaction(() => { one = database.Tag.create(); one.label = 'one'; one.save();"
                  " const two = database.Tag.create(); two.label = 'two'; two.save(); throw thrown; }) }"
                  " catch (e) { return [e === thrown, e.code, e.message, one.isNew, database.Tag.count()].join() }")),
              QStringLiteral("true,7,stop,true,%1").arg(tags));
    EXPECT_EQ(rows(QStringLiteral("Tag")), tags);

    // A refused inner transaction leaves the outer one to commit.
    EXPECT_EQ(outcome(QStringLiteral(
                  "return database.transaction(() => { let refusal = '';"
                  " try { database.transaction(() => 1) } catch (e) { refusal = e.message }"
                  " const t = database.Tag.create(); t.label = 'kept'; t.save(); return refusal })")),
              QStringLiteral("A transaction is already running. Transactions cannot be nested — finish the current one before "
                             "starting another."));
    // Only the tag 'kept' is added; both tags of the undone transaction above stay away.
    EXPECT_EQ(rows(QStringLiteral("Tag")), tags + 1);

    // A deleted record comes back with its row when the transaction is undone.
    EXPECT_EQ(outcome(QStringLiteral("try { database.transaction(() => { order.delete(); throw 'no' }) } catch (e) {}"
                                     " return order.number")),
              QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("Order")), 1);
}

TEST_F(DatabaseBridgeHooksTest, ScriptErrorsKeepTheirOwnMessageThroughNestedCalls)
{
    // Switched after the fixture is set up, so the bridge must look up its sentences in the
    // language in force when a refusal is raised.
    RuntimeText::use(RuntimeText::Language::german);
    // The hook's own refusal is in the interface language …
    EXPECT_EQ(outcome(QStringLiteral("return __recordGet(42, 'name')")),
              QStringLiteral("error: Hier wurde ein Datensatz erwartet, aber etwas anderes übergeben."));
    // … a script's own error keeps its words even where they match an interface text.
    EXPECT_EQ(outcome(QStringLiteral("database.transaction(() => { throw new Error('A record was expected here, but something"
                                     " else was given.') })")),
              QStringLiteral("error: A record was expected here, but something else was given."));
    // A bare string with placeholder-like marks must be neither translated nor filled in.
    EXPECT_EQ(outcome(QStringLiteral("database.transaction(() => { throw 'Row %@ of %@' })")), QStringLiteral("error: Row %@ of %@"));
    // The hook reads __record from its argument, and that getter throws. The RangeError has to
    // survive with its type and must not be replaced by the sentence about an expected record.
    EXPECT_EQ(outcome(QStringLiteral("try { __recordSave({ get __record() { throw new RangeError('own') } }) }"
                                     " catch (e) { return (e instanceof RangeError) + ' ' + e.message }")),
              QStringLiteral("true own"));
    // The getter runs while the hook reads the row's values. Its error arrives without "Zeile 1
    // von 1" in front, unlike a refusal by the hook itself.
    EXPECT_EQ(outcome(QStringLiteral("return __tableInsertMany('Tag', [{ get label() { throw new Error('from a getter') } }])")),
              QStringLiteral("error: from a getter"));
    // An object with a length is not a list, so it is refused before element 0 is read; otherwise
    // 'no row' would appear.
    EXPECT_EQ(outcome(QStringLiteral("return __tableInsertMany('Tag', { length: 1, get 0() { throw new Error('no row') } })")),
              QStringLiteral("error: insertMany braucht eine Liste von Objekten, zum Beispiel database.Tag.insertMany([{ name: \"Möller GmbH\" }])."));
    // Here the list is a real array. Defining index 1 raises its length to 2, so the hook reaches
    // the getter after the valid empty object, and the getter's own error comes out.
    EXPECT_EQ(outcome(QStringLiteral("const list = [{}]; Object.defineProperty(list, 1, { get() { throw new Error('no row') } });"
                                     " return __tableInsertMany('Tag', list)")),
              QStringLiteral("error: no row"));
    // An error raised by a hook inside the work is translated once and reaches the caller as it was raised.
    EXPECT_EQ(outcome(QStringLiteral("let inner; try { database.transaction(() => { try { __recordGet(1, 'x') }"
                                     " catch (e) { inner = e; throw e } }) } catch (e) { return (e === inner) + ' ' + e.message }")),
              QStringLiteral("true Hier wurde ein Datensatz erwartet, aber etwas anderes übergeben."));
    // A failing row names its number in the interface language around the translated inner sentence.
    EXPECT_EQ(outcome(QStringLiteral("database.Tag.insertMany([{ label: 'a' }, { label: 'b', colour: 1 }])")),
              QStringLiteral("error: Zeile 2 von 2: „Tag“ hat kein Feld namens „colour“."));
    // A host check that runs script of its own: that script's message comes through.
    bridge->willSave = [this](const RecordPointer &) {
        // This script runs while the outer one is still inside anna.save(), so its error has to
        // travel back through the check, the save hook and the transaction.
        script->evaluate(QStringLiteral("throw new Error('Kunden brauchen einen Namen')"), QStringLiteral("rule.js"));
        return true;
    };
    EXPECT_EQ(outcome(QStringLiteral("database.transaction(() => anna.save())")),
              QStringLiteral("error: Kunden brauchen einen Namen"));
}

TEST_F(DatabaseBridgeHooksTest, SavesAskTheApplicationAndForgetRelationshipCaches)
{
    QList<RecordPointer> told;
    // Answers false for the Tag table and true for the others, so a single check covers both the
    // refused and the accepted save.
    bridge->willSave = [](const RecordPointer &record) { return record->tableName() != QLatin1String("Tag"); };
    bridge->didSave = [&](const RecordPointer &record) { told.append(record); };
    // A refused save throws nothing: the script goes on, the record stays new and keeps its label,
    // and the count remains at the one seeded tag.
    EXPECT_EQ(outcome(QStringLiteral("const t = database.Tag.create(); t.label = 'refused'; t.save();"
                                     " return [t.isNew, t.label, database.Tag.count()].join()")),
              QStringLiteral("true,refused,1"));
    // didSave is told about completed saves, so the refused tag must not appear.
    EXPECT_TRUE(told.isEmpty());

    // Within one script the related-record cache serves repeated reads; a save forgets it.
    reports.reports.clear();
    // All reads happen in one run because the cache serves a single script. The final customer
    // name must be Anne, the value just saved.
    EXPECT_EQ(outcome(QStringLiteral("const a = order.tags.length; const b = order.tags.length; anna.name = 'Anne'; anna.save();"
                                     " return [a, b, order.tags.length, order.customer.name].join()")),
              QStringLiteral("1,1,1,Anne"));
    // The first read fetches, the second is served from the cache, and the third fetches again
    // after the save: two in all. Without a cache it would be three, and with a cache that
    // outlived the save, one.
    EXPECT_EQ(reports.kinds().count(QStringLiteral("linked")), 2);
    // ASSERT stops the test here, since first() on an empty list must not be called.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first()->id(), anna);
}

TEST_F(DatabaseBridgeHooksTest, WritingHooksOutlivingTheBridgeAnswerTheirNeutralValue)
{
    // The record is kept on globalThis so that a later script can still reach it. The closing
    // undefined keeps the record from being the result of the run.
    bridge->run(QStringLiteral("globalThis.kept = database.Order.first(); undefined"), QStringLiteral("keep.js"));
    // Destroys the bridge while its hooks are still installed in the context, which the fixture
    // keeps alive.
    bridge.reset();
    // Evaluated directly on the context, because outcome() needs the bridge. The neutral values
    // differ by hook: false for saving and for asking about a link, null for a new record and for
    // a transaction, 0 for insertMany, undefined for the rest. The transaction answers null and
    // not 1, so its work was not run.
    EXPECT_EQ(ScriptContext::describe(script->evaluate(
                  QStringLiteral("[__recordSave(kept), __recordSetRelated(kept, 'customer', null), __recordDelete(kept),"
                                 " __tableCreate('Tag'), __tableInsertMany('Tag', [{ label: 'x' }]), __linkAdd(kept, 'tags', kept),"
                                 " __linkHas(kept, 'tags', kept), __transaction(() => 1)].map(String).join(' ')"),
                  QStringLiteral("after.js"))),
              QStringLiteral("false undefined undefined null 0 undefined false null"));
    // The seeded counts are unchanged: insertMany wrote no row, and the delete below left the
    // order in place.
    EXPECT_EQ(rows(QStringLiteral("Tag")), 1);
    EXPECT_EQ(rows(QStringLiteral("Order")), 1);
}

} // namespace
} // namespace brevastol::test
