/*
 * Compares two ways to the same record: RecordKeyLookup::first() and an equality query for one
 * record run through session.records(). The fixture saves a region and a handful of contacts, and
 * answerOf() turns either way's outcome into text, so a found record, a miss and a refusal can be
 * checked with a plain string comparison. Further tests keep one lookup in use across a
 * transaction, compare the reports both ways leave behind, cancel a lookup, and use a session of a
 * derived class. That last case must not be direct but must still answer alike.
 */
#include "Data/Queries/Query.h"
#include "Data/RecordInserter.h"
#include "Data/RecordKeyLookup.h"
#include "SessionTestSupport.h"
#include "Support/CancelToken.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString lookupRegion = QStringLiteral("Region");
const QString contact = QStringLiteral("Contact");

// Takes the field by value, so the flag goes on a copy and the call can wrap makeField() inside
// the schema's list.
Field indexed(Field field)
{
    field.indexed = true;
    return field;
}

// Region ←(region) Contact, whose fields of every kind a key can be are indexed or not.
Schema contactSchema()
{
    Schema schema;
    // Of the contact's fields, name and number carry an index. The code field, filled with the
    // upper-cased name, has none, so similar texts are looked up with and without an index.
    schema.tables = {makeTable(lookupRegion, {makeField(QStringLiteral("name"))}),
                     makeTable(contact, {indexed(makeField(QStringLiteral("name"))), makeField(QStringLiteral("code")),
                                         indexed(makeField(QStringLiteral("number"), FieldType::integer)),
                                         makeField(QStringLiteral("ratio"), FieldType::decimal),
                                         makeField(QStringLiteral("born"), FieldType::date),
                                         makeField(QStringLiteral("active"), FieldType::boolean),
                                         makeField(QStringLiteral("price"), FieldType::amount),
                                         referenceField(QStringLiteral("regionId"), QStringLiteral("Contact.region"))})};
    // The text "Contact.region" ties this relationship to the regionId field above, which refers
    // to it by the same text; change both together. The path "region" in the cases below goes
    // through it.
    schema.relationships = {oneToMany(QStringLiteral("Contact.region"), lookupRegion, contact, QStringLiteral("contacts"),
                                      QStringLiteral("region"), QStringLiteral("regionId"))};
    return schema;
}

// Another kind of session, which could send its queries anywhere: keys go through records().
class ElsewhereSession : public DatabaseSession {
public:
    using DatabaseSession::DatabaseSession;
};

// What a lookup answered: the record's name and id, none, or the refusal's sentence.
QString answerOf(const std::function<RecordPointer()> &lookup)
{
    // Stays as it is when the lookup returns null. The id follows the name because two contacts
    // are called "Dup": the name alone could not show which of them was found.
    QString answer = QStringLiteral("(none)");
    const QString error = errorOf([&] {
        if (const RecordPointer found = lookup())
            answer = found->storedValue(QStringLiteral("name")).textValue().value_or(QStringLiteral("(no name)"))
                + QLatin1Char(' ') + found->id().toString();
    });
    // errorOf() gives "(no error)" when nothing was thrown. Other text is the refusal and replaces
    // the answer, so two refusals are equal only if their sentences are.
    return error == QStringLiteral("(no error)") ? answer : error;
}

// The yardstick for the lookups: an equality query asking for one record. An empty list becomes a
// null pointer, which answerOf() reports as "(none)"; first() may not be called on an empty QList.
QString viaRecords(DatabaseSession &session, const QString &path, const QVariant &value)
{
    return answerOf([&]() -> RecordPointer {
        const QList<RecordPointer> found =
            session.records(Query(contact, {QueryCondition::comparison(path, QueryOperator::equals, value)}, {}, 1));
        return found.isEmpty() ? nullptr : found.first();
    });
}

// GoogleTest builds a new fixture for each test, so the edits and extra rows of one test do not
// reach the next.
class RecordKeyLookupTest : public ::testing::Test {
protected:
    // Must stay declared before the session: members are initialised in this order and the
    // session's initialiser calls file.open(). They are destroyed in reverse, so the fixture lets
    // go of its session before the file.
    SessionFile file{contactSchema()};
    std::shared_ptr<DatabaseSession> session = file.open();
    QUuid north;

