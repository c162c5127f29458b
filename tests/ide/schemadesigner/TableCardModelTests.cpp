/*
 * Drives the model behind one table's card on an in-memory project and reads the outcome back from
 * the workspace: its schema, undo stack, field editor request and last error. The fixture puts a
 * single table into the schema and the model finds it by id, so a test changes the table through
 * the model and then compares the field names in order. That order matters, because fields managed
 * by a relationship do not count as visible and new fields are placed with regard to them. Undo
 * steps are compared by label, which also shows when repeated calls have merged into one step.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/FieldBlocks.h"
#include "schemadesigner/TableCardModel.h"
#include "workspace/EditorTab.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The relationship id is what makes the field a hidden one for the card. The id is derived from
// the name, so key fields of one table need different names.
Field keyField(const QString &name)
{
    Field field;
    field.id = QStringLiteral("key.") + name;
    field.name = name;
    field.managedByRelationship = QStringLiteral("r");
    return field;
}

// The workspace is declared before the model because members are built in that order and the model
// takes the workspace in its constructor. The model is built before the schema is set, so it has
// to look its table up by id later on.
struct Card {
    ProjectWorkspace workspace{memoryProject()};
    TableCardModel model;

    explicit Card(const Table &table) : model(workspace, table.id)
    {
        Schema schema;
        schema.tables = {table};
        workspace.setSchema(schema);
    }
    // Dereferences the lookup without a check, so call it only while the table exists. It returns
    // a copy, which does not follow later changes.
    Table table() const { return *model.table(); }
};

const FieldBlocks::Block &block(const QString &name)
{
    for (const FieldBlocks::Block &each : FieldBlocks::blocks()) {
        if (each.name == name)
            return each;
    }
    // There is no block to return a reference to, so an unknown name throws and fails the test at
    // once.
    throw std::logic_error("no such block");
}

} // namespace

TEST(TableCardModel, ShowsCountsHeightsAndTypeAbbreviations)
{
    EXPECT_EQ(TableCardModel::fieldCountText(3, true), QStringLiteral("3 fields"));
    EXPECT_EQ(TableCardModel::fieldCountText(3, false), QStringLiteral("3"));
    EXPECT_EQ(TableCardModel::cardHeight(3, true), 36);
    // Three fields give 146 and none gives 94. The gap of 52 is no multiple of three, so an empty
    // card is not simply three equal whole-number rows shorter.
    EXPECT_EQ(TableCardModel::cardHeight(3, false), 146);
    EXPECT_EQ(TableCardModel::cardHeight(0, false), 94);

    QStringList abbreviations;
    // The expected list follows the order of allCases(), so adding or moving a type changes it.
    for (const FieldType type : FieldType::allCases())
        abbreviations.append(TableCardModel::typeAbbreviation(type));
    EXPECT_EQ(abbreviations, (QStringList{"Text", "Int", "Dec", "Amount", "Date", "Time", "Stamp", "Yes/No", "Image",
                                          "File", "ID"}));
}

TEST(TableCardModel, AddsAFieldAfterTheLastVisibleOne)
{
    Table table = designTable(QStringLiteral("Order"), {QStringLiteral("name")});
    table.fields.append(keyField(QStringLiteral("customer")));
    Card card(table);
    card.model.addField();
    // The last visible field is "name", so the new one lands at index 1, ahead of the hidden
    // "customer".
    EXPECT_EQ(fieldNames(card.table()), (QStringList{"name", "field1", "customer"}));
    const Field added = card.table().fields.at(1);
    // The final true marks a field that was just added; editing an existing field requests the
    // editor with false.
    EXPECT_EQ(card.workspace.fieldEditorRequest(), (FieldEditorRequest{table.id, added.id, true}));

    // Two in a row are one undo step.
    card.model.addField();
    EXPECT_EQ(fieldNames(card.table()), (QStringList{"name", "field1", "field2", "customer"}));
    EXPECT_EQ(labels(card.workspace.undoStack()), QStringList{QStringLiteral("Add Field")});
    card.workspace.undo();
    EXPECT_EQ(fieldNames(card.table()), (QStringList{"name", "customer"}));

    // Only hidden fields: "No fields yet", and the new field goes after them.
    Table keysOnly = designTable(QStringLiteral("Keys"));
    // The hidden field2 does not stop the new field from taking field1, the lowest free number.
    keysOnly.fields = {keyField(QStringLiteral("a")), keyField(QStringLiteral("field2"))};
    Card hidden(keysOnly);
    hidden.model.addField();
    EXPECT_EQ(fieldNames(hidden.table()), (QStringList{"a", "field2", "field1"}));

    // Names: 1 and 3 taken gives 2; a hidden field2 as well gives 4.
    Card gaps(designTable(QStringLiteral("Gaps"), {QStringLiteral("field1"), QStringLiteral("field3")}));
    // Without a field to follow, the new one goes to the end here.
    gaps.model.addField(std::nullopt);
    EXPECT_EQ(gaps.table().fields.last().name, QStringLiteral("field2"));
    Table blocked = designTable(QStringLiteral("Blocked"), {QStringLiteral("field1"), QStringLiteral("field3")});
    blocked.fields.append(keyField(QStringLiteral("field2")));
    Card blockedCard(blocked);
    // Given a field, the new one goes directly after it, so field4 stands between field1 and
    // field3. Hidden names count as taken, otherwise field2 would appear twice.
    blockedCard.model.addField(blocked.fields.first());
    EXPECT_EQ(fieldNames(blockedCard.table()), (QStringList{"field1", "field4", "field3", "field2"}));
}

TEST(TableCardModel, AddsBlocksUnderFreeNames)
{
    Card card(designTable(QStringLiteral("Customer"), {QStringLiteral("street")}));
    card.model.addBlock(block(QStringLiteral("Address")));
    // Only the clashing name gets a number, and that starts at 2: "street" is taken, so the block
    // brings "street2", while "postcode" stays bare.
    EXPECT_EQ(fieldNames(card.table()), (QStringList{"street", "street2", "postcode", "town", "country"}));
    card.model.addBlock(block(QStringLiteral("Address")));
    // Skips the first five names, the original street and the four fields of the first block.
    EXPECT_EQ(fieldNames(card.table()).mid(5), (QStringList{"street3", "postcode2", "town2", "country2"}));
    // Adding the same block twice in a row leaves one undo step, as with single fields.
    EXPECT_EQ(labels(card.workspace.undoStack()), QStringList{QStringLiteral("Add Address")});
    EXPECT_FALSE(card.workspace.fieldEditorRequest()) << "a block opens no field editor";

    card.model.addBlock(block(QStringLiteral("Money")));
    // This table has no hidden fields, so the block's fields end the list and last() finds the
    // amount.
    const Field amount = card.table().fields.last();
    EXPECT_EQ(amount.name, QStringLiteral("amount"));
    EXPECT_EQ(amount.type, FieldType::amount);
    EXPECT_EQ(amount.scale, 2);
    EXPECT_FALSE(amount.required);

    EXPECT_EQ(FieldBlocks::menuTitle(block(QStringLiteral("Contact"))), QString::fromUtf8("Contact \u2014 email, telephone"));
    QStringList names;
    for (const FieldBlocks::Block &each : FieldBlocks::blocks())
        names.append(each.name + QLatin1Char(':') + each.symbol);
    EXPECT_EQ(names, (QStringList{"Address:mappin.and.ellipse", "Contact:person.crop.circle", "Money:eurosign.circle",
                                  "Dates:calendar"}));
}

TEST(TableCardModel, RemovesFieldsButNeverTheLastVisibleOne)
{
    Table table = designTable(QStringLiteral("T"), {QStringLiteral("only")});
    table.fields.append(keyField(QStringLiteral("k1")));
    table.fields.append(keyField(QStringLiteral("k2")));
    Card card(table);
    EXPECT_FALSE(card.model.canRemoveField());
    // The model itself ignores the call, even when the caller has not asked canRemoveField()
    // first. The two key fields do not count as visible, so all three fields stay.
    card.model.removeField(table.fields.first());
    EXPECT_EQ(card.table().fields.size(), 3);

    card.model.addField();
    EXPECT_TRUE(card.model.canRemoveField());
    // With field1 added there are two visible fields, so the original first one may go.
    card.model.removeField(card.table().fields.first());
    EXPECT_EQ(fieldNames(card.table()), (QStringList{"field1", "k1", "k2"}));
    EXPECT_EQ(card.workspace.undoStack().last().label, QStringLiteral("Remove Field"));
    card.model.editField(card.table().fields.first());
    EXPECT_EQ(card.workspace.fieldEditorRequest(), (FieldEditorRequest{table.id, card.table().fields.first().id, false}));
}

TEST(TableCardModel, RenamesOnceWithTheTrimmedName)
{
    struct Case {
        const char *name;
        QString typed;
        bool escape;
        QString expected;
        QStringList undo;
    };
    // "  Orders \t" is trimmed to "Orders", and the undo label carries the old name. The other
    // cases expect an empty undo list, because a rename that changes nothing must not leave a
    // step.
    const QList<Case> cases{
        {"spaces around", QStringLiteral("  Orders \t"), false, QStringLiteral("Orders"), {"Rename Order"}},
        {"escape", QStringLiteral("Orders"), true, QStringLiteral("Order"), {}},
        {"unchanged", QStringLiteral("Order"), false, QStringLiteral("Order"), {}},
        {"blank", QStringLiteral("   "), false, QStringLiteral("Order"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new card for each case keeps the undo stack free of steps from the case before.
        Card card(designTable(QStringLiteral("Order"), {QStringLiteral("number")}));
        card.model.startRenaming();
        EXPECT_TRUE(card.model.isEditingName());
        EXPECT_EQ(card.model.draftName(), QStringLiteral("Order"));
        card.model.setDraftName(c.typed);
        if (c.escape)
            card.model.cancelRenaming();
        else
            card.model.commitRename();
        // The focus leaving afterwards commits nothing more.
        card.model.commitRename();
        EXPECT_FALSE(card.model.isEditingName());
        EXPECT_EQ(card.table().name, c.expected);
        EXPECT_EQ(labels(card.workspace.undoStack()), c.undo);
    }

    // A name the project refuses is shown, and the table keeps its name.
    ProjectWorkspace workspace(memoryProject());
    // The refusal needs a second table that already has the name, and the fixture holds just one.
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Order")), designTable(QStringLiteral("Customer"))};
    workspace.setSchema(schema);
    // The id is written out, so it has to match the one designTable gives the table "Order".
    TableCardModel model(workspace, QStringLiteral("t.Order"));
    model.startRenaming();
    model.setDraftName(QStringLiteral("Customer"));
    model.commitRename();
    EXPECT_EQ(workspace.schema().tables.first().name, QStringLiteral("Order"));
    ASSERT_TRUE(workspace.lastError());
    EXPECT_FALSE(model.isEditingName());
}

TEST(TableCardModel, ColourShowDataAndDelete)
{
    Card card(designTable(QStringLiteral("Order"), {QStringLiteral("number")}));
    // Provides an undo step to compare with: the colour must neither add a second one nor survive
    // undoing this one.
    card.model.addField();
    card.model.setColor(QStringLiteral("teal"));
    EXPECT_EQ(card.table().colorLabel, QStringLiteral("teal"));
    EXPECT_EQ(labels(card.workspace.undoStack()), QStringList{QStringLiteral("Add Field")}) << "a colour adds no step";
    // Although it adds no undo step, the colour still counts as a change to be saved.
    EXPECT_TRUE(card.workspace.hasUnsavedChanges());
    card.workspace.undo();
    EXPECT_FALSE(card.table().colorLabel) << "undoing the step before puts back the colour of then";
    card.model.setColor(QStringLiteral("red"));
    card.model.setColor(std::nullopt);
    EXPECT_FALSE(card.table().colorLabel);

    card.model.showData();
    // The data tab is identified by the table's name, not by its id.
    EXPECT_EQ(card.workspace.activeTab(), EditorTab::data(QStringLiteral("Order")));
    card.model.deleteTable();
    // From here the lookup finds nothing, so the fixture's table() must not be called any more.
    EXPECT_FALSE(card.model.table());
    EXPECT_EQ(card.workspace.undoStack().last().label, QStringLiteral("Delete Order"));
}
