// The client's session against a real server on loopback: every data operation is one
// request, saves take over the stored row, pushes reach the client, and what a client
// cannot do (link tables) says so.

#include "ClientTestSupport.h"
#include "Data/FieldCodec.h"
#include "Client/RemoteSession.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"

#include <algorithm>
#include <atomic>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString customer = QStringLiteral("Customer");
const QString invoice = QStringLiteral("Invoice");

// The connection of a session, counting the requests that go through it.
class CountingWire final : public WireClient {
public:
    explicit CountingWire(std::shared_ptr<TCPWireClient> connection) : m_connection(std::move(connection)) {}
    QByteArray roundtrip(WireMessage::Command command, const QByteArray &payload) override
    {
        // Counted before forwarding, so a request that fails counts as well.
        ++requests;
        return m_connection->roundtrip(command, payload);
    }
    // Pushes bypass the counter: the receiver is handed straight to the real connection, and
    // requests covers only what the client itself asks.
    void setPushed(PushReceiver receiver) override { m_connection->setPushed(std::move(receiver)); }
    PushReceiver pushed() const override { return m_connection->pushed(); }
    // Lets a test reach past the counter to close the connection and to ask whether it is lost.
    TCPWireClient &connection() const { return *m_connection; }

    int requests = 0;

private:
    std::shared_ptr<TCPWireClient> m_connection;
};

// Gives each test a loopback server with one connected client, Ann; tests that need a second party
// call client() for Bob. Results are checked from two sides, through the client's session and
// through the server's own.
class RemoteSessionTest : public ::testing::Test {
protected:
    // The session sends through this very wire, so the wire's counter shows what the session's
    // calls cost.
    struct Client {
        std::shared_ptr<CountingWire> wire;
        std::shared_ptr<RemoteSession> session;
    };

    // Pairs a new device under the given name and connects it, so two calls give two independent
    // connections with separate sessions and caches. The name is also what other clients see as
    // the holder of a lock.
    Client client(const QString &name)
    {
        auto wire = std::make_shared<CountingWire>(TCPWireClient::connect(
            server.endpoint(), server.pairedDevice(name), server.pairing().publicKey(), name,
            QCoreApplication::instance(), std::nullopt, quickWire()));
        return {wire, RemoteSession::make(serverSchema(), wire)};
    }

    // Saves a customer with a name, which the server demands, as the refused save below shows. An
    // empty city is not set at all, so the column does not count as changed.
    RecordPointer savedCustomer(RemoteSession &session, const QString &name, const QString &city = {})
    {
        const RecordPointer record = session.create(customer);
        record->setStoredValue(text(name), QStringLiteral("name"));
        if (!city.isEmpty())
            record->setStoredValue(text(city), QStringLiteral("city"));
        session.save(record);
        return record;
    }

    // What the server's own session holds for the record.
    SQLiteValue stored(const QUuid &id, const QString &column)
    {
        // The server's session is used inside its lane, and only the value comes back out. Null
        // stands both for an empty column and for a record the server does not have, which the
        // delete test makes use of.
        return server.lane().run([&] {
            const RecordPointer record = server.session()->find(customer, id);
            return record ? record->storedValue(column) : SQLiteValue::null();
        });
    }

    // Turns a failure into its message so that it can be compared as text. Only BrevastolError is
    // caught; another exception passes through and fails the test. The marker in brackets stands
    // for work that went through.
    static QString sentenceOf(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const BrevastolError &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }

    // Ann's initialiser calls client(), which uses the server, so the server has to be declared
    // first. It is then also destroyed after her.
    LoopbackServer server;
    Client ann = client(QStringLiteral("Ann"));
};

} // namespace

