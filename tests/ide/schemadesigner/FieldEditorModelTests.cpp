/*
 * Drives FieldEditorModel the way the field sheet does: a schema goes into a ProjectWorkspace, an
 * editor is opened on one field by table and field ID, and the result is read back from the
 * workspace, the editor's texts and the undo labels. Edits such as names, notes and rules go
 * straight into the schema, while a formula is a draft that is loaded first with loadFromField()
 * or open() and reaches the field through applyComputation() or a change of kind. Undo labels are
 * checked almost throughout, because steps of one sort fold into one and refused edits must leave
 * none. The preview tests also need a database session with saved records, as a formula is worked
 * out on a sample record.
 */
#include "SampleDataTestSupport.h"

#include "Data/FieldCodec.h"
#include "SQLite/UUIDStorage.h"
#include "Scripting/ComputedFields.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "UsEnglishLocale.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/SchemaCanvasModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using EditKind = FieldEditorModel::Kind;
using Function = FieldComputation::Aggregate::Function;

// Workspace and editor factory for tests that need no records. The editors work on this workspace
// and their callback captures this object, so a design has to outlive its editors and stay where
// it is; the tests declare it first for that reason.
struct ModelDesign {
    ProjectWorkspace workspace{memoryProject()};
    int dismissals = 0;

    explicit ModelDesign(const Schema &schema) { workspace.setSchema(schema); }

    // Builds the IDs from the names, so table "People" and field "email" give "t.People" and
    // "t.People.email". Names that match nothing are allowed and give an editor without a field.
    std::unique_ptr<FieldEditorModel> editor(const QString &table, const QString &field, bool isNew = false)
    {
        return std::make_unique<FieldEditorModel>(workspace, QStringLiteral("t.") + table,
                                                  QStringLiteral("t.") + table + QLatin1Char('.') + field, isNew,
                                                  [this] { ++dismissals; });
    }

    // Hands out a copy, a snapshot that later edits do not reach, so call it again after each
    // change. The name must exist, since the result of the lookup is dereferenced unchecked.
    Table table(const QString &name) const { return *workspace.schema().table(name); }
    QStringList undoLabels() const { return labels(workspace.undoStack()); }
};

Schema schemaOf(QList<Table> tables, QList<Relationship> relationships = {})
{
    Schema schema;
    schema.tables = std::move(tables);
    schema.relationships = std::move(relationships);
    return schema;
}

