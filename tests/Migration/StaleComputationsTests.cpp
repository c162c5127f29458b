/*
 * Checks that a computed field whose expression has changed is reported as owed work, stays owed
 * until it is recomputed, and is then cleared. The fixture fills one database file through a
 * session; the tests reopen that file, usually with another expression for `total`, and look at
 * the result through separate raw connections. Owed work reaches the session by two routes: a
 * migration with steps writes a list into the metadata, while a change of expression alone is
 * found by comparing the stored schema with the new one. The last test exercises the stored list
 * by itself, without the fixture.
 */
#include "Migration/DatabaseOpening.h"
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/DatabaseMetadata.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Key = DatabaseMetadata::Key;
using Work = ComputationChanges::Work;

namespace {

// Item: price, quantity and total = the expression; a version with an extra field
// changes the tables too, so that the migration has steps to run.
Schema itemsComputing(qint64 version, const QString &expression, bool withNote = false)
{
    QList<Field> fields{field({QStringLiteral("price"), FieldType::decimal}), field({QStringLiteral("quantity"), FieldType::integer})};
    Field total = field({QStringLiteral("total"), FieldType::decimal});
    // With the same version and the same `withNote`, two calls differ in this expression alone, so
    // a comparison of their schemas has nothing else to find.
    total.computation = FieldComputation::makeExpression(expression);
    fields.append(total);
    if (withNote)
        fields.append(field({QStringLiteral("note")}));
    return model(version, {modelTable(QStringLiteral("Item"), fields)});
}

class StaleComputationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.filePath(QStringLiteral("shop.sqlite"));
        const auto session = DatabaseOpening::open(path, itemsComputing(1, QStringLiteral("price * quantity"))).makeSession();
        session->transaction([&] {
            // Prices 1, 2 and 3 with quantity 10 give totals of 10, 20 and 30. Their sum, 60, is
            // the untouched state in the tests below, and 120 means that the doubled expression
            // was applied.
            for (int i = 1; i <= 3; ++i) {
                RecordPointer item = session->create(QStringLiteral("Item"));
                item->setStoredValue(SQLiteValue::real(i), QStringLiteral("price"));
                item->setStoredValue(SQLiteValue::integer(10), QStringLiteral("quantity"));
                // `total` is not set by hand: saving has to work it out, or the first check of 60
                // would fail before any recomputation.
                session->save(item);
            }
        });
    }

    // Reads through a connection of its own, so it sees what is in the file and not what a session
    // holds in memory. SQL's sum is NULL when there is nothing to add up; -1 then makes the
    // comparison fail visibly.
    double totals()
    {
        SQLiteConnection connection(path);
        return connection.scalar(QStringLiteral("SELECT sum(\"total\") FROM \"Item\"")).doubleValue().value_or(-1);
    }

    // Gives the raw entry without parsing it, so a test can tell a missing entry (nothing written
    // down) from one that is present but unreadable.
    std::optional<QString> owedText()
    {
        SQLiteConnection connection(path);
        return DatabaseMetadata(connection).string(Key::staleComputations);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the file that another
    // one changed.
    TemporaryFolder folder;
    QString path;
};

// The reason is compared word for word. This one belongs to a field whose earlier expression is
// known; compare "total is new" further down.
const QList<Work> itemWork{{QStringLiteral("Item"), QStringLiteral("total is worked out differently")}};

} // namespace

TEST_F(StaleComputationsTest, OwedWorkSurvivesUntilItIsDone)
{
    EXPECT_EQ(totals(), 60);
    const Schema doubled = itemsComputing(2, QStringLiteral("price * quantity * 2"), true);
    {
        DatabaseOpening opening = DatabaseOpening::open(path, doubled);
        EXPECT_EQ(opening.staleComputations(), itemWork);
        // The migration wrote the work down together with the new snapshot; this
        // opening ends without working anything out, as a crash would.
    }
    EXPECT_TRUE(owedText().has_value());
    EXPECT_EQ(totals(), 60);

    // The migration has already run, so this opening has no steps left and no difference to find:
    // the work can only come from the list in the file.
    const auto session = DatabaseOpening::open(path, doubled).makeSession();
    EXPECT_EQ(session->staleComputations(), itemWork);
    QList<std::tuple<QString, qint64, qint64>> reports;
    session->recomputeStaleFields([&](const QString &table, qint64 done, qint64 total) { reports.append({table, done, total}); });
    // Three records give a single report for the table, with the done count already equal to the
    // total.
    EXPECT_EQ(reports, (QList<std::tuple<QString, qint64, qint64>>{{QStringLiteral("Item"), 3, 3}}));
    EXPECT_TRUE(session->staleComputations().isEmpty());
    EXPECT_FALSE(owedText().has_value());
    EXPECT_EQ(totals(), 120);
    EXPECT_TRUE(DatabaseOpening::open(path, doubled).staleComputations().isEmpty());
}

