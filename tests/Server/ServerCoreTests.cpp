/*
 * Sends encoded command payloads straight to ServerCore::answer, with no network between, and
 * decodes the bytes that come back. The fixture gives the core and the test the same database
 * session, so a test can check an answer against what the session holds. Tables that the core
 * reports through its wrote callback collect in a list, which shows whether a command counted as a
 * change. The tests at the end leave the fixture aside: they run a core on a ServerLane's thread,
 * and connect its wrote callback to ServerPushes.
 */
#include "Data/FieldCodec.h"
#include "Server/ServerCore.h"
#include "Server/ServerLane.h"
#include "Server/ServerPushes.h"
#include "ServerTestSupport.h"
#include "WireTestSupport.h"

#include <QDateTime>
#include <QThread>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

const QString coreCustomer = QStringLiteral("Customer");
const QString coreInvoice = QStringLiteral("Invoice");

class ServerCoreTest : public ::testing::Test {
protected:
    ServerDatabase database;
    // Members are initialised in the order of their declaration, so the database has to stay above
    // the core that takes its session.
    ServerCore core{database.session()};
    QStringList written;

    void SetUp() override
    {
        // Appends without removing duplicates, so a table reported twice for one command would
        // show up in a comparison.
        core.wrote = [this](const QString &table) { written.append(table); };
    }

    QByteArray answer(Command command, const QByteArray &payload) { return core.answer(command, payload); }

    // Sends the record as new with revision 0 and returns the decoded answer, which is the record
    // as the core stored it, not as it was sent.
    Wire::RowSet saveNew(const QUuid &id, const Columns &columns, const QString &table = coreCustomer)
    {
        return Wire::decodeRows(answer(Command::save, recordChange(table, id, true, 0, columns)));
    }

    // Stores a customer through the core, which leaves it at revision 1, and returns its identity.
    // An empty city is left out of the change altogether instead of being sent as empty text.
    QUuid savedCustomer(const QString &name, const QString &city = QString())
    {
        const QUuid id = QUuid::createUuid();
        Columns columns{{QStringLiteral("name"), text(name)}};
        if (!city.isEmpty())
            columns.append({QStringLiteral("city"), text(city)});
        saveNew(id, columns);
        // Forgets the report of this preparatory save, so a test sees only the tables written by
        // its own commands.
        written.clear();
        return id;
    }

    QByteArray queryPayload(const Query &query) { return WireMessage::encode(query); }

    // The answer to a count is a bare varint, with no row set around it.
    qint64 countOf(const QString &table)
    {
        const QByteArray counted = answer(Command::count, queryPayload(Query(table)));
        qsizetype position = 0;
        return qint64(Wire::readVarint(counted, position));
    }
};

} // namespace

// MARK: Reading

TEST_F(ServerCoreTest, RecordsComeInTheQuerysOrderWithoutPicturesOrFiles)
{
    // Saved in neither alphabetical nor reverse order, so the expected order can only come from
    // the query.
    savedCustomer(QStringLiteral("Cleo"), QStringLiteral("Oslo"));
    savedCustomer(QStringLiteral("Ann"), QStringLiteral("Bergen"));
    savedCustomer(QStringLiteral("Bo"), QStringLiteral("Oslo"));
    const Wire::RowSet rows =
        Wire::decodeRows(answer(Command::records, queryPayload(Query(coreCustomer).ordered(QStringLiteral("name")))));
    // Customer also has a photo field, which is absent here: its content is fetched by itself with
    // loadAttachment.
    EXPECT_EQ(rows.columns, (QStringList{QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                                         QStringLiteral("revision"), QStringLiteral("name"), QStringLiteral("city"),
                                         QStringLiteral("credit"), QStringLiteral("born")}));
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(cell(rows, QStringLiteral("name"), 0), text(QStringLiteral("Ann")));
    EXPECT_EQ(cell(rows, QStringLiteral("name"), 2), text(QStringLiteral("Cleo")));
    // An unknown table gives an empty column list here, while a save to one is refused.
    EXPECT_EQ(ServerCore::wireColumns(QStringLiteral("Nowhere"), database.session()->schema()), QStringList());
    // A link table travels with its own fields only.
    const QStringList link = ServerCore::wireColumns(QStringLiteral("link_Invoice_Label"), database.session()->schema());
    EXPECT_FALSE(link.contains(QStringLiteral("createdAt"))) << link.join(QLatin1Char(',')).toStdString();
}

