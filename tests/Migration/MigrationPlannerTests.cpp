/*
 * Compares pairs of schemas through MigrationPlanner::plan and checks the resulting steps, their
 * order, the warnings and, for rebuilds, how each column gets its values. Most tests copy a field
 * or table and alter one property, because the copy keeps its id and the planner then sees a
 * change rather than a removal and an addition. Steps are mainly compared by their sentences;
 * column mappings are examined directly, since the sentences do not show them. The planner works
 * from the schemas alone, and no database is opened.
 */
#include "Migration/MigrationPlanner.h"
#include "MigrationFixtures.h"
#include "Support/BrevastolError.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Keeps the order of the plan, so a comparison with an expected list also fails when the right
// steps come in the wrong sequence.
QStringList descriptions(const MigrationPlan &plan)
{
    QStringList lines;
    for (const MigrationStep &step : plan.steps)
        lines.append(step.description());
    return lines;
}

// The table gets the id “t.Customer” every time, so two of these schemas differ in nothing but
// their version and fields.
Schema customers(qint64 version, QList<Field> fields)
{
    return model(version, {modelTable(QStringLiteral("Customer"), std::move(fields))});
}

// Shared starting points for the tests. They are const, so a variant has to be a copy, which
// carries the id “f.Name” or “f.Phone” along with it.
const Field name = field({QStringLiteral("Name")});
const Field phone = field({QStringLiteral("Phone")});

} // namespace

TEST(MigrationPlanner, IdenticalModelsGiveAnEmptyPlanWithTheirVersions)
{
    // The plan takes its versions from the schemas it is given, so even an empty plan reports 3
    // and 3.
    const Schema s = customers(3, {name, phone});
    const MigrationPlan plan = MigrationPlanner::plan(s, s);
    EXPECT_TRUE(plan.steps.isEmpty());
    EXPECT_TRUE(plan.warnings.isEmpty());
    EXPECT_EQ(plan.fromVersion, 3);
    EXPECT_EQ(plan.toVersion, 3);
}

