/*
 * Drives DatabaseSession over real SQLite files: saving and deleting records, undoing
 * transactions, following relationships, moving attachments to a second database, and recomputing
 * parents. A test usually makes a record with create, changes it with setStoredValue and saves it,
 * then compares the record in memory with the row read by plain SQL. The session's write
 * generation, its hooks and its reports show what it did on the way, including when it should have
 * done nothing. Fixtures declare the file before the session, so the session is destroyed first.
 * The last test forks a writer and kills it, to see that what was reported as committed is still
 * there.
 */
#include "Data/AttachmentStore.h"
#include "Data/ComputedFieldEngine.h"
#include "Data/StoredFile.h"
#include "Schema/CanonicalFormat.h"
#include "SessionTestSupport.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString customer = QStringLiteral("Customer");
const QString order = QStringLiteral("Order");
const QString region = QStringLiteral("Region");
const QString tag = QStringLiteral("Tag");

// Reads around the session, straight from the table, so a value that exists only in memory cannot
// pass for a stored one. Names cannot be bound as parameters and are quoted instead; the id is
// bound.
SQLiteValue columnOf(SQLiteConnection &connection, const QString &table, const QUuid &id, const QString &column)
{
    return connection.scalar(QStringLiteral("SELECT ") + quoteIdentifier(column) + QStringLiteral(" FROM ")
                                 + quoteIdentifier(table) + QStringLiteral(" WHERE \"id\" = ?"),
                             {idValue(id)});
}

class SavingTest : public ::testing::Test {
protected:
    // Must stay above session, which is opened from it: members are made in this order and
    // destroyed in the reverse one.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session = file.open();
    SQLiteConnection &db() { return session->connection(); }

    // The result has been through one save, so it is no longer new and stands at revision 1. Hooks
    // set on the session beforehand run for it as well.
    RecordPointer savedCustomer(const QString &name)
    {
        RecordPointer record = session->create(customer);
        record->setStoredValue(text(name), QStringLiteral("name"));
        session->save(record);
        return record;
    }
};

} // namespace

// MARK: Saving

TEST_F(SavingTest, SavingANewRecordFillsTheSystemColumns)
{
    RecordPointer ann = session->create(customer);
    ann->setStoredValue(text(QStringLiteral("Ann")), QStringLiteral("name"));
    // Read after create and right before save, so the step of one measured below belongs to the
    // save alone.
    const qint64 generation = session->writeGeneration();
    session->save(ann);
    EXPECT_FALSE(ann->isNew);
    EXPECT_TRUE(ann->changedColumns.isEmpty());
    EXPECT_EQ(session->writeGeneration(), generation + 1);
    const SQLiteValue created = ann->values.value(QStringLiteral("createdAt"));
    EXPECT_TRUE(CanonicalFormat::dateFromTimestampText(created.asText()).has_value());
    // A first save stamps both columns with one and the same moment, so equality is the rule here
    // and not luck with the clock.
    EXPECT_EQ(ann->values.value(QStringLiteral("modifiedAt")), created);
    EXPECT_EQ(ann->values.value(QStringLiteral("revision")), integer(1));
    // The same values are looked up in the table, as the record in memory and its row must agree
    // after a save.
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("name")), text(QStringLiteral("Ann")));
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("createdAt")), created);
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("revision")), integer(1));
}

TEST_F(SavingTest, SavingAStoredRecordWritesOnlyItsChangedColumns)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    // Kept to show that a later save moves modifiedAt and revision but leaves createdAt alone.
    const SQLiteValue created = ann->values.value(QStringLiteral("createdAt"));
    // Written behind the session's back: a save that wrote every column would undo it.
    db().execute(QStringLiteral("UPDATE \"Customer\" SET \"city\" = 'Oslo'"));
    ann->setStoredValue(text(QStringLiteral("Anna")), QStringLiteral("name"));
    session->save(ann);
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("name")), text(QStringLiteral("Anna")));
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("city")), text(QStringLiteral("Oslo")));
    // The first save gave 1 and this one adds one.
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("revision")), integer(2));
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("createdAt")), created);
    // Not strictly greater, since both saves may fall in the same millisecond. Comparing as text
    // works because timestamps run from year to millisecond at fixed widths.
    EXPECT_GE(ann->values.value(QStringLiteral("modifiedAt")).asText(), created.asText());
}

TEST_F(SavingTest, HooksRunInTheirPlaces)
{
    QStringList calls;
    session->recordWillSave = [&](const RecordPointer &) { calls.append(QStringLiteral("will")); };
    // By the time this hook runs the record already counts as saved, so a hook may rely on isNew
    // being false.
    session->recordDidSave = [&](const RecordPointer &record) {
        EXPECT_FALSE(record->isNew);
        calls.append(QStringLiteral("did"));
    };
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));

    // Nothing changed: asked, but nothing is written or told.
    const qint64 generation = session->writeGeneration();
    // The first hook runs even so, because it may itself change the record; only afterwards is it
    // known whether there is anything to write.
    session->save(ann);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("will"), QStringLiteral("did"), QStringLiteral("will")}));
    EXPECT_EQ(session->writeGeneration(), generation);

    // A refusing hook leaves a new record as it was.
    session->recordWillSave = [](const RecordPointer &) {
        throw BrevastolError(QStringLiteral("The database is not open."));
    };
    RecordPointer bob = session->create(customer);
    // The hook runs before the system columns are filled, so a refusal leaves createdAt null and
    // the record still new.
    EXPECT_EQ(errorOf([&] { session->save(bob); }), QStringLiteral("The database is not open."));
    EXPECT_TRUE(bob->isNew);
    EXPECT_TRUE(bob->values.value(QStringLiteral("createdAt")).isNull());
    // The one row is Ann's; Bob's never reached the table.
    EXPECT_EQ(rowCount(db(), customer), 1);
}

TEST_F(SavingTest, AHookMaySaveOtherRecords)
{
    session->recordDidSave = [&](const RecordPointer &record) {
        // The hook also runs for the region it saves. Without this test on the table each region
        // would make another, without end.
        if (record->tableName() == customer) {
            RecordPointer note = session->create(region);
            note->setStoredValue(text(QStringLiteral("for ") + record->values.value(QStringLiteral("name")).asText()),
                                 QStringLiteral("name"));
            // A save within a save: the customer's own save has not returned yet when this one
            // starts.
            session->save(note);
        }
    };
    savedCustomer(QStringLiteral("Ann"));
    EXPECT_EQ(rowCount(db(), region), 1);
}

TEST_F(SavingTest, ValidationRefusals)
{
    Schema schema = shopSchema();
    schema.tables[0].fields[0].required = true; // Region.name
    schema.tables[1].fields[5].required = true; // Customer.photo
    // The changed schema needs a file of its own; the fixture's file was already made from the
    // ordinary one.
    SessionFile strict(schema);
    const auto s = strict.open();

    RecordPointer nameless = s->create(region);
    EXPECT_EQ(errorOf([&] { s->save(nameless); }),
              QStringLiteral("“name” is required, so this Region cannot be saved without it."));
    EXPECT_TRUE(nameless->isNew);
    // Empty text counts as a value. Required only refuses null, so this save goes through where
    // the one above did not.
    nameless->setStoredValue(text(QString()), QStringLiteral("name"));
    s->save(nameless);
    EXPECT_FALSE(nameless->isNew);

    // A stored record's picture lives in its column, not in memory.
    const QUuid withPhoto = insertRow(s->connection(), customer,
                                      {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                       {QStringLiteral("photo"), SQLiteValue::blob(QByteArray("p"))}});
    // The row was inserted by SQL, so the session meets this record for the first time here and
    // has not been given the picture by anyone.
    RecordPointer ann = s->find(customer, withPhoto);
    ann->setStoredValue(text(QStringLiteral("Anna")), QStringLiteral("name"));
    // The required photo is not among the changes, so its absence from memory must not be taken
    // for a missing value.
    s->save(ann);
    EXPECT_EQ(columnOf(s->connection(), customer, withPhoto, QStringLiteral("name")), text(QStringLiteral("Anna")));
    // Now the null is a change made on purpose, and the same check has to refuse it.
    ann->setStoredValue(SQLiteValue::null(), QStringLiteral("photo"));
    EXPECT_EQ(errorOf([&] { s->save(ann); }),
              QStringLiteral("“photo” is required, so this Customer cannot be saved without it."));
    // A new record has no row that could hold the picture, so here a photo that was never set is
    // refused.
    RecordPointer fresh = s->create(customer);
    EXPECT_EQ(errorOf([&] { s->save(fresh); }),
              QStringLiteral("“photo” is required, so this Customer cannot be saved without it."));
}