TEST_F(StaleComputationsTest, AFailedRecomputationStaysOwedInTheFile)
{
    const Schema doubled = itemsComputing(2, QStringLiteral("price * quantity * 2"), true);
    const auto session = DatabaseOpening::open(path, doubled).makeSession();
    // The hook throws when the first record is about to be saved, so the recomputation is broken
    // off before any total changes and the sum stays 60.
    session->recordWillSave = [](const RecordPointer &) { throw BrevastolError(QStringLiteral("The database is not open.")); };
    EXPECT_THROW(session->recomputeStaleFields(), BrevastolError);
    // This session does not try again; the next opening does.
    EXPECT_TRUE(session->staleComputations().isEmpty());
    EXPECT_EQ(totals(), 60);
    EXPECT_EQ(DatabaseOpening::open(path, doubled).staleComputations(), itemWork);
}

TEST_F(StaleComputationsTest, AChangeWithoutStepsIsFoundByComparison)
{
    // Only the expression changes: the snapshot stays, and so does the comparison's answer.
    const Schema doubled = itemsComputing(1, QStringLiteral("price * quantity * 2"));
    const auto session = DatabaseOpening::open(path, doubled).makeSession();
    EXPECT_EQ(session->staleComputations(), itemWork);
    // Nothing is written down on this route. What keeps the work owed is the stored schema, which
    // still has the old expression.
    EXPECT_FALSE(owedText().has_value());
    session->recomputeStaleFields();
    EXPECT_EQ(totals(), 120);
    EXPECT_FALSE(owedText().has_value());
}

TEST_F(StaleComputationsTest, AChangeWithoutStepsIsWorkedOutOnce)
{
    const Schema doubled = itemsComputing(1, QStringLiteral("price * quantity * 2"));
    {
        const auto session = DatabaseOpening::open(path, doubled).makeSession();
        EXPECT_EQ(session->staleComputations(), itemWork);
        session->recomputeStaleFields();
    }
    EXPECT_EQ(totals(), 120);
    // Done once, the work is not owed again at the next opening, nor at the one after.
    for (int opening = 2; opening <= 3; ++opening) {
        const auto session = DatabaseOpening::open(path, doubled).makeSession();
        EXPECT_TRUE(session->staleComputations().isEmpty()) << "opening " << opening;
    }
    {
        SQLiteConnection connection(path);
        DatabaseMetadata metadata(connection);
        // Finishing the work moves the stored schema on to the new expression. If it stayed
        // behind, the comparison would find the same difference at every opening and recompute
        // each time.
        EXPECT_EQ(metadata.storedSchema(), doubled);
        // The data's version stays what it was, so no data update is lost or invented.
        EXPECT_EQ(metadata.string(Key::dataVersion), QStringLiteral("1"));
    }

    // An opening that ends before the work is done leaves it owed.
    const Schema tripled = itemsComputing(1, QStringLiteral("price * quantity * 3"));
    // The same opening twice: if the first one already stored the tripled schema, the second would
    // find no difference, and the totals would stay at 120 with nothing left to say that they are
    // out of date.
    EXPECT_EQ(DatabaseOpening::open(path, tripled).staleComputations(), itemWork);
    EXPECT_EQ(DatabaseOpening::open(path, tripled).staleComputations(), itemWork);
    EXPECT_EQ(totals(), 120);
}

TEST_F(StaleComputationsTest, AnUnreadableListOwesEveryComputedField)
{
    {
        SQLiteConnection connection(path);
        // The array is never closed, so this is not valid JSON. Reading the list directly throws,
        // whereas the opening below has to cope with it.
        DatabaseMetadata(connection).set(QStringLiteral("[{\"tableName\": 3}"), Key::staleComputations);
        EXPECT_THROW(DatabaseMetadata(connection).staleComputations(), BrevastolError);
    }
    // The schema is the one from SetUp, so a comparison finds no change; the work reported here is
    // due to the unreadable entry alone.
    const auto session = DatabaseOpening::open(path, itemsComputing(1, QStringLiteral("price * quantity"))).makeSession();
    EXPECT_EQ(session->staleComputations(), (QList<Work>{{QStringLiteral("Item"), QStringLiteral("total is new")}}));
    session->recomputeStaleFields();
    EXPECT_FALSE(owedText().has_value());
    EXPECT_EQ(totals(), 60);
}

TEST(StaleComputationsMetadata, TheListIsKeptAsJson)
{
    TemporaryFolder folder;
    SQLiteConnection connection(folder.filePath(QStringLiteral("m.sqlite")));
    DatabaseMetadata metadata(connection);
    EXPECT_TRUE(metadata.staleComputations().isEmpty());
    // The tables are not in alphabetical order, so the equality below also shows that the list
    // keeps the order it was given.
    const QList<Work> work{{QStringLiteral("Line"), QStringLiteral("a is new")}, {QStringLiteral("Invoice"), QStringLiteral("b is new")}};
    metadata.setStaleComputations(work);
    EXPECT_EQ(metadata.staleComputations(), work);
    EXPECT_EQ(DatabaseMetadata::keyFromRawValue(QStringLiteral("staleComputations")), Key::staleComputations);
    // An empty list removes the entry instead of storing an empty array; the checks on `owedText`
    // above depend on that.
    metadata.setStaleComputations({});
    EXPECT_FALSE(metadata.string(Key::staleComputations));
    metadata.set(QStringLiteral("not json"), Key::staleComputations);
    // Written as try and catch because the message is checked too, which EXPECT_THROW cannot do.
    try {
        metadata.staleComputations();
        ADD_FAILURE() << "read a damaged list";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The list of computed fields still to be worked out could not be read."));
    }
}
