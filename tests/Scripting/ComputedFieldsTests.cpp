/*
 * Exercises the engine that fills computed fields when a session saves records: expressions run as
 * scripts over the record's other columns, and aggregates sum up its child records. A typical test
 * opens a schema as a SessionFile, creates and saves records, then checks the record in memory,
 * the column in the database or both. Saving a child also works its parent out again, at once or,
 * within a transaction, at the end. The tests of recomputeAll cover whole tables, which are done
 * in pages of 500 records and written entirely or not at all.
 */
#include "Scripting/ComputedFields.h"
#include "Data/FieldCodec.h"
#include "../Data/SessionTestSupport.h"
#include "Scripting/Engine/ScriptContext.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Aggregate = FieldComputation::Aggregate;
using Condition = FieldComputation::Condition;

namespace {

Field computed(const QString &name, const QString &expression, FieldType type = FieldType::decimal)
{
    Field field = makeField(name, type);
    field.computation = FieldComputation::makeExpression(expression);
    return field;
}

// The relationship is given by the name the parent knows it by, "lines" by default. A count needs
// no column, so callers pass std::nullopt for it.
Field summary(const QString &name, Aggregate::Function function, std::optional<QString> of, FieldType type,
              QList<Condition> conditions = {}, const QString &relationship = QStringLiteral("lines"))
{
    Field field = makeField(name, type);
    field.computation = FieldComputation::makeAggregate(Aggregate{function, relationship, std::move(of), std::move(conditions)});
    return field;
}

// Invoice ←(invoiceId) Line: an invoice sums its lines up in every way, a line works its
// subtotal out; "unit price" and "class" are names no script constant can have.
Schema invoiceSchema()
{
    // The position of subtotal matters: it is field 6 of Line, counted from 0, and tests below
    // replace its computation through fields[6]. Its expression ends in a line comment, which
    // would swallow any code the engine put after it on the same line.
    Schema schema;
    schema.tables = {
        makeTable(QStringLiteral("Invoice"),
                  {makeField(QStringLiteral("number"), FieldType::integer),
                   summary(QStringLiteral("total"), Aggregate::Function::sum, QStringLiteral("amount"), FieldType::amount),
                   summary(QStringLiteral("lineCount"), Aggregate::Function::count, std::nullopt, FieldType::integer),
                   summary(QStringLiteral("openTotal"), Aggregate::Function::sum, QStringLiteral("amount"), FieldType::amount,
                           {Condition{QStringLiteral("status"), QStringLiteral("="), Condition::Value::text(QStringLiteral("open"))},
                            Condition{QStringLiteral("status"), QStringLiteral("resembles"), Condition::Value::number(1)}}),
                   summary(QStringLiteral("average"), Aggregate::Function::average, QStringLiteral("amount"), FieldType::decimal),
                   summary(QStringLiteral("smallest"), Aggregate::Function::minimum, QStringLiteral("amount"), FieldType::decimal),
                   summary(QStringLiteral("largest"), Aggregate::Function::maximum, QStringLiteral("amount"), FieldType::decimal),
                   summary(QStringLiteral("nothing"), Aggregate::Function::maximum, std::nullopt, FieldType::decimal),
                   computed(QStringLiteral("withTax"), QStringLiteral("total * 1.5"))}),
        makeTable(QStringLiteral("Line"),
                  {makeField(QStringLiteral("amount"), FieldType::amount), makeField(QStringLiteral("status")),
                   makeField(QStringLiteral("price"), FieldType::decimal), makeField(QStringLiteral("quantity"), FieldType::integer),
                   makeField(QStringLiteral("unit price"), FieldType::decimal), makeField(QStringLiteral("class")),
                   computed(QStringLiteral("subtotal"), QStringLiteral("price * quantity // a comment at the end")),
                   computed(QStringLiteral("label"), QStringLiteral("__computed[\"class\"] + \" at \" + __computed[\"unit price\"]"), FieldType::text),
                   referenceField(QStringLiteral("invoiceId"), QStringLiteral("Invoice.lines"))}),
    };
    schema.relationships = {oneToMany(QStringLiteral("Invoice.lines"), QStringLiteral("Invoice"), QStringLiteral("Line"),
                                      QStringLiteral("lines"), QStringLiteral("invoice"), QStringLiteral("invoiceId"))};
    return schema;
}

// Each test gets a new file and an open session. A derived fixture passes a schema of its own to
// the constructor, as ComputedFieldsPagesTest does.
class ComputedFieldsTest : public ::testing::Test {
protected:
    explicit ComputedFieldsTest(Schema schema = invoiceSchema()) : file(std::move(schema)), session(file.open()) {}

    // Saving at once works the aggregates out for an invoice without lines and puts the row in
    // place before lines refer to its id.
    RecordPointer invoice()
    {
        RecordPointer record = session->create(QStringLiteral("Invoice"));
        session->save(record);
        return record;
    }

    // Amounts are stored as whole hundredths, so 10 becomes 1000. Without a parent the line
    // belongs to no invoice, and without an amount that column stays null. The save also brings
    // the parent's aggregates up to date, which is what most callers are after.
    RecordPointer line(const RecordPointer &parent, std::optional<double> amount, const QString &status = QStringLiteral("open"))
    {
        RecordPointer record = session->create(QStringLiteral("Line"));
        if (parent)
            record->setStoredValue(idValue(parent->id()), QStringLiteral("invoiceId"));
        if (amount)
            record->setStoredValue(SQLiteValue::integer(qint64(*amount * 100)), QStringLiteral("amount"));
        record->setStoredValue(text(status), QStringLiteral("status"));
        session->save(record);
        return record;
    }