TEST_F(SavingTest, AReferenceToAnUnsavedParentIsRefused)
{
    RecordPointer ann = session->create(customer);
    RecordPointer first = session->create(order);
    // The step is looked up by table and relationship name and dereferenced at once, so both names
    // must exist in the schema.
    const RelationshipStep step = *file.schema().relationshipStep(order, QStringLiteral("customer"));
    // Pointing at an unsaved record is allowed in memory. The check waits for the save, as the
    // parent may be saved in between.
    session->setRelatedRecord(ann, *first, step);
    EXPECT_EQ(errorOf([&] { session->save(first); }),
              QStringLiteral("This Order refers to a Customer that has not been saved yet. Save the Customer first, then "
                             "this one."));
    // The parent goes first, so that its row exists when the order's foreign key refers to it. The
    // refused save did no harm: the same order can be saved now.
    session->save(ann);
    session->save(first);
    EXPECT_EQ(columnOf(db(), order, first->id(), QStringLiteral("customerId")), idValue(ann->id()));
}

TEST_F(SavingTest, DeletedRecordsCannotBeSavedAgain)
{
    RecordPointer fresh = session->create(customer);
    ReportLog log;
    log.attach(*session);
    int hooks = 0;
    session->recordWillDelete = [&](const RecordPointer &) { ++hooks; };
    const qint64 generation = session->writeGeneration();
    // The record was never saved, yet deleting it still marks it deleted, moves the write
    // generation on by one and runs the hook.
    session->deleteRecord(fresh);
    EXPECT_TRUE(fresh->isDeleted);
    EXPECT_EQ(session->writeGeneration(), generation + 1);
    EXPECT_EQ(session->find(customer, fresh->id()), nullptr);
    EXPECT_EQ(errorOf([&] { session->save(fresh); }),
              QStringLiteral("This Customer has been deleted and cannot be saved again."));

    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    session->deleteRecord(ann);
    // The second call does nothing: the hook count below is 2, one for the unsaved record and one
    // for Ann.
    session->deleteRecord(ann);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(rowCount(db(), customer), 0);
    EXPECT_EQ(session->find(customer, ann->id()), nullptr);
}

// The hook runs before anything is deleted, so an error thrown from it leaves both the row and the
// record's own mark untouched.
TEST_F(SavingTest, ARefusingDeleteHookDeletesNothing)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    session->recordWillDelete = [](const RecordPointer &) {
        throw BrevastolError(QStringLiteral("The database is not open."));
    };
    EXPECT_EQ(errorOf([&] { session->deleteRecord(ann); }), QStringLiteral("The database is not open."));
    EXPECT_FALSE(ann->isDeleted);
    EXPECT_EQ(rowCount(db(), customer), 1);
}

TEST(SavingDeleteRules, EachDeleteRuleOnRealForeignKeys)
{
    for (const auto rule : Relationship::allDeleteRules()) {
        // A new schema and file for each rule, since the tables are created with the rule in their
        // foreign keys.
        Schema schema = shopSchema();
        schema.relationships[1].deleteRule = rule; // Customer → Order
        SessionFile file(schema);
        const auto session = file.open();
        RecordPointer ann = session->create(QStringLiteral("Customer"));
        session->save(ann);
        RecordPointer first = session->create(QStringLiteral("Order"));
        // Sets the foreign key column directly, without going through setRelatedRecord; the parent
        // is saved already, so its id can be used.
        first->setStoredValue(idValue(ann->id()), QStringLiteral("customerId"));
        session->save(first);

        // errorOf gives the text "(no error)" when nothing is thrown, so the successful cases are
        // compared with that and not with an empty string.
        const QString failure = errorOf([&] { session->deleteRecord(ann); });
        const qint64 orders = rowCount(session->connection(), QStringLiteral("Order"));
        switch (rule) {
        case Relationship::DeleteRule::prevent:
            EXPECT_EQ(failure, QStringLiteral("This record is still linked to other records and cannot be deleted or changed."));
            EXPECT_FALSE(ann->isDeleted);
            // Compares the pointers: after a refused delete the session still hands out the very
            // object the caller holds, not a second one for the same row.
            EXPECT_EQ(session->find(QStringLiteral("Customer"), ann->id()).get(), ann.get());
            EXPECT_EQ(orders, 1);
            break;
        case Relationship::DeleteRule::cascade:
            EXPECT_EQ(failure, QStringLiteral("(no error)"));
            EXPECT_EQ(orders, 0);
            // The order held in memory is not told; its next save says that its row is gone.
            EXPECT_FALSE(first->isDeleted);
            // A change is needed for the save to write at all. With nothing changed it would
            // return quietly and not notice the missing row.
            first->setStoredValue(integer(5), QStringLiteral("number"));
            EXPECT_EQ(errorOf([&] { session->save(first); }),
                      QStringLiteral("This Order is no longer in the database — it was deleted, or the transaction that "
                                     "saved it was undone — so its changes were not saved."));
            // The change survives the failed save, so the caller does not lose what was entered.
            EXPECT_FALSE(first->changedColumns.isEmpty());
            break;
        case Relationship::DeleteRule::nullify:
            EXPECT_EQ(failure, QStringLiteral("(no error)"));
            EXPECT_EQ(orders, 1);
            // Read from the table, because it is the database that clears the column here; the
            // order in memory is not asked.
            EXPECT_TRUE(columnOf(session->connection(), QStringLiteral("Order"), first->id(), QStringLiteral("customerId"))
                            .isNull());
            break;
        }
    }
}

TEST_F(SavingTest, ASaveNeverReportsSuccessForARowThatIsGone)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    // Removes the row by SQL, so the session has no way of knowing before its update finds no row.
    db().execute(QStringLiteral("DELETE FROM \"Customer\""));
    const qint64 generation = session->writeGeneration();
    int told = 0;
    session->recordDidSave = [&](const RecordPointer &) { ++told; };
    ann->setStoredValue(text(QStringLiteral("Anna")), QStringLiteral("name"));
    EXPECT_EQ(errorOf([&] { session->save(ann); }),
              QStringLiteral("This Customer is no longer in the database — it was deleted, or the transaction that saved it "
                             "was undone — so its changes were not saved."));
    EXPECT_EQ(told, 0);
    // A write that reached no row does not count as one, so the generation stays and the hook
    // above was never told.
    EXPECT_EQ(session->writeGeneration(), generation);
    EXPECT_TRUE(ann->changedColumns.contains(QStringLiteral("name")));
    EXPECT_EQ(rowCount(db(), customer), 0);
}

// MARK: Transactions that are undone