TEST(MigrationPlanner, FieldChangesGiveTheirStepsReasonsAndWarnings)
{
    // The variants below are copies with one or two properties changed. A fresh call to field()
    // with “FullName” would give the id “f.FullName”, and the rename case would no longer describe
    // a rename.
    Field renamed = name;
    renamed.name = QStringLiteral("FullName");
    Field required = name;
    required.required = true;
    // Starts from the required copy and switches the flag off again, to give the case “no longer
    // required” a target that differs in that flag alone.
    Field optionalName = required;
    optionalName.required = false;
    Field uniqueName = name;
    uniqueName.unique = true;
    Field indexedPhone = phone;
    indexedPhone.indexed = true;
    Field qty = field({QStringLiteral("Qty"), FieldType::integer});
    Field qtyDecimal = qty;
    qtyDecimal.type = FieldType::decimal;
    // Differs from `qty` in both type and required flag, so that one case can show two reasons
    // joined by a semicolon in a single rebuild instead of two rebuilds.
    Field requiredDecimal = qtyDecimal;
    requiredDecimal.required = true;

    // Each row gives the fields before and after with the exact steps and warnings. Adding a plain
    // optional field, removing a plain one, renaming, and switching an index need no rebuild; a
    // change of type, of required or of uniqueness does. Removing a field rebuilds only when it is
    // indexed, but warns either way. The last row shows that a decimal field's scale and note have
    // no effect on the stored structure.
    struct Case {
        const char *label;
        QList<Field> before;
        QList<Field> after;
        QStringList steps;
        QStringList warnings;
    } cases[] = {
        {"optional field added", {name}, {name, phone}, {"Add field “Phone” to “Customer”."}, {}},
        {"required field added", {name}, {name, field({"Email", FieldType::text, true})},
         {"Rebuild table “Customer”: the new required field “Email” needs a value in every existing record"}, {}},
        {"unique field added", {name}, {name, field({"Code", FieldType::text, false, true})},
         {"Rebuild table “Customer”: the new field “Code” must be unique"}, {}},
        {"plain field removed", {name, phone}, {name}, {"Remove field “Phone” from “Customer” and discard its values."},
         {"Field “Customer.Phone” will be removed and its values discarded."}},
        {"indexed field removed", {name, indexedPhone}, {name},
         {"Rebuild table “Customer”: the indexed field “Phone” is being removed"},
         {"Field “Customer.Phone” will be removed and its values discarded."}},
        {"field renamed", {name}, {renamed}, {"Rename field “Name” to “FullName” in “Customer”."}, {}},
        {"integer to decimal", {qty}, {qtyDecimal},
         {"Rebuild table “Customer”: the type of “Qty” changes from Number (integer) to Number (decimal)"}, {}},
        {"decimal to integer", {qtyDecimal}, {qty},
         {"Rebuild table “Customer”: the type of “Qty” changes from Number (decimal) to Number (integer)"},
         {"Changing “Customer.Qty” from Number (decimal) to Number (integer) cannot keep every existing value. Values that do not fit become empty, and decimal places are dropped."}},
        {"type change and required", {qty}, {requiredDecimal},
         {"Rebuild table “Customer”: the type of “Qty” changes from Number (integer) to Number (decimal); “Qty” becomes a required field"},
         {"“Customer.Qty” becomes required. Records without a value will block the change."}},
        {"no longer required", {required}, {optionalName}, {"Rebuild table “Customer”: “Name” is no longer required"}, {}},
        {"uniqueness changes", {name}, {uniqueName}, {"Rebuild table “Customer”: the uniqueness of “Name” changes"}, {}},
        {"index switched on", {phone}, {indexedPhone}, {"Index Customer.Phone."}, {}},
        {"index switched off", {indexedPhone}, {phone}, {"Remove index “index_Customer_on_Phone”."}, {}},
        {"note and scale alone", {qtyDecimal}, {[&] { Field f = qtyDecimal; f.scale = 4; f.note = QStringLiteral("n"); return f; }()}, {}, {}},
    };
    // Versions 1 and 2 are fixed because the expectations concern only steps and warnings. The
    // label is printed on a mismatch, since the row could not otherwise be told from the output.
    for (const Case &c : cases) {
        const MigrationPlan plan = MigrationPlanner::plan(customers(1, c.before), customers(2, c.after));
        EXPECT_EQ(descriptions(plan), c.steps) << c.label;
        EXPECT_EQ(plan.warnings, c.warnings) << c.label;
    }
}

TEST(MigrationPlanner, ARequiredNewFieldIsFilledWithItsTypesFallback)
{
    // Existing records have no value for either new field, so the planner must supply one for a
    // column that may not be empty. Two types are used to show that the fallback depends on the
    // type.
    const MigrationPlan plan = MigrationPlanner::plan(
        customers(1, {name}), customers(2, {name, field({"Since", FieldType::date, true}), field({"Key", FieldType::uuid, true})}));
    ASSERT_EQ(plan.steps.size(), 1);
    const auto *rebuild = plan.steps[0].as<MigrationStep::RebuildTable>();
    ASSERT_TRUE(rebuild);
    // Seven columns: the id and three more that the schema does not list come first, then Name at
    // 4, Since at 5 and Key at 6. The indexes below rely on this order.
    ASSERT_EQ(rebuild->columnMapping.size(), 7);
    EXPECT_EQ(rebuild->columnMapping[0], (MigrationStep::ColumnMapping{QStringLiteral("id"), QStringLiteral("id")}));
    EXPECT_EQ(rebuild->columnMapping[4].source, QStringLiteral("Name"));
    // An empty source means there is no old column to copy from, so the value comes from the
    // fallback expression.
    EXPECT_EQ(rebuild->columnMapping[5], (MigrationStep::ColumnMapping{QStringLiteral("Since"), {}, {}, QStringLiteral("'1970-01-01'")}));
    // SQLite's randomblob(16) yields 16 random bytes, the size of a UUID. It is an expression
    // rather than a constant, so records need not share one key.
    EXPECT_EQ(rebuild->columnMapping[6].fallbackSQL, QStringLiteral("randomblob(16)"));
    EXPECT_FALSE(plan.isDestructive());
}