    // Needs a schema with computed fields, because the session otherwise has no engine and the
    // pointer is null. The cast to a reference throws if the engine is of another class.
    ComputedFields &engine() { return dynamic_cast<ComputedFields &>(*session->computedFields()); }

    // Must stay declared before session: members are initialized in order of declaration, and
    // session is opened from file.
    SessionFile file;
    std::shared_ptr<DatabaseSession> session;
};

// Reads the column straight from the database, so a test can tell a stored value from one that is
// merely held by the record. Quoting the identifiers allows for names such as "unit price".
SQLiteValue columnOf(SQLiteConnection &connection, const QString &table, const QUuid &id, const QString &column)
{
    return connection.scalar(QStringLiteral("SELECT ") + quoteIdentifier(column) + QStringLiteral(" FROM ")
                                 + quoteIdentifier(table) + QStringLiteral(" WHERE \"id\" = ?"),
                             {idValue(id)});
}

// Gives the value as a script would see it. The type must be the column's own, since it decides
// how the stored value is decoded; the field made here serves just to carry it.
QVariant scriptValue(const RecordPointer &record, const QString &column, FieldType type = FieldType::decimal)
{
    return FieldCodec::javaScriptValue(record->values.value(column), makeField(column, type));
}

} // namespace

TEST_F(ComputedFieldsTest, TheSessionMakesItsOwnEngineWithItsOwnScriptContext)
{
    ComputedFieldEngine *made = session->computedFields();
    ASSERT_NE(dynamic_cast<ComputedFields *>(made), nullptr);
    // The same engine comes back on the second call, so its script context and its queue of
    // parents last from one save to the next.
    EXPECT_EQ(session->computedFields(), made);
    // Globals an expression leaves stay in the engine's context, nowhere else.
    engine().script().evaluate(QStringLiteral("globalThis.leftBehind = 1"), QStringLiteral("test.js"));
    ScriptContext other;
    EXPECT_TRUE(other.global(QStringLiteral("leftBehind")).isUndefined());
}

// The engine comes through the session's maker, else the program's default; with
// neither, saving a record of a table with computed fields is refused instead of
// leaving the computed columns stale.
TEST_F(ComputedFieldsTest, TheEngineComesFromTheMakerAndWithoutOneNothingIsSaved)
{
    const DatabaseSession::ComputedFieldsMaker programDefault = DatabaseSession::defaultComputedFieldsMaker();
    ASSERT_TRUE(programDefault) << "the test main installs the default engine";
    // The session is already open, but it asks for its engine on demand, so clearing the default
    // now still affects the first save.
    DatabaseSession::setDefaultComputedFieldsMaker({});
    // The default is shared by the whole program. The guard puts it back however this test ends;
    // otherwise later tests would run without an engine.
    const auto restore = qScopeGuard([&] { DatabaseSession::setDefaultComputedFieldsMaker(programDefault); });

    RecordPointer record = session->create(QStringLiteral("Line"));
    record->setStoredValue(text(QStringLiteral("open")), QStringLiteral("status"));
    try {
        session->save(record);
        ADD_FAILURE() << "a save without an engine went through";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("This program cannot work out computed fields."));
    }
    // The refusal comes before the insert, so no row is left behind.
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Line\"")).integerValue(), 0);

    int made = 0;
    // The default is still empty here, so the engine can come from nowhere but this maker. It also
    // shows that the refused save did not settle the session on having no engine.
    session->computedFieldsMaker = [&made](DatabaseSession &owner) -> std::shared_ptr<ComputedFieldEngine> {
        ++made;
        return ComputedFields::make(owner);
    };
    // The refused record is still usable: the same object is filled in further and saved, giving 2
    // * 3 = 6.
    record->setStoredValue(SQLiteValue::real(2), QStringLiteral("price"));
    record->setStoredValue(SQLiteValue::integer(3), QStringLiteral("quantity"));
    session->save(record);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(scriptValue(record, QStringLiteral("subtotal")), QVariant(6.0));
}

TEST_F(ComputedFieldsTest, ExpressionsSeeTheOtherColumnsWhateverTheirNames)
{
    RecordPointer record = session->create(QStringLiteral("Line"));
    record->setStoredValue(SQLiteValue::real(2.5), QStringLiteral("price"));
    record->setStoredValue(SQLiteValue::real(4), QStringLiteral("unit price"));
    record->setStoredValue(text(QStringLiteral("A")), QStringLiteral("class"));
    session->save(record);
    // quantity is empty: null in the script, so the product is 0.
    EXPECT_EQ(scriptValue(record, QStringLiteral("subtotal")), QVariant(0.0));
    // The stored real 4 is a plain number in the script, and JavaScript writes it into a string as
    // "4", not "4.0".
    EXPECT_EQ(record->values.value(QStringLiteral("label")), text(QStringLiteral("A at 4")));

    record->setStoredValue(SQLiteValue::integer(3), QStringLiteral("quantity"));
    session->save(record);
    EXPECT_EQ(scriptValue(record, QStringLiteral("subtotal")), QVariant(7.5));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Line"), record->id(), QStringLiteral("subtotal")),
              SQLiteValue::real(7.5));
}