TEST_F(SavingTest, RecordsSavedInAnUndoneTransactionGetTheirStateBack)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    // The undo must bring back this exact timestamp, not just some earlier one.
    const SQLiteValue modified = ann->values.value(QStringLiteral("modifiedAt"));
    // Declared outside the transaction, so the record outlives it and can be looked at after the
    // undo.
    RecordPointer bob;
    RecordPointer gone = savedCustomer(QStringLiteral("Gone"));
    EXPECT_EQ(errorOf([&] {
                  session->transaction([&] {
                      // An edit made inside the transaction but by the caller, which is why it is
                      // still expected after the undo.
                      ann->setStoredValue(text(QStringLiteral("Anna")), QStringLiteral("name"));
                      session->save(ann);
                      bob = session->create(customer);
                      bob->setStoredValue(text(QStringLiteral("Bob")), QStringLiteral("name"));
                      session->save(bob);
                      // Many more that nobody holds, past the sizes at which the journal
                      // lets go of such records, among the ones that must come back.
                      for (int index = 0; index < 9000; ++index) {
                          // Goes out of scope at the end of each round, so the test holds none of
                          // these 9000 records.
                          RecordPointer passing = session->create(customer);
                          passing->setStoredValue(text(QStringLiteral("Passing")), QStringLiteral("name"));
                          session->save(passing);
                      }
                      session->deleteRecord(gone);
                      // Leaving the transaction by an exception is what undoes it; the error is
                      // then passed on to errorOf.
                      throw BrevastolError(QStringLiteral("The database is not open."));
                  });
              }),
              QStringLiteral("The database is not open."));
    // Ann and Gone, both saved beforehand. Bob and the 9000 others went with the transaction, and
    // the delete of Gone was taken back.
    EXPECT_EQ(rowCount(db(), customer), 2);
    EXPECT_TRUE(bob->isNew);
    EXPECT_TRUE(bob->values.value(QStringLiteral("createdAt")).isNull());
    // What the save had filled in goes back to its earlier state, while the name typed by the
    // caller stays, marked as changed again. Without that mark the next save would leave "Anna"
    // out.
    EXPECT_EQ(ann->values.value(QStringLiteral("revision")), integer(1));
    EXPECT_EQ(ann->values.value(QStringLiteral("modifiedAt")), modified);
    EXPECT_EQ(ann->values.value(QStringLiteral("name")), text(QStringLiteral("Anna")));
    EXPECT_TRUE(ann->changedColumns.contains(QStringLiteral("name")));
    EXPECT_FALSE(gone->isDeleted);
    // Gone is not only unmarked but known to the session again, and as the same object.
    EXPECT_EQ(session->find(customer, gone->id()).get(), gone.get());

    // Saving again after the undo writes everything.
    session->save(bob);
    session->save(ann);
    EXPECT_EQ(rowCount(db(), customer), 3);
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("name")), text(QStringLiteral("Anna")));
    // Two and not three: the undone save left no trace in the count.
    EXPECT_EQ(columnOf(db(), customer, ann->id(), QStringLiteral("revision")), integer(2));
}

TEST_F(SavingTest, ACommittedTransactionKeepsEverything)
{
    QList<RecordPointer> made;
    // Returning normally commits. The records are kept in a list outside, so their state can be
    // checked once the transaction is over.
    session->transaction([&] {
        for (int i = 0; i < 3; ++i) {
            RecordPointer record = session->create(customer);
            session->save(record);
            made.append(record);
        }
    });
    EXPECT_EQ(rowCount(db(), customer), 3);
    for (const RecordPointer &record : made)
        EXPECT_FALSE(record->isNew);
}

// MARK: Relationships

TEST_F(SavingTest, ToOneAndToManyReadsAreCachedUntilTheNextWrite)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    const RelationshipStep toCustomer = *file.schema().relationshipStep(order, QStringLiteral("customer"));
    const RelationshipStep toOrders = *file.schema().relationshipStep(customer, QStringLiteral("orders"));
    QList<RecordPointer> orders;
    // Inserted as March, January, February, with the date passed as the row's timestamp too, so
    // the order of the result cannot come from the order of insertion.
    for (const QString &when : {QStringLiteral("2024-03-01T00:00:00.000Z"), QStringLiteral("2024-01-01T00:00:00.000Z"),
                                QStringLiteral("2024-02-01T00:00:00.000Z")})
        insertRow(db(), order, {{QStringLiteral("customerId"), idValue(ann->id())}, {QStringLiteral("note"), text(when)}},
                  when);
    // Has no customer. Saved before the log is attached, so that only reads are reported
    // afterwards.
    RecordPointer orphan = session->create(order);
    session->save(orphan);

    ReportLog log;
    log.attach(*session);
    const QList<RecordPointer> found = session->relatedRecords(*ann, toOrders);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0)->values.value(QStringLiteral("note")), text(QStringLiteral("2024-01-01T00:00:00.000Z")));
    EXPECT_EQ(found.at(2)->values.value(QStringLiteral("note")), text(QStringLiteral("2024-03-01T00:00:00.000Z")));
    // Same objects in the same order, and answered without a query, as the log below shows.
    EXPECT_EQ(session->relatedRecords(*ann, toOrders), found);
    EXPECT_EQ(session->relatedRecord(*found.first(), toCustomer).get(), ann.get());
    // Asked twice on purpose: "no parent" has to be answered without a query as well.
    EXPECT_EQ(session->relatedRecord(*orphan, toCustomer), nullptr);
    EXPECT_EQ(session->relatedRecord(*orphan, toCustomer), nullptr);
    // Five reads, one report: only the first list of orders went to the database. The customer was
    // already held by the session.
    EXPECT_EQ(log.kinds(), QStringList{QStringLiteral("records")});

    // Any write, even to another table, makes the next read ask again.
    RecordPointer north = session->create(region);
    session->save(north);
    EXPECT_EQ(session->relatedRecords(*ann, toOrders).size(), 3);
    EXPECT_EQ(log.kinds(), (QStringList{QStringLiteral("records"), QStringLiteral("records")}));
}

// An order that caches its customer and a customer that caches its orders do not keep
// each other alive once nobody else holds them.
TEST_F(SavingTest, RecordsThatCacheEachOtherAreReleased)
{
    const RelationshipStep toCustomer = *file.schema().relationshipStep(order, QStringLiteral("customer"));
    const RelationshipStep toOrders = *file.schema().relationshipStep(customer, QStringLiteral("orders"));
    // Weak pointers watch the records without keeping them alive, so they can tell whether
    // anything else does.
    std::weak_ptr<BrevastolRecord> annSeen;
    std::weak_ptr<BrevastolRecord> orderSeen;
    {
        RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
        RecordPointer first = session->create(order);
        session->setRelatedRecord(ann, *first, toCustomer);
        session->save(first);
        // Fills the cache on Ann's side; the next two lines fill it on the order's side, which
        // completes the circle.
        ASSERT_EQ(session->relatedRecords(*ann, toOrders).size(), 1);
        EXPECT_EQ(session->relatedRecord(*session->relatedRecords(*ann, toOrders).first(), toCustomer), ann);
        EXPECT_EQ(session->relatedRecord(*first, toCustomer), ann);
        annSeen = ann;
        orderSeen = first;
    }
    // Strong pointers in both caches would keep each other's count above zero for ever, and
    // neither record would be freed.
    EXPECT_TRUE(annSeen.expired());
    EXPECT_TRUE(orderSeen.expired());

    // Followed again, the relationships are read afresh.
    const RecordPointer ann = session->records(Query(customer)).first();
    ASSERT_EQ(session->relatedRecords(*ann, toOrders).size(), 1);
    EXPECT_EQ(session->relatedRecord(*session->relatedRecords(*ann, toOrders).first(), toCustomer), ann);
}

