/*
 * Checks in which order computed fields are worked out and which tables need recomputing after a
 * schema change. The small builders make fields, tables and relationships whose ids come from
 * their names, and the tests combine them into schemas. The first half covers one table: which
 * fields an expression reads, the order that follows, and circles that have none. The second half
 * compares an old schema with a new one and expects a list of tables with reasons, arranged so
 * that a table summed up by another comes before it.
 */
#include "Schema/ComputationChanges.h"
#include "Schema/ComputationOrder.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <functional>

#include <gtest/gtest.h>

using namespace brevastol;
using Aggregate = FieldComputation::Aggregate;
using Condition = FieldComputation::Condition;

namespace {

// The id is derived from the name once, here. A test that later changes only the name therefore
// has a renamed field with its old id, while a new name passed in makes a different field.
Field plain(const QString &name, FieldType type = FieldType::integer, qint64 scale = 2)
{
    Field f;
    f.id = QStringLiteral("f.") + name;
    f.name = name;
    f.type = type;
    f.scale = scale;
    return f;
}

Field expression(const QString &name, const QString &text, FieldType type = FieldType::decimal)
{
    Field f = plain(name, type);
    f.computation = FieldComputation::makeExpression(text);
    return f;
}

// The aggregated field is "amount" for each function, count included, so tests that vary the
// function change nothing else.
Field aggregate(const QString &name, const QString &relationship, Aggregate::Function function = Aggregate::Function::sum,
                QList<Condition> conditions = {})
{
    Field f = plain(name, FieldType::decimal);
    f.computation = FieldComputation::makeAggregate(Aggregate{function, relationship, QStringLiteral("amount"), conditions});
    return f;
}

Table table(const QString &name, QList<Field> fields)
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    t.fields = std::move(fields);
    return t;
}

// The first table is the "one" side. Only that kind gets a foreign key, named after the way back:
// "invoice" gives "invoiceId". The relationship name joins table and direction, as in
// "Invoice.lines", and aggregates refer to the short part, "lines".
Relationship oneToMany(const QString &one, const QString &many, const QString &fromOne, const QString &fromMany,
                       Relationship::Kind kind = Relationship::Kind::oneToMany)
{
    Relationship r;
    r.id = QStringLiteral("r.") + one + many + fromOne;
    r.name = one + QLatin1Char('.') + fromOne;
    r.kind = kind;
    r.tableA = one;
    r.tableB = many;
    r.nameFromA = fromOne;
    r.nameFromB = fromMany;
    if (kind == Relationship::Kind::oneToMany)
        r.foreignKeyField = fromMany + QStringLiteral("Id");
    return r;
}

// A missing order and an empty order both come out as an empty list, so tests that need the
// difference look at the optional itself.
QStringList names(const std::optional<QList<Field>> &fields)
{
    QStringList result;
    for (const Field &f : fields.value_or(QList<Field>()))
        result.append(f.name);
    return result;
}

QSet<QString> read(const QString &text, const Table &t)
{
    return ComputationOrder::fieldsRead(FieldComputation::makeExpression(text), t);
}

} // namespace

TEST(ComputationOrder, FieldsReadAreWordsOfTheTable)
{
    // The last two names are not single words, and "price" is also a word inside "unit price"; the
    // cases below depend on both.
    const Table t = table(QStringLiteral("Line"),
                          {plain(QStringLiteral("a")), plain(QStringLiteral("b")), plain(QStringLiteral("price")),
                           plain(QStringLiteral("Größe")), plain(QStringLiteral("unit price")),
                           plain(QStringLiteral("net-total"))});
    struct Case {
        const char *text;
        QSet<QString> read;
    };
    // Matching works on whole words, with no parsing of the expression. Quotes, comments and
    // member access do not hide a name, so "'price' // a" reads both fields, and "$" separates
    // words. Case counts, and "prices" is not "price". "unit price" also yields "price", since
    // that word stands alone inside it, while "net-totals" yields nothing because the name
    // "net-total" runs on into another letter.
    const QList<Case> cases{
        {"price", {QStringLiteral("price")}},
        {"a$b", {QStringLiteral("a"), QStringLiteral("b")}},
        {"Price + A", {}},
        {"'price' // a", {QStringLiteral("price"), QStringLiteral("a")}},
        {"order.a", {QStringLiteral("a")}},
        {"prices + ab", {}},
        {"Größe * 2", {QStringLiteral("Größe")}},
        // Names that are not one word count when they stand whole.
        {"__computed[\"unit price\"] * 2", {QStringLiteral("unit price"), QStringLiteral("price")}},
        {"__computed['net-total'] + 1", {QStringLiteral("net-total")}},
        {"__computed['net-totals']", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.text), t), c.read) << c.text;
    // A decomposed spelling is the same name.
    EXPECT_EQ(read(QStringLiteral("Gro\u0308\u00dfe"), t), QSet<QString>{QStringLiteral("Größe")});
    // An aggregate takes its values from the related table, so it reads no field of its own table
    // and can go first in the order.
    EXPECT_TRUE(ComputationOrder::fieldsRead(*aggregate(QStringLiteral("s"), QStringLiteral("lines")).computation, t).isEmpty());
}