TEST(MigrationPlanner, AReusedNameKeepsItsColumnAndCarriesItsValuesThroughARebuild)
{
    // The explicit id makes this a different field from `phone` that happens to bear the same
    // name. With the default id “f.Phone” it would count as a type change and force a rebuild by
    // itself.
    Field again = field({QStringLiteral("Phone"), FieldType::integer}, QStringLiteral("f.Phone.2"));
    // Without a rebuild the column stays as it is.
    EXPECT_TRUE(MigrationPlanner::plan(customers(1, {name, phone}), customers(2, {name, again})).steps.isEmpty());

    // Rebuilt for another reason, it still takes the old column's values, converted.
    Field requiredName = name;
    // Name becoming required is what forces the rebuild here; the reused Phone field would not
    // have caused one.
    requiredName.required = true;
    const MigrationPlan plan = MigrationPlanner::plan(customers(1, {name, phone}), customers(2, {requiredName, again}));
    ASSERT_EQ(plan.steps.size(), 1);
    const auto *rebuild = plan.steps[0].as<MigrationStep::RebuildTable>();
    ASSERT_TRUE(rebuild);
    // The mappings follow the order of the fields after the leading built-in columns, so the last
    // one belongs to `again`. Its source is the old text column and its target an integer one,
    // hence the cast and the two types.
    const MigrationStep::ColumnMapping &mapping = rebuild->columnMapping.last();
    EXPECT_EQ(mapping.target, QStringLiteral("Phone"));
    EXPECT_EQ(mapping.source, QStringLiteral("Phone"));
    EXPECT_EQ(mapping.castTo, QStringLiteral("INTEGER"));
    EXPECT_EQ(mapping.sourceType, FieldType::text);
    EXPECT_EQ(mapping.targetType, FieldType::integer);
}

TEST(MigrationPlanner, AnAmountsDecimalPlacesChangingRebuildsWithTheScales)
{
    // Made with the default scale of 2, which is where the “from 2” in the expected sentence comes
    // from.
    const Field price = field({QStringLiteral("Price"), FieldType::amount});
    Field finer = price;
    finer.scale = 3;
    const MigrationPlan up = MigrationPlanner::plan(customers(1, {price}), customers(2, {finer}));
    EXPECT_EQ(descriptions(up), QStringList{"Rebuild table “Customer”: the decimal places of “Price” change from 2 to 3"});
    EXPECT_TRUE(up.warnings.isEmpty());
    // Going from 2 to 3 places keeps every digit, so there is neither a warning nor a destructive
    // step. The opposite direction below has to round and gives both.
    EXPECT_FALSE(up.isDestructive());
    const auto &mapping = up.steps[0].as<MigrationStep::RebuildTable>()->columnMapping.last();
    EXPECT_EQ(mapping.sourceScale, 2);
    EXPECT_EQ(mapping.targetScale, 3);
    // The column type stays the same, so no cast is set; the pair of scales tells the rebuild how
    // to convert the values.
    EXPECT_FALSE(mapping.castTo);

    const MigrationPlan down = MigrationPlanner::plan(customers(1, {finer}), customers(2, {price}));
    EXPECT_EQ(down.warnings, QStringList{"Changing “Customer.Price” from 3 to 2 decimal places rounds its existing values."});
    EXPECT_TRUE(down.isDestructive());

    // Scales past six are stored as six, so 6 → 9 changes nothing.
    Field six = price;
    six.scale = 6;
    Field nine = price;
    nine.scale = 9;
    EXPECT_TRUE(MigrationPlanner::plan(customers(1, {six}), customers(2, {nine})).steps.isEmpty());
}