TEST_F(ComputedFieldsTest, InvoiceAggregatesWithConditionsEmptyChildrenAndNulls)
{
    RecordPointer bill = invoice();
    // No lines: a sum and a count give 0, an average, smallest or largest nothing.
    EXPECT_EQ(bill->values.value(QStringLiteral("total")), SQLiteValue::integer(0));
    EXPECT_EQ(bill->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(0));
    // "nothing" is a maximum that names no column, so it stays empty here and also once there are
    // lines.
    for (const char *empty : {"average", "smallest", "largest", "nothing"})
        EXPECT_TRUE(bill->values.value(QLatin1String(empty)).isNull()) << empty;

    // The invoice object is not loaded again: saving a line updates the record already held.
    // Stored amounts are 1000, 2000 and null, which makes a total of 3000 over three lines; the
    // line of 500 has no invoice and must not show up.
    line(bill, 10);
    line(bill, 20, QStringLiteral("paid"));
    line(bill, std::nullopt);
    line(nullptr, 500);
    EXPECT_EQ(bill->values.value(QStringLiteral("total")), SQLiteValue::integer(3000));
    EXPECT_EQ(bill->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(3));
    // The condition with a comparison no query knows is left out.
    EXPECT_EQ(bill->values.value(QStringLiteral("openTotal")), SQLiteValue::integer(1000));
    // (10 + 20) / 2 = 15: the line without an amount is counted by lineCount but left out of the
    // average. The result is in units and not in hundredths, because this field is a decimal.
    EXPECT_EQ(scriptValue(bill, QStringLiteral("average")), QVariant(15.0));
    EXPECT_EQ(scriptValue(bill, QStringLiteral("smallest")), QVariant(10.0));
    EXPECT_EQ(scriptValue(bill, QStringLiteral("largest")), QVariant(20.0));
    EXPECT_TRUE(bill->values.value(QStringLiteral("nothing")).isNull());
    // An expression reads the aggregate worked out just before it.
    EXPECT_EQ(scriptValue(bill, QStringLiteral("withTax")), QVariant(45.0));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Invoice"), bill->id(), QStringLiteral("total")),
              SQLiteValue::integer(3000));
}

TEST_F(ComputedFieldsTest, AChildThatMovesOrGoesLeavesBothParentsRight)
{
    RecordPointer first = invoice();
    RecordPointer second = invoice();
    RecordPointer moving = line(first, 10);
    line(first, 5);
    EXPECT_EQ(first->values.value(QStringLiteral("total")), SQLiteValue::integer(1500));

    // The save has to work out the parent the line leaves as well as the one it joins. The first
    // goes from 1500 to 500 and the second from 0 to 1000.
    moving->setStoredValue(idValue(second->id()), QStringLiteral("invoiceId"));
    session->save(moving);
    EXPECT_EQ(first->values.value(QStringLiteral("total")), SQLiteValue::integer(500));
    EXPECT_EQ(second->values.value(QStringLiteral("total")), SQLiteValue::integer(1000));

    // Deleting the line reaches its parent too, and with no lines left the sum is 0 rather than
    // null.
    session->deleteRecord(moving);
    EXPECT_EQ(second->values.value(QStringLiteral("total")), SQLiteValue::integer(0));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Invoice"), second->id(), QStringLiteral("lineCount")),
              SQLiteValue::integer(0));
}

TEST_F(ComputedFieldsTest, ATransactionWorksEachParentOutOnceAtTheEnd)
{
    RecordPointer first = invoice();
    RecordPointer second = invoice();
    QHash<QUuid, int> saves;
    // Set after both invoices were saved, so their first saves are not counted. The table name
    // keeps the saves of lines out of the tally.
    session->recordWillSave = [&](const RecordPointer &record) {
        if (record->tableName() == QLatin1String("Invoice"))
            ++saves[record->id()];
    };
    session->transaction([&] {
        // i = 1 and 3 go to the first invoice, i = 0, 2 and 4 to the second, hence the counts of 2
        // and 3 below.
        for (int i = 0; i < 5; ++i)
            line(i % 2 ? first : second, 1);
        // The queue holds a parent once, however many of its lines were saved, and the totals stay
        // as they were until the transaction ends.
        EXPECT_EQ(engine().pendingCount(), 2);
        EXPECT_EQ(first->values.value(QStringLiteral("total")), SQLiteValue::integer(0));
    });
    EXPECT_EQ(saves.value(first->id()), 1);
    EXPECT_EQ(saves.value(second->id()), 1);
    EXPECT_EQ(first->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(2));
    EXPECT_EQ(second->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(3));
    EXPECT_FALSE(engine().isCollecting());

    // A failed body keeps its queue for the next flush, which works the parent out from
    // what the database then holds.
    EXPECT_EQ(errorOf([&] {
                  // The exception undoes the new line, yet the first invoice has already been
                  // queued by then.
                  session->transaction([&] {
                      line(first, 1);
                      throw BrevastolError(QStringLiteral("The database is not open."));
                  });
              }),
              QStringLiteral("The database is not open."));
    EXPECT_FALSE(engine().isCollecting());
    EXPECT_EQ(engine().pendingCount(), 1);
    // Outside a transaction parents are worked out at once again.
    line(second, 1);
    EXPECT_EQ(second->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(4));
    // Even a transaction with an empty body flushes the queue. The first invoice still has 2
    // lines, because the one added in the failed transaction was rolled back.
    session->transaction([] {});
    EXPECT_EQ(engine().pendingCount(), 0);
    EXPECT_EQ(first->values.value(QStringLiteral("lineCount")), SQLiteValue::integer(2));
}