TEST(ComputationOrder, AggregatesFirstThenLayersByName)
{
    // "b" is declared before "a" but reads it, so declaration order would compute it too early.
    // The expected order is the aggregate, then "a", then "b"; the plain field "price" is read but
    // never listed, as it needs no work.
    const Table chain = table(QStringLiteral("T"), {plain(QStringLiteral("price")), expression(QStringLiteral("b"), QStringLiteral("a * 2")),
                                                   expression(QStringLiteral("a"), QStringLiteral("price + 1")),
                                                   aggregate(QStringLiteral("total"), QStringLiteral("lines"))});
    EXPECT_EQ(names(ComputationOrder::order(chain)), (QStringList{QStringLiteral("total"), QStringLiteral("a"), QStringLiteral("b")}));

    // With no dependencies between them both expressions share one layer, and the name decides:
    // "alpha" comes before "zeta" although it is declared later. This keeps the result independent
    // of declaration order.
    const Table independent = table(QStringLiteral("T"), {expression(QStringLiteral("zeta"), QStringLiteral("1")),
                                                         expression(QStringLiteral("alpha"), QStringLiteral("2")),
                                                         aggregate(QStringLiteral("sum"), QStringLiteral("lines"))});
    EXPECT_EQ(names(ComputationOrder::order(independent)),
              (QStringList{QStringLiteral("sum"), QStringLiteral("alpha"), QStringLiteral("zeta")}));

    const Table none = table(QStringLiteral("T"), {plain(QStringLiteral("x"))});
    // A table without computed fields has an order that happens to be empty. That differs from the
    // missing order of a circle, so the optional is checked before it is opened.
    ASSERT_TRUE(ComputationOrder::order(none).has_value());
    EXPECT_TRUE(ComputationOrder::order(none)->isEmpty());
    EXPECT_TRUE(ComputationOrder::cycle(none).isEmpty());
    EXPECT_TRUE(ComputationOrder::cycle(chain).isEmpty());
}