// The pointer leads into the table's own list and holds only until that list changes. An unknown
// name gives null, which the callers here dereference at once, so they must name a field they have
// just made.
Field *modelField(Table &table, const QString &name)
{
    for (Field &field : table.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Turns the event loop until the preview's pause has run out, a few seconds at most.
void waitForFieldPreview(FieldEditorModel &model)
{
    // A preview that never ends makes the checks after this call fail instead of hanging the run.
    // The clock is read only between turns, so work done inside one turn can carry the wait past
    // 5000 ms.
    QElapsedTimer clock;
    clock.start();
    while (model.isPreviewPending() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

// Names are made free against fields and relationship properties alike, and the editor moves on to
// the first field added.
TEST(FieldEditorModel, AddedFieldsTakeTheFirstFreeNameAndOneUndoStep)
{
    struct Case {
        const char *name;
        QStringList fields;
        QList<FieldBlocks::Blueprint> blueprints;
        QStringList added;
        QString label;
    };
    const FieldBlocks::Block &address = FieldBlocks::blocks().at(0);
    // With "field" and "field2" taken, the next candidate is "field3"; numbering starts at 2, so
    // there is no "field1" here. In the address block only "street" clashes, so only it gets a
    // number and the other three keep their names. In the last case no field is called "orders",
    // but the link from Customers to Orders already uses that name on Customers, which gives
    // "orders2".
    const QList<Case> cases{
        {"field3", {"name", "field", "field2"}, {FieldEditorModel::plainBlueprint()}, {"field3"}, "Add Field"},
        {"street2", {"name", "street"}, address.fields, {"street2", "postcode", "town", "country"}, "Add Fields"},
        {"a relationship's property is taken", {"name"}, {{QStringLiteral("orders"), FieldType::text, false, 2}},
         {"orders2"}, "Add Field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelDesign design(schemaOf({designTable(QStringLiteral("Customers"), c.fields), designTable(QStringLiteral("Orders"))},
                               {link(QStringLiteral("Customers"), QStringLiteral("Orders"))}));
        const auto editor = design.editor(QStringLiteral("Customers"), QStringLiteral("name"));
        editor->addFields(c.blueprints);
        const Table table = design.table(QStringLiteral("Customers"));
        // New fields go behind the existing ones, in the order of their blueprints.
        EXPECT_EQ(fieldNames(table), c.fields + c.added);
        // Four fields from a block are still one step, so one undo takes the whole block away;
        // only the label turns plural.
        EXPECT_EQ(design.undoLabels(), QStringList{c.label});
        ASSERT_TRUE(editor->currentField());
        EXPECT_EQ(editor->currentField()->name, c.added.first());
        EXPECT_EQ(editor->typedName(), c.added.first());
        EXPECT_EQ(editor->currentField()->scale, 2);
    }
}

// Copies keep the note but lose the unique rule, and their names count up from "emailCopy" to
// "emailCopy2".
TEST(FieldEditorModel, DuplicatesGoToTheEndAsCopiesThatAreNeverUnique)
{
    Table people = designTable(QStringLiteral("People"), {QStringLiteral("email"), QStringLiteral("name")});
    people.fields[0].unique = true;
    people.fields[0].note = QStringLiteral("where the letters go");
    ModelDesign design(schemaOf({people}));
    const auto editor = design.editor(QStringLiteral("People"), QStringLiteral("email"));
    editor->duplicateField();
    // Duplicating selects the copy, so the original has to be chosen again; otherwise the second
    // call would copy "emailCopy".
    editor->choose(QStringLiteral("t.People.email"));
    editor->duplicateField();

    const Table table = design.table(QStringLiteral("People"));
    EXPECT_EQ(fieldNames(table), (QStringList{"email", "name", "emailCopy", "emailCopy2"}));
    // Skips the two original fields, so only the copies are looked at.
    for (const Field &copy : table.fields.mid(2)) {
        EXPECT_FALSE(copy.unique);
        EXPECT_EQ(copy.note, QStringLiteral("where the letters go"));
    }
    EXPECT_EQ(editor->currentField()->name, QStringLiteral("emailCopy2"));
    // Two duplications in a row fold into a single step.
    EXPECT_EQ(design.undoLabels(), QStringList{"Duplicate Field"});
}

// Each case shapes the first field before the schema is set, so the editor finds it finished; the
// last part opens an editor on a table that does not exist.
TEST(FieldEditorModel, SubtitleAndFooterTellWhatTheFieldIs)
{
    struct Case {
        const char *name;
        std::function<void(Field &)> shape;
        QString subtitle;
        QString footer;
    };
    // The subtitle is the table, the type and then the rules, with unique before computed. The
    // footer is a single sentence: the one about changing the type gives way to the one about
    // formulas on a computed field, and to the one about ownership on a field kept for a
    // relationship.
    const QList<Case> cases{
        {"plain text", [](Field &) {}, "Customers \u00B7 Text",
         "Changing the type moves the data with it, the next time the application runs."},
        {"required text", [](Field &f) { f.required = true; }, "Customers \u00B7 Text \u00B7 required",
         "Changing the type moves the data with it, the next time the application runs."},
        {"unique, computed decimal",
         [](Field &f) {
             f.type = FieldType::decimal;
             f.unique = true;
             f.computation = FieldComputation::makeExpression(QStringLiteral("1"));
         },
         QStringLiteral("Customers \u00B7 ") + FieldType(FieldType::decimal).displayName()
             + QStringLiteral(" \u00B7 unique \u00B7 computed"),
         "Existing records are worked out again when the formula changes."},
        {"kept for a relationship", [](Field &f) { f.managedByRelationship = QStringLiteral("r"); },
         "Customers \u00B7 Text", "Brevastol keeps this field for a relationship \u2014 it is not yours to change."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table customers = designTable(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("other")});
        c.shape(customers.fields[0]);
        ModelDesign design(schemaOf({customers}));
        const auto editor = design.editor(QStringLiteral("Customers"), QStringLiteral("name"));
        EXPECT_EQ(editor->subtitle(), c.subtitle);
        EXPECT_EQ(editor->footer(), c.footer);
        EXPECT_EQ(editor->title(), QStringLiteral("name"));
    }
    // With no tables both IDs lead nowhere. The editor must then fall back on a general title and
    // symbol and empty texts instead of failing.
    ModelDesign empty(schemaOf({}));
    const auto missing = empty.editor(QStringLiteral("Customers"), QStringLiteral("name"));
    EXPECT_EQ(missing->title(), QStringLiteral("Field"));
    EXPECT_EQ(missing->symbol(), QStringLiteral("tablecells"));
    EXPECT_TRUE(missing->subtitle().isEmpty());
    EXPECT_TRUE(missing->footer().isEmpty());
    // The table's name belongs between the quotes; without a table nothing stands there.
    EXPECT_EQ(missing->importHelp(), QStringLiteral("Read records into \u201c\u201d from a file"));
    // Edits without a table or field do nothing and leave no step behind.
    missing->addFields({FieldEditorModel::plainBlueprint()});
    missing->duplicateField();
    missing->removeField();
    EXPECT_TRUE(empty.workspace.undoStack().isEmpty());
}

// Follows one list through moves and removals. Its last field belongs to a relationship: it counts
// as a neighbour when moving, but is passed over when the next field is chosen.
TEST(FieldEditorModel, MovingSwapsWithTheNeighbourOfTheWholeListAndRemovingChoosesTheNext)
{
    Table orders = designTable(QStringLiteral("Orders"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Field key;
    key.id = QStringLiteral("t.Orders.customerID");
    key.name = QStringLiteral("customerID");
    key.managedByRelationship = QStringLiteral("r");
    orders.fields.append(key);
    ModelDesign design(schemaOf({orders}));
    const auto editor = design.editor(QStringLiteral("Orders"), QStringLiteral("a"));
    // The first field has no neighbour above. Moving it up anyway is harmless and must not leave
    // an empty step.
    EXPECT_FALSE(editor->canMove(-1));
    EXPECT_TRUE(editor->canMove(1));
    editor->moveField(-1);
    EXPECT_TRUE(design.undoLabels().isEmpty());
    editor->moveField(1);
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Orders"))), (QStringList{"b", "a", "c", "customerID"}));
    EXPECT_EQ(design.undoLabels(), QStringList{"Reorder Fields"});

    // From b, a, c, customerID the field "c" trades places with the relationship's field, so a
    // move can change the stored order without passing another field of the user's own.
    editor->choose(QStringLiteral("t.Orders.c"));
    editor->moveField(1);
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Orders"))), (QStringList{"b", "a", "customerID", "c"}));
    EXPECT_FALSE(editor->canMove(1));

    // A field kept for a relationship cannot be removed here, only together with what needs it
    // kept.
    editor->choose(QStringLiteral("t.Orders.customerID"));
    EXPECT_FALSE(editor->canRemove());
    editor->choose(QStringLiteral("t.Orders.b"));
    ASSERT_TRUE(editor->canRemove());
    editor->removeField();
    // Removing "b" from b, a, customerID, c selects "a", the field that took its place.
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Orders"))), (QStringList{"a", "customerID", "c"}));
    EXPECT_EQ(editor->currentField()->name, QStringLiteral("a"));
    EXPECT_EQ(design.undoLabels().last(), QStringLiteral("Remove Field"));
    // After "a" the list goes on with customerID, yet "c" becomes the current field, because the
    // relationship's field is skipped.
    editor->removeField();
    EXPECT_EQ(editor->currentField()->name, QStringLiteral("c"));
    // The last visible field stays.
    EXPECT_FALSE(editor->canRemove());
}

// The typed name is a draft until commitName(). Whatever the outcome, the draft afterwards equals
// the name the field really has.
TEST(FieldEditorModel, NamesCommitTrimmedAndSpringBackWhenBlankOrRefused)
{
    ModelDesign design(schemaOf({designTable(QStringLiteral("Items"), {QStringLiteral("cost"), QStringLiteral("name")})}));
    const auto editor = design.editor(QStringLiteral("Items"), QStringLiteral("cost"));
    EXPECT_EQ(editor->typedName(), QStringLiteral("cost"));

    // Committing the name the field already has is no change and makes no step.
    editor->setTypedName(QStringLiteral("cost"));
    editor->commitName();
    EXPECT_TRUE(design.undoLabels().isEmpty());

    // Nothing is left after trimming, so the old name comes back into the draft and the schema
    // stays untouched.
    editor->setTypedName(QStringLiteral("   \t"));
    editor->commitName();
    EXPECT_EQ(editor->typedName(), QStringLiteral("cost"));
    EXPECT_TRUE(design.undoLabels().isEmpty());

    // Blanks and tabs at both ends go before the name is stored. The step's label carries the old
    // name, "cost".
    editor->setTypedName(QStringLiteral("  price \t"));
    editor->commitName();
    EXPECT_EQ(editor->currentField()->name, QStringLiteral("price"));
    EXPECT_EQ(editor->typedName(), QStringLiteral("price"));
    EXPECT_EQ(design.undoLabels(), QStringList{"Rename cost"});

    // "name" belongs to the other field, so the workspace refuses it: the error is kept there, and
    // both the field and the draft stay at "price".
    editor->setTypedName(QStringLiteral("name"));
    editor->commitName();
    EXPECT_EQ(editor->currentField()->name, QStringLiteral("price"));
    EXPECT_EQ(editor->typedName(), QStringLiteral("price"));
    EXPECT_TRUE(design.workspace.lastError());
}

// Closing a new field's editor cancels the adding, but only as far as the undo stack allows: a
// step that holds more than this field, or has others on top of it, has to stay.
TEST(FieldEditorModel, CancellingANewFieldDropsOnlyItsOwnAddingStep)
{
    ModelDesign design(schemaOf({designTable(QStringLiteral("Items"), {QStringLiteral("name")})}));
    // The canvas adds to the selected table, so one must be selected before the first call.
    design.workspace.setSelectedTableID(QStringLiteral("t.Items"));
    SchemaCanvasModel canvas(design.workspace);

    // Alone: Cancel takes the field and its step away.
    canvas.addFieldToSelectedTable();
    // Adding a field leaves a request with the IDs the editor needs. The request is copied, as the
    // next adding puts another one in its place.
    ASSERT_TRUE(design.workspace.fieldEditorRequest());
    FieldEditorRequest request = *design.workspace.fieldEditorRequest();
    {
        // The true marks the field as newly added; that is what turns close() into a cancel. The
        // callback has nothing to do here.
        FieldEditorModel editor(design.workspace, request.tableID, request.fieldID, true, [] {});
        editor.close();
    }
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Items"))), QStringList{"name"});
    // The adding's step itself is gone; no removing step was put on top of it.
    EXPECT_TRUE(design.undoLabels().isEmpty());

    // Kept, then another one cancelled: both addings folded into one step, which stays.
    canvas.addFieldToSelectedTable();
    request = *design.workspace.fieldEditorRequest();
    {
        FieldEditorModel editor(design.workspace, request.tableID, request.fieldID, true, [] {});
        // keep() ends the sheet without dropping the field, so its "Add Field" step remains for
        // the next adding to fold into.
        editor.keep();
    }
    canvas.addFieldToSelectedTable();
    request = *design.workspace.fieldEditorRequest();
    {
        FieldEditorModel editor(design.workspace, request.tableID, request.fieldID, true, [] {});
        // Choosing another field does not change which one Cancel throws away.
        editor.choose(QStringLiteral("t.Items.name"));
        editor.close();
    }
    // The kept field is "field1"; the one added after it is gone, although "name" was the chosen
    // field on closing.
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Items"))), (QStringList{"name", "field1"}));
    EXPECT_EQ(design.undoLabels(), QStringList{"Add Field"});
    // One undo leads back to "name" alone, which shows that the folded step no longer brings in
    // the cancelled field.
    design.workspace.undo();
    EXPECT_EQ(fieldNames(design.table(QStringLiteral("Items"))), QStringList{"name"});
    EXPECT_TRUE(design.undoLabels().isEmpty());

    // Changes made in the sheet keep their steps, and with them the adding's.
    canvas.addFieldToSelectedTable();
    request = *design.workspace.fieldEditorRequest();
    {
        FieldEditorModel editor(design.workspace, request.tableID, request.fieldID, true, [] {});
        // Makes a step of its own above "Add Field". From here on close() leaves the stack as it
        // is.
        editor.setRequired(true);
        editor.close();
    }
    EXPECT_EQ(design.undoLabels(), (QStringList{"Add Field", "Required"}));
}

// Stored values may be text, numbers or yes and no, but whatever is typed in the editor becomes
// text.
TEST(FieldEditorModel, ConditionValuesShowAsTheyWereStoredAndAreTypedAsText)
{
    using Value = FieldComputation::Condition::Value;
    struct Case {
        const char *name;
        std::optional<Value> value;
        QString shown;
    };
    // A whole number shows without decimals, so 3 is "3" and not "3.0", and a condition without a
    // value shows as an empty text.
    const QList<Case> cases{
        {"text", Value::text(QStringLiteral("open")), "open"},
        {"whole number", Value::number(3), "3"},
        {"fraction", Value::number(2.5), "2.5"},
        {"yes", Value::boolean(true), "yes"},
        {"no", Value::boolean(false), "no"},
        {"none", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FieldComputation::Condition condition;
        condition.value = c.value;
        EXPECT_EQ(FieldEditorModel::conditionValueText(condition), c.shown);
    }

    // The conditions belong to an aggregate over Orders, so their paths name fields of Orders and
    // not of Customers.
    ModelDesign design(schemaOf({designTable(QStringLiteral("Customers"), {QStringLiteral("total")}),
                            designTable(QStringLiteral("Orders"), {QStringLiteral("status"), QStringLiteral("amount")})},
                           {link(QStringLiteral("Customers"), QStringLiteral("Orders"))}));
    const auto editor = design.editor(QStringLiteral("Customers"), QStringLiteral("total"));
    editor->loadFromField();
    // A new condition starts complete: path "amount", though "status" is declared first,
    // comparison "=" and an empty text, not a missing value.
    for (int i = 0; i < 3; ++i)
        editor->addCondition();
    EXPECT_EQ(editor->conditions().first().path, QStringLiteral("amount"));
    EXPECT_EQ(editor->conditions().first().comparison, QStringLiteral("="));
    EXPECT_EQ(editor->conditions().first().value, Value::text(QString()));
    editor->setConditionPath(1, QStringLiteral("status"));
    editor->setConditionValue(2, QStringLiteral("3"));
    // The conditions behind the removed one move up, so those changed at 1 and 2 are found at 0
    // and 1 below.
    editor->removeCondition(0);
    ASSERT_EQ(editor->conditions().size(), 2);
    EXPECT_EQ(editor->conditions().at(0).path, QStringLiteral("status"));
    // The typed 3 stays the text "3"; it does not turn into Value::number(3).
    EXPECT_EQ(editor->conditions().at(1).value, Value::text(QStringLiteral("3")));
    EXPECT_EQ(FieldEditorModel::comparisons().size(), 12);
    EXPECT_EQ(FieldEditorModel::comparisons().first(), QStringLiteral("="));
}

// Field "b" is computed from "a", so any formula for "a" that uses "b" would never come to an end.
TEST(FieldEditorModel, AFormulaThatWouldCloseACircleIsNamedAndNotWritten)
{
    Table sums = designTable(QStringLiteral("Sums"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    modelField(sums, QStringLiteral("b"))->computation = FieldComputation::makeExpression(QStringLiteral("a + 1"));
    ModelDesign design(schemaOf({sums}));
    const auto editor = design.editor(QStringLiteral("Sums"), QStringLiteral("a"));
    editor->loadFromField();
    // The field being edited is left out of its own list of names.
    EXPECT_EQ(editor->availableText(), QStringLiteral("Available: b, c"));
    editor->setKind(EditKind::expression);
    // An empty draft depends on nothing, so there is no circle to report yet.
    EXPECT_TRUE(editor->circleText().isEmpty());
    // Now "a" would need "b" and "b" needs "a". The warning appears on the draft alone, before
    // anything is applied.
    editor->setExpression(QStringLiteral("b * 2"));
    EXPECT_EQ(editor->circleText(), QStringLiteral("These fields would depend on each other in a circle: a, b"));
    // Applying such a draft is refused quietly: the field stays plain and no step is made.
    editor->applyComputation();
    EXPECT_FALSE(editor->currentField()->computation);
    EXPECT_TRUE(design.undoLabels().isEmpty());

    // Field "c" has no formula, so this draft closes no circle. The blanks around it are stored as
    // typed, unlike those around a name.
    editor->setExpression(QStringLiteral("  c * 2 "));
    editor->applyComputation();
    EXPECT_EQ(editor->currentField()->computation, FieldComputation::makeExpression(QStringLiteral("  c * 2 ")));
    EXPECT_EQ(design.undoLabels(), QStringList{"Formula"});
}

// Changing the kind writes at once when the draft for the new kind is complete; otherwise the
// stored computation stays, so looking at another kind loses nothing.
TEST(FieldEditorModel, AKindChangeWritesOnlyWhatUseThisWouldAccept)
{
    Table customers = designTable(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("total")});
    modelField(customers, QStringLiteral("total"))->computation = FieldComputation::makeExpression(QStringLiteral("1"));
    // Loners takes part in no relationship, which leaves an aggregate with nothing to work over.
    Table loners = designTable(QStringLiteral("Loners"), {QStringLiteral("x"), QStringLiteral("y")});
    modelField(loners, QStringLiteral("y"))->computation = FieldComputation::makeExpression(QStringLiteral("x"));
    ModelDesign design(schemaOf({customers, designTable(QStringLiteral("Orders"), {QStringLiteral("amount")}), loners},
                           {link(QStringLiteral("Customers"), QStringLiteral("Orders"))}));

    // No relationship to aggregate over: the formula stays.
    const auto loner = design.editor(QStringLiteral("Loners"), QStringLiteral("y"));
    loner->loadFromField();
    EXPECT_EQ(loner->kind(), EditKind::expression);
    EXPECT_TRUE(loner->relationshipChoices().isEmpty());
    loner->setKind(EditKind::aggregate);
    EXPECT_FALSE(loner->canUseAggregate());
    EXPECT_EQ(loner->currentField()->computation, FieldComputation::makeExpression(QStringLiteral("x")));
    EXPECT_TRUE(design.undoLabels().isEmpty());

    const auto editor = design.editor(QStringLiteral("Customers"), QStringLiteral("total"));
    editor->loadFromField();
    // An aggregate without a field to sum is not finished either.
    editor->setAggregatedField(QString());
    editor->setKind(EditKind::aggregate);
    EXPECT_EQ(editor->currentField()->computation, FieldComputation::makeExpression(QStringLiteral("1")));
    // Count needs none: written at once.
    editor->setFunction(Function::count);
    // The kind is already aggregate, so the test goes to expression and back to get a real change
    // of kind with the new function.
    editor->setKind(EditKind::expression);
    editor->setKind(EditKind::aggregate);
    FieldComputation::Aggregate counted;
    counted.function = Function::count;
    counted.relationship = QStringLiteral("orders");
    EXPECT_EQ(editor->currentField()->computation, FieldComputation::makeAggregate(counted));
    // A blank formula does not remove it.
    editor->setExpression(QStringLiteral("  "));
    EXPECT_FALSE(editor->canUseFormula());
    editor->setKind(EditKind::expression);
    EXPECT_EQ(editor->currentField()->computation, FieldComputation::makeAggregate(counted));
    // Typed in: removed at once, and undone in one step.
    editor->setKind(EditKind::plain);
    EXPECT_FALSE(editor->currentField()->computation);
    // All the writing since the start has folded into one step, so a single undo goes past the
    // count and back to the first formula, "1".
    EXPECT_EQ(design.undoLabels(), QStringList{"Formula"});
    design.workspace.undo();
    EXPECT_EQ(design.table(QStringLiteral("Customers")).fields.at(1).computation,
              FieldComputation::makeExpression(QStringLiteral("1")));
}

// Checks how one stored value reads in the strip of column values, and how the made-up sample
// follows type and scale.
TEST(FieldEditorModel, ColumnTextsAndSamplesFollowTheFieldsType)
{
    // Has to come before the cases: the dollar sign and the thousands comma depend on the locale,
    // and the last case asks QLocale() for its expected text.
    UsEnglishLocale english;
    struct Case {
        const char *name;
        FieldType type;
        qint64 scale;
        QVariant value;
        std::optional<QString> shown;
    };
    // At 21:30 UTC it is already 6 March in zones at least two and a half hours ahead. The
    // expected text is therefore worked out from local time, and the test holds in each zone.
    const QDateTime moment(QDate(2024, 3, 5), QTime(21, 30), QTimeZone::utc());
    // Scale 2 turns 3.14159 into "3.14" and fills 1234.5 up to "$1,234.50". An empty text is a
    // value and shows as "", whereas a null gives no text at all, so the two can be told apart.
    const QList<Case> cases{
        {"decimal", FieldType::decimal, 2, 3.14159, "3.14"},
        {"amount", FieldType::amount, 2, 1234.5, "$1,234.50"},
        {"yes", FieldType::boolean, 0, true, "\u2713"},
        {"no", FieldType::boolean, 0, false, "\u2014"},
        {"whole number", FieldType::integer, 0, qint64(42), "42"},
        {"text", FieldType::text, 0, QStringLiteral("Ann"), "Ann"},
        {"empty text", FieldType::text, 0, QString(), ""},
        {"null", FieldType::text, 0, QVariant(), std::nullopt},
        {"timestamp: the date alone", FieldType::timestamp, 0, moment,
         QLocale().toString(moment.toLocalTime().date(), QLocale::ShortFormat)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.name = QStringLiteral("value");
        field.type = c.type;
        field.scale = c.scale;
        BrevastolRecord record(QStringLiteral("T"), QUuid::createUuid(), {}, false);
        // Only the null case has an invalid QVariant and leaves the record without a value. A
        // QVariant holding an empty QString is valid, so that case is stored.
        if (c.value.isValid())
            record.setStoredValue(FieldCodec::storageValue(c.value, field, QStringLiteral("T")), field.name);
        EXPECT_EQ(FieldEditorModel::columnText(record, field), c.shown);
    }

    Field price;
    price.type = FieldType::decimal;
    price.scale = 2;
    // The sample is the same number each time; scale 2 gives "1,234.50", scale 3 adds a zero, and
    // the amount type adds the currency sign.
    EXPECT_EQ(FieldEditorModel::sampleText(price), QStringLiteral("1,234.50"));
    price.scale = 3;
    EXPECT_EQ(FieldEditorModel::sampleText(price), QStringLiteral("1,234.500"));
    price.type = FieldType::amount;
    price.scale = 2;
    EXPECT_EQ(FieldEditorModel::sampleText(price), QStringLiteral("$1,234.50"));
}

// Describes what a formula returned as the field would show it, including results that do not suit
// the field.
TEST(FieldEditorModel, PreviewValuesAreDescribedForTheField)
{
    UsEnglishLocale english;
    Field decimal;
    decimal.type = FieldType::decimal;
    decimal.scale = 2;
    Field whole;
    whole.type = FieldType::integer;
    // An invalid QVariant and the codec's null object both mean empty and must read the same.
    EXPECT_EQ(FieldEditorModel::previewDescription(QVariant(), decimal), QStringLiteral("\u2014 (empty)"));
    EXPECT_EQ(FieldEditorModel::previewDescription(FieldCodec::nullObject(), decimal), QStringLiteral("\u2014 (empty)"));
    EXPECT_EQ(FieldEditorModel::previewDescription(std::numeric_limits<double>::quiet_NaN(), decimal),
              QStringLiteral("not a number \u2014 it will be left empty"));
    EXPECT_EQ(FieldEditorModel::previewDescription(3.14159, decimal), QStringLiteral("3.14"));
    // A whole-number field rounds, so 3.7 becomes 4 and is not cut to 3.
    EXPECT_EQ(FieldEditorModel::previewDescription(3.7, whole), QStringLiteral("4"));
    EXPECT_EQ(FieldEditorModel::previewDescription(QVariant::fromValue<qint64>(5), whole), QStringLiteral("5"));
    // Text that is no number is shown as it came, even for a whole-number field.
    EXPECT_EQ(FieldEditorModel::previewDescription(QStringLiteral("Ann!"), whole), QStringLiteral("Ann!"));
}

// Runs a real aggregate on saved records: Ann has orders of 10 and 2.5, which make 12.50, and Bob
// has none.
TEST(FieldEditorModel, ASumOverRelatedRecordsPreviewsOnADevelopmentRecord)
{
    UsEnglishLocale english;
    ShopWithOrders shop;
    ProjectWorkspace &workspace = *shop.workspace;
    const Table orders = *workspace.schema().table(QStringLiteral("Orders"));
    workspace.updateTable(orders.id, [](Table &table) {
        Field amount;
        amount.id = QStringLiteral("f.amount");
        amount.name = QStringLiteral("amount");
        amount.type = FieldType::decimal;
        table.fields.append(amount);
    });
    workspace.updateTable(QStringLiteral("t.customers"), [](Table &table) {
        Field total;
        total.id = QStringLiteral("f.total");
        total.name = QStringLiteral("total");
        total.type = FieldType::decimal;
        table.fields.append(total);
    });
    // Saved before the session is asked for, as the records below store values in the new "amount"
    // field.
    workspace.save();
    ASSERT_FALSE(workspace.lastError());
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    ASSERT_TRUE(session);
    // The key's name is read from the relationship, so the test does not depend on how such fields
    // are named.
    const QString foreignKey = *workspace.schema().relationships.first().foreignKeyField;
    for (const auto &[name, amounts] : QList<std::pair<QString, QList<double>>>{{"Ann", {10, 2.5}}, {"Bob", {}}}) {
        const RecordPointer customer = session->create(QStringLiteral("Customers"));
        customer->setStoredValue(SQLiteValue::text(name), QStringLiteral("name"));
        // The customer is saved before the orders that point to it through the foreign key.
        session->save(customer);
        for (double amount : amounts) {
            const RecordPointer order = session->create(QStringLiteral("Orders"));
            order->setStoredValue(SQLiteValue::real(amount), QStringLiteral("amount"));
            order->setStoredValue(UUIDStorage::value(customer->id()), foreignKey);
            session->save(order);
        }
    }

    FieldEditorModel editor(workspace, QStringLiteral("t.customers"), QStringLiteral("f.total"), false, [] {});
    editor.open();
    ASSERT_EQ(editor.samples().size(), 2);
    EXPECT_EQ(editor.relationshipChoices(), QStringList{"orders"});
    // The foreign key is not offered as a field to sum.
    EXPECT_EQ(editor.relatedFieldChoices(), (QStringList{"amount", "note"}));
    workspace.setConsole({});
    // Nothing else has been chosen, yet a complete sum is written: the editor has already settled
    // on "orders" and "amount", and sum is the function an Aggregate starts with.
    editor.setKind(EditKind::aggregate);
    FieldComputation::Aggregate sum;
    sum.relationship = QStringLiteral("orders");
    sum.field = QStringLiteral("amount");
    EXPECT_EQ(editor.currentField()->computation, FieldComputation::makeAggregate(sum));

    // The samples come in the session's order; whichever is Ann's shows 12.50.
    QStringList lines;
    // Reads every sample's line before stepping on; the counter shown to the user starts at 1.
    for (qsizetype i = 0; i < editor.samples().size(); ++i) {
        lines.append(editor.previewLine());
        EXPECT_EQ(editor.sampleCounterText(), QString::number(i + 1) + QStringLiteral(" of 2"));
        editor.showNextSample();
    }
    // Bob has no orders; what a sum over none gives is the runtime's to say.
    EXPECT_TRUE(lines.contains(QStringLiteral("total = 12.50"))) << lines.join(QStringLiteral(" | ")).toStdString();
}

// The preview follows the typed draft after a pause, and a formula that never ends must give
// control back with a message.
TEST(FieldEditorModel, AnEndlessFormulaIsStoppedWithinTheLimitAndSaysSo)
{
    ShopWithOrders shop;
    ProjectWorkspace &workspace = *shop.workspace;
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    ASSERT_TRUE(session);
    const RecordPointer customer = session->create(QStringLiteral("Customers"));
    customer->setStoredValue(SQLiteValue::text(QStringLiteral("Ann")), QStringLiteral("name"));
    session->save(customer);
    // Added but not saved, so the running session knows nothing of "shout"; the preview has to
    // cope with that.
    workspace.updateTable(QStringLiteral("t.customers"), [](Table &table) {
        Field shout;
        shout.id = QStringLiteral("f.shout");
        shout.name = QStringLiteral("shout");
        table.fields.append(shout);
    });

    FieldEditorModel editor(workspace, QStringLiteral("t.customers"), QStringLiteral("f.shout"), false, [] {});
    editor.open();
    editor.setKind(EditKind::expression);
    // Typing changes nothing at once; the preview follows the pause.
    editor.setExpression(QStringLiteral("name + \"!\""));
    EXPECT_TRUE(editor.isPreviewPending());
    waitForFieldPreview(editor);
    EXPECT_EQ(editor.previewLine(), QStringLiteral("shout = Ann!"));
    // The preview worked on the draft; the field itself gets a formula only when it is applied.
    EXPECT_FALSE(editor.currentField()->computation);

    // The saved data model has no computed field yet, so the preview has an engine of its own.
    EXPECT_FALSE(workspace.editingRuntime()->session().computedFields());
    QElapsedTimer clock;
    clock.start();
    // The loop is wrapped in a function that is called on the spot, because a formula has to be an
    // expression and a bare while is a statement.
    editor.setExpression(QStringLiteral("(() => { while (true) {} })()"));
    waitForFieldPreview(editor);
    // Processor time is limited; on a busy machine the wall clock runs somewhat longer.
    EXPECT_LT(clock.elapsed(), qint64(FieldEditorModel::previewPauseMilliseconds + 4000 * FieldEditorModel::previewTimeLimitSeconds));
    ASSERT_TRUE(editor.previewProblem());
    EXPECT_TRUE(editor.previewProblem()->contains(QStringLiteral("time limit"))) << editor.previewProblem()->toStdString();
    // The problem takes the place of the value, so no result of the earlier formula is left
    // standing.
    EXPECT_EQ(editor.previewLine(), *editor.previewProblem());
}

// An empty strip has two reasons with different texts: no records at all, or records without a
// value in this column.
TEST(FieldEditorModel, TheStripSaysWhyItHasNoValues)
{
    ShopWithOrders shop;
    FieldEditorModel editor(*shop.workspace, QStringLiteral("t.customers"), QStringLiteral("f.name"), false, [] {});
    editor.open();
    EXPECT_TRUE(editor.columnValues().isEmpty());
    EXPECT_EQ(editor.columnEmptyText(), QStringLiteral("No records yet \u2014 add one in Data and the values appear here."));
    EXPECT_EQ(editor.previewLine(),
              QStringLiteral("No records in this table yet \u2014 add one in Data to see the formula work."));
    EXPECT_TRUE(editor.hasDatabase());

    // Eight records without a name: enough to have samples, and more than the strip shows once
    // they are filled.
    const std::shared_ptr<DatabaseSession> session = shop.workspace->ensureSession();
    QList<RecordPointer> customers;
    for (int i = 0; i < 8; ++i) {
        customers.append(session->create(QStringLiteral("Customers")));
        session->save(customers.last());
    }
    // The editor does not follow the session's saves here; importFinished() makes it read the
    // records again.
    editor.importFinished();
    EXPECT_EQ(editor.samples().size(), 8);
    EXPECT_TRUE(editor.columnValues().isEmpty());
    EXPECT_EQ(editor.columnEmptyText(), QStringLiteral("Every row is empty in this column."));

    for (const RecordPointer &customer : customers) {
        customer->setStoredValue(SQLiteValue::text(QStringLiteral("Ann")), QStringLiteral("name"));
        session->save(customer);
    }
    editor.importFinished();
    // The first six samples at most.
    EXPECT_EQ(editor.columnValues(), QStringList(6, QStringLiteral("Ann")));
}

// Unlike a name, a note goes into the schema with each change and keeps its blanks.
TEST(FieldEditorModel, ANoteIsStoredAsTypedInOneStepAndAnEmptyOneIsNone)
{
    ModelDesign design(schemaOf({designTable(QStringLiteral("Items"), {QStringLiteral("name")})}));
    const auto editor = design.editor(QStringLiteral("Items"), QStringLiteral("name"));
    // Stands for typing letter by letter, with each state passed on as a whole.
    for (const QString &typed : {QStringLiteral(" w"), QStringLiteral(" wh"), QStringLiteral(" who ")})
        editor->setNote(typed);
    EXPECT_EQ(editor->currentField()->note, QStringLiteral(" who "));
    // An empty text clears the optional note instead of storing "". This too folds into the one
    // step.
    editor->setNote(QString());
    EXPECT_FALSE(editor->currentField()->note);
    EXPECT_EQ(design.undoLabels(), QStringList{"Note"});
}