TEST_F(ComputedFieldsTest, ExpressionFailures)
{
    // A copy: the cases below change the computation in copies of the table and hand them to
    // compute, so the session's own schema stays as it is.
    const Table line = *session->schema().table(QStringLiteral("Line"));
    RecordPointer record = session->create(QStringLiteral("Line"));
    const Field subtotal = *line.field(QStringLiteral("subtotal"));
    // No failure means that compute succeeds and leaves the field empty; in that case errorOf
    // gives "(no error)".
    struct Case {
        QString expression;
        std::optional<QString> failure;
    };
    const QList<Case> cases{
        {QStringLiteral("1 / 0"), QStringLiteral("“subtotal” worked out to something that is not a number (a division by zero?), so it was left empty.")},
        {QStringLiteral("undefined"), std::nullopt},
        {QStringLiteral("null"), std::nullopt},
    };
    for (const Case &c : cases) {
        Table changed = line;
        changed.fields[6].computation = FieldComputation::makeExpression(c.expression);
        // The old value of 9 makes the check below meaningful: the field must be emptied in every
        // case, also when compute throws.
        record->setStoredValue(SQLiteValue::real(9), QStringLiteral("subtotal"));
        const QString failure = errorOf([&] { engine().compute(*record, changed); });
        EXPECT_EQ(failure, c.failure.value_or(QStringLiteral("(no error)"))) << c.expression.toStdString();
        EXPECT_TRUE(record->values.value(QStringLiteral("subtotal")).isNull()) << c.expression.toStdString();
    }

    Table unknown = line;
    unknown.fields[6].computation = FieldComputation::makeExpression(QStringLiteral("nosuchcolumn + 1"));
    // Caught by hand because the parts of the error matter: the field and the script's own message
    // are its arguments, and the expression is the technical detail.
    try {
        engine().compute(*record, unknown);
        ADD_FAILURE() << "worked out an unknown name";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be worked out: %@"));
        ASSERT_EQ(error.arguments().size(), 2);
        EXPECT_EQ(error.arguments().at(0), QStringLiteral("subtotal"));
        EXPECT_TRUE(error.arguments().at(1).contains(QStringLiteral("nosuchcolumn"))) << error.arguments().at(1).toStdString();
        EXPECT_EQ(error.technicalDetail(), QStringLiteral("nosuchcolumn + 1"));
        EXPECT_FALSE(error.scriptFile());
    }

    // A computed field never sees its own value (an expression naming it has no order,
    // so the preview shows it).
    record->setStoredValue(SQLiteValue::real(9), QStringLiteral("subtotal"));
    // typeof gives "undefined" for a name that is not declared instead of throwing, so it can show
    // that the 9 stored above is not visible.
    const auto own = engine().preview(FieldComputation::makeExpression(QStringLiteral("typeof subtotal")), *record, subtotal, line);
    ASSERT_TRUE(std::holds_alternative<QVariant>(own));
    EXPECT_EQ(std::get<QVariant>(own), QVariant(QStringLiteral("undefined")));

    // The preview gives the raw value; the computation refuses what the field cannot hold.
    const FieldComputation word = FieldComputation::makeExpression(QStringLiteral("'abc'"));
    // The preview returns a variant holding either the value or the error, where compute throws.
    // That is why the decimal field can show 'abc' here and the same expression fails in compute.
    const auto preview = engine().preview(word, *record, subtotal, line);
    ASSERT_TRUE(std::holds_alternative<QVariant>(preview));
    EXPECT_EQ(std::get<QVariant>(preview), QVariant(QStringLiteral("abc")));
    Table wordy = line;
    wordy.fields[6].computation = word;
    EXPECT_NE(errorOf([&] { engine().compute(*record, wordy); }), QStringLiteral("(no error)"));
    // An expression that does not even parse is also returned as an error and not thrown.
    const auto failed = engine().preview(FieldComputation::makeExpression(QStringLiteral("(")), *record, subtotal, line);
    ASSERT_TRUE(std::holds_alternative<BrevastolError>(failed));
    EXPECT_EQ(std::get<BrevastolError>(failed).englishFormat(), QStringLiteral("“%@” could not be worked out: %@"));
}

TEST_F(ComputedFieldsTest, AggregatesThatCannotBeSummedUp)
{
    const Table invoiceTable = *session->schema().table(QStringLiteral("Invoice"));
    const Table lineTable = *session->schema().table(QStringLiteral("Line"));
    RecordPointer bill = session->create(QStringLiteral("Invoice"));
    RecordPointer item = session->create(QStringLiteral("Line"));
    const Field total = *invoiceTable.field(QStringLiteral("total"));
    // Tries a sum of "amount" over the given relationship and returns the message of the error, or
    // an empty string if the preview gave a value.
    const auto failure = [&](const QString &relationship, BrevastolRecord &record, const Table &table) {
        const auto result = engine().preview(
            FieldComputation::makeAggregate(Aggregate{Aggregate::Function::sum, relationship, QStringLiteral("amount"), {}}),
            record, total, table);
        return std::holds_alternative<BrevastolError>(result) ? std::get<BrevastolError>(result).englishMessage() : QString();
    };
    EXPECT_EQ(failure(QStringLiteral("items"), *bill, invoiceTable), QStringLiteral("“Invoice” has no relationship called “items”."));
    // Seen from a line, "invoice" leads to its one parent and not to a set of children, so there
    // is nothing to sum up.
    EXPECT_EQ(failure(QStringLiteral("invoice"), *item, lineTable),
              QStringLiteral("“invoice” does not lead to records that point back at “Line”, so it cannot be summed up."));
}

TEST(ComputedFieldsCircle, ACircleRefusesTheSaveBeforeAnythingIsStored)
{
    // b needs a and a needs b, so there is no order in which to work them out. The message lists a
    // before b although b is declared first.
    Schema schema;
    schema.tables = {makeTable(QStringLiteral("Loop"), {makeField(QStringLiteral("price"), FieldType::decimal),
                                                      computed(QStringLiteral("b"), QStringLiteral("a + 1")),
                                                      computed(QStringLiteral("a"), QStringLiteral("b + price"))})};
    SessionFile file(schema);
    const auto session = file.open();
    RecordPointer record = session->create(QStringLiteral("Loop"));
    EXPECT_EQ(errorOf([&] { session->save(record); }),
              QStringLiteral("The computed fields of “Loop” depend on each other in a circle: a, b."));
    // The record itself is left alone too: neither field received a value before the circle was
    // found.
    EXPECT_TRUE(record->values.value(QStringLiteral("a")).isNull());
    EXPECT_TRUE(record->values.value(QStringLiteral("b")).isNull());
    EXPECT_EQ(rowCount(session->connection(), QStringLiteral("Loop")), 0);
}