    void SetUp() override
    {
        // The region comes first because the contacts below store its id in regionId.
        RecordPointer place = session->create(lookupRegion);
        place->setStoredValue(text(QStringLiteral("North")), QStringLiteral("name"));
        session->save(place);
        north = place->id();
        // Names and codes differ in case and spaces; "Dup" and the number 42 come twice.
        const struct {
            const char *name;
            qint64 number;
            double ratio;
            const char *born;
            bool active;
            // Prices are stored as whole hundredths: the 1999 of "Ann" is the amount the price
            // case asks for as 19.99, and -250 is -2.5.
            qint64 cents;
        } rows[] = {{"Ann", 7, 2.5, "2024-01-15", true, 1999},      {"ann", 1000, 0.1, "2024-02-29", false, 5},
                    {" Ann ", 70, 1e-7, "1999-12-31", true, -250},  {"Dup", 42, 3.0, "2024-01-15", false, 0},
                    {"Dup", 42, 3.0, "2024-01-15", true, 0}};
        // The order of saving matters for equal keys. The two "Dup" rows have the same values but
        // for active, false in the earlier and true in the later, so a lookup that picked the
        // wrong one shows up by its id.
        for (const auto &row : rows) {
            RecordPointer record = session->create(contact);
            const QString name = QString::fromUtf8(row.name);
            record->setStoredValue(text(name), QStringLiteral("name"));
            // Upper-casing makes new duplicates: "Ann" and "ann" both get the code "ANN", while "
            // Ann " becomes " ANN " and keeps its spaces. A lookup of "ANN" therefore has two rows
            // to choose from, without an index to help.
            record->setStoredValue(text(name.toUpper()), QStringLiteral("code"));
            record->setStoredValue(integer(row.number), QStringLiteral("number"));
            record->setStoredValue(SQLiteValue::real(row.ratio), QStringLiteral("ratio"));
            record->setStoredValue(text(QString::fromUtf8(row.born)), QStringLiteral("born"));
            record->setStoredValue(integer(row.active ? 1 : 0), QStringLiteral("active"));
            record->setStoredValue(integer(row.cents), QStringLiteral("price"));
            record->setStoredValue(idValue(north), QStringLiteral("regionId"));
            session->save(record);
        }
        // "Later" is saved with nothing but its name, after the others.
        RecordPointer later = session->create(contact);
        // Its code, number, date and other fields are not set, so the cases with an empty key meet
        // a table that has such a row.
        later->setStoredValue(text(QStringLiteral("Later")), QStringLiteral("name"));
        session->save(later);
    }
};

} // namespace