TEST(MigrationPlanner, ATypeChangeToAnAmountCarriesTheScale)
{
    // Only the type and scale are altered on the copy, so the planner sees the same Price field
    // before and after.
    const Field decimal = field({QStringLiteral("Price"), FieldType::decimal});
    Field amount = decimal;
    amount.type = FieldType::amount;
    amount.scale = 3;
    const MigrationPlan plan = MigrationPlanner::plan(customers(1, {decimal}), customers(2, {amount}));
    const auto &mapping = plan.steps[0].as<MigrationStep::RebuildTable>()->columnMapping.last();
    // The new scale must travel with the cast: the values become integers, and the target scale of
    // 3 says how many decimal places those integers stand for.
    EXPECT_EQ(mapping.targetScale, 3);
    EXPECT_EQ(mapping.castTo, QStringLiteral("INTEGER"));
    EXPECT_TRUE(plan.isDestructive());
}

TEST(MigrationPlanner, TablesAddedRemovedAndRenamed)
{
    // Total is the indexed field, given by the last flag. Its index name contains the table name,
    // so renaming the table affects the index as well.
    const Table order = modelTable(QStringLiteral("Order"), {field({QStringLiteral("Total"), FieldType::amount, false, false, true})});
    const Table note = modelTable(QStringLiteral("Note"), {name});
    const Schema before = model(1, {order, note});
    // The copy keeps the id “t.Order”, which makes this a rename. Note has no counterpart in the
    // new model and is deleted, while Invoice has none in the old one and is created.
    Table renamedOrder = order;
    renamedOrder.name = QStringLiteral("Purchase");
    const Table invoice = modelTable(QStringLiteral("Invoice"), {phone});
    const MigrationPlan plan = MigrationPlanner::plan(before, model(2, {renamedOrder, invoice}));
    // The order matters: the index goes while its table still has the old name, renames come
    // before tables are created and deleted, and the index is made again last, under the new name.
    EXPECT_EQ(descriptions(plan), (QStringList{
                                      "Remove index “index_Order_on_Total”.",
                                      "Rename table “Order” to “Purchase”.",
                                      "Create table “Invoice”.",
                                      "Delete table “Note” and all of its records.",
                                      "Index Purchase.Total.",
                                  }));
    EXPECT_EQ(plan.warnings, QStringList{"Table “Note” and all of its records will be deleted."});
    EXPECT_TRUE(plan.isDestructive());
}

TEST(MigrationPlanner, TablesMadeAgainAreRecognisedByNameInSortedOrder)
{
    // Beta is listed before Alpha on purpose, so that the sorted “Alpha, Beta” in the warning
    // cannot come from the order of the model.
    const Schema before = model(1, {modelTable(QStringLiteral("Beta"), {name}), modelTable(QStringLiteral("Alpha"), {name})});
    // New ids with old names leave the name as the only link between the tables. The planner
    // matches them by it and reports this, instead of deleting and creating tables and losing the
    // records.
    const Schema after = model(2, {modelTable(QStringLiteral("Beta"), {name}, QStringLiteral("new.beta")),
                                   modelTable(QStringLiteral("Alpha"), {name}, QStringLiteral("new.alpha"))});
    const MigrationPlan plan = MigrationPlanner::plan(before, after);
    EXPECT_TRUE(plan.steps.isEmpty());
    EXPECT_EQ(plan.warnings, QStringList{"Recognized by name rather than by identity: Alpha, Beta. The data is kept. This happens when a schema was rebuilt or a relationship was deleted and made again."});
}