TEST_F(RemoteSessionTest, ASaveTakesOverTheRowTheServerStored)
{
    const RecordPointer record = savedCustomer(*ann.session, QStringLiteral("Möller"), QStringLiteral("Bern"));
    EXPECT_FALSE(record->isNew);
    EXPECT_TRUE(record->changedColumns.isEmpty());
    // The revision must be the server's, because the next save sends it along so that the server
    // can notice a change made by somebody else.
    EXPECT_EQ(record->values.value(QStringLiteral("revision")).integerValue(), stored(record->id(), QStringLiteral("revision")).integerValue());
    EXPECT_FALSE(record->values.value(QStringLiteral("createdAt")).isNull());
    EXPECT_EQ(stored(record->id(), QStringLiteral("city")), text(QStringLiteral("Bern")));

    // The counter is read once for both halves: saving the unchanged record and finding the live
    // one add nothing, and the empty invoice further down adds exactly one.
    const int before = ann.wire->requests;
    ann.session->save(record);
    EXPECT_EQ(ann.session->find(customer, record->id()), record);
    EXPECT_EQ(ann.wire->requests, before) << "an unchanged record and a live one need no request";

    // A new record without a single edit still goes, and comes back with the server's columns.
    const RecordPointer empty = ann.session->create(invoice);
    ann.session->save(empty);
    EXPECT_FALSE(empty->isNew);
    EXPECT_FALSE(empty->values.value(QStringLiteral("createdAt")).isNull());
    EXPECT_EQ(ann.wire->requests, before + 1);
}

TEST_F(RemoteSessionTest, ARefusedSaveLeavesTheRecordAsItWas)
{
    const RecordPointer nameless = ann.session->create(customer);
    nameless->setStoredValue(text(QStringLiteral("Bern")), QStringLiteral("city"));
    // The wording is left open here; what matters is that the save fails and that the record still
    // counts as new, with its edit marked, so that it can be corrected and saved again.
    const QString refusal = sentenceOf([&] { ann.session->save(nameless); });
    EXPECT_NE(refusal, QStringLiteral("(no failure)"));
    EXPECT_TRUE(nameless->isNew);
    EXPECT_TRUE(nameless->changedColumns.contains(QStringLiteral("city")));
}

TEST_F(RemoteSessionTest, TwoClientsEditingOneRecordNoticeEachOther)
{
    Client bob = client(QStringLiteral("Bob"));
    const RecordPointer annCopy = savedCustomer(*ann.session, QStringLiteral("Möller"), QStringLiteral("Bern"));
    // Bob has to load his copy before Ann saves again. That leaves him with the older revision,
    // which is what makes his own save collide.
    const RecordPointer bobCopy = bob.session->find(customer, annCopy->id());
    ASSERT_TRUE(bobCopy);
    annCopy->setStoredValue(text(QStringLiteral("Zug")), QStringLiteral("city"));
    ann.session->save(annCopy);
    bobCopy->setStoredValue(text(QStringLiteral("Genf")), QStringLiteral("city"));
    EXPECT_EQ(sentenceOf([&] { bob.session->save(bobCopy); }),
              QStringLiteral("Somebody else has changed this record in the meantime. It has been reloaded — please make the change again."));
    // Bob's edit outlives the refusal: his record still reads Genf and still marks the column as
    // changed, while the server keeps Ann's Zug.
    EXPECT_TRUE(bobCopy->changedColumns.contains(QStringLiteral("city")));
    EXPECT_EQ(bobCopy->values.value(QStringLiteral("city")), text(QStringLiteral("Genf")));
    EXPECT_EQ(stored(annCopy->id(), QStringLiteral("city")), text(QStringLiteral("Zug")));
}

