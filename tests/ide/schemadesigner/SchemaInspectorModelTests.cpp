/*
 * Checks the model behind the schema inspector without any window: what it shows for a selection,
 * the texts it builds, and the edits it passes on. The model reads the selection and the schema
 * from the workspace, so the tests set things there, call the model, and look at the workspace
 * again. Deletions can be undone, while changes to notes, searching and delete rules leave no undo
 * step. Many tests find a relationship by its index, which depends on the order in which
 * inspectorShop() adds them.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/SchemaInspectorModel.h"
#include "workspace/EditorTab.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Rule = Relationship::DeleteRule;
using Shows = SchemaInspectorModel::Shows;

// Customers one-to-many Orders (key "customer" on Orders), Tags many-to-many Articles.
Schema inspectorShop(bool requiredKey = false)
{
    // Gives five tables, as the many-to-many relationship adds a link table to the four listed.
    // Relationship 0 joins Customers and Orders, relationship 1 Tags and Articles. requiredKey
    // decides whether an order must have a customer.
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("city")}),
                     designTable(QStringLiteral("Orders"), {QStringLiteral("number")}),
                     designTable(QStringLiteral("Tags"), {QStringLiteral("title")}),
                     designTable(QStringLiteral("Articles"), {QStringLiteral("headline")})};
    schema.tables[1].fields[0].type = FieldType::integer;
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Rule::prevent, requiredKey);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Tags"), QStringLiteral("Articles"), QStringLiteral("articles"),
                                 QStringLiteral("tags"));
    return schema;
}

// The workspace is declared before the model, which is built on it and must be destroyed first.
// The schema is set last, so the model has to read it when asked and not when built.
struct Inspector {
    ProjectWorkspace workspace{memoryProject()};
    SchemaInspectorModel model{workspace};

    explicit Inspector(Schema schema = inspectorShop()) { workspace.setSchema(std::move(schema)); }
    QString relationshipID(int index) const { return workspace.schema().relationships.at(index).id; }
    // Returns a copy, so a later edit is seen only by calling this again. The name must exist, as
    // the result is dereferenced unchecked.
    Table table(const QString &name) const { return *workspace.schema().table(name); }
};

} // namespace

TEST(SchemaInspectorModel, QuotedNameListsAndTheirSentences)
{
    struct Case {
        QStringList names;
        QString list;
    };
    // The last two names are joined by "and" with no comma before it; commas appear from three
    // names on.
    for (const Case &each : {Case{{}, ""}, Case{{"name"}, "\u201Cname\u201D"},
                             Case{{"a", "b"}, "\u201Ca\u201D and \u201Cb\u201D"},
                             Case{{"a", "b", "c"}, "\u201Ca\u201D, \u201Cb\u201D and \u201Cc\u201D"}})
        EXPECT_EQ(SchemaInspectorModel::quotedNameList(each.names), each.list);

    struct Sentence {
        Table table;
        QString text;
    };
    Table one = designTable(QStringLiteral("Books"), {QStringLiteral("title")});
    Table three = designTable(QStringLiteral("Notes"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    three.isSearchable = true;
    Table numbers = designTable(QStringLiteral("Counts"), {QStringLiteral("n")});
    numbers.fields[0].type = FieldType::integer;
    // Marked as searchable although it has no text field: the sentence about missing text fields
    // must win over the flag.
    numbers.isSearchable = true;
    Table keyed = designTable(QStringLiteral("Lines"), {QStringLiteral("order")});
    // A key that belongs to a relationship does not count as a text field, even though its type
    // was left as it was, so this table has nothing to search either.
    keyed.fields[0].managedByRelationship = QStringLiteral("Lines.order");
    for (const Sentence &each : {
             Sentence{one, "Would search \u201Ctitle\u201D. Without it, code has to name one field at a time with "
                           "\u201Ccontains\u201D, which reads every row and does not fold accents."},
             Sentence{three, "`database.Notes.search(\"\u2026\")` searches \u201Ca\u201D, \u201Cb\u201D and \u201Cc\u201D "
                             "at once, ranked, and folds accents both ways \u2014 \u201CMoller\u201D finds "
                             "\u201CM\u00F6ller\u201D."},
             Sentence{numbers, "This table has no text fields, so there would be nothing to search."},
             Sentence{keyed, "This table has no text fields, so there would be nothing to search."},
         }) {
        EXPECT_EQ(SchemaInspectorModel::searchSentence(each.table), each.text) << each.table.name.toStdString();
    }
    EXPECT_FALSE(SchemaInspectorModel::canSearch(numbers));
    EXPECT_FALSE(SchemaInspectorModel::canSearch(keyed));
    EXPECT_TRUE(SchemaInspectorModel::canSearch(one));
    EXPECT_EQ(SchemaInspectorModel::fieldCount(keyed), 0) << "managed keys are not counted";
}

TEST(SchemaInspectorModel, TheSelectionDecidesWhatIsShown)
{
    Inspector inspector;
    ProjectWorkspace &workspace = inspector.workspace;
    EXPECT_EQ(inspector.model.shows(), Shows::nothing);
    workspace.setSelectedRelationshipID(inspector.relationshipID(0));
    EXPECT_EQ(inspector.model.shows(), Shows::relationship);
    EXPECT_EQ(inspector.model.selectedRelationship()->name, QStringLiteral("Orders.customer"));
    // Both set (only other code does that): the table wins.
    workspace.setSelectedTableID(QStringLiteral("t.Customers"));
    // Setting the table leaves the selected relationship in place, which is what lets the steps
    // below fall back to it.
    EXPECT_EQ(inspector.model.shows(), Shows::table);
    // A table id that names nothing falls through to the relationship, and then to nothing.
    workspace.setSelectedTableID(QStringLiteral("t.gone"));
    EXPECT_EQ(inspector.model.shows(), Shows::relationship);
    workspace.setSelectedRelationshipID(QStringLiteral("r.gone"));
    EXPECT_EQ(inspector.model.shows(), Shows::nothing);

    const Table customers = inspector.table(QStringLiteral("Customers"));
    EXPECT_EQ(SchemaInspectorModel::fieldCount(customers), 2);
    // Customers has no key field of its own, but the relationship still counts, as it does for
    // both tables it joins.
    EXPECT_EQ(inspector.model.relationshipCount(customers), 1);
    // Orders holds "number" and the managed key "customer"; only the first is counted.
    EXPECT_EQ(SchemaInspectorModel::fieldCount(inspector.table(QStringLiteral("Orders"))), 1);
}

TEST(SchemaInspectorModel, RelationshipTexts)
{
    Inspector inspector;
    const Relationship orders = inspector.workspace.schema().relationships.at(0);
    EXPECT_EQ(SchemaInspectorModel::kindText(orders.kind), QStringLiteral("One to many"));
    EXPECT_EQ(SchemaInspectorModel::kindText(Relationship::Kind::manyToMany), QStringLiteral("Many to many"));
    // The arrow label uses the singular, made by dropping the final s: Orders becomes Order.
    EXPECT_EQ(SchemaInspectorModel::propertyRowLabel(orders.tableB), QStringLiteral("Order \u2192"));
    EXPECT_EQ(SchemaInspectorModel::propertyRowLabel(orders.tableA), QStringLiteral("Customer \u2192"));
    EXPECT_EQ(SchemaInspectorModel::deleteRuleHeading(orders), QStringLiteral("When a Customer is deleted"));
    // The options keep the table name as it is, in the plural, and name the table whose rows hold
    // the key.
    EXPECT_EQ(SchemaInspectorModel::deleteRuleOptions(orders),
              (QStringList{"Prevent the deletion", "Delete the Orders too", "Keep them, clear the link"}));
    // Names that must not lose a letter: Address ends in a double s and Item in none. The article
    // stays "a" before a vowel too.
    for (const auto &[tableA, heading] : {std::pair{"Address", "When a Address is deleted"},
                                          std::pair{"Item", "When a Item is deleted"}}) {
        Relationship other = orders;
        other.tableA = QString::fromUtf8(tableA);
        EXPECT_EQ(SchemaInspectorModel::deleteRuleHeading(other), QString::fromUtf8(heading));
    }
}

TEST(SchemaInspectorModel, EditsGoToTheWorkspaceWithoutUndoSteps)
{
    Inspector inspector;
    ProjectWorkspace &workspace = inspector.workspace;
    SchemaInspectorModel &model = inspector.model;
    const QString customers = QStringLiteral("t.Customers");
    EXPECT_FALSE(inspector.table(QStringLiteral("Customers")).isSearchable);
    model.setSearchable(customers, true);
    EXPECT_EQ(inspector.table(QStringLiteral("Customers")).isSearchable, true);
    model.setSearchable(customers, false);
    // Compared with false and not tested as a condition: an optional holding false counts as true
    // there, because it has a value. The first check in this test is the other case, where no
    // value is set.
    EXPECT_EQ(inspector.table(QStringLiteral("Customers")).isSearchable, false) << "false, never absent again";

    model.setNote(customers, QStringLiteral("Who buys"));
    EXPECT_EQ(inspector.table(QStringLiteral("Customers")).note, QStringLiteral("Who buys"));
    // Blanks are a note like any other and are stored untrimmed; passing QString() is what removes
    // the note.
    model.setNote(customers, QStringLiteral("   "));
    EXPECT_EQ(inspector.table(QStringLiteral("Customers")).note, QStringLiteral("   "));
    model.setNote(customers, QString());
    EXPECT_FALSE(inspector.table(QStringLiteral("Customers")).note);

    const QString orders = inspector.relationshipID(0);
    model.setDeleteRule(orders, Rule::cascade);
    EXPECT_EQ(workspace.schema().relationships.at(0).deleteRule, Rule::cascade);
    // Covers the edits above together: two changes of searching, three of the note and one of the
    // delete rule, none of which left an undo step.
    EXPECT_TRUE(workspace.undoStack().isEmpty());

    // Gone things are written nothing.
    const Schema before = workspace.schema();
    model.setSearchable(QStringLiteral("t.gone"), true);
    model.setNote(QStringLiteral("t.gone"), QStringLiteral("x"));
    model.setDeleteRule(QStringLiteral("r.gone"), Rule::nullify);
    EXPECT_EQ(workspace.schema(), before);

    model.showData(customers);
    // The model is given the table's id, but the tab is identified by its name.
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));
}

TEST(SchemaInspectorModel, DeletionsAreUndoneAndClearTheSelection)
{
    Schema schema = inspectorShop();
    schema.tables.append(designTable(QStringLiteral("Notes"), {QStringLiteral("text")}));
    Inspector inspector(schema);
    ProjectWorkspace &workspace = inspector.workspace;
    const Schema before = workspace.schema();
    const QString tags = inspector.relationshipID(1);
    workspace.setSelectedRelationshipID(tags);
    inspector.model.deleteRelationship(tags);
    EXPECT_EQ(inspector.model.shows(), Shows::nothing);
    EXPECT_EQ(workspace.schema().relationships.size(), 1);
    // There were six tables: four listed, the link table and Notes. Without the link table five
    // remain.
    EXPECT_EQ(workspace.schema().tables.size(), 5) << "the link table went with it";
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Delete Relationship"));
    workspace.undo();
    // Undo has to bring back the link table together with the relationship, so the whole schema is
    // compared.
    EXPECT_EQ(workspace.schema(), before);

    workspace.setSelectedTableID(QStringLiteral("t.Notes"));
    inspector.model.deleteTable(QStringLiteral("t.Notes"));
    EXPECT_EQ(inspector.model.shows(), Shows::nothing);
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Notes")));
    // Deleting a table puts its name into the undo title, while deleting a relationship uses fixed
    // words.
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Delete Notes"));
    workspace.undo();
    EXPECT_EQ(workspace.schema(), before);
}

TEST(SchemaInspectorModel, ClearingTheLinkIsNotOfferedForARequiredKey)
{
    Inspector plain;
    EXPECT_TRUE(plain.model.isNullifyEnabled(plain.workspace.schema().relationships.at(0)));
    // A many-to-many relationship offers the choice as well; only a required key rules it out.
    EXPECT_TRUE(plain.model.isNullifyEnabled(plain.workspace.schema().relationships.at(1)));

    Inspector required(inspectorShop(true));
    // A copy whose delete rule goes out of date with the edits below; from there on only its id is
    // used.
    const Relationship orders = required.workspace.schema().relationships.at(0);
    EXPECT_FALSE(required.model.isNullifyEnabled(orders));
    // Not written either, whoever asks: deleting any parent with children would then fail.
    const Schema before = required.workspace.schema();
    required.model.setDeleteRule(orders.id, Rule::nullify);
    EXPECT_EQ(required.workspace.schema(), before);
    // The other two rules are still accepted for a required key, so the refusal above concerns
    // clearing the link and not editing as such.
    required.model.setDeleteRule(orders.id, Rule::cascade);
    EXPECT_EQ(required.workspace.schema().relationships.at(0).deleteRule, Rule::cascade);
    required.model.setDeleteRule(orders.id, Rule::prevent);
    // A combination stored elsewhere stays as it is; the inspector only shows it.
    Schema stored = required.workspace.schema();
    // Set through the workspace, past the model's own check, as a loaded schema might hold it.
    stored.relationships[0].deleteRule = Rule::nullify;
    required.workspace.setSchema(stored);
    // Nothing has been selected in this workspace yet, and setting a schema does not select
    // anything.
    EXPECT_EQ(required.model.selectedRelationship(), std::nullopt);
    required.workspace.setSelectedRelationshipID(orders.id);
    EXPECT_EQ(required.model.selectedRelationship()->deleteRule, Rule::nullify);
    EXPECT_FALSE(required.model.isNullifyEnabled(*required.model.selectedRelationship()));
}