TEST_F(SavingTest, SettingAReference)
{
    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    RecordPointer first = session->create(order);
    session->save(first);
    const RelationshipStep toCustomer = *file.schema().relationshipStep(order, QStringLiteral("customer"));
    const RelationshipStep toOrders = *file.schema().relationshipStep(customer, QStringLiteral("orders"));
    RecordPointer north = session->create(region);

    // The step says which table the other end belongs to, and a record of another table is refused
    // before the order is touched.
    EXPECT_EQ(errorOf([&] { session->setRelatedRecord(north, *first, toCustomer); }),
              QStringLiteral("“Order.customer” holds a Customer, but was given a Region."));
    // From the customer's side the step leads to many orders, and there is no single column on the
    // customer that could hold them.
    EXPECT_EQ(errorOf([&] { session->setRelatedRecord(first, *ann, toOrders); }),
              QStringLiteral("“Customer.orders” is a collection of records. Set the reference on the other side instead — "
                             "a Order chooses which Customer it belongs to."));
    // A null record clears the reference. The column is marked changed even though the order had
    // no customer to begin with.
    session->setRelatedRecord(nullptr, *first, toCustomer);
    EXPECT_TRUE(first->changedColumns.contains(QStringLiteral("customerId")));
    EXPECT_EQ(session->relatedRecord(*first, toCustomer), nullptr);
    session->setRelatedRecord(ann, *first, toCustomer);
    // The new parent can be read before the save; a null cached from the read just above must not
    // be returned.
    EXPECT_EQ(session->relatedRecord(*first, toCustomer).get(), ann.get());
    session->save(first);
    EXPECT_EQ(columnOf(db(), order, first->id(), QStringLiteral("customerId")), idValue(ann->id()));
    // The list holds the same order object, since shared pointers compare by address.
    EXPECT_EQ(session->relatedRecords(*ann, toOrders), QList<RecordPointer>{first});
}

TEST_F(SavingTest, ManyToManyLinks)
{
    // tags and orders are the two ends of one relationship and share one join table; toOrders is
    // an ordinary one-to-many, used below for the refusals.
    const RelationshipStep tags = *file.schema().relationshipStep(order, QStringLiteral("tags"));
    const RelationshipStep orders = *file.schema().relationshipStep(tag, QStringLiteral("orders"));
    const RelationshipStep toOrders = *file.schema().relationshipStep(customer, QStringLiteral("orders"));
    RecordPointer first = session->create(order);
    session->save(first);
    RecordPointer urgent = session->create(tag);
    // Both ends have to be saved first, because a link row refers to both by id. This tries the
    // unsaved tag, the next one the unsaved order.
    EXPECT_EQ(errorOf([&] { session->link(*urgent, *first, tags); }),
              QStringLiteral("This Tag has not been saved yet, so it cannot be linked yet. Save it first."));
    session->save(urgent);
    RecordPointer unsavedOrder = session->create(order);
    EXPECT_EQ(errorOf([&] { session->link(*urgent, *unsavedOrder, tags); }),
              QStringLiteral("This Order has not been saved yet, so it cannot be linked yet. Save it first."));

    // Also leaves an empty list behind, which the link that follows must not let stand.
    EXPECT_TRUE(session->relatedRecords(*first, tags).isEmpty());
    session->link(*urgent, *first, tags);
    // Linking twice is allowed and changes nothing: one row stays in the join table.
    session->link(*urgent, *first, tags);
    const QString linkTable = file.schema().relationships.last().joinTable.value();
    EXPECT_EQ(rowCount(db(), linkTable), 1);
    EXPECT_TRUE(session->isLinked(*urgent, *first, tags));
    // The same row seen from the other end, with the two records and the step exchanged.
    EXPECT_TRUE(session->isLinked(*first, *urgent, orders));

    ReportLog log;
    log.attach(*session);
    EXPECT_EQ(session->relatedRecords(*first, tags), QList<RecordPointer>{urgent});
    EXPECT_EQ(session->relatedRecords(*urgent, orders), QList<RecordPointer>{first});
    // Each direction is a query of its own; reading the tags of an order does not fill the orders
    // of a tag.
    EXPECT_EQ(log.kinds(), (QStringList{QStringLiteral("linked"), QStringLiteral("linked")}));

    session->unlink(*urgent, *first, tags);
    EXPECT_FALSE(session->isLinked(*urgent, *first, tags));
    // Both lists were read before the unlink, so both would still show the link if it did not end
    // their caching.
    EXPECT_TRUE(session->relatedRecords(*first, tags).isEmpty());
    EXPECT_TRUE(session->relatedRecords(*urgent, orders).isEmpty());

    RecordPointer ann = savedCustomer(QStringLiteral("Ann"));
    EXPECT_EQ(errorOf([&] { session->link(*first, *ann, toOrders); }),
              QStringLiteral("“Customer.orders” is filled in by the records on the other side, so records cannot be added "
                             "to it directly. Set “Order.customer” instead."));
    // The last refusal is about the kind of record: a customer cannot go where the relationship
    // holds tags.
    EXPECT_EQ(errorOf([&] { session->link(*ann, *first, tags); }),
              QStringLiteral("“Order.tags” holds Tag, but was given a Customer."));
}

TEST(SavingRelationships, AManyToManyOfATableWithItselfGivesTheOwnerTheFirstColumn)
{
    Schema schema;
    schema.tables = {makeTable(QStringLiteral("Person"), {makeField(QStringLiteral("name"))})};
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Person"), QStringLiteral("Person"), QStringLiteral("friends"),
                                 QStringLiteral("friendOf"));
    SessionFile file(schema);
    const auto session = file.open();
    RecordPointer ann = session->create(QStringLiteral("Person"));
    RecordPointer bob = session->create(QStringLiteral("Person"));
    session->save(ann);
    session->save(bob);
    const Relationship &relationship = schema.relationships.first();
    // The second name of the relationship, so the link is made from its far end.
    const RelationshipStep friendOf = *schema.relationshipStep(QStringLiteral("Person"), QStringLiteral("friendOf"));
    // Both ends are the same table, so the table name cannot tell which column is whose. The
    // owner, Ann, goes into the first column even when the step is friendOf.
    session->link(*bob, *ann, friendOf);
    // There is just this one link, so the query needs no condition.
    const SQLiteValue owner = session->connection().scalar(QStringLiteral("SELECT ")
                                                           + quoteIdentifier(*relationship.joinColumnA)
                                                           + QStringLiteral(" FROM ")
                                                           + quoteIdentifier(*relationship.joinTable));
    EXPECT_EQ(owner, idValue(ann->id()));
}

// MARK: Attachments

namespace {

// The blob is the storage form of the whole file, with name and type as well as content, so it is
// larger than size. The size limit test depends on that.
SQLiteValue picture(const QString &name, qsizetype size)
{
    StoredFile file;
    file.name = name;
    file.type = QStringLiteral("png");
    file.bytes = QByteArray(size, 'x');
    return SQLiteValue::blob(file.storage());
}

// A session over a file with its files database attached, as opening a file does.
struct FilesSession {
    // Above session for the same reason as in SavingTest: the file has to outlive the session
    // opened on it.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session;
    explicit FilesSession(Schema schema = shopSchema()) : file(std::move(schema))
    {
        // The files database is attached while the connection is still in hand; make then takes
        // the connection over, and the session finds the store already there.
        auto connection = std::make_unique<SQLiteConnection>(file.path());
        AttachmentStore::attach(*connection, AttachmentStore::path(file.path()), std::nullopt);
        session = DatabaseSession::make(std::move(connection), file.schema());
    }
    // Counts stored files, not records, so it shows whether a replaced or deleted picture really
    // left the files database.
    qint64 contents() { return AttachmentStore::count(session->connection(), AttachmentStore::schemaName()); }
};

} // namespace