TEST_F(RemoteSessionTest, QueriesCountsAndAggregatesRunOnTheServer)
{
    // Two customers in Bern and one in Zug, so groups by city differ in size as well as in sum: 2
    // and 1 customers, 1250 and 40 credit.
    for (const auto &[name, city, credit] : {std::tuple{"Ann", "Bern", 1000}, {"Bea", "Bern", 250}, {"Cem", "Zug", 40}}) {
        const RecordPointer record = ann.session->create(customer);
        record->setStoredValue(text(QString::fromUtf8(name)), QStringLiteral("name"));
        record->setStoredValue(text(QString::fromUtf8(city)), QStringLiteral("city"));
        record->setStoredValue(SQLiteValue::integer(credit), QStringLiteral("credit"));
        ann.session->save(record);
    }
    Client bob = client(QStringLiteral("Bob"));
    const Query all = Query(customer).ordered(QStringLiteral("name"));
    const QList<RecordPointer> records = bob.session->records(all);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(2)->values.value(QStringLiteral("name")), text(QStringLiteral("Cem")));
    EXPECT_EQ(bob.session->count(Query(customer)), 3);

    // Runs the same call on the server's own session. The expectation is therefore that the wire
    // changes nothing about a result, neither its value nor its type nor the order of the groups.
    const auto local = [&](const auto &work) { return server.lane().run([&] { return work(*server.session()); }); };
    EXPECT_EQ(bob.session->aggregate(QStringLiteral("sum"), QStringLiteral("credit"), Query(customer)),
              local([&](DatabaseSession &session) { return session.aggregate(QStringLiteral("sum"), QStringLiteral("credit"), Query(customer)); }));
    // No customer is called Nobody, and the maximum of no rows is null rather than zero. That null
    // must survive the trip to the client.
    EXPECT_TRUE(FieldCodec::isNullObject(
        bob.session->aggregate(QStringLiteral("max"), QStringLiteral("credit"), Query(customer).adding(QueryCondition::comparison(
                                                                                      QStringLiteral("name"), QueryOperator::equals, QStringLiteral("Nobody"))))));

    // Counting needs no column, hence the empty optional; the sum further down names credit.
    const QList<DatabaseSession::GroupedValue> counted =
        bob.session->groupedAggregate(AggregateFunction::count, std::nullopt, QStringLiteral("city"), Query(customer));
    EXPECT_EQ(counted, local([&](DatabaseSession &session) {
                  return session.groupedAggregate(AggregateFunction::count, std::nullopt, QStringLiteral("city"), Query(customer));
              }));
    const QList<DatabaseSession::GroupedValue> summed =
        bob.session->groupedAggregate(AggregateFunction::sum, QStringLiteral("credit"), QStringLiteral("city"), Query(customer));
    ASSERT_EQ(summed.size(), 2);
    EXPECT_EQ(summed, local([&](DatabaseSession &session) {
                  return session.groupedAggregate(AggregateFunction::sum, QStringLiteral("credit"), QStringLiteral("city"),
                                                  Query(customer));
              }));

    // An id that no record has cannot be answered from the live records, so it costs one request
    // and comes back empty.
    const int before = bob.wire->requests;
    EXPECT_FALSE(bob.session->find(customer, QUuid::createUuid()));
    EXPECT_EQ(bob.wire->requests, before + 1);
}

TEST_F(RemoteSessionTest, DeletingMarksTheRecordAndAFurtherSaveIsRefused)
{
    const RecordPointer record = savedCustomer(*ann.session, QStringLiteral("Möller"));
    ann.session->deleteRecord(record);
    EXPECT_TRUE(record->isDeleted);
    // Null here means that the server no longer finds the record, since the name was set when it
    // was saved.
    EXPECT_TRUE(stored(record->id(), QStringLiteral("name")).isNull());
    // The deleted mark stays on the client's object, so holding on to the pointer does not bring
    // the row back through a later save.
    EXPECT_EQ(sentenceOf([&] { ann.session->save(record); }),
              QStringLiteral("This Customer has been deleted and cannot be saved again."));
    // A record the server never had: the request goes, the server does nothing.
    const RecordPointer unsaved = ann.session->create(customer);
    const int before = ann.wire->requests;
    ann.session->deleteRecord(unsaved);
    EXPECT_TRUE(unsaved->isDeleted);
    EXPECT_EQ(ann.wire->requests, before + 1);
}

TEST_F(RemoteSessionTest, PicturesAreFetchedOnFirstReadAndAgainAfterASave)
{
    const RecordPointer record = ann.session->create(customer);
    record->setStoredValue(text(QStringLiteral("Möller")), QStringLiteral("name"));
    // The length is given explicitly: 15 bytes, the leading non-text byte included and the
    // terminator left out.
    record->setStoredValue(SQLiteValue::blob(QByteArray("\x89PNG not really", 15)), QStringLiteral("photo"));
    ann.session->save(record);
    const int before = ann.wire->requests;
    // After a save the record no longer carries the picture itself, so this first read fetches it
    // with one request of its own. The value is then kept, and the read after the checks costs
    // nothing.
    const SQLiteValue photo = record->storedValue(QStringLiteral("photo"));
    EXPECT_EQ(ann.wire->requests, before + 1);
    EXPECT_EQ(photo, stored(record->id(), QStringLiteral("photo")));
    EXPECT_FALSE(photo.isNull());
    record->storedValue(QStringLiteral("photo"));
    EXPECT_EQ(ann.wire->requests, before + 1) << "kept until the next save";
    // None for a record that is new; none when the request fails.
    EXPECT_TRUE(ann.session->loadAttachment(QStringLiteral("photo"), *ann.session->create(customer)).isNull());
}

