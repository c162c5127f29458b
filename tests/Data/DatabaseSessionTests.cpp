/*
 * Runs a database session against SQLite files laid out by a shop schema and compares what it
 * returns with rows written directly through the connection. Because those rows bypass the
 * session, a test can tell what the session holds in memory from what the file holds. A ReportLog
 * attached to the session collects one report for each read that reaches the database, so a
 * missing report shows that an answer came from memory. Later tests put a recording engine in
 * place to watch the calls made around a transaction, and release the session while its records
 * are still held.
 */
#include "Data/ComputedFieldEngine.h"
#include "Scripting/ComputedFields.h"
#include "Data/FieldCodec.h"
#include "SessionTestSupport.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString sessionCustomer = QStringLiteral("Customer");
const QString sessionOrder = QStringLiteral("Order");

// GoogleTest builds a new fixture object for each test, so rows, live records and hooks set on the
// session do not carry over from one test to the next.
class DatabaseSessionTest : public ::testing::Test {
protected:
    // Must stay above session: members are initialised in declaration order and session's
    // initialiser calls file.open(). Destruction runs the other way round, so the fixture lets go
    // of its session before the file object is destroyed.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session = file.open();
    SQLiteConnection &db() { return session->connection(); }

    // Inserts through the connection rather than through create, so the session has no live record
    // for the row and the first find has to read it. An argument left out is left out of the
    // INSERT too, which gives the tests their NULL columns. Credit is passed as stored, in
    // hundredths: 12000 stands for 120.00.
    QUuid addCustomer(const QString &name, std::optional<qint64> credit = std::nullopt,
                      std::optional<QString> city = std::nullopt, std::optional<QString> born = std::nullopt)
    {
        QHash<QString, SQLiteValue> columns{{QStringLiteral("name"), text(name)}};
        if (credit)
            columns.insert(QStringLiteral("credit"), integer(*credit));
        if (city)
            columns.insert(QStringLiteral("city"), text(*city));
        if (born)
            columns.insert(QStringLiteral("born"), text(*born));
        return insertRow(db(), sessionCustomer, columns);
    }
};

} // namespace

// MARK: Live records

TEST_F(DatabaseSessionTest, TwoFindsGiveTheSameObjectWhileOneIsHeldAndANewOneAfterRelease)
{
    const QUuid id = addCustomer(QStringLiteral("Ann"));
    ReportLog log;
    log.attach(*session);

    RecordPointer first = session->find(sessionCustomer, id);
    ASSERT_TRUE(first);
    RecordPointer second = session->find(sessionCustomer, id);
    EXPECT_EQ(first.get(), second.get());
    // The second find came from memory: one report only.
    EXPECT_EQ(log.kinds(), QStringList{QStringLiteral("find")});

    // A weak pointer watches the record without keeping it alive. Once both strong pointers are
    // reset it must be expired, which shows that the session's own map does not own the records in
    // it.
    std::weak_ptr<BrevastolRecord> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired());
    // The entry for this id has expired, so the session has to go back to the database. That is
    // the second "find" in the log, and the values come from the stored row again.
    RecordPointer third = session->find(sessionCustomer, id);
    ASSERT_TRUE(third);
    EXPECT_EQ(log.kinds(), (QStringList{QStringLiteral("find"), QStringLiteral("find")}));
    EXPECT_EQ(third->values.value(QStringLiteral("name")), text(QStringLiteral("Ann")));
}

TEST_F(DatabaseSessionTest, QueriesAndFindsShareOneObjectPerRow)
{
    const QUuid id = addCustomer(QStringLiteral("Ann"));
    // The list holds the strong reference that keeps the row's record alive. Without it the find
    // and the second query below could each build a new object, and comparing addresses would
    // prove nothing.
    const QList<RecordPointer> listed = session->records(Query(sessionCustomer));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(session->find(sessionCustomer, id).get(), listed.first().get());
    const QList<RecordPointer> again = session->records(Query(sessionCustomer));
    EXPECT_EQ(again.first().get(), listed.first().get());
}

TEST_F(DatabaseSessionTest, ExpiredEntriesArePrunedSoTheMapDoesNotGrowWithEveryRowRead)
{
    // The returned pointer is dropped at once, so each of these 3000 records expires before the
    // next one is made.
    for (int i = 0; i < 3000; ++i)
        session->create(sessionCustomer);
    RecordPointer kept = session->create(sessionCustomer);
    // Of the 3001 records made, only the last is still held, so the count has to be 1 and the 3000
    // dead entries must not show in it.
    EXPECT_EQ(session->liveRecordCount(), 1);
    EXPECT_EQ(session->find(sessionCustomer, kept->id()).get(), kept.get());
}

