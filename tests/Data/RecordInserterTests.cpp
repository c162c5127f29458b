/*
 * Checks that a row written through RecordInserter ends up as if a record had been saved in the
 * session, with the same stored columns and the same refusals. An inserter is made for one table
 * of an open session; it hands out an empty row, which is filled at the positions it reports and
 * given back to insert. make returns null where a save would involve more than the write, so its
 * result has to be tested before use. Each test opens files of its own, so no rows pass between
 * tests.
 */
#include "Data/Queries/Query.h"
#include "Data/RecordInserter.h"
#include "SQLite/UUIDStorage.h"
#include "Schema/CanonicalFormat.h"
#include "SessionTestSupport.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString inserterRegion = QStringLiteral("Region");
const QString inserterCustomer = QStringLiteral("Customer");

// Region ←(region) Customer, with a required name, and nothing that would make a save do
// more than write its row.
Schema plainSchema()
{
    Field name = makeField(QStringLiteral("name"));
    name.required = true;
    Schema schema;
    // Region comes first and Customer second; the test with a computed field reaches Customer as
    // tables[1].
    schema.tables = {makeTable(inserterRegion, {makeField(QStringLiteral("name"))}),
                     makeTable(inserterCustomer, {name, makeField(QStringLiteral("age"), FieldType::integer),
                                          referenceField(QStringLiteral("regionId"), QStringLiteral("Customer.region"))})};
    schema.relationships = {oneToMany(QStringLiteral("Customer.region"), inserterRegion, inserterCustomer, QStringLiteral("customers"),
                                      QStringLiteral("region"), QStringLiteral("regionId"))};
    return schema;
}

// Positions are asked for by name, so nothing here depends on the column order. The star reads the
// optional without a check, so the three names must exist in the table. Age is fixed at 7, which a
// record saved for comparison has to match, and the region is null unless given.
QList<SQLiteValue> customerRow(RecordInserter &inserter, const SQLiteValue &name, const SQLiteValue &regionId = {})
{
    QList<SQLiteValue> row = inserter.emptyRow();
    row[*inserter.position(QStringLiteral("name"))] = name;
    row[*inserter.position(QStringLiteral("age"))] = SQLiteValue::integer(7);
    row[*inserter.position(QStringLiteral("regionId"))] = regionId;
    return row;
}

} // namespace

TEST(RecordInserter, IsMadeOnlyWhereASaveDoesNothingButWrite)
{
    const SessionFile plain(plainSchema());
    const std::shared_ptr<DatabaseSession> session = plain.open();
    EXPECT_NE(RecordInserter::make(*session, inserterCustomer), nullptr);
    // An unknown table throws instead of giving null, so a wrong name cannot pass for a table that
    // needs an ordinary save.
    EXPECT_THROW(RecordInserter::make(*session, QStringLiteral("Nowhere")), BrevastolError);
    // The hooks are set one at a time and cleared again, which shows that a single one is enough
    // for null. One left set would hide whether the next counts.
    for (DatabaseSession::RecordHook *hook : {&session->recordCreated, &session->recordWillSave, &session->recordDidSave}) {
        *hook = [](const RecordPointer &) {};
        EXPECT_EQ(RecordInserter::make(*session, inserterCustomer), nullptr);
        *hook = nullptr;
    }

    // Pictures and files go to their own store; computed fields are worked out per record.
    const SessionFile shop;
    EXPECT_EQ(RecordInserter::make(*shop.open(), inserterCustomer), nullptr);
    Schema computing = plainSchema();
    // The computed field goes into Customer, yet the inserter is asked for Region and is still
    // refused, so a computed field in another table counts too.
    computing.tables[1].fields[1].computation = FieldComputation::makeExpression(QStringLiteral("1 + 1"));
    const SessionFile computed(computing);
    EXPECT_EQ(RecordInserter::make(*computed.open(), inserterRegion), nullptr);
}

TEST(RecordInserter, WritesTheRowASaveWouldWrite)
{
    const SessionFile file(plainSchema());
    const std::shared_ptr<DatabaseSession> session = file.open();
    const auto inserter = RecordInserter::make(*session, inserterCustomer);
    EXPECT_FALSE(inserter->position(QStringLiteral("Name")).has_value()) << "a save writes no column of that spelling";
    QList<SQLiteValue> row = customerRow(*inserter, text(QStringLiteral("Ann")));
    const qint64 generation = session->writeGeneration();
    inserter->insert(row);
    EXPECT_EQ(session->writeGeneration(), generation + 1);

    // Bob takes the ordinary way through the session, with the same age and no region, so below
    // the two rows may differ in name alone.
    RecordPointer saved = session->create(inserterCustomer);
    saved->setStoredValue(text(QStringLiteral("Bob")), QStringLiteral("name"));
    saved->setStoredValue(SQLiteValue::integer(7), QStringLiteral("age"));
    session->save(saved);

    // Ids and times can differ between the two rows, so the query asks for what must be equal:
    // whether both times agree within a row, the storage type of the time, and the length of the
    // id.
    const QList<SQLiteRow> rows = session->connection().query(QStringLiteral(
        "SELECT name, age, regionId, revision, createdAt = modifiedAt, typeof(createdAt), length(id) FROM \"Customer\" ORDER BY name"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).first(), text(QStringLiteral("Ann")));
    // sliced(1) drops the name and leaves six columns to compare.
    EXPECT_EQ(rows.at(0).sliced(1), rows.at(1).sliced(1));
    const RecordPointer ann = session->records(Query(inserterCustomer, {}, {}, std::nullopt)).first();
    EXPECT_TRUE(CanonicalFormat::dateFromTimestampText(ann->values.value(QStringLiteral("createdAt")).asText()).has_value());
    EXPECT_EQ(ann->values.value(QStringLiteral("revision")), integer(1));
}