TEST_F(RemoteSessionTest, LocksAreTheServersAndTheirEndIsPushed)
{
    Client bob = client(QStringLiteral("Bob"));
    const RecordPointer record = savedCustomer(*ann.session, QStringLiteral("Möller"));
    const RecordPointer bobCopy = bob.session->find(customer, record->id());
    // An entry with a name means the lock was taken, an empty one that it was released.
    QList<std::optional<QString>> heard;
    // Set before Ann locks, otherwise the push about her taking the lock could be missed and the
    // first entry would not be her name.
    bob.session->lockChanged = [&](const QString &table, const QUuid &id, const std::optional<QString> &holder) {
        if (table == customer && id == record->id())
            heard.append(holder);
    };
    EXPECT_TRUE(ann.session->lock(*record));
    EXPECT_FALSE(bob.session->lock(*bobCopy));
    EXPECT_EQ(bob.session->lockHolder(*bobCopy), QStringLiteral("Ann"));
    ann.session->unlock(*record);
    // Pushes arrive through the event loop, so the test has to let it run. Waiting for the release
    // also covers the earlier push, which is checked next.
    ASSERT_TRUE(processUntil([&] { return heard.contains(std::nullopt); }));
    EXPECT_EQ(heard.first(), QStringLiteral("Ann"));
    EXPECT_EQ(bob.session->lockHolder(*bobCopy), std::nullopt);

    // A connection that is down takes no lock and knows no holder.
    bob.wire->connection().close();
    // The loss is noticed through the event loop as well. Asking for the lock before that would
    // test a connection that is just closing instead of one known to be down.
    ASSERT_TRUE(processUntil([&] { return bob.wire->connection().isLost(); }));
    // Being offline is answered with false and with no holder, not with an exception, so a caller
    // needs no handling of its own for it.
    EXPECT_FALSE(bob.session->lock(*bobCopy));
    EXPECT_EQ(bob.session->lockHolder(*bobCopy), std::nullopt);
}

TEST_F(RemoteSessionTest, TableChangesMoveTheWriteGenerationAndAreTold)
{
    Client bob = client(QStringLiteral("Bob"));
    const qint64 generation = bob.session->writeGeneration();
    QStringList changed;
    savedCustomer(*ann.session, QStringLiteral("Möller"));
    // Waits until Ann's first change has arrived before listening, so that the list below is
    // filled by changes that come after it.
    ASSERT_TRUE(processUntil([&] { return bob.session->writeGeneration() > generation; }));
    bob.session->remoteChange = [&](const QString &table) { changed.append(table); };
    ann.session->save(ann.session->create(invoice));
    ASSERT_TRUE(processUntil([&] { return changed.contains(invoice); }));

    // Pushes that do not read are dropped without a word.
    int calls = 0;
    bob.session->lockChanged = [&](const QString &, const QUuid &, const std::optional<QString> &) { ++calls; };
    // Built in the order of a lock push, that is table, id and holder, but with text where the id
    // belongs. The payload is whole and fails only on the meaning of its second value.
    QByteArray noIdentity;
    WireMessage::appendText(customer, noIdentity);
    Wire::append(text(QStringLiteral("not an id")), noIdentity);
    WireMessage::appendText(QStringLiteral("Ann"), noIdentity);
    // Handed to the session directly, since the real server would not send such a push. The
    // handler set above must not be called, and no exception may come out either.
    bob.session->receive(WireMessage::Push::lockChanged, noIdentity);
    bob.session->receive(WireMessage::Push::lockChanged, QByteArray("\x08Cust", 5));
    EXPECT_EQ(calls, 0);
}