TEST(ComputedFieldsRelationships, TwoRelationshipsToTheSameTableUseTheFirstKey)
{
    Schema schema;
    schema.tables = {makeTable(QStringLiteral("Team"), {summary(QStringLiteral("led"), Aggregate::Function::count, std::nullopt,
                                                               FieldType::integer, {}, QStringLiteral("coached"))}),
                     makeTable(QStringLiteral("Player"), {referenceField(QStringLiteral("teamId"), QStringLiteral("Team.players")),
                                                          referenceField(QStringLiteral("coachId"), QStringLiteral("Team.coached"))})};
    schema.relationships = {oneToMany(QStringLiteral("Team.players"), QStringLiteral("Team"), QStringLiteral("Player"),
                                      QStringLiteral("players"), QStringLiteral("team"), QStringLiteral("teamId")),
                            oneToMany(QStringLiteral("Team.coached"), QStringLiteral("Team"), QStringLiteral("Player"),
                                      QStringLiteral("coached"), QStringLiteral("coach"), QStringLiteral("coachId"))};
    SessionFile file(schema);
    const auto session = file.open();
    RecordPointer team = session->create(QStringLiteral("Team"));
    session->save(team);
    RecordPointer player = session->create(QStringLiteral("Player"));
    // Only teamId is filled in and coachId stays empty, yet "led", which counts over "coached",
    // becomes 1. The key followed is the first one in Player that points at Team.
    player->setStoredValue(idValue(team->id()), QStringLiteral("teamId"));
    session->save(player);
    EXPECT_EQ(team->values.value(QStringLiteral("led")), SQLiteValue::integer(1));
}

// MARK: Whole tables

TEST_F(ComputedFieldsTest, RecomputeAllWorksEveryRecordOutByPages)
{
    // Rows written behind the session's back, with stale subtotals.
    session->connection().transaction([&] {
        for (int i = 0; i < 1200; ++i)
            insertRow(session->connection(), QStringLiteral("Line"),
                      {{QStringLiteral("price"), SQLiteValue::real(i)}, {QStringLiteral("quantity"), SQLiteValue::integer(2)},
                       {QStringLiteral("subtotal"), SQLiteValue::real(-1)}});
    });
    QList<std::pair<qint64, qint64>> reports;
    // Progress is reported after each page, with the records done so far and the number in the
    // table: 500, 1000, then 1200 after a last page of 200.
    engine().recomputeAll(QStringLiteral("Line"), [&](qint64 done, qint64 total) { reports.append({done, total}); });
    EXPECT_EQ(reports, (QList<std::pair<qint64, qint64>>{{500, 1200}, {1000, 1200}, {1200, 1200}}));
    EXPECT_EQ(session->connection()
                  .scalar(QStringLiteral("SELECT count(*) FROM \"Line\" WHERE \"subtotal\" = \"price\" * 2"))
                  .integerValue(),
              1200);

    // Nothing to do: an empty table, a table without computed fields, no such table.
    reports.clear();
    // Invoice has computed fields but no rows, and an unknown table is not an error; neither gives
    // a report, not even one of 0 records.
    engine().recomputeAll(QStringLiteral("Invoice"), [&](qint64 done, qint64 total) { reports.append({done, total}); });
    engine().recomputeAll(QStringLiteral("Nowhere"), [&](qint64 done, qint64 total) { reports.append({done, total}); });
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(ComputedFieldsTest, RecomputeAllIsAllOrNothing)
{
    // No subtotal is written here, so a subtotal that is not null afterwards could come only from
    // recomputeAll. The last check relies on that.
    session->connection().transaction([&] {
        for (int i = 0; i < 700; ++i)
            insertRow(session->connection(), QStringLiteral("Line"),
                      {{QStringLiteral("price"), SQLiteValue::real(1)}, {QStringLiteral("quantity"), SQLiteValue::integer(i)}});
    });
    // The last record in key order: the first page is done when it fails.
    const QUuid bad = *UUIDStorage::uuid(
        session->connection().scalar(QStringLiteral("SELECT \"id\" FROM \"Line\" ORDER BY \"id\" DESC LIMIT 1")));
    session->recordWillSave = [&](const RecordPointer &record) {
        if (record->id() == bad)
            throw BrevastolError(QStringLiteral("The database is not open."));
    };
    int reported = 0;
    EXPECT_EQ(errorOf([&] { engine().recomputeAll(QStringLiteral("Line"), [&](qint64, qint64) { ++reported; }); }),
              QStringLiteral("The database is not open."));
    // The first page of 500 was done and reported before the failure in the second. The check
    // below shows that its subtotals were rolled back all the same.
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Line\" WHERE \"subtotal\" IS NOT NULL")).integerValue(), 0);
}

// Without computed fields the session has no engine, so callers of computedFields must expect
// null; recomputeStaleFields copes with that by itself.
TEST(ComputedFieldsTables, WithoutComputedFieldsNothingIsMade)
{
    SessionFile file;
    const auto session = file.open();
    EXPECT_EQ(session->computedFields(), nullptr);
    session->recomputeStaleFields();
}

