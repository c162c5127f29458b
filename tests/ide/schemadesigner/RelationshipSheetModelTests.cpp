/*
 * Exercises the model behind the sheet that connects two tables, without any widget. A pending
 * link supplies the two table names, the model derives its sentences, suggested names and rules
 * from them, and setters change the choices. Nothing reaches the workspace until connect() is
 * called; it either adds the relationship as one undo step or returns false, leaves the schema
 * alone and keeps a sentence in problem(). The source table is the one side and the target the
 * many side.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/RelationshipSheetModel.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Kind = Relationship::Kind;
using Rule = Relationship::DeleteRule;

// Holds a workspace with Customers and Orders and the model opened on it. The model is declared
// after the workspace and so is destroyed first, while the workspace it was built on still exists.
struct Sheet {
    ProjectWorkspace workspace{memoryProject()};
    std::unique_ptr<RelationshipSheetModel> model;

    explicit Sheet(const QString &source = QStringLiteral("Customers"), const QString &target = QStringLiteral("Orders"))
    {
        Schema schema;
        schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name")}, CanvasPoint{100, 100}),
                         designTable(QStringLiteral("Orders"), {QStringLiteral("number"), QStringLiteral("Total")},
                                     CanvasPoint{500, 100})};
        workspace.setSchema(schema);
        // Gives the workspace a selection to begin with, so a test can show that connecting leaves
        // it in place.
        workspace.setSelectedTableID(QStringLiteral("t.Orders"));
        // The names are taken as they come. Tables missing from the schema are accepted here,
        // which several tests rely on.
        model = std::make_unique<RelationshipSheetModel>(workspace, PendingRelationship{QStringLiteral("p1"), source, target});
    }
    // With these two operators sheet-> reaches the model, while sheet.workspace reaches the
    // workspace beside it.
    RelationshipSheetModel &operator*() const { return *model; }
    RelationshipSheetModel *operator->() const { return model.get(); }
};

} // namespace

TEST(RelationshipSheetModel, OpensWithTheOneToManyChoicesBetweenItsTwoTables)
{
    Sheet sheet;
    EXPECT_EQ(sheet->title(), QStringLiteral("Connect Customers and Orders"));
    EXPECT_EQ(sheet->summary(), QStringLiteral("One Customer has many Orders; each Order belongs to one Customer."));
    EXPECT_EQ(sheet->oneToManyOption(), QStringLiteral("One Customer has many Orders"));
    EXPECT_EQ(sheet->manyToManyOption(), QStringLiteral("Many Customers \u2194 many Orders"));
    EXPECT_EQ(sheet->manyRowLabel(), QStringLiteral("From Order"));
    EXPECT_EQ(sheet->oneRowLabel(), QStringLiteral("From Customer"));
    // This property sits on an Order and leads to one record, so it takes the singular. The name
    // from the one side leads to many and keeps the plural table name.
    EXPECT_EQ(sheet->nameFromMany(), QStringLiteral("Customer"));
    EXPECT_EQ(sheet->nameFromOne(), QStringLiteral("Orders"));
    EXPECT_EQ(sheet->manyCaption(), (RelationshipSheetModel::Caption{"Order.Customer", " gives the Customer."}));
    EXPECT_EQ(sheet->oneCaption(), (RelationshipSheetModel::Caption{"Customer.Orders", " lists the Orders."}));
    EXPECT_EQ(sheet->requiredToggle(), QStringLiteral("Every Order must have one"));
    EXPECT_EQ(sheet->deleteRuleHeading(), QStringLiteral("When a Customer is deleted"));
    EXPECT_EQ(sheet->deleteRuleOptions(), (QStringList{"Prevent the deletion", "Delete its Orders too",
                                                       "Keep them, clear the link"}));
    EXPECT_EQ(sheet->deleteRule(), Rule::prevent);
    EXPECT_FALSE(sheet->isRequired());
    EXPECT_FALSE(sheet->problem());
    // The suggested names are usable as they stand, so the sheet can be confirmed without any
    // typing.
    EXPECT_TRUE(sheet->canConnect());

    // The captions follow the typing; typed names are escaped where they become rich text.
    sheet->setNameFromMany(QStringLiteral("<b>buyer</b>"));
    EXPECT_EQ(sheet->manyCaption().text(), QStringLiteral("Order.<b>buyer</b> gives the Customer."));
    EXPECT_EQ(sheet->manyCaption().html(),
              QStringLiteral("<code>Order.&lt;b&gt;buyer&lt;/b&gt;</code> gives the Customer."));
}

// Plural endings are undone by shape: Categories becomes Category, Boxes becomes Box and Statuses
// becomes Status. Address ends in s without being a plural and must stay whole, and Person has
// nothing to take off.
TEST(RelationshipSheetModel, SingularFormsNameTheRowsAndCaptions)
{
    struct Case {
        QString table;
        QString singular;
    };
    for (const Case &each : {Case{"Categories", "Category"}, Case{"Boxes", "Box"}, Case{"Statuses", "Status"},
                             Case{"Address", "Address"}, Case{"Person", "Person"}}) {
        // The first table is not in the schema, so the wording can come only from the name in the
        // pending link.
        Sheet sheet(each.table, QStringLiteral("Orders"));
        EXPECT_EQ(sheet->oneRowLabel(), QStringLiteral("From ") + each.singular);
        EXPECT_EQ(sheet->nameFromMany(), each.singular);
    }
}

// Goes to many to many and back. Typed names are replaced by fresh suggestions at each switch,
// while the required flag and the delete rule survive the round trip.
TEST(RelationshipSheetModel, SwitchingTheKindSuggestsNamesAgainAndKeepsTheRule)
{
    Sheet sheet;
    sheet->setRequired(true);
    sheet->setDeleteRule(Rule::cascade);
    sheet->setNameFromMany(QStringLiteral("buyer"));

    sheet->setKind(Kind::manyToMany);
    // Both sides now lead to many records, so both suggestions are plural.
    EXPECT_EQ(sheet->nameFromMany(), QStringLiteral("Customers"));
    EXPECT_EQ(sheet->nameFromOne(), QStringLiteral("Orders"));
    EXPECT_EQ(sheet->summary(), QStringLiteral("Any Customer can be assigned any number of Orders, and the other way round."));
    EXPECT_EQ(sheet->manyCaption(), (RelationshipSheetModel::Caption{"Order.Customers", " lists the Customers."}));
    EXPECT_EQ(sheet->oneCaption(), (RelationshipSheetModel::Caption{"Customer.Orders", " lists the Orders."}));

    sheet->setKind(Kind::oneToMany);
    // The suggestion for this kind returns, not the buyer typed earlier.
    EXPECT_EQ(sheet->nameFromMany(), QStringLiteral("Customer"));
    EXPECT_EQ(sheet->nameFromOne(), QStringLiteral("Orders"));
    EXPECT_TRUE(sheet->isRequired());
    EXPECT_EQ(sheet->deleteRule(), Rule::cascade);
    ASSERT_TRUE(sheet->connect());
    const Relationship made = sheet.workspace.schema().relationships.first();
    EXPECT_EQ(made.deleteRule, Rule::cascade);
    // The key field is appended to Orders, so it is the last one, and it carries the required
    // flag.
    EXPECT_TRUE(sheet.workspace.schema().table(QStringLiteral("Orders"))->fields.last().required);
}

// Clearing the link would leave a required field empty, so the two choices exclude each other.
TEST(RelationshipSheetModel, ARequiredLinkCannotBeCleared)
{
    Sheet sheet;
    sheet->setDeleteRule(Rule::nullify);
    EXPECT_TRUE(sheet->isNullifyEnabled());
    sheet->setRequired(true);
    // Turning required on while nullify is chosen moves the rule to prevent and disables the
    // nullify choice.
    EXPECT_EQ(sheet->deleteRule(), Rule::prevent);
    EXPECT_FALSE(sheet->isNullifyEnabled());
    sheet->setRequired(false);
    EXPECT_TRUE(sheet->isNullifyEnabled());
    // Lifting the requirement offers nullify again but does not choose it; the earlier rule is not
    // remembered.
    EXPECT_EQ(sheet->deleteRule(), Rule::prevent);

    sheet->setNameFromOne(QString());
    EXPECT_FALSE(sheet->canConnect());
    sheet->setNameFromOne(QStringLiteral("Orders"));
    sheet->setNameFromMany(QString());
    EXPECT_FALSE(sheet->canConnect());
    // Only a truly empty name blocks the button. Names are trimmed in connect(), so blanks get
    // past this check and are turned down there.
    sheet->setNameFromMany(QStringLiteral("  "));
    EXPECT_TRUE(sheet->canConnect()) << "spaces are typed, and refused when connecting";
}

TEST(RelationshipSheetModel, ConnectingAddsOneUndoableStepAndLeavesTheSelection)
{
    Sheet sheet;
    // A copy, unlike the reference taken after connecting, so it still holds the old schema when
    // the undo is compared with it.
    const Schema before = sheet.workspace.schema();
    // Names go in trimmed.
    sheet->setNameFromMany(QStringLiteral(" Customer "));
    ASSERT_TRUE(sheet->connect());
    const Schema &after = sheet.workspace.schema();
    ASSERT_EQ(after.relationships.size(), 1);
    const Relationship &made = after.relationships.first();
    // The name is made of the many table and its property. Side A is the one side, and nameFromA
    // is the property on A that leads to B.
    EXPECT_EQ(made.name, QStringLiteral("Orders.Customer"));
    EXPECT_EQ(made.tableA, QStringLiteral("Customers"));
    EXPECT_EQ(made.tableB, QStringLiteral("Orders"));
    EXPECT_EQ(made.nameFromA, QStringLiteral("Orders"));
    EXPECT_EQ(made.nameFromB, QStringLiteral("Customer"));
    // The key field takes the trimmed property name and goes after the fields Orders already has.
    EXPECT_EQ(made.foreignKeyField, QStringLiteral("Customer"));
    EXPECT_EQ(fieldNames(*after.table(QStringLiteral("Orders"))),
              (QStringList{"number", "Total", "Customer"}));
    EXPECT_EQ(sheet.workspace.selectedTableID(), QStringLiteral("t.Orders"));
    EXPECT_FALSE(sheet.workspace.selectedRelationshipID());
    EXPECT_EQ(sheet.workspace.undoCommandTitle(), QStringLiteral("Undo Add Relationship"));

    // The same link again is refused with the relationship's name, and nothing changes.
    const Schema once = sheet.workspace.schema();
    // The first connect left the model usable, so the same choices can be sent again and meet the
    // existing relationship.
    EXPECT_FALSE(sheet->connect());
    EXPECT_EQ(sheet->problem(), QStringLiteral("A relationship called \u201COrders.Customer\u201D already exists."));
    EXPECT_EQ(sheet.workspace.schema(), once);

    // One undo takes away the relationship and its key field together.
    sheet.workspace.undo();
    EXPECT_EQ(sheet.workspace.schema(), before);
}

// With this kind the link is kept in a table of its own, so neither of the two tables needs a key
// field for it.
TEST(RelationshipSheetModel, ManyToManyAddsALinkTable)
{
    Sheet sheet;
    sheet->setKind(Kind::manyToMany);
    ASSERT_TRUE(sheet->connect());
    const Schema &after = sheet.workspace.schema();
    ASSERT_EQ(after.relationships.size(), 1);
    const Relationship &made = after.relationships.first();
    EXPECT_EQ(made.kind, Kind::manyToMany);
    EXPECT_EQ(made.tableA, QStringLiteral("Customers"));
    EXPECT_EQ(made.nameFromA, QStringLiteral("Orders"));
    EXPECT_EQ(made.nameFromB, QStringLiteral("Customers"));
    ASSERT_TRUE(made.joinTable);
    // joinTable holds a name that must resolve in the same schema. With the two tables from the
    // start, that makes three.
    EXPECT_TRUE(after.table(*made.joinTable));
    EXPECT_EQ(after.tables.size(), 3);
}

TEST(RelationshipSheetModel, RefusalsKeepTheDataModelAndShowTheirSentence)
{
    // fromMany becomes a property of Orders and fromOne one of Customers. Total therefore clashes
    // with a field of Orders, and so does the version with a leading space, because trimming comes
    // before the check.
    struct Case {
        QString fromMany;
        QString fromOne;
        QString problem;
    };
    const QString namespaceSentence = QStringLiteral(
        "\u201COrders\u201D already has something called \u201CTotal\u201D. Relationship and field names share one "
        "namespace, because that is what a record's properties are.");
    for (const Case &each : {
             Case{"Total", "Orders", namespaceSentence},
             Case{" Total", "Orders", namespaceSentence},
             Case{"   ", "Orders", "Both tables need a name for the new property; blanks alone are not a name."},
             Case{"Customer", "\t", "Both tables need a name for the new property; blanks alone are not a name."},
             Case{"Customer", " save ",
                  "A field cannot be called \u201Csave\u201D: record.save already means something else, so this one "
                  "could never be reached from a script."},
             Case{"createdAt", "Orders",
                  "A field cannot be called \u201CcreatedAt\u201D: record.createdAt already means something else, so "
                  "this one could never be reached from a script."},
         }) {
        // A new sheet for each case, so no problem or schema change carries over from the one
        // before.
        Sheet sheet;
        const Schema before = sheet.workspace.schema();
        // Counted before connecting, to show that a refused attempt leaves the stack at the same
        // length.
        const qsizetype steps = sheet.workspace.undoStack().size();
        sheet->setNameFromMany(each.fromMany);
        sheet->setNameFromOne(each.fromOne);
        EXPECT_FALSE(sheet->connect()) << each.fromMany.toStdString();
        EXPECT_EQ(sheet->problem(), each.problem) << each.fromMany.toStdString();
        EXPECT_EQ(sheet.workspace.schema(), before);
        EXPECT_EQ(sheet.workspace.undoStack().size(), steps) << "a refusal records no undo step";
        // Editing a name keeps the problem; a change of kind clears it.
        sheet->setNameFromOne(QStringLiteral("x"));
        EXPECT_TRUE(sheet->problem());
        sheet->setKind(Kind::manyToMany);
        EXPECT_FALSE(sheet->problem());
    }

    // A table that went away meanwhile.
    Sheet gone(QStringLiteral("Customers"), QStringLiteral("Invoices"));
    // The missing table is noticed when connecting, not when the sheet opens, and the sentence
    // names the table.
    EXPECT_FALSE(gone->connect());
    EXPECT_EQ(gone->problem(), QStringLiteral("There is no table called \u201CInvoices\u201D."));
}