TEST(MigrationPlanner, RelationshipsAddedRemovedAndRetargeted)
{
    const Table customer = modelTable(QStringLiteral("Customer"), {name});
    const Table order = modelTable(QStringLiteral("Order"), {field({QStringLiteral("Total"), FieldType::amount})});
    Table linkedOrder = order;
    // The key field is appended last, and a later part of this test reaches it through
    // fields.last().
    linkedOrder.fields.append(foreignKey(QStringLiteral("customerKey"), QStringLiteral("orders")));
    const Relationship orders = oneToMany(QStringLiteral("orders"), QStringLiteral("Customer"), QStringLiteral("Order"),
                                          QStringLiteral("customerKey"));
    const Schema plain = model(1, {customer, order});
    const Schema linked = model(2, {customer, linkedOrder}, {orders});

    const MigrationPlan added = MigrationPlanner::plan(plain, linked);
    // A new key column is reported as a change of relationships and not as an added field, and no
    // separate index step appears beside the rebuild.
    EXPECT_EQ(descriptions(added), QStringList{"Rebuild table “Order”: its relationships changed"});
    EXPECT_TRUE(added.warnings.isEmpty());

    // Dropping the relationship takes its key column away through a rebuild, without the warning
    // about discarded values that removing an ordinary field gives.
    const MigrationPlan removed = MigrationPlanner::plan(linked, model(3, {customer, order}));
    EXPECT_EQ(descriptions(removed), QStringList{"Rebuild table “Order”: its relationships changed"});
    EXPECT_TRUE(removed.warnings.isEmpty()) << "a foreign-key column is no field of the user's";

    // The fields are identical on both sides here, so the delete rule by itself is enough to cause
    // the rebuild.
    Relationship cascading = orders;
    cascading.deleteRule = Relationship::DeleteRule::cascade;
    EXPECT_EQ(descriptions(MigrationPlanner::plan(linked, model(3, {customer, linkedOrder}, {cascading}))),
              QStringList{"Rebuild table “Order”: its relationships changed"});

    // Renaming the key column alone is no change of relationship.
    Table renamedKey = linkedOrder;
    // The field and the relationship's foreignKeyField are renamed together, since the
    // relationship finds its column by name. The key is indexed although its `indexed` flag is
    // false, so its index is removed before the rename and made again afterwards under the new
    // name.
    renamedKey.fields.last().name = QStringLiteral("buyerKey");
    Relationship renamedOrders = orders;
    renamedOrders.foreignKeyField = QStringLiteral("buyerKey");
    EXPECT_EQ(descriptions(MigrationPlanner::plan(linked, model(3, {customer, renamedKey}, {renamedOrders}))),
              (QStringList{"Remove index “index_Order_on_customerKey”.", "Rename field “customerKey” to “buyerKey” in “Order”.",
                           "Index Order.buyerKey."}));

    // Renaming the referenced table rebuilds the table that refers to it.
    Table renamedCustomer = customer;
    // Relationships name their tables by text, so tableA has to follow the rename. Order itself is
    // unchanged, yet it is rebuilt because the table its key refers to has a new name.
    renamedCustomer.name = QStringLiteral("Client");
    Relationship toClient = orders;
    toClient.tableA = QStringLiteral("Client");
    EXPECT_EQ(descriptions(MigrationPlanner::plan(linked, model(3, {renamedCustomer, linkedOrder}, {toClient}))),
              (QStringList{"Rename table “Customer” to “Client”.", "Rebuild table “Order”: its relationships changed"}));
}

TEST(MigrationPlanner, ACircleInTheTargetModelFails)
{
    // The key sits in the “many” table, so A.bKey refers to B and B.aKey refers to A. Neither
    // table can be created before the other.
    Table a = modelTable(QStringLiteral("A"), {foreignKey(QStringLiteral("bKey"), QStringLiteral("ab"))});
    Table b = modelTable(QStringLiteral("B"), {foreignKey(QStringLiteral("aKey"), QStringLiteral("ba"))});
    const Schema circle = model(1, {a, b}, {oneToMany(QStringLiteral("ab"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("bKey")),
                                            oneToMany(QStringLiteral("ba"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("aKey"))});
    try {
        // The same schema is passed twice, so there is no difference to plan; the circle is still
        // reported, which shows that the check looks at the target model and not at the changes.
        MigrationPlanner::plan(circle, circle);
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        // The message names the tables in the circle, so the exception is caught and its text
        // compared instead of checking its type alone.
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("These tables reference each other in a circle and cannot be created: A, B. Break the circle by making one of the relationships optional."));
    }
}