// MARK: Whole tables a page at a time

namespace {

// Every kind of stored field, read by expressions of every kind of result.
Schema kindsSchema()
{
    // The order of work and the visible columns are tested as well as the kinds. "doubled" needs
    // "added" to be done first, "identity" reads id and createdAt, which are not declared here,
    // and "columns" lists the keys of __computed, so a difference in the columns offered or in
    // their order shows up. "empty" ends up null by either branch.
    Schema schema;
    schema.tables = {makeTable(
        QStringLiteral("Kinds"),
        {makeField(QStringLiteral("words")), makeField(QStringLiteral("whole"), FieldType::integer),
         makeField(QStringLiteral("fraction"), FieldType::decimal), makeField(QStringLiteral("money"), FieldType::amount),
         makeField(QStringLiteral("day"), FieldType::date), makeField(QStringLiteral("hour"), FieldType::time),
         makeField(QStringLiteral("moment"), FieldType::timestamp), makeField(QStringLiteral("yes"), FieldType::boolean),
         makeField(QStringLiteral("code"), FieldType::uuid), makeField(QStringLiteral("class")),
         computed(QStringLiteral("described"),
                  QStringLiteral("JSON.stringify([words, whole, fraction, money, day, hour, moment, yes, code, typeof whole, "
                                 "typeof yes, moment instanceof Date])"),
                  FieldType::text),
         computed(QStringLiteral("added"), QStringLiteral("whole + fraction + money")),
         computed(QStringLiteral("doubled"), QStringLiteral("added * 2")),
         computed(QStringLiteral("rounded"), QStringLiteral("fraction * 3"), FieldType::integer),
         computed(QStringLiteral("cost"), QStringLiteral("money * 3"), FieldType::amount),
         computed(QStringLiteral("flag"), QStringLiteral("yes && whole > 2"), FieldType::boolean),
         computed(QStringLiteral("later"), QStringLiteral("moment"), FieldType::timestamp),
         computed(QStringLiteral("sameDay"), QStringLiteral("day"), FieldType::date),
         computed(QStringLiteral("empty"), QStringLiteral("words === null ? null : undefined"), FieldType::text),
         computed(QStringLiteral("columns"), QStringLiteral("Object.keys(__computed).join(\",\") + __computed[\"class\"]"),
                  FieldType::text),
         computed(QStringLiteral("identity"), QStringLiteral("id.length * 10000 + createdAt.getUTCFullYear()"), FieldType::integer)})};
    return schema;
}

// A row as readable text, for the messages of failed comparisons.
std::string describeRow(const SQLiteRow &row)
{
    // Each value is preceded by its kind, so that an integer 1 and a real 1 can be told apart in a
    // message.
    QStringList values;
    for (const SQLiteValue &value : row) {
        switch (value.kind()) {
        case SQLiteValue::Kind::null:
            values.append(QStringLiteral("null"));
            break;
        case SQLiteValue::Kind::integer:
            values.append(QStringLiteral("int ") + QString::number(*value.integerValue()));
            break;
        case SQLiteValue::Kind::real:
            // 17 significant digits are enough to tell any two different doubles apart.
            values.append(QStringLiteral("real ") + QString::number(*value.doubleValue(), 'g', 17));
            break;
        case SQLiteValue::Kind::text:
            values.append(QStringLiteral("text ") + value.asText());
            break;
        case SQLiteValue::Kind::blob:
            values.append(QStringLiteral("blob ") + QString::fromLatin1(value.asBlob().toHex()));
            break;
        }
    }
    return values.join(QStringLiteral(" | ")).toStdString();
}

// Runs the same tests on the Kinds table, with means to read all its computed columns back and to
// spoil them between two runs.
class ComputedFieldsPagesTest : public ComputedFieldsTest {
protected:
    ComputedFieldsPagesTest() : ComputedFieldsTest(kindsSchema()) {}

    // The computed columns and the revision of every row, in id order.
    QList<SQLiteRow> computedColumns()
    {
        QList<SQLiteRow> rows;
        // The test below relies on the order of the columns: it takes the first as "described" and
        // the last as the revision. Sorting by id makes two readings comparable row by row.
        const auto statement = session->connection().prepare(
            QStringLiteral("SELECT \"described\", \"added\", \"doubled\", \"rounded\", \"cost\", \"flag\", \"later\", "
                           "\"sameDay\", \"empty\", \"columns\", \"identity\", \"revision\" FROM \"Kinds\" ORDER BY \"id\""));
        while (statement->step())
            rows.append(statement->row());
        statement->reset();
        return rows;
    }

    // Writes values that the expressions do not give, so the next run has to write every row. The
    // revision is left alone and therefore counts the saves.
    void makeStale()
    {
        session->connection().execute(QStringLiteral(
            "UPDATE \"Kinds\" SET \"described\" = 'stale', \"added\" = -1, \"doubled\" = -1, \"rounded\" = -1, \"cost\" = -1, "
            "\"flag\" = -1, \"later\" = 'stale', \"sameDay\" = 'stale', \"empty\" = 'stale', \"columns\" = 'stale', "
            "\"identity\" = -1"));
    }
};

} // namespace