TEST_F(ServerCoreTest, CountsAndAggregates)
{
    savedCustomer(QStringLiteral("Ann"), QStringLiteral("Oslo"));
    savedCustomer(QStringLiteral("Bo"), QStringLiteral("Oslo"));
    savedCustomer(QStringLiteral("Cleo"), QStringLiteral("Bergen"));
    EXPECT_EQ(countOf(coreCustomer), 3);

    // The two numbers add up to 10, which as a big-endian IEEE 754 double is 40 24 followed by six
    // zero bytes. The 02 in front of it is the tag of a real value.
    for (int number : {4, 6})
        saveNew(QUuid::createUuid(), {{QStringLiteral("number"), SQLiteValue::integer(number)}}, coreInvoice);
    QByteArray payload;
    WireMessage::appendText(QStringLiteral("sum"), payload);
    WireMessage::appendText(QStringLiteral("number"), payload);
    payload.append(queryPayload(Query(coreInvoice)));
    // A whole-number total still travels as a real.
    EXPECT_EQ(answer(Command::aggregate, payload), hex("02") + hex("4024000000000000"));

    // The order of the parts matters, as nothing in the payload names them: the function, a zero
    // byte, the column to group by, and then the query.
    QByteArray grouped;
    WireMessage::appendText(QStringLiteral("count"), grouped);
    grouped.append(char(0));
    WireMessage::appendText(QStringLiteral("city"), grouped);
    grouped.append(queryPayload(Query(coreCustomer)));
    const QByteArray groups = answer(Command::groupedAggregate, grouped);
    qsizetype position = 0;
    // The answer starts with the number of groups, and each group follows as its key and its
    // result. The reads below share one position and must keep this order. With Ann and Bo in Oslo
    // and Cleo in Bergen, that gives Bergen 1 and Oslo 2, with the counts sent as reals.
    ASSERT_EQ(Wire::readVarint(groups, position), 2u);
    EXPECT_EQ(Wire::readValue(groups, position), text(QStringLiteral("Bergen")));
    EXPECT_EQ(Wire::readValue(groups, position), SQLiteValue::real(1));
    EXPECT_EQ(Wire::readValue(groups, position), text(QStringLiteral("Oslo")));
    EXPECT_EQ(Wire::readValue(groups, position), SQLiteValue::real(2));
    // Nothing may follow the last group.
    EXPECT_EQ(position, groups.size());
}

TEST_F(ServerCoreTest, AnUnknownGroupedAggregateFailsBeforeItsQueryIsRead)
{
    QByteArray payload;
    WireMessage::appendText(QStringLiteral("median"), payload);
    // Nothing that could be read as a query follows.
    payload.append(hex("ff ff ff"));
    // The exact sentence proves the order of the checks: had the bytes after the name been decoded
    // first, the refusal would complain about the payload and not about “median”.
    EXPECT_EQ(refusal([&] { answer(Command::groupedAggregate, payload); }),
              QStringLiteral("“median” is not an aggregate this server knows."));
}