// Every key is answered exactly as the query of its first record answers it: the same
// record (the first of equal ones), nothing, or the same refusal, whatever case, spaces,
// spelling of a number or date, or type the value comes in.
TEST_F(RecordKeyLookupTest, AnswersAsTheQueryOfTheFirstMatchingRecord)
{
    // A default-constructed QVariant is invalid: it stands for a key without a value, unlike the
    // empty string tried for code.
    const QVariant none;
    // No expected answers are listed, since the query supplies them at run time. A new path or
    // value needs just an entry here, and an entry may well end in a refusal.
    const struct {
        const char *path;
        QList<QVariant> values;
    } cases[] = {
        {"name",
         {QStringLiteral("Ann"), QStringLiteral("ANN"), QStringLiteral("ann"), QStringLiteral(" Ann"),
          QStringLiteral(" Ann "), QStringLiteral("Ann "), QStringLiteral("Dup"), QStringLiteral("Nobody"),
          QVariant::fromValue<qint64>(7), 2.5, none, QStringLiteral("Later")}},
        // The same without an index.
        {"code",
         {QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral(" ANN "), QStringLiteral("DUP"), none,
          QStringLiteral("")}},
        {"number",
         {QStringLiteral("007"), QStringLiteral("7"), QStringLiteral("7.0"), QStringLiteral("1e3"), QStringLiteral("1000"),
          QStringLiteral(" 7"), QStringLiteral("7 "), QStringLiteral("seven"), QStringLiteral("7.5"),
          QStringLiteral("42"), QVariant::fromValue<qint64>(7), 7.0, 70.0, true, none, QStringLiteral("-0")}},
        {"ratio",
         {QStringLiteral("2.5"), QStringLiteral("2.50"), QStringLiteral("0.1"), QStringLiteral("1e-1"),
          QStringLiteral("1e-7"), QStringLiteral("0.0000001"), QStringLiteral("3"), QStringLiteral("abc"), 2.5,
          QVariant::fromValue<qint64>(3)}},
        {"born",
         {QStringLiteral("2024-01-15"), QStringLiteral("2024-1-15"), QStringLiteral("15/01/2024"),
          QStringLiteral("2024-02-29"), QStringLiteral("2024-02-30"), QStringLiteral("1999-12-31T00:00:00Z"),
          QStringLiteral("yesterday"), none}},
        {"active",
         {QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("no"),
          QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("maybe"), true, false,
          QVariant::fromValue<qint64>(1)}},
        {"price",
         {QStringLiteral("19.99"), QStringLiteral("19.990"), QStringLiteral("1999"), QStringLiteral("-2.5"),
          QStringLiteral("0.05"), QStringLiteral("1.999"), 19.99, QStringLiteral("lots")}},
        {"id", {QStringLiteral("not an id")}},
        // Through the relationship: records() answers these itself.
        {"region", {north.toString(QUuid::WithoutBraces), QStringLiteral("North")}},
        {"region.name", {QStringLiteral("North"), QStringLiteral("South")}},
        {"nothing", {QStringLiteral("Ann")}},
    };
    for (const auto &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        // One lookup serves the whole list of its path, so it must still answer correctly after a
        // miss or a refused value.
        RecordKeyLookup lookup(*session, contact, path);
        // Direct is expected for the contact's own fields, id included. The prefix test excludes
        // "region" and "region.name", which follow the relationship, and "nothing" is no field of
        // the schema. A case for regionId would be caught by the same prefix.
        EXPECT_EQ(lookup.isDirect(), !path.startsWith(QLatin1String("region")) && path != QLatin1String("nothing"))
            << c.path;
        for (const QVariant &value : c.values) {
            // The query's outcome is taken as it is, refusal included: if it rejects "seven" for a
            // number, the lookup has to fail with the same sentence.
            const QString expected = viaRecords(*session, path, value);
            EXPECT_EQ(answerOf([&] { return lookup.first(value); }), expected)
                << c.path << " = " << value.toString().toStdString() << " (" << value.typeName() << ")";
        }
    }
    // Ids are compared as stored, also through a lookup of the id field.
    const RecordPointer ann = session->records(Query(contact, {}, {}, 1)).first();
    // The table above tries a malformed id; this one belongs to a saved contact and is passed as
    // text without braces.
    RecordKeyLookup byId(*session, contact, QStringLiteral("id"));
    EXPECT_EQ(answerOf([&] { return byId.first(ann->id().toString(QUuid::WithoutBraces)); }),
              viaRecords(*session, QStringLiteral("id"), ann->id().toString(QUuid::WithoutBraces)));
}