TEST(RecordInserter, RefusesWhatASaveRefusesWithTheSameSentences)
{
    const SessionFile file(plainSchema());
    const std::shared_ptr<DatabaseSession> session = file.open();
    const auto inserter = RecordInserter::make(*session, inserterCustomer);
    // Not saved until the end, so its id is well formed but belongs to no row.
    RecordPointer unsaved = session->create(inserterRegion);
    // Tries the same values through an ordinary save, with a new record for each call, and returns
    // the sentence it was refused with.
    const auto sentenceOfSave = [&](const SQLiteValue &name, const SQLiteValue &regionId) {
        RecordPointer record = session->create(inserterCustomer);
        record->setStoredValue(name, QStringLiteral("name"));
        record->setStoredValue(regionId, QStringLiteral("regionId"));
        return errorOf([&] { session->save(record); });
    };
    const struct {
        SQLiteValue name;
        SQLiteValue regionId;
    } cases[] = {{SQLiteValue::null(), SQLiteValue::null()},
                 {text(QStringLiteral("Ann")), idValue(unsaved->id())},
                 // The required field is looked at first.
                 {SQLiteValue::null(), idValue(unsaved->id())}};
    for (const auto &c : cases) {
        QList<SQLiteValue> row = customerRow(*inserter, c.name, c.regionId);
        const QString refused = errorOf([&] { inserter->insert(row); });
        // Without this, two calls that both succeed would give equal texts and pass the next
        // check.
        EXPECT_NE(refused, QStringLiteral("(no error)"));
        EXPECT_EQ(refused, sentenceOfSave(c.name, c.regionId));
    }
    // Neither the refused inserts nor the refused saves may leave a row behind.
    EXPECT_EQ(rowCount(session->connection(), inserterCustomer), 0);
    // Saving the region makes the same id valid, and the same inserter then takes it, so earlier
    // refusals do not stick.
    session->save(unsaved);
    QList<SQLiteValue> row = customerRow(*inserter, text(QStringLiteral("Ann")), idValue(unsaved->id()));
    inserter->insert(row);
    EXPECT_EQ(rowCount(session->connection(), inserterCustomer), 1);
}

TEST(RecordInserter, EveryRowGetsAFreshRandomIdAcrossBatches)
{
    const SessionFile file(plainSchema());
    const std::shared_ptr<DatabaseSession> session = file.open();
    const auto inserter = RecordInserter::make(*session, inserterCustomer);
    // More rows than the first few batches hold, so batches of different sizes meet.
    constexpr int rows = 1000;
    for (int i = 0; i < rows; ++i) {
        QList<SQLiteValue> row = customerRow(*inserter, text(QStringLiteral("c%1").arg(i)));
        inserter->insert(row);
    }
    // The distinct count falls below the full count as soon as one id repeats.
    const QList<SQLiteRow> found =
        session->connection().query(QStringLiteral("SELECT count(DISTINCT id), count(*) FROM \"Customer\""));
    EXPECT_EQ(found.first().at(0), integer(rows));
    EXPECT_EQ(found.first().at(1), integer(rows));
    // Each id is a random (version 4) UUID, as a record's own, whatever its place in the order.
    int ordered = 0;
    QByteArray previous;
    // SQLite normally gives a new row the highest rowid plus one, so this order is the order of
    // insertion.
    for (const SQLiteRow &each : session->connection().query(QStringLiteral("SELECT id FROM \"Customer\" ORDER BY rowid"))) {
        const std::optional<QUuid> id = UUIDStorage::uuid(each.first());
        ASSERT_TRUE(id);
        EXPECT_EQ(id->version(), QUuid::Random);
        EXPECT_EQ(id->variant(), QUuid::DCE);
        const QByteArray stored = each.first().asBlob();
        // Compares the bytes from the left. The first id counts too, as the empty starting value
        // is less than any blob with content. A batch that starts lower than the last one ended
        // costs one count, so the limit below, at least 991 of 1000, leaves room for nine such
        // starts.
        ordered += previous < stored ? 1 : 0;
        previous = stored;
    }
    // Within a batch the rows follow the index's order; a new batch starts anywhere.
    EXPECT_GT(ordered, rows - 10);
}