// Numbers of either kind and booleans all leave as reals, so 7 becomes 7.0 and true becomes 1.0.
// An invalid QVariant and the codec's own null object both become null. A moment becomes text in
// UTC with three digits of milliseconds, so 9 ms reads .009.
TEST(ServerCoreWireValue, ResultsTakeTheirWireForm)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(6, 7, 8, 9), Qt::UTC);
    const struct {
        QVariant value;
        SQLiteValue expected;
    } cases[] = {
        {QVariant(), SQLiteValue::null()},
        {FieldCodec::nullObject(), SQLiteValue::null()},
        {QVariant(qlonglong(7)), SQLiteValue::real(7)},
        {QVariant(2.5), SQLiteValue::real(2.5)},
        {QVariant(true), SQLiteValue::real(1)},
        {QVariant(QStringLiteral("Oslo")), text(QStringLiteral("Oslo"))},
        {QVariant(moment), text(QStringLiteral("2024-03-05T06:07:08.009Z"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerCore::wireValue(c.value), c.expected) << c.value.typeName();
}

// MARK: Saving

TEST_F(ServerCoreTest, ASaveIgnoresSystemColumnsInAnyLetterCaseAndAnswersWhatItStored)
{
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // Three values the client may not choose travel along with the name. “ID” in capitals carries
    // a second identity, which would slip past a comparison that minds letter case.
    const Wire::RowSet saved = saveNew(id, {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                            {QStringLiteral("revision"), SQLiteValue::integer(40)},
                                            {QStringLiteral("createdAt"), text(QStringLiteral("1999"))},
                                            {QStringLiteral("ID"), SQLiteValue::blob(UUIDStorage::data(other))}});
    EXPECT_EQ(written, QStringList{coreCustomer});
    EXPECT_EQ(cell(saved, QStringLiteral("id")), SQLiteValue::blob(UUIDStorage::data(id)));
    // A new record starts at revision 1, whatever the change claimed; the 40 sent above is
    // dropped.
    EXPECT_EQ(cell(saved, QStringLiteral("revision")), SQLiteValue::integer(1));
    EXPECT_NE(cell(saved, QStringLiteral("createdAt")), text(QStringLiteral("1999")));

    // An existing record: the revision it read, and a try at rewriting its id and revision.
    const QByteArray change = recordChange(coreCustomer, id, false, 1,
                                           {{QStringLiteral("city"), text(QStringLiteral("Oslo"))},
                                            {QStringLiteral("Id"), SQLiteValue::blob(UUIDStorage::data(other))},
                                            {QStringLiteral("REVISION"), SQLiteValue::integer(9)}});
    // The change states revision 1, which matches what is stored, so it is accepted and the
    // revision moves on to 2. The 9 sent as a column has no effect.
    const Wire::RowSet changed = Wire::decodeRows(answer(Command::save, change));
    EXPECT_EQ(cell(changed, QStringLiteral("id")), SQLiteValue::blob(UUIDStorage::data(id)));
    EXPECT_EQ(cell(changed, QStringLiteral("revision")), SQLiteValue::integer(2));
    EXPECT_EQ(cell(changed, QStringLiteral("city")), text(QStringLiteral("Oslo")));
    // Asking the session for both identities shows that the smuggled one neither renamed the
    // record nor created a second one.
    EXPECT_TRUE(database.session()->find(coreCustomer, id));
    EXPECT_FALSE(database.session()->find(coreCustomer, other));
}

TEST_F(ServerCoreTest, AStaleRevisionIsRefusedAndChangesNothing)
{
    const QUuid id = savedCustomer(QStringLiteral("Ann"), QStringLiteral("Oslo"));
    // Somebody else saved it meanwhile: the stored revision is 2.
    answer(Command::save, recordChange(coreCustomer, id, false, 1, {{QStringLiteral("city"), text(QStringLiteral("Rome"))}}));
    // The save that set Rome was accepted and reported its table, so the list must be emptied
    // before the refused save is judged by it.
    written.clear();
    // Fetched before the refused save and looked at afterwards, so the check covers a record
    // somebody already holds. The second change still states revision 1 while 2 is stored, so
    // Paris must not get through.
    const RecordPointer held = database.session()->find(coreCustomer, id);
    EXPECT_EQ(refusal([&] {
                  answer(Command::save,
                         recordChange(coreCustomer, id, false, 1, {{QStringLiteral("city"), text(QStringLiteral("Paris"))}}));
              }),
              QStringLiteral("Somebody else has changed this record in the meantime. It has been reloaded — please make "
                             "the change again."));
    EXPECT_EQ(held->values.value(QStringLiteral("city")), text(QStringLiteral("Rome")));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(ServerCoreTest, ARefusedSaveLeavesTheKeptRecordAsStored)
{
    const QUuid id = savedCustomer(QStringLiteral("Ann"));
    // Held across the refused save, so that leftovers of the attempt would be visible in it.
    const RecordPointer held = database.session()->find(coreCustomer, id);
    // The name is required.
    EXPECT_NE(refusal([&] {
                  // The city is acceptable and only the missing name is not. Both travel in one
                  // change, so the refusal has to undo the good value together with the bad one.
                  // The test requires only that the result differs from “(accepted)” and leaves
                  // the wording open.
                  answer(Command::save, recordChange(coreCustomer, id, false, 1,
                                                     {{QStringLiteral("name"), SQLiteValue::null()},
                                                      {QStringLiteral("city"), text(QStringLiteral("Rome"))}}));
              }),
              QStringLiteral("(accepted)"));
    EXPECT_EQ(held->values.value(QStringLiteral("name")), text(QStringLiteral("Ann")));
    // A column still marked as changed could be written by a later, unrelated save of the same
    // record.
    EXPECT_TRUE(held->changedColumns.isEmpty());
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(ServerCoreTest, SavingARecordThatWasDeletedIsRefused)
{
    // The change says that the record exists, but its identity is freshly made and was never
    // stored. The core cannot tell this from a deleted record and answers the same for both.
    EXPECT_EQ(refusal([&] {
                  answer(Command::save, recordChange(coreCustomer, QUuid::createUuid(), false, 1,
                                                     {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}}));
              }),
              QStringLiteral("That record has been deleted in the meantime."));
    // Comparing 31 characters stops inside the table name, after “Nowhe”, so the rest of the
    // sentence may change without breaking this test.
    EXPECT_EQ(refusal([&] {
                  answer(Command::save, recordChange(QStringLiteral("Nowhere"), QUuid::createUuid(), true, 0, {}));
              }).left(31),
              QStringLiteral("There is no table called “Nowhe"));
}

TEST_F(ServerCoreTest, SaveManyOfNothingAnswersAnEmptyRowSet)
{
    // The payload is a count of zero. The answer is still a readable row set, with no columns and
    // no rows, unlike the wholly empty answer to a delete.
    EXPECT_EQ(answer(Command::saveMany, hex("00")), hex("00 00"));
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(ServerCoreTest, SaveManyIsAllOrNothing)
{
    QByteArray payload;
    Wire::appendVarint(3, payload);
    appendRecordChange(payload, coreCustomer, QUuid::createUuid(), true, 0, {{QStringLiteral("name"), text(QStringLiteral("Ann"))}});
    appendRecordChange(payload, coreCustomer, QUuid::createUuid(), true, 0, {{QStringLiteral("name"), text(QStringLiteral("Bo"))}});
    // The first two changes are valid, and only this last one lacks the required name. By the time
    // it is refused the others may already have been handled, so they have to be taken back.
    appendRecordChange(payload, coreCustomer, QUuid::createUuid(), true, 0, {{QStringLiteral("city"), text(QStringLiteral("Oslo"))}});
    EXPECT_EQ(refusal([&] { answer(Command::saveMany, payload); }),
              QStringLiteral("“name” is required, so this Customer cannot be saved without it."));
    // Counted through the core after the refusal: neither Ann nor Bo may have stayed behind.
    EXPECT_EQ(countOf(coreCustomer), 0);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(ServerCoreTest, SaveManyOverSeveralTablesEncodesEachRecordWithItsOwnTablesColumns)
{
    // The order is customer, invoice, invoice, customer. That makes three runs, so the second
    // customer gets a row set of its own and does not join the first.
    const QUuid ann = QUuid::createUuid(), first = QUuid::createUuid(), second = QUuid::createUuid(),
                bo = QUuid::createUuid();
    QByteArray payload;
    Wire::appendVarint(4, payload);
    appendRecordChange(payload, coreCustomer, ann, true, 0, {{QStringLiteral("name"), text(QStringLiteral("Ann"))}});
    appendRecordChange(payload, coreInvoice, first, true, 0, {{QStringLiteral("number"), SQLiteValue::integer(1)}});
    appendRecordChange(payload, coreInvoice, second, true, 0, {{QStringLiteral("number"), SQLiteValue::integer(2)}});
    appendRecordChange(payload, coreCustomer, bo, true, 0, {{QStringLiteral("name"), text(QStringLiteral("Bo"))}});
    const QByteArray answered = answer(Command::saveMany, payload);
    // Each table is reported once for the whole batch, although Customer occurs in two separate
    // runs.
    EXPECT_EQ(written, (QStringList{coreCustomer, coreInvoice}));

    // One row set per run of one table's records, in the payload's order.
    qsizetype position = 0;
    QList<Wire::RowSet> sets;
    // The row sets stand directly behind one another with no count in front, so the only end mark
    // is the end of the answer. Each readRows moves position past the set it has read.
    while (position < answered.size())
        sets.append(Wire::readRows(answered, position));
    // The checks below index into the list, so a wrong number of sets must end the test here.
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets.at(0).columns, ServerCore::wireColumns(coreCustomer, database.session()->schema()));
    EXPECT_EQ(cell(sets.at(0), QStringLiteral("name")), text(QStringLiteral("Ann")));
    EXPECT_EQ(sets.at(1).columns, ServerCore::wireColumns(coreInvoice, database.session()->schema()));
    ASSERT_EQ(sets.at(1).rows.size(), 2);
    EXPECT_EQ(cell(sets.at(1), QStringLiteral("number"), 1), SQLiteValue::integer(2));
    EXPECT_EQ(cell(sets.at(2), QStringLiteral("id")), SQLiteValue::blob(UUIDStorage::data(bo)));

    // Records of one table answer exactly one row set, as ever.
    QByteArray single;
    Wire::appendVarint(1, single);
    appendRecordChange(single, coreCustomer, QUuid::createUuid(), true, 0, {{QStringLiteral("name"), text(QStringLiteral("Cy"))}});
    const QByteArray one = answer(Command::saveMany, single);
    position = 0;
    EXPECT_EQ(Wire::readRows(one, position).rows.size(), 1);
    // With one table the single row set fills the whole answer, so a reader that expects just one
    // set can decode it.
    EXPECT_EQ(position, one.size());
}

// MARK: Deleting and attachments

TEST_F(ServerCoreTest, DeletingAMissingRecordAnswersEmptyAndReportsNothing)
{
    // A delete names the table first and then the record's identity as a tagged value. The
    // identity here was never stored.
    QByteArray missing;
    WireMessage::appendText(coreCustomer, missing);
    missing.append(taggedId(QUuid::createUuid()));
    EXPECT_EQ(answer(Command::delete_, missing), QByteArray());
    EXPECT_TRUE(written.isEmpty());

    const QUuid id = savedCustomer(QStringLiteral("Ann"));
    QByteArray present;
    WireMessage::appendText(coreCustomer, present);
    present.append(taggedId(id));
    // The answer is as empty as for the missing record, so only the wrote callback tells a real
    // deletion from one that found nothing.
    EXPECT_EQ(answer(Command::delete_, present), QByteArray());
    EXPECT_EQ(written, QStringList{coreCustomer});
    EXPECT_EQ(countOf(coreCustomer), 0);
}

TEST_F(ServerCoreTest, AttachmentsTravelOneAtATime)
{
    const QUuid id = QUuid::createUuid();
    // The length is given explicitly: one byte 0x89, “PNG” and the words with their spaces make 18
    // bytes.
    const QByteArray picture("\x89PNG picture bytes", 18);
    saveNew(id, {{QStringLiteral("name"), text(QStringLiteral("Ann"))}, {QStringLiteral("photo"), SQLiteValue::blob(picture)}});
    // Table, field and identity, in this order. The answer is a single tagged value and no row
    // set.
    QByteArray payload;
    WireMessage::appendText(coreCustomer, payload);
    WireMessage::appendText(QStringLiteral("photo"), payload);
    payload.append(taggedId(id));
    const QByteArray loaded = answer(Command::loadAttachment, payload);
    qsizetype position = 0;
    // The session keeps a picture as a stored file: the bytes behind a header of its own.
    const SQLiteValue value = Wire::readValue(loaded, position);
    ASSERT_EQ(value.kind(), SQLiteValue::Kind::blob);
    EXPECT_TRUE(value.asBlob().endsWith(picture));

    // A missing record is refused here, whereas deleting one is accepted without a word.
    QByteArray gone;
    WireMessage::appendText(coreCustomer, gone);
    WireMessage::appendText(QStringLiteral("photo"), gone);
    gone.append(taggedId(QUuid::createUuid()));
    EXPECT_EQ(refusal([&] { answer(Command::loadAttachment, gone); }), QStringLiteral("That record is no longer there."));
}

// MARK: Refusals

TEST_F(ServerCoreTest, CommandsThatAreNotTheCoresAreRefused)
{
    // Transactions get a sentence of their own, which sets them apart from the commands below that
    // belong to the transport. The payloads are empty because the command alone decides the
    // refusal.
    for (Command command : {Command::beginTransaction, Command::commitTransaction, Command::rollbackTransaction})
        EXPECT_EQ(refusal([&] { answer(command, {}); }), QStringLiteral("This server does not speak this command yet."));
    for (Command command : {Command::hello, Command::ping, Command::lock, Command::unlock, Command::clientArchive,
                            Command::serverStatus})
        EXPECT_EQ(refusal([&] { answer(command, {}); }),
                  WireMessage::name(command) + QStringLiteral(" is the transport's to answer."));
    // A number outside the known commands has no name to print, so a question mark stands in its
    // place, and it is refused like a transport command.
    EXPECT_EQ(refusal([&] { answer(Command(99), {}); }), QStringLiteral("? is the transport's to answer."));
}

TEST_F(ServerCoreTest, MalformedPayloadsAreRefusedWithTheReadersSentences)
{
    const QString notAnIdentity = QStringLiteral("The connection sent a record identity that is not one.");
    // An identity must be a blob of 16 bytes. This one is a byte short, and the next one is a
    // well-formed identity but sent as text; both have to be refused.
    QByteArray fifteen;
    WireMessage::appendText(coreCustomer, fifteen);
    Wire::append(SQLiteValue::blob(QByteArray(15, 'x')), fifteen);
    QByteArray textual;
    WireMessage::appendText(coreCustomer, textual);
    Wire::append(text(QUuid::createUuid().toString(QUuid::WithoutBraces)), textual);
    // The value of the last column ends the payload, so dropping two bytes leaves the text “Ann”
    // incomplete.
    QByteArray cutColumns = recordChange(coreCustomer, QUuid::createUuid(), true, 0, {{QStringLiteral("name"), text(QStringLiteral("Ann"))}});
    cutColumns.chop(2);
    // With no columns the last byte is their count, zero. It is replaced by the largest 64-bit
    // number, so a core that believed the count before looking at the remaining bytes would try to
    // make room for 18446744073709551615 columns.
    QByteArray hugeCount = recordChange(coreCustomer, QUuid::createUuid(), true, 0, {});
    hugeCount.chop(1);
    Wire::appendVarint(std::numeric_limits<quint64>::max(), hugeCount);

    // In the aggregate case, 03 is the length of the three letters of “sum”, and the path that
    // should follow is missing. In the last case, 05 announces five records and none follows.
    const struct {
        const char *name;
        Command command;
        QByteArray payload;
        QString sentence;
    } cases[] = {
        {"records without a query", Command::records, {}, endsInValue},
        {"count of a cut query", Command::count, queryPayload(Query(coreCustomer)).left(3), endsInValue},
        {"aggregate without a path", Command::aggregate, hex("03 73 75 6d"), endsInValue},
        {"delete with a 15-byte id", Command::delete_, fifteen, notAnIdentity},
        {"delete with an id as text", Command::delete_, textual, notAnIdentity},
        {"save cut inside a value", Command::save, cutColumns, endsInValue},
        {"save announcing endless columns", Command::save, hugeCount, endsInValue},
        {"save many announcing more than it holds", Command::saveMany, hex("05"), endsInValue},
    };
    for (const auto &c : cases) {
        const QString got = refusal([&] { answer(c.command, c.payload); });
        // A payload that is cut short may be noticed at different points of the reading, so any of
        // the three reader's sentences will do for those cases. The identity cases must match
        // their sentence exactly.
        EXPECT_TRUE(got == c.sentence || (got != QStringLiteral("(accepted)") && c.sentence == endsInValue
                                          && (got == endsTooEarly || got == endsInName)))
            << c.name << ": " << got.toStdString();
    }
    // Checked once after all the cases: none of them may have stored a customer or reported a
    // table.
    EXPECT_EQ(countOf(coreCustomer), 0);
    EXPECT_TRUE(written.isEmpty());
}

// MARK: The lane and pushes

TEST(ServerLaneTest, RunsEveryCommandOnItsOwnThreadAndGivesErrorsBack)
{
    ServerDatabase database;
    ServerLane lane(database.session());
    const QThread *caller = QThread::currentThread();
    const QThread *ran = lane.run([&] { return QThread::currentThread(); });
    EXPECT_NE(ran, caller);
    EXPECT_FALSE(lane.isCurrent());
    // isCurrent depends on the thread that asks: false from the test's own thread just above, true
    // from inside the lane.
    EXPECT_TRUE(lane.run([&] { return lane.isCurrent(); }));

    // The core is reached only from inside run here, which keeps its work on the lane's thread.
    const QByteArray saved = lane.run([&] {
        return lane.core().answer(Command::save, recordChange(coreCustomer, QUuid::createUuid(), true, 0,
                                                              {{QStringLiteral("name"), text(QStringLiteral("Ann"))}}));
    });
    EXPECT_EQ(Wire::decodeRows(saved).rows.size(), 1);
    // The error is thrown on the lane's thread and caught by the refusal around run, on the
    // calling thread.
    EXPECT_EQ(refusal([&] { lane.run([&] { return lane.core().answer(Command::ping, {}); }); }),
              QStringLiteral("ping is the transport's to answer."));

    // Posted work runs in order, before work that is waited for afterwards.
    QStringList order;
    lane.post([&] { order.append(QStringLiteral("first")); });
    // No caller is waiting for this error. It must not end the lane either, or “second” would
    // never be added.
    lane.post([&] { throw BrevastolError(QStringLiteral("A failure that is only logged.")); });
    lane.post([&] { order.append(QStringLiteral("second")); });
    // Waiting here is also what makes reading the list below sound: everything posted before has
    // finished, and the lambdas capture locals by reference.
    lane.run([&] { order.append(QStringLiteral("waited")); });
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("waited")}));
}

TEST(ServerPushesTest, ASaveIsPushedToEveryGreetedConnectionAfterItsAnswer)
{
    ServerDatabase database;
    ServerCore core(database.session());
    ServerPushes pushes;
    core.wrote = [&](const QString &table) { pushes.tableChanged(table); };
    QList<std::pair<quint64, QByteArray>> delivered;
    // Connections sign up in the order 3, 1, 2 and are served by ascending number, so the expected
    // deliveries are 1 and then 3 once 2 has left.
    for (quint64 connection : {3u, 1u, 2u})
        pushes.subscribe(connection, [&, connection](const QByteArray &message) { delivered.append({connection, message}); });
    pushes.unsubscribe(2);
    EXPECT_EQ(pushes.count(), 2);

    QByteArray answered;
    {
        // While this object lives, pushes are kept back; they go out when the block ends. The
        // answer can therefore be finished before any connection hears of the change, including
        // the one that made it.
        ServerPushes::Holding holding(pushes);
        answered = core.answer(Command::save, recordChange(coreCustomer, QUuid::createUuid(), true, 0,
                                                           {{QStringLiteral("name"), text(QStringLiteral("Ann"))}}));
        EXPECT_TRUE(delivered.isEmpty());
    }
    EXPECT_FALSE(answered.isEmpty());
    // The table name follows as plain UTF-8 with no length before it, so it reaches to the end of
    // the message.
    const QByteArray expected = hex("03 00") + coreCustomer.toUtf8();
    EXPECT_EQ(delivered, (QList<std::pair<quint64, QByteArray>>{{1, expected}, {3, expected}}));

    delivered.clear();
    // With nothing holding pushes back, the message is delivered at once. An empty text adds no
    // bytes, so only the two leading ones remain.
    pushes.announcement(QString());
    EXPECT_EQ(delivered.first().second, hex("03 02"));
}

TEST(ServerPushesTest, ALockChangeCarriesTableRecordAndHolder)
{
    // Sixteen different bytes in rising order, so an identity written in another byte order would
    // not match.
    const QUuid id = *UUIDStorage::uuid(hex("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"));
    // 01 54 is the table name “T” behind its length, 04 10 introduces a blob of 16 bytes, and the
    // closing 00 is the length of the empty holder.
    EXPECT_EQ(ServerPushes::lockChangedPayload(QStringLiteral("T"), id, QString()),
              hex("01 54 04 10 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 00"));
}