TEST(ComputationOrder, CirclesHaveNoOrder)
{
    const Table self = table(QStringLiteral("T"), {expression(QStringLiteral("x"), QStringLiteral("x + 1"))});
    EXPECT_FALSE(ComputationOrder::order(self));
    EXPECT_EQ(ComputationOrder::cycle(self), QStringList{QStringLiteral("x")});

    // "x" and "y" read each other. "z" only reads "x", but it can never be worked out either and
    // is reported with them. "w" depends on a plain field alone and stays out. The names come back
    // sorted, not in declaration order.
    const Table circle = table(QStringLiteral("T"), {expression(QStringLiteral("z"), QStringLiteral("x")),
                                                    expression(QStringLiteral("y"), QStringLiteral("x")),
                                                    expression(QStringLiteral("x"), QStringLiteral("y")),
                                                    expression(QStringLiteral("w"), QStringLiteral("price")),
                                                    plain(QStringLiteral("price"))});
    EXPECT_FALSE(ComputationOrder::order(circle));
    EXPECT_EQ(ComputationOrder::cycle(circle), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

TEST(ComputationOrder, TablesAffectedBySaving)
{
    Schema schema;
    // Two aggregates over the same lines must name Invoice just once when a Line is saved. Saving
    // an Invoice affects nothing here, because no table sums invoices up.
    schema.tables = {table(QStringLiteral("Invoice"), {aggregate(QStringLiteral("total"), QStringLiteral("lines")),
                                                      aggregate(QStringLiteral("count"), QStringLiteral("lines"), Aggregate::Function::count)}),
                     table(QStringLiteral("Line"), {plain(QStringLiteral("amount"))}),
                     table(QStringLiteral("Note"), {})};
    schema.relationships = {oneToMany(QStringLiteral("Invoice"), QStringLiteral("Line"), QStringLiteral("lines"), QStringLiteral("invoice"))};
    EXPECT_EQ(ComputationOrder::tablesAffected(QStringLiteral("Line"), schema), QStringList{QStringLiteral("Invoice")});
    EXPECT_TRUE(ComputationOrder::tablesAffected(QStringLiteral("Note"), schema).isEmpty());
    EXPECT_TRUE(ComputationOrder::tablesAffected(QStringLiteral("Invoice"), schema).isEmpty());
}

// MARK: Changes

namespace {

// Two separate pairs: Customer sums up its orders, and Invoice owns lines but sums them up only if
// the caller passes such a field. Tests reach into the tables by position, with Customer at 0 and
// Order at 1, so the order of this list must stay.
Schema invoices(QList<Field> invoiceFields, QList<Field> lineFields = {plain(QStringLiteral("amount"))})
{
    Schema schema;
    schema.tables = {table(QStringLiteral("Customer"), {aggregate(QStringLiteral("spent"), QStringLiteral("orders"))}),
                     table(QStringLiteral("Order"), {plain(QStringLiteral("amount"))}),
                     table(QStringLiteral("Invoice"), std::move(invoiceFields)),
                     table(QStringLiteral("Line"), std::move(lineFields))};
    schema.relationships = {oneToMany(QStringLiteral("Customer"), QStringLiteral("Order"), QStringLiteral("orders"), QStringLiteral("customer")),
                            oneToMany(QStringLiteral("Invoice"), QStringLiteral("Line"), QStringLiteral("lines"), QStringLiteral("invoice"))};
    return schema;
}

using Work = ComputationChanges::Work;

} // namespace

TEST(ComputationChanges, ReasonsPerField)
{
    // The cases below change these fields by index: 0 price, 1 quantity, 2 total, 3 tax. Only
    // "total" reads other fields, which lets one change to "price" show up as a reason on a field
    // that was not touched.
    const QList<Field> base{plain(QStringLiteral("price"), FieldType::decimal, 2), plain(QStringLiteral("quantity")),
                            expression(QStringLiteral("total"), QStringLiteral("price * quantity")),
                            expression(QStringLiteral("tax"), QStringLiteral("1"))};
    const Schema old = invoices(base);
    EXPECT_TRUE(ComputationChanges::needed(old, old).isEmpty());
    EXPECT_FALSE(ComputationChanges::warning(old, old));

    struct Case {
        const char *what;
        std::function<void(QList<Field> &)> change;
        QString reason;
    };
    // Expressions are compared as text, so one extra blank already counts as a change. Fields are
    // matched by id, so renaming "tax" costs no work, and a removed field leaves nothing to
    // compute. When "quantity" becomes computed it is reported as new, but "total", which reads
    // it, gets no reason of its own, since the type and decimals of "quantity" are unchanged.
    const QList<Case> cases{
        {"blanks of an expression", [](QList<Field> &f) { f[2].computation = FieldComputation::makeExpression(QStringLiteral("price *  quantity")); },
         QStringLiteral("total is worked out differently")},
        {"decimals of the field", [](QList<Field> &f) { f[3].scale = 4; }, QStringLiteral("tax changed its type or decimals")},
        {"decimals of a field read", [](QList<Field> &f) { f[0].scale = 3; }, QStringLiteral("total reads a field that changed")},
        {"a plain field made computed", [](QList<Field> &f) { f[1].computation = FieldComputation::makeExpression(QStringLiteral("2")); },
         QStringLiteral("quantity is new")},
        {"a renamed field keeps its id", [](QList<Field> &f) { f[3].name = QStringLiteral("vat"); }, QString()},
        {"a removed computed field", [](QList<Field> &f) { f.removeLast(); }, QString()},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh copy, so one change cannot leak into the next.
        QList<Field> fields = base;
        c.change(fields);
        const QList<Work> work = ComputationChanges::needed(old, invoices(fields));
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(work.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(work, (QList<Work>{{QStringLiteral("Invoice"), c.reason}})) << c.what;
        }
    }
}

TEST(ComputationChanges, AggregatesAndRelationships)
{
    // The condition compares with the number 1. Replacing it by the text "1" below prints much the
    // same but is another kind of value, so the aggregate counts as changed.
    Field count = aggregate(QStringLiteral("open"), QStringLiteral("lines"), Aggregate::Function::count,
                            {Condition{QStringLiteral("amount"), QStringLiteral("="), Condition::Value::number(1)}});
    const Schema old = invoices({count});
    Field changedValue = count;
    std::get<Aggregate>(changedValue.computation->source).conditions[0].value = Condition::Value::text(QStringLiteral("1"));
    EXPECT_EQ(ComputationChanges::needed(old, invoices({changedValue})),
              (QList<Work>{{QStringLiteral("Invoice"), QStringLiteral("open is worked out differently")}}));
    Field otherRelationship = count;
    // The schema has no relationship called "items"; comparing the two definitions is enough to
    // report the change, without looking the name up.
    std::get<Aggregate>(otherRelationship.computation->source).relationship = QStringLiteral("items");
    EXPECT_EQ(ComputationChanges::needed(old, invoices({otherRelationship})),
              (QList<Work>{{QStringLiteral("Invoice"), QStringLiteral("open is worked out differently")}}));
    // A change of the summed-up table's field does not mark the aggregate by itself.
    EXPECT_TRUE(ComputationChanges::needed(old, invoices({count}, {plain(QStringLiteral("amount"), FieldType::decimal, 4)})).isEmpty());
}

TEST(ComputationChanges, NewTablesChildrenFirstAndTheWarning)
{
    Schema old = invoices({});
    // Taking Customer out of the old schema makes it a new table, whose computed field "spent"
    // must then be reported as new.
    old.tables.removeAt(0);
    Schema now = invoices({expression(QStringLiteral("total"), QStringLiteral("1")), expression(QStringLiteral("tax"), QStringLiteral("2"))},
                          {plain(QStringLiteral("amount")), expression(QStringLiteral("net"), QStringLiteral("amount"))});
    std::get<Aggregate>(now.tables[0].fields[0].computation->source).relationship = QStringLiteral("orders");
    now.tables[1].fields.append(expression(QStringLiteral("double"), QStringLiteral("amount * 2")));
    // Customer sums its orders up, so Order moves ahead of it.
    EXPECT_EQ(ComputationChanges::needed(old, now),
              (QList<Work>{{QStringLiteral("Order"), QStringLiteral("double is new")},
                           {QStringLiteral("Customer"), QStringLiteral("spent is new")},
                           {QStringLiteral("Invoice"), QStringLiteral("total is new, tax is new")},
                           {QStringLiteral("Line"), QStringLiteral("net is new")}}));
    // A list that is already in order must come back unchanged.
    const QList<Work> ordered{{QStringLiteral("Order"), QStringLiteral("x")}, {QStringLiteral("Customer"), QStringLiteral("y")}};
    EXPECT_EQ(ComputationChanges::childrenFirst(ordered, now), ordered);

    const Schema before = invoices({expression(QStringLiteral("total"), QStringLiteral("1"))});
    const Schema after = invoices({expression(QStringLiteral("total"), QStringLiteral("2"))});
    EXPECT_EQ(ComputationChanges::warning(before, after),
              QStringLiteral("This version changes how values are worked out: Invoice (total is worked out differently). "
                             "Every existing database recomputes those rows the first time it starts."));
}

TEST(ComputationChanges, OwedWorkMergesAndTravelsAsJson)
{
    const Schema schema = invoices({});
    const QList<Work> owed{{QStringLiteral("Customer"), QStringLiteral("spent is new")}};
    // Customer appears in both lists with the same reason and must come out once, without the
    // reason doubled. Order was added later but moves to the front, because Customer sums it up.
    const QList<Work> added{{QStringLiteral("Customer"), QStringLiteral("spent is new")}, {QStringLiteral("Order"), QStringLiteral("x is new")}};
    EXPECT_EQ(ComputationChanges::merged(owed, added, schema),
              (QList<Work>{{QStringLiteral("Order"), QStringLiteral("x is new")}, {QStringLiteral("Customer"), QStringLiteral("spent is new")}}));
    EXPECT_EQ(ComputationChanges::fromJson(ComputationChanges::toJson(added)), added);
    // The three inputs fail at different depths: no array at all, an array holding a number, and
    // an object whose table name is not a string. They all give the same message.
    for (const QJsonValue &bad : {QJsonValue(3), QJsonValue(QJsonArray{1}), QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("tableName"), 1}}})}) {
        try {
            ComputationChanges::fromJson(bad);
            ADD_FAILURE() << "read bad work";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("The list of computed fields still to be worked out could not be read."));
        }
    }
}