// What a client has cached of a relationship is read again once the server tells it that
// another client changed the table; until then the cache answers without a request.
TEST_F(RemoteSessionTest, RelationshipsCachedByAClientSeeAnotherClientsChange)
{
    const RecordPointer buyer = savedCustomer(*ann.session, QStringLiteral("Möller"));
    // Both steps describe the same foreign key from its two ends: from the invoice to its
    // customer, and from the customer to the invoices. Dereferencing relies on the schema having
    // them.
    const RelationshipStep toBuyer = *serverSchema().relationshipStep(invoice, QStringLiteral("customer"));
    const RelationshipStep invoices = *serverSchema().relationshipStep(customer, QStringLiteral("invoices"));
    // Relates the new invoice to the customer before its first save, so a single save stores the
    // row together with its foreign key.
    const auto billFor = [&](const RecordPointer &to) {
        const RecordPointer bill = ann.session->create(invoice);
        ann.session->setRelatedRecord(to, *bill, toBuyer);
        ann.session->save(bill);
        return bill;
    };
    const RecordPointer first = billFor(buyer);

    Client bob = client(QStringLiteral("Bob"));
    const RecordPointer bobsBuyer = bob.session->find(customer, buyer->id());
    const QList<RecordPointer> seen = bob.session->relatedRecords(*bobsBuyer, invoices);
    ASSERT_EQ(seen.size(), 1);
    // Read after the first fetch, so the counter shows that asking for the same relationship again
    // is answered from the cache.
    const int requests = bob.wire->requests;
    EXPECT_EQ(bob.session->relatedRecords(*bobsBuyer, invoices), seen);
    EXPECT_EQ(bob.wire->requests, requests) << "a cached relationship needs no request";

    // Noted before Ann adds the second invoice. Once the number differs the push has arrived, and
    // without that wait Bob would still be shown the cached single invoice.
    const qint64 generation = bob.session->dataGeneration();
    const RecordPointer second = billFor(buyer);
    ASSERT_TRUE(processUntil([&] { return bob.session->dataGeneration() != generation; }));
    QList<QUuid> ids;
    for (const RecordPointer &each : bob.session->relatedRecords(*bobsBuyer, invoices))
        ids.append(each->id());
    // Ids are random and no order was asked for, so both lists are sorted before they are
    // compared.
    std::sort(ids.begin(), ids.end());
    QList<QUuid> expected{first->id(), second->id()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    // Only shows that the server was asked again; how many requests the reload takes is left open.
    EXPECT_GT(bob.wire->requests, requests);
}

TEST_F(RemoteSessionTest, DiscardingChangesReadsTheRecordFromTheServerAgain)
{
    const RecordPointer record = savedCustomer(*ann.session, QStringLiteral("Möller"), QStringLiteral("Bern"));
    record->setStoredValue(text(QStringLiteral("Zug")), QStringLiteral("city"));
    // The edit was never saved, so the server still holds Bern; that value replaces Zug and the
    // column no longer counts as changed.
    EXPECT_TRUE(ann.session->discardChanges(*record));
    EXPECT_TRUE(record->changedColumns.isEmpty());
    EXPECT_EQ(record->values.value(QStringLiteral("city")), text(QStringLiteral("Bern")));
}

TEST_F(RemoteSessionTest, LinkTablesRefuseWithASentence)
{
    const QString sentence =
        QStringLiteral("Records linked through a link table are not available in a client application yet.");
    // Invoice and label are both stored first, so what refuses below is the link table and not an
    // unsaved record.
    const RecordPointer bill = ann.session->create(invoice);
    ann.session->save(bill);
    const RecordPointer label = ann.session->create(QStringLiteral("Label"));
    ann.session->save(label);
    const RelationshipStep labels = *serverSchema().relationshipStep(invoice, QStringLiteral("labels"));
    EXPECT_EQ(sentenceOf([&] { ann.session->link(*label, *bill, labels); }), sentence);
    EXPECT_EQ(sentenceOf([&] { ann.session->unlink(*label, *bill, labels); }), sentence);
    EXPECT_EQ(sentenceOf([&] { ann.session->isLinked(*label, *bill, labels); }), sentence);
    // Reading is refused as well. An empty list would look as if the invoice had no labels.
    EXPECT_EQ(sentenceOf([&] { ann.session->relatedRecords(*bill, labels); }), sentence);

    // A relationship by foreign key goes over the wire as usual.
    const RecordPointer buyer = savedCustomer(*ann.session, QStringLiteral("Möller"));
    const RelationshipStep toBuyer = *serverSchema().relationshipStep(invoice, QStringLiteral("customer"));
    // Setting the relation only changes the invoice on the client; the save after it is what
    // carries the foreign key to the server, where Bob can find it.
    ann.session->setRelatedRecord(buyer, *bill, toBuyer);
    ann.session->save(bill);
    const RelationshipStep invoices = *serverSchema().relationshipStep(customer, QStringLiteral("invoices"));
    Client bob = client(QStringLiteral("Bob"));
    const RecordPointer bobsBuyer = bob.session->find(customer, buyer->id());
    const QList<RecordPointer> bought = bob.session->relatedRecords(*bobsBuyer, invoices);
    ASSERT_EQ(bought.size(), 1);
    EXPECT_EQ(bought.first()->id(), bill->id());
}

// On a client, transaction() runs the work without any rollback: each save inside is its own
// request and is stored at once. The exception still reaches the caller unchanged, but both
// customers saved before it remain, so code must not count on an undo.
TEST_F(RemoteSessionTest, ATransactionIsNoneAndWhatItSavedStays)
{
    const QString failure = sentenceOf([&] {
        ann.session->transaction([&] {
            savedCustomer(*ann.session, QStringLiteral("Ann"));
            savedCustomer(*ann.session, QStringLiteral("Bea"));
            throw BrevastolError(QStringLiteral("Stop here."));
        });
    });
    EXPECT_EQ(failure, QStringLiteral("Stop here."));
    EXPECT_EQ(ann.session->count(Query(customer)), 2);
}

TEST(RemoteSessionChange, CarriesTheRevisionLastReceived)
{
    // The revision goes out as an unsigned number, so whatever the record holds has to be turned
    // into one: text 7 is read as 7, 2.9 is cut to 2, and a negative number, null or a blob
    // becomes 0.
    const struct {
        SQLiteValue revision;
        quint64 sent;
    } cases[] = {{SQLiteValue::integer(4), 4},  {SQLiteValue::integer(-3), 0}, {SQLiteValue::null(), 0},
                 {SQLiteValue::blob("\x07"), 0}, {text(QStringLiteral("7")), 7}, {SQLiteValue::real(2.9), 2}};
    for (const auto &c : cases) {
        BrevastolRecord record(QStringLiteral("Customer"), QUuid::createUuid(), {{QStringLiteral("revision"), c.revision}}, false);
        record.setStoredValue(text(QStringLiteral("Zug")), QStringLiteral("city"));
        record.setStoredValue(text(QStringLiteral("Ann")), QStringLiteral("name"));
        const QByteArray payload = RemoteSession::encodeChange(record);
        // Each read moves the position on, so the checks have to follow the layout exactly: table,
        // id, one byte, revision, number of changed columns, then name and value for each of them.
        qsizetype position = 0;
        EXPECT_EQ(WireMessage::readText(payload, position), QStringLiteral("Customer"));
        // The id travels as a blob in the form that UUIDStorage gives it, not as text.
        EXPECT_EQ(Wire::readValue(payload, position), SQLiteValue::blob(UUIDStorage::data(record.id())));
        EXPECT_EQ(WireMessage::readByte(payload, position), 0);
        EXPECT_EQ(Wire::readVarint(payload, position), c.sent);
        // City and name were set after the record was built. The revision came in with the initial
        // values and so is not counted as a change.
        EXPECT_EQ(Wire::readVarint(payload, position), 2u);
        // The changed columns in ascending order.
        EXPECT_EQ(WireMessage::readText(payload, position), QStringLiteral("city"));
        EXPECT_EQ(Wire::readValue(payload, position), text(QStringLiteral("Zug")));
        EXPECT_EQ(WireMessage::readText(payload, position), QStringLiteral("name"));
    }
}