// Rows saved without records get what saving each record gives, for values of every
// kind, empty ones included, across a page boundary.
TEST_F(ComputedFieldsPagesTest, PagesGiveWhatSavingEachRecordGives)
{
    // 520 rows make one full page of 500 and a second one of 20.
    session->connection().transaction([&] {
        for (int i = 0; i < 520; ++i) {
            QHash<QString, SQLiteValue> values;
            // Every fifth row, 104 in all, gets no values, so the expressions also meet null in
            // each kind of field.
            if (i % 5 != 0) {
                // The remainders keep dates and times valid: i = 29 gives day 29 % 28 + 1 = 2,
                // padded to "2024-03-02". The quotes and accented letters in the words test the
                // passing of text to the script and back.
                values = {{QStringLiteral("words"), text(QStringLiteral("row \"%1\" ünïcode").arg(i))},
                          {QStringLiteral("whole"), SQLiteValue::integer(i)},
                          {QStringLiteral("fraction"), SQLiteValue::real(i / 3.0)},
                          {QStringLiteral("money"), SQLiteValue::integer(i * 101)},
                          {QStringLiteral("day"), text(QStringLiteral("2024-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')))},
                          {QStringLiteral("hour"), text(QStringLiteral("10:%1").arg(i % 60, 2, 10, QLatin1Char('0')))},
                          {QStringLiteral("moment"), text(QStringLiteral("2024-05-01T10:00:%1.250Z").arg(i % 60, 2, 10, QLatin1Char('0')))},
                          {QStringLiteral("yes"), SQLiteValue::integer(i % 2)},
                          {QStringLiteral("code"), idValue(QUuid::createUuid())},
                          {QStringLiteral("class"), text(QStringLiteral("first"))}};
            }
            insertRow(session->connection(), QStringLiteral("Kinds"), values);
        }
    });
    makeStale();
    // A hook makes every save go through a record, as it always did.
    session->recordDidSave = [](const RecordPointer &) {};
    engine().recomputeAll(QStringLiteral("Kinds"), {});
    const QList<SQLiteRow> throughRecords = computedColumns();
    ASSERT_EQ(throughRecords.size(), 520);
    // Makes sure the first run really replaced the stale values; otherwise two runs that did
    // nothing would compare as equal.
    EXPECT_NE(throughRecords.first().first(), text(QStringLiteral("stale")));

    // Spoiled again, so that the second run cannot simply find the results of the first. With the
    // hook removed below, rows can be saved without a record for each.
    makeStale();
    session->recordDidSave = {};
    QList<std::pair<qint64, qint64>> reports;
    engine().recomputeAll(QStringLiteral("Kinds"), [&](qint64 done, qint64 total) { reports.append({done, total}); });
    EXPECT_EQ(reports, (QList<std::pair<qint64, qint64>>{{500, 520}, {520, 520}}));
    const QList<SQLiteRow> inPages = computedColumns();
    ASSERT_EQ(inPages.size(), throughRecords.size());
    for (qsizetype row = 0; row < inPages.size(); ++row) {
        const SQLiteRow expected = throughRecords.at(row);
        SQLiteRow got = inPages.at(row);
        // One save more: the revision went one further.
        ASSERT_EQ(got.last(), SQLiteValue::integer(expected.last().integerValue().value_or(0) + 1)) << "row " << row;
        // The revision is checked by now; making it equal lets the comparison of whole rows cover
        // the computed columns alone.
        got.last() = expected.last();
        EXPECT_EQ(got, expected) << "row " << row << "\n got:      " << describeRow(got) << "\n expected: " << describeRow(expected);
    }
    // Unchanged rows are not written again.
    engine().recomputeAll(QStringLiteral("Kinds"), {});
    // The rows read back include the revision, which would have gone up had any row been written
    // again.
    EXPECT_EQ(computedColumns(), inPages);
}

// A record that fails in the middle of a page, or at the start of the next one, fails
// the whole work with the sentence its own save gives; nothing stays written.
TEST_F(ComputedFieldsTest, AFailingRecordInAPageFailsAsItsSaveDoes)
{
    // The position counts from 0 in id order, and reported is the number of pages finished before
    // the failure: 250 and 499 lie in the first page, 500 and 700 in the second.
    struct Case {
        const char *name;
        qsizetype position;
        SQLiteValue price;
        int reported;
    };
    // Price 13 throws, 17 gives no number, text does not fit.
    Schema schema = invoiceSchema();
    // Replaces just the expression of subtotal, in a copy of the schema that all the cases share.
    for (Table &table : schema.tables) {
        for (Field &field : table.fields) {
            if (field.name == QStringLiteral("subtotal"))
                field.computation = FieldComputation::makeExpression(
                    QStringLiteral("price === 13 ? missing.name : price === 17 ? 1 / 0 : price === 19 ? \"abc\" : price * quantity"));
        }
    }
    for (const Case &c : {Case{"throws mid-page", 250, SQLiteValue::real(13), 0},
                          Case{"throws first of page two", 500, SQLiteValue::real(13), 1},
                          Case{"last of page one", 499, SQLiteValue::real(17), 0},
                          Case{"does not fit", 700, SQLiteValue::real(19), 1}}) {
        SCOPED_TRACE(c.name);
        SessionFile file(schema);
        const auto session = file.open();
        session->connection().transaction([&] {
            // Prices run from 0 to 9, so none of the rows sets off 13, 17 or 19 until one is
            // changed below.
            for (int i = 0; i < 800; ++i)
                insertRow(session->connection(), QStringLiteral("Line"),
                          {{QStringLiteral("price"), SQLiteValue::real(i % 10)}, {QStringLiteral("quantity"), SQLiteValue::integer(2)},
                           {QStringLiteral("status"), text(QStringLiteral("open"))}});
        });
        // Rows are picked by id because recomputeAll goes through the table in that order; the
        // order of insertion says nothing about the page.
        const QUuid bad = *UUIDStorage::uuid(session->connection().scalar(
            QStringLiteral("SELECT \"id\" FROM \"Line\" ORDER BY \"id\" LIMIT 1 OFFSET ?"), {SQLiteValue::integer(c.position)}));
        // Written through the connection, since a save by the session would already fail on this
        // price.
        session->connection().execute(QStringLiteral("UPDATE \"Line\" SET \"price\" = ? WHERE \"id\" = ?"), {c.price, idValue(bad)});

        QString expected;
        {
            // The record lives in a block of its own so that it is released before recomputeAll. A
            // record still held would be worked out from what it holds, and the row could take a
            // different path.
            const RecordPointer record = session->find(QStringLiteral("Line"), bad);
            expected = errorOf([&] { session->save(record); });
        }
        // Guards the comparison below: if the single save went through, both sides could read "(no
        // error)" and the case would prove nothing.
        ASSERT_NE(expected, QStringLiteral("(no error)"));
        int reported = 0;
        auto &engine = dynamic_cast<ComputedFields &>(*session->computedFields());
        EXPECT_EQ(errorOf([&] { engine.recomputeAll(QStringLiteral("Line"), [&](qint64, qint64) { ++reported; }); }), expected);
        EXPECT_EQ(reported, c.reported);
        // Covers the failures in the second page too, where 500 records had been done before.
        EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Line\" WHERE \"subtotal\" IS NOT NULL")).integerValue(), 0);
    }
}