TEST_F(RecordKeyLookupTest, SeesRowsWrittenEarlierInTheSameTransactionAndHeldRecordsAsTheyAre)
{
    // Made before the transaction and used until the end of the test, so the same lookup has to
    // notice rows that did not exist when it was set up.
    RecordKeyLookup lookup(*session, contact, QStringLiteral("code"));
    const auto inserter = RecordInserter::make(*session, contact);
    // An ASSERT, because the inserter is dereferenced below.
    ASSERT_NE(inserter, nullptr);
    session->transaction([&] {
        // This miss is deliberate: the same key is asked again after the insert, so a remembered
        // "not found" would fail the test.
        EXPECT_EQ(lookup.first(QStringLiteral("NEW")), nullptr);
        // Starts from a row with a place for each column and fills two of them. position() finds
        // the place by field name, so the test does not depend on the order of columns.
        QList<SQLiteValue> row = inserter->emptyRow();
        row[*inserter->position(QStringLiteral("name"))] = text(QStringLiteral("Straight"));
        row[*inserter->position(QStringLiteral("code"))] = text(QStringLiteral("NEW"));
        inserter->insert(row);
        const RecordPointer straight = lookup.first(QStringLiteral("NEW"));
        // Inside the lambda a failed ASSERT returns from the lambda, not from the test: the
        // transaction body then ends normally and the checks after it still run.
        ASSERT_NE(straight, nullptr);
        EXPECT_EQ(straight->storedValue(QStringLiteral("name")), text(QStringLiteral("Straight")));

        RecordPointer saved = session->create(contact);
        saved->setStoredValue(text(QStringLiteral("Saved")), QStringLiteral("name"));
        saved->setStoredValue(text(QStringLiteral("SAVED")), QStringLiteral("code"));
        session->save(saved);
        // Compares pointers, not values: while the test holds the record, the lookup must hand out
        // that object and not a second one for the same row.
        EXPECT_EQ(lookup.first(QStringLiteral("SAVED")), saved) << "the live record itself";
    });

    // A held record keeps its unsaved edits, and is found by its stored key only.
    const RecordPointer ann = lookup.first(QStringLiteral("ANN"));
    ASSERT_NE(ann, nullptr);
    ann->setStoredValue(text(QStringLiteral("edited")), QStringLiteral("name"));
    ann->setStoredValue(text(QStringLiteral("EDITED")), QStringLiteral("code"));
    // The edits are not saved, so the row still has "ANN" in code. The lookup matches on the row
    // and then returns the held object, whose name reads "edited"; "EDITED" exists in memory alone
    // and finds nothing.
    const RecordPointer again = lookup.first(QStringLiteral("ANN"));
    EXPECT_EQ(again, ann);
    EXPECT_EQ(again->storedValue(QStringLiteral("name")), text(QStringLiteral("edited")));
    EXPECT_EQ(lookup.first(QStringLiteral("EDITED")), nullptr);
}

TEST_F(RecordKeyLookupTest, IsReportedAndCancelledAsTheQueryIs)
{
    ReportLog direct;
    direct.attach(*session);
    RecordKeyLookup lookup(*session, contact, QStringLiteral("name"));
    for (const char *name : {"Ann", "Nobody", "Dup"})
        lookup.first(QString::fromUtf8(name));
    // Attaching this log has to end the reporting to the first one: direct must still hold three
    // reports after the queries below, not six.
    ReportLog queried;
    queried.attach(*session);
    for (const char *name : {"Ann", "Nobody", "Dup"})
        viaRecords(*session, QStringLiteral("name"), QString::fromUtf8(name));
    // The sizes are asserted first because the loop reads three entries from both logs.
    ASSERT_EQ(direct.reports.size(), 3);
    ASSERT_EQ(queried.reports.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(direct.reports.at(i).kind, queried.reports.at(i).kind);
        EXPECT_EQ(direct.reports.at(i).table, contact);
        EXPECT_EQ(direct.reports.at(i).rows, queried.reports.at(i).rows);
    }

    const auto token = CancelToken::make();
    token->cancel();
    // Makes the cancelled token current until the end of the test, so the comparisons above have
    // to come before it.
    const CancelToken::Scope scope(token);
    // One key fits the integer field and one does not. Both must end in OperationCancelled, so
    // cancellation has to win over the answer a bad number would otherwise get. The constructor
    // stands outside EXPECT_THROW and must not throw itself.
    for (const char *value : {"7", "not a number"}) {
        RecordKeyLookup numbers(*session, contact, QStringLiteral("number"));
        EXPECT_THROW(numbers.first(QString::fromUtf8(value)), OperationCancelled) << value;
    }
}

TEST_F(RecordKeyLookupTest, AnotherKindOfSessionIsAskedThroughItsQueries)
{
    // A second connection to the fixture's file, so both sessions read the same rows. Their record
    // objects differ, which is why the answers are compared as text with ids and not as pointers.
    const auto elsewhere = std::make_shared<ElsewhereSession>(std::make_unique<SQLiteConnection>(file.path()), file.schema());
    RecordKeyLookup lookup(*elsewhere, contact, QStringLiteral("name"));
    EXPECT_FALSE(lookup.isDirect());
    EXPECT_EQ(answerOf([&] { return lookup.first(QStringLiteral("Dup")); }),
              viaRecords(*session, QStringLiteral("name"), QStringLiteral("Dup")));
}