TEST(SavingAttachments, FilesMoveIntoTheFilesDatabaseAndLoadBack)
{
    FilesSession files;
    DatabaseSession &session = *files.session;
    ASSERT_TRUE(session.hasAttachmentStore());
    // Zero is the edge case: an empty file still has to become a reference with an entry of its
    // own and not be taken for no picture.
    for (const qsizetype size : {qsizetype(0), qsizetype(1'000'000)}) {
        RecordPointer ann = session.create(QStringLiteral("Customer"));
        const SQLiteValue photo = picture(QStringLiteral("photo.png"), size);
        ann->setStoredValue(photo, QStringLiteral("photo"));
        session.save(ann);
        // The column keeps a reference; the bytes live in the files database.
        const SQLiteValue stored = columnOf(session.connection(), QStringLiteral("Customer"), ann->id(), QStringLiteral("photo"));
        const StoredFile reference = StoredFile::read(stored.asBlob());
        EXPECT_TRUE(reference.blobIdentifier.has_value());
        // The reference carries the size of the content, so it can be known without loading the
        // bytes.
        EXPECT_EQ(reference.storedSize, size);
        EXPECT_TRUE(reference.bytes.isEmpty());
        // storedValue follows the reference and rebuilds the full value, equal to what was set, so
        // callers do not see where the bytes are kept.
        EXPECT_EQ(ann->storedValue(QStringLiteral("photo")), photo) << size;
    }
    // One for each size, the empty one included.
    EXPECT_EQ(files.contents(), 2);
}

TEST(SavingAttachments, ReplacingClearingAndLeavingAPicture)
{
    FilesSession files;
    DatabaseSession &session = *files.session;
    RecordPointer ann = session.create(QStringLiteral("Customer"));
    ann->setStoredValue(picture(QStringLiteral("a.png"), 10), QStringLiteral("photo"));
    session.save(ann);
    // Counts writes to the files database. A count of files alone would not reveal a picture that
    // was needlessly written again.
    const qint64 changes = AttachmentStore::changeCount(session.connection(), AttachmentStore::schemaName());

    // Only the name changes, so the save has no reason to touch the photo.
    ann->setStoredValue(text(QStringLiteral("Ann")), QStringLiteral("name"));
    session.save(ann);
    EXPECT_EQ(AttachmentStore::changeCount(session.connection(), AttachmentStore::schemaName()), changes);

    const SQLiteValue replacement = picture(QStringLiteral("b.png"), 20);
    ann->setStoredValue(replacement, QStringLiteral("photo"));
    EXPECT_EQ(ann->storedValue(QStringLiteral("photo")), replacement) << "read back before it is saved";
    session.save(ann);
    // The new picture took the place of the old one; adding it would leave two.
    EXPECT_EQ(files.contents(), 1);
    EXPECT_EQ(ann->storedValue(QStringLiteral("photo")), replacement);

    ann->setStoredValue(SQLiteValue::null(), QStringLiteral("photo"));
    EXPECT_TRUE(ann->storedValue(QStringLiteral("photo")).isNull()) << "cleared, before it is saved";
    session.save(ann);
    EXPECT_EQ(files.contents(), 0);
    EXPECT_TRUE(ann->storedValue(QStringLiteral("photo")).isNull());

    // The picture is put back first, so that the delete below has a file to remove.
    ann->setStoredValue(replacement, QStringLiteral("photo"));
    session.save(ann);
    EXPECT_EQ(files.contents(), 1);
    session.deleteRecord(ann);
    EXPECT_EQ(files.contents(), 0);
}

TEST(SavingAttachments, TheSizeLimit)
{
    FilesSession files;
    DatabaseSession &session = *files.session;
    const SQLiteValue exact = picture(QStringLiteral("photo.jpg"), 1000);
    // The limit applies to the whole stored form and is inclusive: a blob of exactly this size is
    // accepted.
    session.largestAttachment = exact.asBlob().size();
    RecordPointer ann = session.create(QStringLiteral("Customer"));
    ann->setStoredValue(exact, QStringLiteral("photo"));
    session.save(ann);

    // One byte more of content is enough to go over.
    const SQLiteValue over = picture(QStringLiteral("photo.jpg"), 1001);
    ann->setStoredValue(over, QStringLiteral("photo"));
    const QString limit = StoredFile::readableByteCount(session.largestAttachment);
    EXPECT_EQ(errorOf([&] { session.save(ann); }),
              QStringLiteral("“photo.jpg” is ") + StoredFile::readableByteCount(over.asBlob().size())
                  + QStringLiteral(", and this application allows ") + limit
                  + QStringLiteral(" for a single file. The limit is a project setting and can be raised."));
    // Without a name the message has nothing to quote and begins with "That file" instead.
    ann->setStoredValue(picture(QString(), 1100), QStringLiteral("photo"));
    EXPECT_TRUE(errorOf([&] { session.save(ann); }).startsWith(QStringLiteral("That file is ")));
    // Nothing of the refused saves was stored.
    EXPECT_EQ(StoredFile::read(session.loadAttachment(QStringLiteral("photo"), *ann).asBlob()).bytes.size(), 1000);

    session.largestAttachment = DatabaseSession::defaultLargestAttachment;
    RecordPointer big = session.create(QStringLiteral("Customer"));
    // The content alone is as large as the limit. With name and type stored beside it, the blob
    // goes over.
    big->setStoredValue(picture(QStringLiteral("huge.png"), DatabaseSession::defaultLargestAttachment),
                        QStringLiteral("photo"));
    EXPECT_TRUE(errorOf([&] { session.save(big); }).startsWith(QStringLiteral("“huge.png” is ")));
    // Still only the first picture; the refused ones did not reach the files database.
    EXPECT_EQ(files.contents(), 1);
}

TEST(SavingAttachments, WithoutAFilesDatabaseValuesStayInline)
{
    SessionFile file;
    const auto session = file.open();
    EXPECT_FALSE(session->hasAttachmentStore());
    RecordPointer ann = session->create(QStringLiteral("Customer"));
    const SQLiteValue photo = picture(QStringLiteral("a.png"), 100);
    ann->setStoredValue(photo, QStringLiteral("photo"));
    // There is no files database to load from, so the answer is null even though a photo is set in
    // memory.
    EXPECT_TRUE(session->loadAttachment(QStringLiteral("photo"), *ann).isNull());
    session->save(ann);
    // The column holds the entire blob here, not a reference, and is equal to the value that was
    // set.
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Customer"), ann->id(), QStringLiteral("photo")), photo);
    EXPECT_EQ(ann->storedValue(QStringLiteral("photo")), photo);
}

TEST(SavingAttachments, AReferenceWhoseContentIsGoneLoadsAsTheReference)
{
    FilesSession files;
    DatabaseSession &session = *files.session;
    RecordPointer ann = session.create(QStringLiteral("Customer"));
    ann->setStoredValue(picture(QStringLiteral("a.png"), 100), QStringLiteral("photo"));
    session.save(ann);
    // Removes the content behind the session's back, so the reference in the column points at
    // nothing.
    session.connection().execute(QStringLiteral("DELETE FROM \"brevastolFiles\".\"blobs\""));
    const StoredFile loaded = StoredFile::read(session.loadAttachment(QStringLiteral("photo"), *ann).asBlob());
    // The name and the identifier are still known, so the caller gets those with empty bytes
    // instead of an error.
    EXPECT_TRUE(loaded.blobIdentifier.has_value());
    EXPECT_TRUE(loaded.bytes.isEmpty());
    EXPECT_EQ(loaded.name, QStringLiteral("a.png"));
}

TEST(SavingAttachments, FilesStoredInAnUndoneTransactionComeBackInline)
{
    FilesSession files;
    DatabaseSession &session = *files.session;
    RecordPointer ann = session.create(QStringLiteral("Customer"));
    const SQLiteValue photo = picture(QStringLiteral("a.png"), 100);
    ann->setStoredValue(photo, QStringLiteral("photo"));
    // The error is expected and its text does not matter here; errorOf keeps it from ending the
    // test.
    errorOf([&] {
        session.transaction([&] {
            session.save(ann);
            throw BrevastolError(QStringLiteral("The database is not open."));
        });
    });
    EXPECT_TRUE(ann->isNew);
    // The save had moved the bytes out, and the undo removed them from the files database. The
    // record has to get the full picture back, since a reference would lead nowhere.
    EXPECT_EQ(ann->values.value(QStringLiteral("photo")), photo);
    EXPECT_EQ(files.contents(), 0);
    session.save(ann);
    // The second save stores the file again, which only works because the bytes came back.
    EXPECT_EQ(files.contents(), 1);
    EXPECT_EQ(session.loadAttachment(QStringLiteral("photo"), *ann), photo);
}