TEST_F(DatabaseSessionTest, KeysUseTheTableNameAndTheUpperCaseId)
{
    // The id is written in lower case on purpose: the key must come out in upper case, without
    // braces, after the table name and a slash. Lookups only meet if each caller builds the same
    // spelling.
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));
    EXPECT_EQ(DatabaseSession::key(sessionCustomer, id), QStringLiteral("Customer/3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
}

TEST_F(DatabaseSessionTest, RememberReplacesWhatTheKeyHeld)
{
    const QUuid id = addCustomer(QStringLiteral("Ann"));
    RecordPointer found = session->find(sessionCustomer, id);
    // Same table and same id as the record found above, but a different object. The first one is
    // still held, so this covers replacing a live entry and not just an expired one.
    auto replacement = std::make_shared<BrevastolRecord>(sessionCustomer, id, QHash<QString, SQLiteValue>{}, false);
    session->remember(replacement);
    EXPECT_EQ(session->find(sessionCustomer, id).get(), replacement.get());
}

// MARK: Tables and creating

TEST_F(DatabaseSessionTest, RequireTableNamesTheNearestTable)
{
    // The extra table "Customs" sits close to "Customer", so that a misspelt name can be equally
    // near to both.
    Schema schema = shopSchema();
    schema.tables.append(makeTable(QStringLiteral("Customs"), {}));
    SessionFile other(schema);
    const auto hinted = other.open();
    // Relies on the last relationship of the shop schema having a join table; value() throws if it
    // has none. The join table is then asked for by its exact name and must still be refused,
    // without a suggestion.
    const QString linkTable = schema.relationships.last().joinTable.value();
    struct Case {
        QString asked;
        QString sentence;
    };
    // The nearest name is the one with the fewest letter changes: "Custom" is one letter from
    // "Customs" but two from "Customer", so "Customs" is offered. Table names are matched by case,
    // so "customer" is refused and gets the right spelling as its hint. "Warehouse" is too far
    // from each table to get one.
    const QList<Case> cases{
        {QStringLiteral("Custmer"), QStringLiteral("There is no table called “Custmer”. Did you mean “Customer”?")},
        // One away from Customer and from Customs: the one that sorts first wins.
        {QStringLiteral("Custome"), QStringLiteral("There is no table called “Custome”. Did you mean “Customer”?")},
        {QStringLiteral("Custom"), QStringLiteral("There is no table called “Custom”. Did you mean “Customs”?")},
        {QStringLiteral("Warehouse"), QStringLiteral("There is no table called “Warehouse”.")},
        {QStringLiteral("customer"), QStringLiteral("There is no table called “customer”. Did you mean “Customer”?")},
        {linkTable, QStringLiteral("There is no table called “") + linkTable + QStringLiteral("”.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { hinted->requireTable(c.asked); }), c.sentence) << c.asked.toStdString();
    EXPECT_EQ(hinted->requireTable(sessionCustomer).name, sessionCustomer);

    // With no tables at all there is no nearest name to offer, so the sentence must end after its
    // first part.
    SessionFile empty{Schema()};
    EXPECT_EQ(errorOf([&] { empty.open()->requireTable(QStringLiteral("Customer")); }),
              QStringLiteral("There is no table called “Customer”."));
}

TEST_F(DatabaseSessionTest, CreateMakesUnsavedRecordsThatFindReturnsWhileHeld)
{
    RecordPointer a = session->create(sessionCustomer);
    RecordPointer b = session->create(sessionCustomer);
    EXPECT_NE(a->id(), b->id());
    EXPECT_TRUE(a->isNew);
    // A new record already carries a null for its columns, but those are starting values and not
    // edits, so nothing counts as changed.
    EXPECT_TRUE(a->changedColumns.isEmpty());
    EXPECT_EQ(a->values.value(QStringLiteral("id")), idValue(a->id()));
    // The id is the one column with a value. For the others both checks are needed: QHash::value
    // returns a default value for a missing key, so testing for null alone could not tell an
    // absent column from one present and empty.
    for (const Field &field : Schema::allColumns(*file.schema().table(sessionCustomer))) {
        if (field.name != QLatin1String("id")) {
            EXPECT_TRUE(a->values.contains(field.name) && a->values.value(field.name).isNull()) << field.name.toStdString();
        }
    }
    EXPECT_EQ(session->find(sessionCustomer, a->id()).get(), a.get());
    EXPECT_EQ(session->find(sessionCustomer, b->id()).get(), b.get());
    // Creating writes nothing. The two finds above succeed only because a and b are still held, as
    // there is no row to read them from.
    EXPECT_EQ(rowCount(db(), sessionCustomer), 0);
    EXPECT_FALSE(a->session.expired());
}

TEST_F(DatabaseSessionTest, ARefusingCreatedHookLeavesNoRecord)
{
    QUuid seen;
    // The hook runs after the record has its id and before create returns. An error thrown here
    // has to reach the caller of create, and the half-made record must not stay in the session's
    // map.
    session->recordCreated = [&](const RecordPointer &record) {
        seen = record->id();
        throw BrevastolError(QStringLiteral("The database is not open."));
    };
    EXPECT_EQ(errorOf([&] { session->create(sessionCustomer); }), QStringLiteral("The database is not open."));
    // Proves that the hook really ran; otherwise the empty map checked next would say little.
    EXPECT_FALSE(seen.isNull());
    EXPECT_EQ(session->liveRecordCount(), 0);
    // The refusing hook is still installed, yet the error is about the table. The table name is
    // therefore checked before the hook is called.
    EXPECT_EQ(errorOf([&] { session->create(QStringLiteral("Nope")); }),
              QStringLiteral("There is no table called “Nope”."));
}

// MARK: Finding

TEST_F(DatabaseSessionTest, FindByIdentifierText)
{
    const QUuid id = addCustomer(QStringLiteral("Ann"));
    // Identifier text is accepted in lower and upper case. A well-formed id that has no row gives
    // a null pointer and not an error.
    EXPECT_EQ(session->find(sessionCustomer, UUIDStorage::text(id))->id(), id);
    EXPECT_EQ(session->find(sessionCustomer, UUIDStorage::text(id).toUpper())->id(), id);
    EXPECT_EQ(session->find(sessionCustomer, UUIDStorage::text(QUuid::createUuid())), nullptr);
    // Text that is not an identifier is an error instead of a plain "not found". The last case
    // matters because QUuid::fromString itself accepts braces, so the session has to be stricter
    // than Qt here.
    for (const QString &bad : {QStringLiteral("42"), QString(), QStringLiteral("{") + UUIDStorage::text(id) + '}'})
        EXPECT_EQ(errorOf([&] { session->find(sessionCustomer, bad); }),
                  QStringLiteral("“") + bad
                      + QStringLiteral("” is not a record identifier. An identifier looks like "
                                       "“3f2504e0-4f89-41d3-9a0c-0305e82c3301”."));
    // An id built from a whole document is quoted by its ends: the sentence stays short.
    const QString huge = QStringLiteral("START") + QString(1 << 24, QLatin1Char('x')) + QStringLiteral("END");
    const QString sentence = errorOf([&] { session->find(customer, huge); });
    EXPECT_LT(sentence.size(), 500);
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("“STARTxxx"))) << sentence.left(40).toStdString();
    EXPECT_TRUE(sentence.contains(QStringLiteral("xxxEND” is not a record identifier.")));
}

TEST_F(DatabaseSessionTest, FindReportsRowsAndUnknownTablesFail)
{
    ReportLog log;
    log.attach(*session);
    // The session asks this function where the running script is and puts the answer in the report
    // as its origin.
    session->currentScriptLocation = [] { return std::optional<QString>(QStringLiteral("app/app.onStart.js:3")); };
    const QUuid id = addCustomer(QStringLiteral("Ann"));
    EXPECT_TRUE(session->find(sessionCustomer, id));
    // A find that matches nothing still went to the database, so it is reported too, with 0 rows.
    EXPECT_FALSE(session->find(sessionCustomer, QUuid::createUuid()));
    ASSERT_EQ(log.reports.size(), 2);
    EXPECT_EQ(log.reports.at(0).rows, 1);
    EXPECT_EQ(log.reports.at(1).rows, 0);
    EXPECT_EQ(log.reports.at(0).table, sessionCustomer);
    EXPECT_EQ(log.reports.at(0).origin, QStringLiteral("app/app.onStart.js:3"));
    // Zero is allowed because a very quick read may measure as no time at all.
    EXPECT_GE(log.reports.at(0).seconds, 0);
    EXPECT_EQ(errorOf([&] { session->find(QStringLiteral("Custmer"), id); }),
              QStringLiteral("There is no table called “Custmer”. Did you mean “Customer”?"));
    // A failed read is not reported.
    EXPECT_EQ(log.reports.size(), 2);
}

TEST_F(DatabaseSessionTest, FindLeavesPictureColumnsOut)
{
    const QUuid id = insertRow(db(), sessionCustomer,
                               {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                {QStringLiteral("photo"), SQLiteValue::blob(QByteArray("picture bytes"))}});
    // A plain find leaves the key for the picture out altogether instead of storing a null, so the
    // record can tell "not loaded" from "empty".
    RecordPointer found = session->find(sessionCustomer, id);
    EXPECT_FALSE(found->values.contains(QStringLiteral("photo")));
    ReportLog log;
    // Attached after the find, so that the log holds only what the picture itself costs.
    log.attach(*session);
    EXPECT_EQ(found->storedValue(QStringLiteral("photo")), SQLiteValue::blob(QByteArray("picture bytes")));
    // The second read must be answered from what the first one loaded: two reads, but a single
    // "attachment" report below.
    EXPECT_EQ(found->storedValue(QStringLiteral("photo")), SQLiteValue::blob(QByteArray("picture bytes")));
    EXPECT_EQ(log.kinds(), QStringList{QStringLiteral("attachment")});
    // An unsaved record has no row to load a picture from, so the result is null and not an error.
    RecordPointer fresh = session->create(sessionCustomer);
    EXPECT_TRUE(session->loadAttachment(QStringLiteral("photo"), *fresh).isNull());
}

// MARK: Materialising and discarding

TEST_F(DatabaseSessionTest, MaterialisingALiveRecordKeepsItsUnsavedEdits)
{
    const QUuid id = addCustomer(QStringLiteral("Ann"), 100, QStringLiteral("Oslo"));
    RecordPointer held = session->find(sessionCustomer, id);
    // Goes through setStoredValue so that the column is marked as changed. That mark is what
    // protects the name when the row is read again below.
    held->setStoredValue(text(QStringLiteral("Annie")), QStringLiteral("name"));
    // Changes both columns behind the session's back, one that has an unsaved edit and one that
    // has none.
    db().execute(QStringLiteral("UPDATE \"Customer\" SET \"name\" = 'Anna', \"city\" = 'Bergen'"));

    RecordPointer again = session->find(sessionCustomer, id);
    EXPECT_EQ(again.get(), held.get());
    EXPECT_EQ(again->values.value(QStringLiteral("name")), text(QStringLiteral("Annie")));

    // A query does read the row again and merges it into the live object column by column. The
    // edited name stays "Annie" although the row says "Anna", while the untouched city moves from
    // "Oslo" to "Bergen".
    const QList<RecordPointer> listed = session->records(Query(sessionCustomer));
    EXPECT_EQ(listed.first().get(), held.get());
    EXPECT_EQ(held->values.value(QStringLiteral("name")), text(QStringLiteral("Annie")));
    EXPECT_EQ(held->values.value(QStringLiteral("city")), text(QStringLiteral("Bergen")));
}

TEST_F(DatabaseSessionTest, MaterialisingRowsWithoutAReadableId)
{
    // The name column appears twice, as it can in a joined result. The later value wins, so "x" is
    // replaced by "y".
    const QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("name")};
    // A row with a NULL id still becomes a record and is given an id of its own. It is not marked
    // new, because it came from a row and not from create.
    RecordPointer a = session->materialise(sessionCustomer, columns, {SQLiteValue(), text(QStringLiteral("x")),
                                                               text(QStringLiteral("y"))});
    EXPECT_FALSE(a->id().isNull());
    EXPECT_FALSE(a->isNew);
    EXPECT_EQ(a->values.value(QStringLiteral("name")), text(QStringLiteral("y")));
    // The made-up id belongs to no row, and the record is not entered in the session's map either:
    // find gives null although a is still held.
    EXPECT_EQ(session->find(sessionCustomer, a->id()), nullptr);

    // Lists of different lengths are read up to the shorter one; an id as text is read too.
    const QUuid id = QUuid::createUuid();
    // Two columns but one value: the id is read, and name stays absent instead of being filled
    // with a null.
    RecordPointer b = session->materialise(sessionCustomer, {QStringLiteral("id"), QStringLiteral("name")},
                                           {text(UUIDStorage::text(id))});
    EXPECT_EQ(b->id(), id);
    EXPECT_FALSE(b->values.contains(QStringLiteral("name")));
    // The same id, once as text and once in its stored form, must lead to the same key and so to
    // the same object.
    EXPECT_EQ(session->materialise(sessionCustomer, {QStringLiteral("id")}, {idValue(id)}).get(), b.get());
}

TEST_F(DatabaseSessionTest, DiscardingChanges)
{
    RecordPointer fresh = session->create(sessionCustomer);
    // Discarding a record that was never saved makes the session forget it. The find that follows
    // gives null although fresh still holds the object.
    EXPECT_TRUE(session->discardChanges(*fresh));
    EXPECT_EQ(session->find(sessionCustomer, fresh->id()), nullptr);

    const QUuid id = addCustomer(QStringLiteral("Ann"), 100);
    RecordPointer stored = session->find(sessionCustomer, id);
    ReportLog log;
    log.attach(*session);
    // With no edits there is nothing to undo, so the answer is false and the database is not
    // touched.
    EXPECT_FALSE(session->discardChanges(*stored));
    EXPECT_TRUE(log.reports.isEmpty());

    stored->setStoredValue(text(QStringLiteral("Bob")), QStringLiteral("name"));
    stored->setStoredValue(integer(7), QStringLiteral("credit"));
    // Besides the two edits, the record gets a cached relationship and a build mark of 0, so the
    // test can see that discarding clears derived state as well as column values.
    stored->resolvedRelationships.insert(QStringLiteral("region"), RelationshipCacheEntry::toOne(nullptr));
    stored->relationshipsBuiltAt = 0;
    // The old values have to come from the record itself: name returns to "Ann" and credit to 100
    // while the log stays empty, so nothing was read again.
    EXPECT_TRUE(session->discardChanges(*stored));
    EXPECT_TRUE(stored->changedColumns.isEmpty());
    EXPECT_EQ(stored->values.value(QStringLiteral("name")), text(QStringLiteral("Ann")));
    EXPECT_EQ(stored->values.value(QStringLiteral("credit")), integer(100));
    EXPECT_TRUE(stored->resolvedRelationships.isEmpty());
    // -1 marks the cache as not built. Leaving 0 behind would let an emptied cache pass for one
    // built at that point.
    EXPECT_EQ(stored->relationshipsBuiltAt, -1);
    EXPECT_TRUE(log.reports.isEmpty());

    // For a deleted record the answer is false even with an edit made afterwards. The flag is set
    // by hand here; the row itself is still in the table.
    stored->isDeleted = true;
    stored->setStoredValue(text(QStringLiteral("Bob")), QStringLiteral("name"));
    EXPECT_FALSE(session->discardChanges(*stored));
}

// MARK: Counts and aggregates

TEST_F(DatabaseSessionTest, CountsAndAggregatesOfAnEmptyTable)
{
    EXPECT_EQ(session->count(Query(sessionCustomer)), 0);
    // SQL's SUM over no rows is NULL, but the session must answer with a whole number 0. The type
    // is checked as well, because a null variant would also convert to 0.
    const QVariant sum = session->aggregate(QStringLiteral("sum"), QStringLiteral("credit"), Query(sessionCustomer));
    EXPECT_EQ(sum.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(sum.toLongLong(), 0);
    // Unlike a sum, these three have no sensible value for zero rows, so they give the null
    // object.
    for (const QString &function : {QStringLiteral("avg"), QStringLiteral("min"), QStringLiteral("max")})
        EXPECT_TRUE(FieldCodec::isNullObject(session->aggregate(function, QStringLiteral("credit"), Query(sessionCustomer))))
            << function.toStdString();
    EXPECT_TRUE(session->groupedAggregate(AggregateFunction::sum, QStringLiteral("credit"), QStringLiteral("city"),
                                          Query(sessionCustomer))
                    .isEmpty());
}

TEST_F(DatabaseSessionTest, AggregatesAgainstHandComputedFigures)
{
    // Credits in minor units (scale 2): 12000 + 345 + NULL + 0 → 123.45; average over three values.
    addCustomer(QStringLiteral("Ann"), 12000, QStringLiteral("Oslo"), QStringLiteral("1990-05-01"));
    addCustomer(QStringLiteral("Bob"), 345, QStringLiteral("Bergen"), QStringLiteral("1985-12-24"));
    addCustomer(QStringLiteral("Cid"), std::nullopt, QStringLiteral("Oslo"));
    addCustomer(QStringLiteral("Dee"), 0, std::nullopt, QStringLiteral("2001-01-31"));

    EXPECT_EQ(session->count(Query(sessionCustomer)), 4);
    const Query oslo = Query(sessionCustomer).adding(
        QueryCondition::comparison(QStringLiteral("city"), QueryOperator::equals, QVariant(QStringLiteral("Oslo"))));
    // Ann and Cid both count, although Cid has no credit: counting looks at rows and not at a
    // value.
    EXPECT_EQ(session->count(oslo), 2);
    EXPECT_DOUBLE_EQ(session->aggregate(QStringLiteral("sum"), QStringLiteral("credit"), Query(sessionCustomer)).toDouble(),
                     123.45);
    // Dee's 0 counts towards the average and Cid's NULL does not: 12345 / 3 = 4115 in hundredths,
    // or 41.15. Dividing by all four customers would give a different figure.
    EXPECT_DOUBLE_EQ(session->aggregate(QStringLiteral("avg"), QStringLiteral("credit"), Query(sessionCustomer)).toDouble(),
                     123.45 / 3);
    // The scale applies to max as well: the stored 12000 comes back as 120.0.
    EXPECT_DOUBLE_EQ(session->aggregate(QStringLiteral("max"), QStringLiteral("credit"), Query(sessionCustomer)).toDouble(),
                     120.0);
    // Oslo has Ann's 12000 and Cid's NULL, and the NULL is skipped, so the sum is 120.0.
    EXPECT_DOUBLE_EQ(session->aggregate(QStringLiteral("sum"), QStringLiteral("credit"), oslo).toDouble(), 120.0);

    // Dates are stored as text, but the result must follow the field's type and come back as a
    // QDateTime. Cid has no date and takes no part in max or min.
    const QVariant youngest = session->aggregate(QStringLiteral("max"), QStringLiteral("born"), Query(sessionCustomer));
    ASSERT_EQ(youngest.metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(youngest.toDateTime().date(), QDate(2001, 1, 31));
    const QVariant eldest = session->aggregate(QStringLiteral("min"), QStringLiteral("born"), Query(sessionCustomer));
    EXPECT_EQ(eldest.toDateTime().date(), QDate(1985, 12, 24));
    EXPECT_EQ(session->aggregate(QStringLiteral("min"), QStringLiteral("name"), Query(sessionCustomer)).toString(),
              QStringLiteral("Ann"));

    // Through a to-one relationship: the orders of Oslo's customers.
    const QUuid ann = session->records(Query(sessionCustomer).ordered(QStringLiteral("name"))).first()->id();
    insertRow(db(), sessionOrder, {{QStringLiteral("total"), SQLiteValue::real(2.5)}, {QStringLiteral("customerId"), idValue(ann)}});
    insertRow(db(), sessionOrder, {{QStringLiteral("total"), SQLiteValue::real(4)}, {QStringLiteral("customerId"), idValue(ann)}});
    // An order without a customer. It can match no city, so its 100 must stay out of the sum and
    // out of the count.
    insertRow(db(), sessionOrder, {{QStringLiteral("total"), SQLiteValue::real(100)}});
    const Query osloOrders = Query(sessionOrder).adding(QueryCondition::comparison(
        QStringLiteral("customer.city"), QueryOperator::equals, QVariant(QStringLiteral("Oslo"))));
    // The two orders of Ann give 2.5 + 4 = 6.5. The condition reaches the city through the dotted
    // path "customer.city", and each order must be counted once.
    EXPECT_DOUBLE_EQ(session->aggregate(QStringLiteral("sum"), QStringLiteral("total"), osloOrders).toDouble(), 6.5);
    EXPECT_EQ(session->count(osloOrders), 2);
}

TEST_F(DatabaseSessionTest, UnknownAggregateFunctionsAreRefusedBeforeAnySQL)
{
    ReportLog log;
    log.attach(*session);
    // The query names a table that does not exist, yet the error is about the function, so the
    // function name is checked first. The match is exact: "SUM" in capitals is refused, and so is
    // "total", although SQLite has a function of that name.
    for (const QString &function : {QStringLiteral("median"), QStringLiteral("SUM"), QStringLiteral("total"),
                                    QStringLiteral("sum(1); DROP TABLE \"Customer\"; --")})
        EXPECT_EQ(errorOf([&] { session->aggregate(function, QStringLiteral("credit"), Query(QStringLiteral("Nope"))); }),
                  QStringLiteral("“") + function
                      + QStringLiteral("” is not an aggregate that can be worked out. Use sum, avg, min or max."));
    EXPECT_TRUE(log.reports.isEmpty());
    // Counting the rows also shows that the table still exists; rowCount would have nothing to
    // count if any of the text above had run as SQL.
    EXPECT_EQ(rowCount(db(), sessionCustomer), 0);
    // Compiler errors come through unchanged and are not reported either.
    EXPECT_EQ(errorOf([&] { session->aggregate(QStringLiteral("sum"), QStringLiteral("photo"), Query(sessionCustomer)); }),
              QStringLiteral("“photo” holds file content, which cannot be added up or compared."));
    EXPECT_EQ(errorOf([&] { session->count(Query(QStringLiteral("Nope"))); }),
              QStringLiteral("There is no table called “Nope”."));
    EXPECT_TRUE(log.reports.isEmpty());
}

TEST_F(DatabaseSessionTest, GroupedAggregatesComeInGroupOrder)
{
    addCustomer(QStringLiteral("Ann"), 1000, QStringLiteral("Oslo"));
    addCustomer(QStringLiteral("Bob"), 250, QStringLiteral("Bergen"));
    addCustomer(QStringLiteral("Cid"), std::nullopt, QStringLiteral("Oslo"));
    addCustomer(QStringLiteral("Dee"), 5, std::nullopt);
    addCustomer(QStringLiteral("Eve"), 1, QStringLiteral("Aalborg"));

    using G = DatabaseSession::GroupedValue;
    const QList<G> sums =
        session->groupedAggregate(AggregateFunction::sum, QStringLiteral("credit"), QStringLiteral("city"), Query(sessionCustomer));
    // The group without a city comes first and the rest follow alphabetically, whatever the order
    // of insertion. Sums are scaled like plain aggregates: 5 becomes 0.05, 250 becomes 2.5, and
    // Oslo's 1000 plus a NULL becomes 10.0.
    const QList<G> expectedSums{G{QVariant(), 0.05}, G{QStringLiteral("Aalborg"), 0.01}, G{QStringLiteral("Bergen"), 2.5},
                                G{QStringLiteral("Oslo"), 10.0}};
    EXPECT_EQ(sums, expectedSums);

    // A value path given to a count is ignored: rows are counted.
    const QList<G> counts =
        session->groupedAggregate(AggregateFunction::count, QStringLiteral("credit"), QStringLiteral("city"), Query(sessionCustomer));
    // Oslo counts 2 because Cid's empty credit does not matter here. Had the path been used, Oslo
    // would have given 1.
    const QList<G> expectedCounts{G{QVariant(), 1}, G{QStringLiteral("Aalborg"), 1}, G{QStringLiteral("Bergen"), 1},
                                  G{QStringLiteral("Oslo"), 2}};
    EXPECT_EQ(counts, expectedCounts);

    const QList<G> averages = session->groupedAggregate(AggregateFunction::average, QStringLiteral("credit"),
                                                        QStringLiteral("city"), Query(sessionCustomer));
    // Stops the test before at(3) can run past the end of the list. Index 3 is Oslo, by the same
    // group order as above.
    ASSERT_EQ(averages.size(), 4);
    EXPECT_DOUBLE_EQ(averages.at(3).value, 10.0); // the empty credit does not count

    // Grouping by a field whose values are all empty gives one group without a category.
    const QList<G> byRegion =
        session->groupedAggregate(AggregateFunction::count, std::nullopt, QStringLiteral("regionId"), Query(sessionCustomer));
    EXPECT_EQ(byRegion, (QList<G>{G{QVariant(), 5}}));
}

TEST_F(DatabaseSessionTest, GroupCategoriesFollowTheGroupField)
{
    // The numbers 2 and 10 are chosen for their order: as numbers 2 comes first, while as text
    // "10" would sort before "2".
    insertRow(db(), sessionOrder, {{QStringLiteral("number"), integer(2)}, {QStringLiteral("total"), SQLiteValue::real(1.5)}});
    insertRow(db(), sessionOrder, {{QStringLiteral("number"), integer(2)}, {QStringLiteral("total"), SQLiteValue::real(1)}});
    insertRow(db(), sessionOrder, {{QStringLiteral("number"), integer(10)}, {QStringLiteral("total"), SQLiteValue::real(3)}});
    const auto groups =
        session->groupedAggregate(AggregateFunction::sum, QStringLiteral("total"), QStringLiteral("number"), Query(sessionOrder));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).category.toLongLong(), 2);
    // Both orders numbered 2 fall into one group: 1.5 + 1 = 2.5.
    EXPECT_DOUBLE_EQ(groups.at(0).value, 2.5);
    EXPECT_EQ(groups.at(1).category.toLongLong(), 10);

    // A decimal group whose stored value is a number reads as that number.
    const auto byTotal =
        session->groupedAggregate(AggregateFunction::count, std::nullopt, QStringLiteral("total"), Query(sessionOrder));
    // The totals 1, 1.5 and 3 are all different, so each order forms its own group, in ascending
    // order.
    ASSERT_EQ(byTotal.size(), 3);
    EXPECT_DOUBLE_EQ(byTotal.at(0).category.toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(byTotal.at(1).category.toDouble(), 1.5);
}

TEST_F(DatabaseSessionTest, QueriesReportTheirKindAndRows)
{
    addCustomer(QStringLiteral("Ann"), 1, QStringLiteral("Oslo"));
    addCustomer(QStringLiteral("Bob"), 2, QStringLiteral("Bergen"));
    addCustomer(QStringLiteral("Cid"), 3, QStringLiteral("Bergen"));
    ReportLog log;
    log.attach(*session);
    EXPECT_EQ(session->records(Query(sessionCustomer)).size(), 3);
    EXPECT_EQ(session->records(Query(sessionCustomer).limited(2)).size(), 2);
    // A count or a single aggregate is reported as one row, its one result, however many customers
    // it looked at.
    session->count(Query(sessionCustomer));
    session->aggregate(QStringLiteral("avg"), QStringLiteral("credit"), Query(sessionCustomer));
    session->aggregate(QStringLiteral("sum"), QStringLiteral("credit"), Query(sessionCustomer));
    // Reported with 2 rows, one for each group (Bergen and Oslo), and not with the 3 customers
    // behind them.
    session->groupedAggregate(AggregateFunction::sum, QStringLiteral("credit"), QStringLiteral("city"), Query(sessionCustomer));

    QList<QPair<QString, qint64>> seen;
    for (const auto &report : log.reports) {
        seen.append({report.kind, report.rows});
        EXPECT_EQ(report.table, sessionCustomer);
        // No script location function is installed on this session, so the reports carry no
        // origin.
        EXPECT_FALSE(report.origin.has_value());
    }
    const QList<QPair<QString, qint64>> expected{{QStringLiteral("records"), 3}, {QStringLiteral("records"), 2},
                                                 {QStringLiteral("count"), 1},   {QStringLiteral("avg"), 1},
                                                 {QStringLiteral("sum"), 1},     {QStringLiteral("groupedAggregate"), 2}};
    EXPECT_EQ(seen, expected);
}

TEST_F(DatabaseSessionTest, QueryReportsTravelAsJson)
{
    // The 0.25 has an exact binary form, so the report can be compared for equality after its trip
    // through JSON.
    const DatabaseSession::QueryReport report{sessionCustomer, QStringLiteral("records"), 3, 0.25, QStringLiteral("a.js:1")};
    EXPECT_EQ(DatabaseSession::QueryReport::fromJson(report.toJson()), report);
    const DatabaseSession::QueryReport bare{sessionCustomer, QStringLiteral("count"), 1, 0, std::nullopt};
    // A missing origin leaves the key out of the JSON object, and reading it back must give "no
    // origin" again.
    EXPECT_FALSE(bare.toJson().contains(QStringLiteral("origin")));
    EXPECT_EQ(DatabaseSession::QueryReport::fromJson(bare.toJson()), bare);
    // Three ways to be unreadable: not an object, a table that is not text, and a complete object
    // whose rows value is text instead of a number. All of them give the same sentence.
    for (const QJsonValue &bad : {QJsonValue(3), QJsonValue(QJsonObject{{QStringLiteral("table"), 1}}),
                                  QJsonValue(QJsonObject{{QStringLiteral("table"), sessionCustomer},
                                                         {QStringLiteral("kind"), QStringLiteral("x")},
                                                         {QStringLiteral("rows"), QStringLiteral("many")},
                                                         {QStringLiteral("seconds"), 1}})})
        EXPECT_EQ(errorOf([&] { DatabaseSession::QueryReport::fromJson(bad); }),
                  QStringLiteral("This query report could not be read: it needs a table, a kind, a number of rows and "
                                 "seconds."));
}

// MARK: Transactions, locks and the engine

TEST_F(DatabaseSessionTest, TransactionsCommitAndRollBack)
{
    // The value returned by the body is handed on as the result of transaction, after the commit.
    const int answer = session->transaction([&] {
        addCustomer(QStringLiteral("Ann"));
        addCustomer(QStringLiteral("Bob"));
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(rowCount(db(), sessionCustomer), 2);

    EXPECT_EQ(errorOf([&] {
                  // Cid's insert succeeds before the error is thrown, so there is real work to
                  // undo. The rollback must not replace the error: the caller sees the same
                  // sentence.
                  session->transaction([&] {
                      addCustomer(QStringLiteral("Cid"));
                      throw BrevastolError(QStringLiteral("The database is not open."));
                  });
              }),
              QStringLiteral("The database is not open."));
    EXPECT_EQ(rowCount(db(), sessionCustomer), 2);
    // A transaction left open would make the next call fail as a nested one, so the rollback has
    // to close it.
    EXPECT_FALSE(db().isInsideTransaction());

    // A failing statement inside the body rolls back what came before it.
    EXPECT_EQ(errorOf([&] {
                  session->transaction([&] {
                      addCustomer(QStringLiteral("Dee"));
                      // In SQLite a failed constraint undoes only its own statement and leaves the
                      // transaction open. Dee's row would therefore survive unless the session
                      // rolled back the whole body.
                      db().execute(QStringLiteral("INSERT INTO \"Customer\" (\"id\") VALUES (NULL)"));
                  });
              }),
              QStringLiteral("A required value is missing."));
    EXPECT_EQ(rowCount(db(), sessionCustomer), 2);
}

TEST_F(DatabaseSessionTest, TransactionsDoNotNest)
{
    QString inner;
    session->transaction([&] {
        addCustomer(QStringLiteral("Ann"));
        // The refusal is caught inside the outer body, so it never reaches the outer transaction,
        // which goes on and commits. Bob must be missing afterwards, leaving Ann and Cid as the 2
        // rows.
        inner = errorOf([&] { session->transaction([&] { addCustomer(QStringLiteral("Bob")); }); });
        // The outer one is still running and keeps its work.
        EXPECT_TRUE(db().isInsideTransaction());
        addCustomer(QStringLiteral("Cid"));
    });
    EXPECT_EQ(inner, QStringLiteral("A transaction is already running. Transactions cannot be nested — finish the current "
                                    "one before starting another."));
    EXPECT_EQ(rowCount(db(), sessionCustomer), 2);
}

TEST_F(DatabaseSessionTest, LocksAreAlwaysGrantedLocally)
{
    RecordPointer fresh = session->create(sessionCustomer);
    EXPECT_TRUE(session->lock(*fresh));
    // No holder is named even while the lock is held, so callers cannot use lockHolder here to
    // check that their own lock was granted.
    EXPECT_FALSE(session->lockHolder(*fresh).has_value());
    session->unlock(*fresh);
    EXPECT_FALSE(session->lockHolder(*fresh).has_value());
}

namespace {

// Records what the session asks of its engine.
class RecordingEngine : public ComputedFieldEngine {
public:
    // Leaves the record untouched and only logs the call, so no test here depends on a computed
    // value.
    void compute(BrevastolRecord &, const Table &) override { calls.append(QStringLiteral("compute")); }
    void parentsBecameStale(BrevastolRecord &, const QList<RecordReference> &) override
    {
        calls.append(QStringLiteral("stale"));
    }
    void beginCollecting() override { calls.append(QStringLiteral("begin")); }
    void stopCollecting() override { calls.append(QStringLiteral("stop")); }
    void flush() override
    {
        // Logged before the throw, so that a failing flush still shows in the list.
        calls.append(QStringLiteral("flush"));
        if (failFlush)
            throw BrevastolError(QStringLiteral("The database is not open."));
    }
    void recomputeAll(const QString &, const std::function<void(qint64, qint64)> &) override {}
    // Calls in the order they arrived. Tests clear the list between steps so that each comparison
    // covers one transaction.
    QStringList calls;
    bool failFlush = false;
};

// The shop schema with one computed field added, which is enough for a session to want an engine.
Schema schemaWithComputedField()
{
    Schema schema = shopSchema();
    Field doubled = makeField(QStringLiteral("doubled"), FieldType::integer);
    doubled.computation = FieldComputation::makeExpression(QStringLiteral("number * 2"));
    // Picks the table by position, so it depends on the table order of the shop schema. The table
    // at index 2 has to have the number field that the expression uses.
    schema.tables[2].fields.append(doubled);
    return schema;
}

} // namespace

TEST_F(DatabaseSessionTest, WithoutComputedFieldsNoEngineIsMade)
{
    int made = 0;
    // Counts its calls, so the test can show that the maker is never asked when the schema has no
    // computed fields.
    session->computedFieldsMaker = [&](DatabaseSession &) {
        ++made;
        return std::make_shared<RecordingEngine>();
    };
    EXPECT_EQ(session->computedFields(), nullptr);
    // A transaction has to work with no engine to notify, and must not cause one to be made.
    session->transaction([] {});
    EXPECT_EQ(made, 0);
}

TEST(DatabaseSessionEngine, TheEngineIsMadeOnceAndCollectsDuringTransactions)
{
    SessionFile file(schemaWithComputedField());
    const auto session = file.open();
    // Without a maker the session makes the engine of its own.
    EXPECT_NE(dynamic_cast<ComputedFields *>(session->computedFields()), nullptr);
    // Drops the engine that the check above caused to be made. The session keeps an engine once it
    // has one, so without this the maker below would never be asked.
    session->setComputedFields(nullptr);
    std::shared_ptr<RecordingEngine> engine;
    int made = 0;
    session->computedFieldsMaker = [&](DatabaseSession &) {
        ++made;
        // Kept in the test's own variable as well, so the calls can be read and the failure
        // switched on from outside. Each new engine replaces the previous one there.
        engine = std::make_shared<RecordingEngine>();
        return engine;
    };
    ComputedFieldEngine *first = session->computedFields();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(session->computedFields(), first);
    EXPECT_EQ(made, 1);

    // Even an empty body makes the engine start collecting before it and flush after it. A
    // successful run does not end in "stop".
    session->transaction([] {});
    EXPECT_EQ(engine->calls, (QStringList{QStringLiteral("begin"), QStringLiteral("flush")}));

    engine->calls.clear();
    // Only the engine's calls matter here, so errorOf serves to catch the exception. When the body
    // fails, the engine is told to stop and is not asked to flush.
    errorOf([&] {
        session->transaction([&] {
            insertRow(session->connection(), QStringLiteral("Region"), {});
            throw BrevastolError(QStringLiteral("The database is not open."));
        });
    });
    EXPECT_EQ(engine->calls, (QStringList{QStringLiteral("begin"), QStringLiteral("stop")}));

    // A failing flush rolls the body's work back.
    engine->calls.clear();
    engine->failFlush = true;
    // The body succeeds and only the flush throws. The Region row can still be undone because the
    // flush runs before the commit.
    EXPECT_EQ(errorOf([&] { session->transaction([&] { insertRow(session->connection(), QStringLiteral("Region"), {}); }); }),
              QStringLiteral("The database is not open."));
    EXPECT_EQ(rowCount(session->connection(), QStringLiteral("Region")), 0);

    // Installing none lets the next use make a fresh engine.
    session->setComputedFields(nullptr);
    // A null engine means "none yet" and not "do without": the maker is asked a second time, which
    // brings made to 2.
    EXPECT_NE(session->computedFields(), nullptr);
    EXPECT_EQ(made, 2);
}

// MARK: Lifetimes

TEST(DatabaseSessionLifetime, RecordsOutliveTheirSessionWithoutIt)
{
    SessionFile file;
    auto session = file.open();
    const QUuid id = insertRow(session->connection(), QStringLiteral("Customer"),
                               {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                {QStringLiteral("photo"), SQLiteValue::blob("x")}});
    RecordPointer record = session->find(QStringLiteral("Customer"), id);
    std::weak_ptr<DatabaseSession> watch = session;
    // This is the only strong pointer to the session. The record refers back to it weakly, so
    // holding a record does not keep the session alive.
    session.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(record->session.expired());
    // The name was read by the find, so it is still there once the session is gone.
    EXPECT_EQ(record->storedValue(QStringLiteral("name")), text(QStringLiteral("Ann")));
    // The row holds a picture, but find did not load it and there is no session left to fetch it.
    // The answer is null and not an error, so here null does not mean that the column is empty.
    EXPECT_TRUE(record->storedValue(QStringLiteral("photo")).isNull());
}

TEST(DatabaseSessionRelationships, ToOneReadsGoThroughFindAndAreCachedUntilTheNextWrite)
{
    SessionFile file;
    const auto session = file.open();
    const QUuid ann = insertRow(session->connection(), QStringLiteral("Customer"),
                                {{QStringLiteral("name"), text(QStringLiteral("Ann"))}});
    const QUuid withCustomer =
        insertRow(session->connection(), QStringLiteral("Order"), {{QStringLiteral("customerId"), idValue(ann)}});
    const QUuid without = insertRow(session->connection(), QStringLiteral("Order"), {});
    // The dereference needs the schema to have a customer relationship on Order; the optional must
    // not be empty.
    const RelationshipStep step = *file.schema().relationshipStep(QStringLiteral("Order"), QStringLiteral("customer"));

    ReportLog log;
    log.attach(*session);
    RecordPointer first = session->find(QStringLiteral("Order"), withCustomer);
    // The first read looks Ann up through find and so adds a report. The repeat below is answered
    // from the record's cache.
    RecordPointer found = session->relatedRecord(*first, step);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), ann);
    EXPECT_EQ(session->relatedRecord(*first, step).get(), found.get());

    RecordPointer second = session->find(QStringLiteral("Order"), without);
    // With no customerId there is nothing to look up, so null comes back without a read, the
    // second time as well.
    EXPECT_EQ(session->relatedRecord(*second, step), nullptr);
    EXPECT_EQ(session->relatedRecord(*second, step), nullptr);
    // Three finds in all: the two orders and Ann. The other related reads must add nothing.
    EXPECT_EQ(log.kinds(), (QStringList{QStringLiteral("find"), QStringLiteral("find"), QStringLiteral("find")}));
}