// A record someone holds is worked out from what it holds, unsaved edits included, and
// saved with them; a parent that sums the rows up is worked out again at the end.
TEST_F(ComputedFieldsTest, PagesSaveHeldRecordsAndTheirParents)
{
    // Inserted without the session, so total and lineCount have not been worked out yet; the
    // values at the end can come only from recomputeAll.
    const QUuid parent = insertRow(session->connection(), QStringLiteral("Invoice"), {});
    QList<QUuid> lines;
    session->connection().transaction([&] {
        for (int i = 0; i < 30; ++i)
            lines.append(insertRow(session->connection(), QStringLiteral("Line"),
                                   {{QStringLiteral("price"), SQLiteValue::real(i)}, {QStringLiteral("quantity"), SQLiteValue::integer(1)},
                                    {QStringLiteral("amount"), SQLiteValue::integer(100)}, {QStringLiteral("invoiceId"), idValue(parent)}}));
    });
    const RecordPointer held = session->find(QStringLiteral("Line"), lines.at(7));
    // Changes the price from 7 to 1000 in memory alone. The row in the database still says 7 when
    // the work starts.
    held->setStoredValue(SQLiteValue::real(1000), QStringLiteral("price"));

    engine().recomputeAll(QStringLiteral("Line"), {});
    // The edit was saved along with the result: 1000 * 1 = 1000 in the row and in the held record,
    // with no changed columns left over.
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Line"), lines.at(7), QStringLiteral("price")), SQLiteValue::real(1000));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Line"), lines.at(7), QStringLiteral("subtotal")), SQLiteValue::real(1000));
    EXPECT_EQ(held->values.value(QStringLiteral("subtotal")), SQLiteValue::real(1000));
    EXPECT_TRUE(held->changedColumns.isEmpty());
    // Row 8 is held by no one and gets 8 * 1 = 8, with its revision raised by a single save.
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Line"), lines.at(8), QStringLiteral("subtotal")), SQLiteValue::real(8));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Line"), lines.at(8), QStringLiteral("revision")), SQLiteValue::integer(2));
    // 30 lines of 100 hundredths each make 3000.
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Invoice"), parent, QStringLiteral("total")), SQLiteValue::integer(3000));
    EXPECT_EQ(columnOf(session->connection(), QStringLiteral("Invoice"), parent, QStringLiteral("lineCount")), SQLiteValue::integer(30));
}

// The time limit stops one record that runs for ever, as it did when each record had a
// call of its own, and does not add up the time of many records that each end in time.
TEST_F(ComputedFieldsTest, TheTimeLimitAppliesToARecordInAPage)
{
    // Price 13 loops without end; any other price keeps the script busy for 4 ms and then gives
    // the price back.
    Schema schema = invoiceSchema();
    for (Table &table : schema.tables) {
        for (Field &field : table.fields) {
            if (field.name == QStringLiteral("subtotal"))
                field.computation = FieldComputation::makeExpression(QStringLiteral(
                    "price === 13 ? (() => { for (;;) {} })() : (() => { const s = Date.now(); while (Date.now() - s < 4) {} return price; })()"));
        }
    }
    SessionFile slowFile(schema);
    const auto slow = slowFile.open();
    auto &slowEngine = dynamic_cast<ComputedFields &>(*slow->computedFields());
    // Set on the context of the engine the session keeps, so it applies to the calls of
    // recomputeAll below.
    slowEngine.script().setTimeLimit(0.2);
    slow->connection().transaction([&] {
        for (int i = 0; i < 100; ++i)
            insertRow(slow->connection(), QStringLiteral("Line"), {{QStringLiteral("price"), SQLiteValue::real(i % 10)}});
    });
    // Each record takes about 4 ms, all of them far more than the limit.
    slowEngine.recomputeAll(QStringLiteral("Line"), {});
    EXPECT_EQ(slow->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Line\" WHERE \"subtotal\" = \"price\"")).integerValue(), 100);

    // Turns the last record in id order into the endless one, so the records before it end in time
    // and the limit has to catch this one alone.
    slow->connection().execute(QStringLiteral("UPDATE \"Line\" SET \"price\" = 13 WHERE \"id\" = (SELECT max(\"id\") FROM \"Line\")"));
    EXPECT_EQ(errorOf([&] { slowEngine.recomputeAll(QStringLiteral("Line"), {}); }),
              QStringLiteral("“subtotal” could not be worked out: The script “” was stopped because it ran longer than its time limit of 0.2 seconds."));
}