TEST(SavingAttachments, ACascadeRemovesTheFilesOfEveryRecordItDeletes)
{
    // Region → Customer (a photo) → Order (a receipt), each deleting the next with it: the
    // region holds no files itself, and the orders are two steps away.
    Schema schema = shopSchema();
    // Set on all relationships, so that the delete runs down the whole chain instead of stopping
    // at the first step.
    for (Relationship &relationship : schema.relationships)
        relationship.deleteRule = Relationship::DeleteRule::cascade;
    // The same delete is once committed and once undone; the expected numbers at the end depend on
    // which.
    for (const bool undone : {false, true}) {
        FilesSession files(schema);
        DatabaseSession &session = *files.session;
        RecordPointer north = session.create(region);
        session.save(north);
        // Belongs to no region, so the cascade does not reach it and its picture must survive in
        // both runs.
        RecordPointer kept = session.create(customer);
        kept->setStoredValue(picture(QStringLiteral("kept.png"), 10), QStringLiteral("photo"));
        session.save(kept);
        for (int i = 0; i < 2; ++i) {
            RecordPointer ann = session.create(customer);
            ann->setStoredValue(idValue(north->id()), QStringLiteral("regionId"));
            ann->setStoredValue(picture(QStringLiteral("ann.png"), 10), QStringLiteral("photo"));
            session.save(ann);
            RecordPointer first = session.create(order);
            first->setStoredValue(idValue(ann->id()), QStringLiteral("customerId"));
            first->setStoredValue(picture(QStringLiteral("receipt.pdf"), 10), QStringLiteral("receipt"));
            session.save(first);
        }
        // One for the customer that is kept, and two for each of the two rounds: a photo and a
        // receipt.
        ASSERT_EQ(files.contents(), 5);
        // Falls back to -1 if there is no number, which matches none of the expected counts.
        const auto held = [&] {
            return session.connection()
                .scalar(QStringLiteral("SELECT count(*) FROM \"brevastolFiles\".\"held\""))
                .integerValue()
                .value_or(-1);
        };

        errorOf([&] {
            session.transaction([&] {
                session.deleteRecord(north);
                // Until the delete commits, the files stay, noted as held so that a crash
                // before the commit leaves them for the next opening to settle.
                EXPECT_EQ(files.contents(), 5);
                // All five but the picture of the kept customer.
                EXPECT_EQ(held(), 4);
                if (undone)
                    throw BrevastolError(QStringLiteral("The database is not open."));
            });
        });
        // Nothing stays held in either case: a commit removes the files along with their notes,
        // and an undo takes the notes back.
        EXPECT_EQ(held(), 0);
        // The customers are the kept one and the two below the region.
        EXPECT_EQ(rowCount(session.connection(), customer), undone ? 3 : 1);
        EXPECT_EQ(files.contents(), undone ? 5 : 1) << undone;
        EXPECT_EQ(StoredFile::read(session.loadAttachment(QStringLiteral("photo"), *kept).asBlob()).bytes.size(), 10);
    }
}

// MARK: Parents of computed fields

namespace {

// Keeps each customer's "city" at the number of its orders, and each region's "name"
// at the number of its customers: enough of an engine to see which parents the
// session hands over after each write.
class CountingEngine : public ComputedFieldEngine {
public:
    explicit CountingEngine(DatabaseSession &session) : m_session(session) {}
    void compute(BrevastolRecord &, const Table &) override {}
    // formerParents covers a child that was moved or deleted; the loop adds the parents it has
    // now. A deleted record adds none, as it no longer belongs to any.
    void parentsBecameStale(BrevastolRecord &record, const QList<RecordReference> &formerParents) override
    {
        QList<RecordReference> parents = formerParents;
        for (const Relationship &relationship : m_session.schema().relationships) {
            // Only relationships in which this record's table is the child count, as that is the
            // side where the foreign key lives.
            if (relationship.kind != Relationship::Kind::oneToMany || relationship.tableB != record.tableName()
                || record.isDeleted)
                continue;
            // An empty reference gives no id, and so no parent to recompute.
            if (const auto id = UUIDStorage::uuid(record.values.value(*relationship.foreignKeyField)))
                parents.append(RecordReference(relationship.tableA, *id));
        }
        for (const RecordReference &parent : parents) {
            // While the session is collecting, parents are only noted; flush works them out later.
            if (collecting) {
                queued.append(parent);
                continue;
            }
            recompute(parent);
        }
    }
    // Counts the children by query and saves the parent with the result. That save brings the
    // session back to parentsBecameStale, this time for the parent, so a changed order reaches its
    // customer and then the region.
    void recompute(const RecordReference &reference)
    {
        // The parent may itself have been deleted, in which case there is nothing to update.
        RecordPointer parent = m_session.find(reference.tableName, reference.id);
        if (!parent)
            return;
        ++recomputed[reference.tableName];
        // Customer is handled here and any other table as Region, so column, child and key must be
        // kept in step if a level is added.
        const QString column = reference.tableName == QLatin1String("Customer") ? QStringLiteral("city") : QStringLiteral("name");
        const QString child = reference.tableName == QLatin1String("Customer") ? QStringLiteral("Order") : QStringLiteral("Customer");
        const QString key = reference.tableName == QLatin1String("Customer") ? QStringLiteral("customerId") : QStringLiteral("regionId");
        // Asks the database, so the child's row must already be written or deleted when this runs.
        const qint64 count = m_session.count(Query(child).adding(QueryCondition::comparison(
            key, QueryOperator::equals, QVariant::fromValue(reference))));
        parent->setStoredValue(SQLiteValue::text(QString::number(count)), column);
        m_session.save(parent);
    }
    void beginCollecting() override { collecting = true; }
    void stopCollecting() override { collecting = false; }
    void flush() override
    {
        // Turned off first: recompute saves parents, and their own parents then have to be worked
        // out at once, not queued behind a list that is already taken.
        collecting = false;
        // Empties the queue before the work begins, so the loop never walks a list that changes
        // under it.
        const auto work = std::exchange(queued, {});
        for (const RecordReference &parent : work)
            recompute(parent);
    }
    void recomputeAll(const QString &, const std::function<void(qint64, qint64)> &) override {}

    QHash<QString, int> recomputed;
    bool collecting = false;
    QList<RecordReference> queued;

private:
    // A reference and not a shared pointer, since the session is given the engine as one and the
    // two would keep each other alive.
    DatabaseSession &m_session;
};

// The expression is only there to be present: CountingEngine leaves compute empty, and its numbers
// come from parentsBecameStale.
Schema schemaWithCounts()
{
    Schema schema = shopSchema();
    // Only so that the data model has a computed field and the session makes its engine.
    schema.tables[1].fields[1].computation = FieldComputation::makeExpression(QStringLiteral("0"));
    return schema;
}

} // namespace

TEST(SavingParents, MovingOrDeletingAChildRecomputesItsFormerParentToo)
{
    SessionFile file(schemaWithCounts());
    const auto session = file.open();
    CountingEngine *engine = nullptr;
    // Set before the first save, so that the session makes this engine and not its own. The plain
    // pointer only lets the test look inside; the session is given the shared one.
    session->computedFieldsMaker = [&](DatabaseSession &s) {
        auto made = std::make_shared<CountingEngine>(s);
        engine = made.get();
        return made;
    };
    RecordPointer ann = session->create(QStringLiteral("Customer"));
    RecordPointer bob = session->create(QStringLiteral("Customer"));
    session->save(ann);
    session->save(bob);
    RecordPointer first = session->create(QStringLiteral("Order"));
    first->setStoredValue(idValue(ann->id()), QStringLiteral("customerId"));
    session->save(first);
    // Ann was not read again: the engine found the same object through the session and changed it
    // in place.
    EXPECT_EQ(ann->values.value(QStringLiteral("city")), text(QStringLiteral("1")));

    // Moves the order from Ann to Bob. The record now names only Bob, so Ann can be recomputed
    // only because the session passes on her id as a former parent.
    first->setStoredValue(idValue(bob->id()), QStringLiteral("customerId"));
    session->save(first);
    EXPECT_EQ(ann->values.value(QStringLiteral("city")), text(QStringLiteral("0")));
    EXPECT_EQ(bob->values.value(QStringLiteral("city")), text(QStringLiteral("1")));

    session->deleteRecord(first);
    EXPECT_EQ(bob->values.value(QStringLiteral("city")), text(QStringLiteral("0")));
    // Checked in the table too, as the new count has to be saved and not just shown on the record.
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Customer"), bob->id(), QStringLiteral("city")),
              text(QStringLiteral("0")));

    // Inside a transaction the parents are worked out once, at the end.
    engine->recomputed.clear();
    session->transaction([&] {
        for (int i = 0; i < 3; ++i) {
            RecordPointer line = session->create(QStringLiteral("Order"));
            line->setStoredValue(idValue(ann->id()), QStringLiteral("customerId"));
            session->save(line);
        }
        // Still the old number: three orders are saved, but their parent waits in the queue.
        EXPECT_EQ(ann->values.value(QStringLiteral("city")), text(QStringLiteral("0")));
    });
    EXPECT_EQ(ann->values.value(QStringLiteral("city")), text(QStringLiteral("3")));
}

TEST(SavingParents, ChainsOfParentsAreBounded)
{
    // A region of itself: each region counts the regions below it, so saving one climbs
    // the chain. A circle stops where it began; a chain longer than the bound fails.
    Schema schema;
    // One table that refers to itself through upId, so a node's parent is another node and chains
    // can be of any length.
    schema.tables = {makeTable(QStringLiteral("Node"),
                               {makeField(QStringLiteral("below")), referenceField(QStringLiteral("upId"), QStringLiteral("Node.up"))})};
    schema.tables[0].fields[0].computation = FieldComputation::makeExpression(QStringLiteral("0"));
    schema.relationships = {oneToMany(QStringLiteral("Node.up"), QStringLiteral("Node"), QStringLiteral("Node"),
                                      QStringLiteral("down"), QStringLiteral("up"), QStringLiteral("upId"))};
    SessionFile file(schema);
    const auto session = file.open();

    // Every recomputation writes a new value, so only the bound can stop it.
    class Climbing : public ComputedFieldEngine {
    public:
        explicit Climbing(DatabaseSession &session) : m_session(session) {}
        void compute(BrevastolRecord &, const Table &) override {}
        void parentsBecameStale(BrevastolRecord &record, const QList<RecordReference> &) override
        {
            const auto id = UUIDStorage::uuid(record.values.value(QStringLiteral("upId")));
            if (!id)
                return;
            RecordPointer parent = m_session.find(QStringLiteral("Node"), *id);
            if (!parent)
                return;
            // A random id as text differs from the value before, so the save has a change to write
            // and climbs on to the next parent.
            parent->setStoredValue(text(QUuid::createUuid().toString()), QStringLiteral("below"));
            m_session.save(parent);
        }
        void beginCollecting() override {}
        void stopCollecting() override {}
        void flush() override {}
        void recomputeAll(const QString &, const std::function<void(qint64, qint64)> &) override {}

    private:
        DatabaseSession &m_session;
    };
    QList<RecordPointer> nodes;
    // Each node points up at the one made before it, so node 0 is the top. The chain is five
    // longer than the bound.
    for (int i = 0; i < DatabaseSession::largestParentChain + 5; ++i) {
        RecordPointer node = session->create(QStringLiteral("Node"));
        if (!nodes.isEmpty())
            node->setStoredValue(idValue(nodes.last()->id()), QStringLiteral("upId"));
        session->save(node);
        nodes.append(node);
    }
    // Installed only now. With it in place earlier, each save while building the chain would
    // already have climbed.
    session->setComputedFields(std::make_shared<Climbing>(*session));

    // A circle of three.
    nodes.at(0)->setStoredValue(idValue(nodes.at(2)->id()), QStringLiteral("upId"));
    session->save(nodes.at(0));

    // The deepest node climbs through more parents than the bound allows.
    nodes.last()->setStoredValue(text(QStringLiteral("x")), QStringLiteral("below"));
    EXPECT_EQ(errorOf([&] { session->save(nodes.last()); }),
              QStringLiteral("Computed fields were worked out through more than 100 parent records in a row, so the work "
                             "was stopped. Check for relationships of a table with itself whose computed values keep "
                             "changing."));
    // The session is usable afterwards.
    nodes.at(3)->setStoredValue(text(QStringLiteral("y")), QStringLiteral("below"));
    // Node 3 sits right above the circle in the list and climbs into it. A depth left over from
    // the failed save would make this one fail too.
    session->save(nodes.at(3));
}

// MARK: The files database on its own

TEST(AttachmentStoreTest, PathsBesideTheDatabase)
{
    EXPECT_EQ(AttachmentStore::path(QStringLiteral("/x/y/data.sqlite")), QStringLiteral("/x/y/data.files.sqlite"));
    EXPECT_EQ(AttachmentStore::path(QStringLiteral("/x/y/db")), QStringLiteral("/x/y/db.files"));
    // Only the last extension is set apart; dots earlier in the name stay where they are.
    EXPECT_EQ(AttachmentStore::path(QStringLiteral("/x/y/my.data.sqlite")), QStringLiteral("/x/y/my.data.files.sqlite"));
    // The shop schema has fields that hold files, while the schema below has only text and needs
    // no second database.
    EXPECT_TRUE(AttachmentStore::isNeeded(shopSchema()));
    Schema plain;
    plain.tables = {makeTable(QStringLiteral("Note"), {makeField(QStringLiteral("text"))})};
    EXPECT_FALSE(AttachmentStore::isNeeded(plain));
}

TEST(AttachmentStoreTest, StoringRemovingAndSweeping)
{
    TemporaryFolder folder;
    SQLiteConnection connection(folder.filePath(QStringLiteral("data.sqlite")));
    EXPECT_FALSE(connection.hasAttachedSchema(QStringLiteral("brevastolFiles")));
    AttachmentStore::attach(connection, folder.filePath(QStringLiteral("data.files.sqlite")), std::nullopt);
    EXPECT_TRUE(connection.hasAttachedSchema(QStringLiteral("brevastolFiles")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("data.files.sqlite"))));
    const QString files = AttachmentStore::schemaName();
    // Attaching sets up the files database without counting as a change, so the numbers below
    // start from zero.
    EXPECT_EQ(AttachmentStore::changeCount(connection, files), 0);

    const QUuid owner = QUuid::createUuid();
    StoredFile first;
    first.name = QStringLiteral("a.png");
    first.type = QStringLiteral("png");
    first.bytes = "first";
    // Copies the first file and then replaces what should differ, so both are complete.
    StoredFile second = first;
    second.name = QStringLiteral("b.jpg");
    second.type = QStringLiteral("jpg");
    second.created = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    second.bytes = "second!";
    const QUuid id = AttachmentStore::store(first, connection, QStringLiteral("Letters"), owner, QStringLiteral("Scan"));
    // The same table, record and field mean the same place, so the second file overwrites the
    // first and keeps its id.
    EXPECT_EQ(AttachmentStore::store(second, connection, QStringLiteral("Letters"), owner, QStringLiteral("Scan")), id);
    EXPECT_EQ(AttachmentStore::count(connection, files), 1);
    // The count rises with each store, including the one that replaced, while the number of files
    // stays at one.
    EXPECT_EQ(AttachmentStore::changeCount(connection, files), 2);
    EXPECT_EQ(AttachmentStore::bytes(id, connection), QByteArray("second!"));
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT \"created\" FROM \"brevastolFiles\".\"blobs\"")),
              text(QStringLiteral("2024-05-01T12:00:00.000Z")));
    EXPECT_FALSE(AttachmentStore::bytes(QUuid::createUuid(), connection).has_value());

    // No file belongs to this new id, so none is removed, yet the change count moves from 2 to 3.
    AttachmentStore::remove(connection, QStringLiteral("Letters"), QUuid::createUuid(), QStringLiteral("Scan"));
    EXPECT_EQ(AttachmentStore::changeCount(connection, files), 3);

    // A sweep removes the files of fields that are gone and keeps the others.
    AttachmentStore::store(first, connection, QStringLiteral("Letters"), QUuid::createUuid(), QStringLiteral("Scan"));
    AttachmentStore::store(first, connection, QStringLiteral("Letters"), owner, QStringLiteral("Photo"));
    Schema schema;
    // Photo still holds files, but Scan is now a plain field, so whatever was stored for Scan has
    // no owner any more.
    schema.tables = {makeTable(QStringLiteral("Letters"), {makeField(QStringLiteral("Photo"), FieldType::image),
                                                           makeField(QStringLiteral("Scan"))})};
    const qint64 before = AttachmentStore::changeCount(connection, files);
    // Two files go, both from Scan: "second!" with 7 bytes and the other record's "first" with 5.
    EXPECT_EQ(AttachmentStore::removeOrphans(connection, schema), (AttachmentStore::Sweep{2, 7 + 5}));
    EXPECT_EQ(AttachmentStore::count(connection, files), 1);
    // A sweep counts as one change however many files it removes, and the empty sweep after it
    // counts as none.
    EXPECT_EQ(AttachmentStore::changeCount(connection, files), before + 1);
    EXPECT_EQ(AttachmentStore::removeOrphans(connection, schema), (AttachmentStore::Sweep{0, 0}));
    EXPECT_EQ(AttachmentStore::changeCount(connection, files), before + 1);

    // Takes all files of one record whatever the field; here that is the Photo the sweep left.
    AttachmentStore::removeAll(connection, QStringLiteral("Letters"), owner);
    EXPECT_EQ(AttachmentStore::count(connection, files), 0);
    // The main database has no files table, so asking it is an error and not a count of zero.
    EXPECT_FALSE(errorOf([&] { AttachmentStore::count(connection, QStringLiteral("main")); }).isEmpty());
    EXPECT_NE(errorOf([&] { AttachmentStore::count(connection, QStringLiteral("main")); }), QStringLiteral("(no error)"));
}

TEST(AttachmentStoreTest, KeyedAndOddlyNamedFiles)
{
    TemporaryFolder folder;
    const QString main = folder.filePath(QStringLiteral("it's data.sqlite"));
    const DatabaseKey key = DatabaseKey::passphrase(QStringLiteral("it's a secret"));
    {
        // In a block of its own, so this connection is gone before the files are opened again
        // below. The apostrophes in path and key would end an SQL literal that was not escaped.
        SQLiteConnection connection(main, key);
        AttachmentStore::attach(connection, AttachmentStore::path(main), key);
        StoredFile file;
        file.bytes = "kept";
        AttachmentStore::store(file, connection, QStringLiteral("T"), QUuid::createUuid(), QStringLiteral("c"));
    }
    // Opened anew with the same key, so the file counted below was read from disk and not from the
    // first connection.
    SQLiteConnection again(main, key);
    AttachmentStore::attach(again, AttachmentStore::path(main), key);
    EXPECT_EQ(AttachmentStore::count(again, AttachmentStore::schemaName()), 1);

    // The wrong key does not open the files database.
    SQLiteConnection other(folder.filePath(QStringLiteral("other.sqlite")));
    // No key at all is the wrong key in this case; the attach itself must fail, not some later
    // read.
    EXPECT_NE(errorOf([&] { AttachmentStore::attach(other, AttachmentStore::path(main), std::nullopt); }),
              QStringLiteral("(no error)"));
}

// MARK: A killed writer

TEST(SavingDurability, AWriterKilledMidWayLeavesASoundFileWithEveryCommittedRecord)
{
    SessionFile file;
    // Carries the ids from the writer to this process: end 0 is read here, end 1 is written by the
    // child.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // No session is open yet at this point, because an SQLite connection must not be carried
    // across a fork. Each process opens its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        // Saves in a loop, alternating transactions and single saves, and tells the parent
        // each id once its write has been committed.
        try {
            const auto session = file.open();
            // The loop has no end of its own; the parent stops it with a signal at whatever point
            // it has reached.
            for (int round = 0;; ++round) {
                QList<QUuid> committed;
                const auto saveOne = [&] {
                    RecordPointer record = session->create(QStringLiteral("Customer"));
                    record->setStoredValue(text(QString(200, QLatin1Char('k'))), QStringLiteral("name"));
                    session->save(record);
                    // Only noted here. Inside the transaction the record is not committed yet, so
                    // the id must not be sent from this place.
                    committed.append(record->id());
                };
                if (round % 2 == 0) {
                    // Even rounds save twenty records in one transaction, odd rounds a single one,
                    // so the kill can land in either kind of write.
                    session->transaction([&] {
                        for (int i = 0; i < 20; ++i)
                            saveOne();
                    });
                } else {
                    saveOne();
                }
                // Reached only once the transaction or the save has returned. An id in the pipe is
                // therefore a promise that its row is committed.
                for (const QUuid &id : committed) {
                    const QByteArray bytes = UUIDStorage::data(id);
                    if (write(pipeEnds[1], bytes.constData(), 16) != 16)
                        _exit(2);
                }
            }
        } catch (...) {
            // An exception must not leave this block, or the child would go on as a second copy of
            // the test run.
            _exit(3);
        }
    }
    // The parent has to close its copy of the write end. Otherwise read would wait for ever if the
    // child stopped by itself.
    close(pipeEnds[1]);
    QList<QUuid> committed;
    char buffer[16];
    qsizetype got = 0;
    // Two rounds give 21 ids, so the transaction of round 191 completes the 2000, long after the
    // first saves.
    while (committed.size() < 2000) {
        // A read may return fewer than 16 bytes. got remembers how many are in the buffer, and the
        // next read fills in only the rest: after 10, it asks for 6.
        const ssize_t n = read(pipeEnds[0], buffer + got, size_t(16 - got));
        // Zero means the child is gone and the pipe is empty, a negative number an error. Either
        // way the checks below report it.
        if (n <= 0)
            break;
        got += n;
        if (got == 16) {
            committed.append(*UUIDStorage::uuid(QByteArray(buffer, 16)));
            got = 0;
        }
    }
    // SIGKILL cannot be caught, so the writer gets no chance to finish a write or close its file.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that its locks are released before the file is
    // opened here.
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    // An exit code of 2 or 3 would mean a failed pipe or an error in the child, and then nothing
    // was tested.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    ASSERT_GE(committed.size(), 2000);

    // The first opening after the kill, and so the one that has to cope with whatever
    // half-finished write was left behind.
    const auto session = file.open();
    EXPECT_TRUE(session->connection().integrityCheckPassed());
    // There may be more rows than ids, as the child kept committing after the last id was read.
    // There may never be fewer.
    EXPECT_GE(rowCount(session->connection(), QStringLiteral("Customer")), committed.size());
    for (const QUuid &id : committed)
        ASSERT_TRUE(session->find(QStringLiteral("Customer"), id)) << UUIDStorage::text(id).toStdString();
}
