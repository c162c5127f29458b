/*
 * Drives the find editor's model without a window: the tests open it on a table of a running
 * application, act on it as a user would and check its search, its preview and what it hands over.
 * Both of the editor's callbacks write into fields of the fixture, so the outcome can be read once
 * the editor has acted. Names are saved through the runtime's search store, and a fake dialog,
 * told its answer beforehand, replies to the question about replacing. The last two tests need no
 * application and check the functions that adapt rules and blocks to a field's type.
 */
#include "Data/Presets/SearchStore.h"
#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Searches/SearchRuleEditing.h"
#include "ListFixture.h"

namespace brevastol::test {

namespace {

using SearchRuleEditing::ValueEditor;
using ValueKind = SavedSearch::Value::Kind;

// Shortens the tables below. Where the value does not matter, a caller passes {}.
SavedSearch::Rule rule(const QString &path, QueryOperator comparison, SavedSearch::Value value)
{
    return SavedSearch::Rule(path, comparison, std::move(value));
}

} // namespace

class SearchEditorModelTest : public ListTest {
protected:
    // Provides one search that came with the application, set before start(). The naming test
    // relies on it: such a search can be duplicated, but neither overwritten nor removed.
    void SetUp() override
    {
        shippedSearches.insert(QStringLiteral("Shipped"),
                               SavedSearch(QStringLiteral("Shipped"), QStringLiteral("Item"), {SavedSearch::Block()}));
        start();
    }

    // Opens a new editor on each call; without a starting search it begins on the default rule.
    // The callbacks hold this fixture, and all editors of a test write to the same three fields.
    std::unique_ptr<SearchEditorModel> editor(const std::optional<SavedSearch> &starting = std::nullopt,
                                              const QString &table = QStringLiteral("Item"))
    {
        return std::make_unique<SearchEditorModel>(
            *runtime, table, starting,
            [this](const SavedSearch &search, const QList<RecordPointer> &records) {
                // Set only when a search is accepted, so a nullopt here afterwards means that the
                // editor never finished.
                finishedWith = search;
                handed = records;
            },
            [this] { ++dismissals; });
    }

    // An unnamed search for numbers below the limit. bulkItems() numbers its items from 0, so the
    // limit is also the number of hits, as long as there are that many items.
    SavedSearch numberBelow(qint64 limit) const
    {
        return SavedSearch(QString(), QStringLiteral("Item"),
                           {SavedSearch::Block({rule(QStringLiteral("number"), QueryOperator::lessThan,
                                                     SavedSearch::Value::number(double(limit)))})});
    }

    std::optional<SavedSearch> finishedWith;
    QList<RecordPointer> handed;
    // A count rather than a flag, so that closing twice would be noticed.
    int dismissals = 0;
};

TEST_F(SearchEditorModelTest, StartsOnAContainsRuleOnTheFirstTypeableField)
{
    const auto onItems = editor();
    ASSERT_EQ(onItems->search().blocks.size(), 1);
    // The rule starts with an empty text and is therefore unfinished: it narrows nothing until
    // something is typed.
    EXPECT_EQ(onItems->search().blocks.first().rules,
              QList<SavedSearch::Rule>{rule(QStringLiteral("name"), QueryOperator::contains, SavedSearch::Value::text(QString()))});
    EXPECT_EQ(onItems->title(), QStringLiteral("Find in Item"));
    EXPECT_FALSE(onItems->chosenSaved());
    EXPECT_EQ(onItems->previewReloads(), 1) << "counted once when opened";

    // A table that the data model does not have: one block without rules, nothing offered.
    const auto missing = editor(std::nullopt, QStringLiteral("Nowhere"));
    EXPECT_TRUE(missing->search().blocks.first().rules.isEmpty());
    EXPECT_TRUE(missing->paths().isEmpty());
    EXPECT_TRUE(missing->previewColumns().isEmpty());
    EXPECT_FALSE(missing->hasFullTextIndex());
    EXPECT_FALSE(missing->isPrimaryEnabled());

    // A given search is taken over as it is, without the default rule being added.
    const SavedSearch given = numberBelow(3);
    EXPECT_EQ(editor(given)->search(), given);
}

TEST_F(SearchEditorModelTest, OffersTheTablesFieldsThenThoseOfRelatedTables)
{
    const auto onItems = editor();
    EXPECT_EQ(onItems->paths(),
              (QStringList{QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("price"),
                           QStringLiteral("weight"), QStringLiteral("done"), QStringLiteral("placed"),
                           QStringLiteral("day"), QStringLiteral("position"), QStringLiteral("code"),
                           QStringLiteral("picture"), QStringLiteral("owner.name"), QStringLiteral("tags.label")}));
    // A dotted path leads to the field of the related table, whose own name has no prefix. An
    // unknown path gives no field at all.
    EXPECT_EQ(onItems->field(QStringLiteral("owner.name"))->name, QStringLiteral("name"));
    EXPECT_FALSE(onItems->field(QStringLiteral("gone")));
    QStringList columns;
    for (const ListColumn &column : onItems->previewColumns()) {
        columns.append(column.path);
        EXPECT_EQ(column.width, 130);
        EXPECT_FALSE(column.isEditable);
    }
    // The preview takes the first six paths in the order above and stops before "day", so related
    // fields do not appear in it.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("price"),
                                    QStringLiteral("weight"), QStringLiteral("done"), QStringLiteral("placed")}));
}

TEST_F(SearchEditorModelTest, PreviewHeightFollowsTheCount)
{
    bulkItems(12);
    // The heights follow 38 plus 22 for each row, up to eight rows: one hit gives 60, five give
    // 148, eight give 214, and nine or twelve stay at 214. No hits has a height of its own, 74,
    // which is more than a single row takes.
    const struct {
        qint64 below;
        double height;
    } cases[] = {{0, 74}, {1, 60}, {5, 148}, {8, 214}, {9, 214}, {12, 214}};
    for (const auto &each : cases) {
        const auto finding = editor(numberBelow(each.below));
        EXPECT_EQ(finding->matching(), each.below);
        // The total counts the whole table, whatever the search finds.
        EXPECT_EQ(finding->total(), 12);
        EXPECT_EQ(finding->previewHeight(), each.height) << each.below;
        EXPECT_EQ(finding->isPrimaryEnabled(), each.below >= 1);
    }
}

TEST_F(SearchEditorModelTest, EveryChangeCountsAgain)
{
    bulkItems(3);
    const auto finding = editor();
    // Opening the editor already counted once, so the test compares with this number instead of
    // with zero.
    const qint64 before = finding->previewReloads();
    // Each keystroke reloads the preview at once; four texts in a row are not gathered into one
    // reload.
    for (const QString &typed : {QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("mol"), QStringLiteral("moll")})
        finding->setSearchText(typed);
    EXPECT_EQ(finding->previewReloads(), before + 4);
    finding->setSearchText(QString());
    // An emptied search field is kept as no text at all, not as an empty one.
    EXPECT_FALSE(finding->search().searchText);

    finding->addBlock();
    EXPECT_EQ(finding->search().blocks.size(), 2);
    finding->removeBlock(7);
    finding->removeBlock(-1);
    EXPECT_EQ(finding->search().blocks.size(), 2) << "an index outside the blocks changes nothing";
    finding->removeBlock(0);
    EXPECT_EQ(finding->search().blocks.size(), 1);
    // Four for typing, one for clearing the text, one for the added block and one for the removed
    // block. The two calls with an index outside the blocks add nothing.
    EXPECT_EQ(finding->previewReloads(), before + 7);
}

TEST_F(SearchEditorModelTest, ShowTheseHandsOverEveryRecordFoundNotOnlyThePreviews)
{
    bulkItems(250);
    // 240 of 250 items match, more than the 200 the preview loads, so handing over the preview's
    // records would come out 40 short.
    const auto finding = editor(numberBelow(240));
    EXPECT_EQ(finding->previewQuery().limit, 200);
    finding->showThese();
    EXPECT_EQ(handed.size(), 240);
    // Accepting hands over the result and also closes the editor, exactly once.
    EXPECT_EQ(dismissals, 1);
    ASSERT_TRUE(finishedWith);
    EXPECT_EQ(*finishedWith, numberBelow(240));
}

// A query the database refuses is no empty result: the reason shows and the editor stays.
TEST_F(SearchEditorModelTest, ARefusedQueryShowsItsReasonAndKeepsTheEditorOpen)
{
    item(QStringLiteral("Tea"), 1);
    SavedSearch broken = numberBelow(3);
    // The rule now names a field the table does not have, so the database refuses the query.
    broken.blocks.first().rules.first().path = QStringLiteral("vanished");
    const auto finding = editor(broken);
    // Neither count has a value, which differs from zero. The height, though, is the same 74 as
    // for an empty result.
    EXPECT_FALSE(finding->matching());
    EXPECT_FALSE(finding->total());
    EXPECT_FALSE(finding->isPrimaryEnabled());
    EXPECT_EQ(finding->previewHeight(), 74);

    // Called although the button is disabled: the query fails again, its reason is kept as the
    // problem, and neither callback runs.
    finding->showThese();
    ASSERT_TRUE(finding->problem());
    EXPECT_FALSE(finding->problem()->isEmpty());
    EXPECT_FALSE(finishedWith);
    EXPECT_EQ(dismissals, 0);
    finding->dismissProblem();
    EXPECT_FALSE(finding->problem());
}

TEST_F(SearchEditorModelTest, NamingSavingRemovingAndDuplicating)
{
    const auto finding = editor();
    // The one saved search is the shipped one from SetUp().
    EXPECT_EQ(finding->subtitle(), QStringLiteral("1 saved · conditions, an order, and a name to find it under next time."));
    finding->beginNaming();
    EXPECT_TRUE(finding->isNaming());
    // An unnamed search proposes a name made from its table.
    EXPECT_EQ(finding->newName(), QStringLiteral("Item search"));

    finding->setNewName(QStringLiteral("Shipped"));
    EXPECT_TRUE(finding->shippedNameWarning());
    EXPECT_FALSE(finding->canSaveNewName());
    // A name of nothing but blanks counts as empty.
    finding->setNewName(QStringLiteral(" \t "));
    EXPECT_FALSE(finding->canSaveNewName());
    // A blank in front hides the shipped name from the sheet; the store still refuses it.
    finding->setNewName(QStringLiteral(" Shipped"));
    EXPECT_TRUE(finding->canSaveNewName());
    // The store sees the name without its blank, recognises the shipped search and refuses. Naming
    // stays open, so another name can be tried.
    finding->saveUnderName();
    EXPECT_EQ(finding->problem(),
              QStringLiteral("“Shipped” came with the application and cannot be changed. Duplicate it and change the copy."));
    EXPECT_TRUE(finding->isNaming());
    finding->dismissProblem();

    finding->setNewName(QStringLiteral("  Mine  "));
    finding->saveUnderName();
    EXPECT_FALSE(finding->isNaming());
    // Saved without the blanks around it, and the saved search becomes the chosen one.
    EXPECT_EQ(finding->chosenSaved(), QStringLiteral("Mine"));
    EXPECT_EQ(finding->search().name, QStringLiteral("Mine"));
    EXPECT_TRUE(runtime->searches().search(QStringLiteral("Mine")));
    EXPECT_TRUE(finding->canRemoveChosen());
    finding->beginNaming();
    EXPECT_EQ(finding->newName(), QStringLiteral("Mine")) << "a named search proposes its own name";
    finding->cancelNaming();

    finding->chooseSaved(QStringLiteral("Shipped"));
    EXPECT_FALSE(finding->canRemoveChosen());
    // The copy gets the original's name with a number, is saved and becomes the chosen search.
    finding->duplicateChosen();
    EXPECT_EQ(finding->chosenSaved(), QStringLiteral("Shipped 2"));
    EXPECT_EQ(finding->search().name, QStringLiteral("Shipped 2"));

    // A copy to compare with: removing deletes the search from the store and clears the choice,
    // but what is being edited must stay the same.
    const SavedSearch working = finding->search();
    finding->removeChosen();
    EXPECT_FALSE(finding->chosenSaved());
    EXPECT_EQ(finding->search(), working) << "the editor keeps the search";
    EXPECT_FALSE(runtime->searches().search(QStringLiteral("Shipped 2")));
}

// Saving over another table's search, or one whose name gives the same file, asks first.
TEST_F(SearchEditorModelTest, SavingOverAnotherItemsFileAsksFirst)
{
    // Takes the name for another table, so saving an Item search under it would replace a search
    // this editor does not show.
    runtime->searches().save(SavedSearch(QStringLiteral("Recent"), QStringLiteral("Owner"), {SavedSearch::Block()}));
    const auto finding = editor(numberBelow(2));

    // The answer has to be set before saving, because the question is asked during
    // saveUnderName(). Button 1 cancels and button 0 replaces.
    fakes.dialogs->answerWithButton(1);
    finding->beginNaming();
    finding->setNewName(QStringLiteral("Recent"));
    finding->saveUnderName();
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(fakes.dialogs->requests.first().message, QStringLiteral("Replace “Recent”?"));
    EXPECT_EQ(runtime->searches().search(QStringLiteral("Recent"))->table, QStringLiteral("Owner"));
    EXPECT_TRUE(finding->isNaming()) << "cancelled: the sheet stays";

    fakes.dialogs->answerWithButton(0);
    // Naming is still open with the name typed before, so saving can simply be repeated.
    finding->saveUnderName();
    EXPECT_EQ(runtime->searches().search(QStringLiteral("Recent"))->table, QStringLiteral("Item"));
    EXPECT_FALSE(finding->isNaming());

    // Saving again under its own name replaces it without a question.
    finding->beginNaming();
    finding->saveUnderName();
    // The two are the cancelled and the confirmed question; the third save asked nothing.
    EXPECT_EQ(fakes.dialogs->requests.size(), 2);
}

TEST(SearchRuleEditing, ComparisonsValuesAndEditorsByFieldType)
{
    const auto field = [](FieldType type) { return std::optional(makeField(QStringLiteral("f"), type)); };
    // For each field type: how many comparisons are offered, which comes first, and the kind of
    // value and editor a new rule gets. Time is compared like a number or date but edited as text,
    // and a missing field is treated like a text field.
    const struct {
        std::optional<Field> field;
        qsizetype comparisons;
        QueryOperator first;
        ValueKind defaultKind;
        ValueEditor editor;
    } cases[] = {
        {field(FieldType::integer), 8, QueryOperator::equals, ValueKind::number, ValueEditor::number},
        {field(FieldType::amount), 8, QueryOperator::equals, ValueKind::number, ValueEditor::number},
        {field(FieldType::date), 8, QueryOperator::equals, ValueKind::date, ValueEditor::date},
        {field(FieldType::timestamp), 8, QueryOperator::equals, ValueKind::date, ValueEditor::date},
        {field(FieldType::time), 8, QueryOperator::equals, ValueKind::text, ValueEditor::text},
        {field(FieldType::boolean), 2, QueryOperator::equals, ValueKind::boolean, ValueEditor::boolean},
        {field(FieldType::text), 8, QueryOperator::matches, ValueKind::text, ValueEditor::text},
        {field(FieldType::image), 8, QueryOperator::matches, ValueKind::text, ValueEditor::text},
        {std::nullopt, 8, QueryOperator::matches, ValueKind::text, ValueEditor::text},
    };
    for (const auto &each : cases) {
        const QList<QueryOperator> offered = SearchRuleEditing::comparisons(each.field);
        EXPECT_EQ(offered.size(), each.comparisons);
        EXPECT_EQ(offered.first(), each.first);
        EXPECT_EQ(SearchRuleEditing::defaultValue(each.field).kind, each.defaultKind);
        EXPECT_EQ(SearchRuleEditing::valueEditor(rule(QStringLiteral("f"), QueryOperator::equals, {}), each.field),
                  each.editor);
        // A test for emptiness needs no value, so no editor is shown, whatever the type.
        EXPECT_EQ(SearchRuleEditing::valueEditor(rule(QStringLiteral("f"), QueryOperator::isEmpty, {}), each.field),
                  ValueEditor::none);
    }
    EXPECT_EQ(SearchRuleEditing::word(QueryOperator::greaterThanOrEqual), QStringLiteral("at least"));
    // The word shown for this comparison is "is", not the operator's name.
    EXPECT_EQ(SearchRuleEditing::word(QueryOperator::matches), QStringLiteral("is"));
}

TEST(SearchRuleEditing, EditsOfRulesAndBlocks)
{
    // Two types whose empty values differ, 0 and an empty text, so the checks below can tell which
    // one a change has put in.
    const std::optional<Field> number = makeField(QStringLiteral("n"), FieldType::integer);
    const std::optional<Field> text = makeField(QStringLiteral("t"));
    const SavedSearch::Rule typed = rule(QStringLiteral("t"), QueryOperator::contains, SavedSearch::Value::text(QStringLiteral("abc")));

    // A new field clears the value, even to a field of the same type; the comparison stays.
    SavedSearch::Rule changed = SearchRuleEditing::choosingField(typed, QStringLiteral("n"), number);
    EXPECT_EQ(changed.comparison, QueryOperator::contains);
    EXPECT_EQ(changed.value, SavedSearch::Value::number(0));
    EXPECT_EQ(SearchRuleEditing::choosingField(typed, QStringLiteral("u"), text).value, SavedSearch::Value::text(QString()));
    // The rule is altered, not replaced: its id survives the change of field.
    EXPECT_EQ(changed.id, typed.id);

    // Switching to a comparison without a value drops the value; switching back starts from the
    // type's default, here 0.
    changed = SearchRuleEditing::choosingComparison(changed, QueryOperator::isEmpty, number);
    EXPECT_EQ(changed.value.kind, ValueKind::none);
    changed = SearchRuleEditing::choosingComparison(changed, QueryOperator::greaterThanOrEqual, number);
    EXPECT_EQ(changed.value, SavedSearch::Value::number(0));
    EXPECT_EQ(SearchRuleEditing::choosingComparison(typed, QueryOperator::equals, text).value, typed.value)
        << "a value is kept when the comparison still needs one";

    SavedSearch::Block block({typed});
    // The new rule takes the first path offered. Only paths are passed, not field types, so its
    // value is an empty text even though "n" is a number field.
    block = SearchRuleEditing::addingCondition(block, {QStringLiteral("n"), QStringLiteral("t")});
    ASSERT_EQ(block.rules.size(), 2);
    EXPECT_EQ(block.rules.at(1), rule(QStringLiteral("n"), QueryOperator::equals, SavedSearch::Value::text(QString())));
    // With no paths on offer a rule is still added, with an empty path.
    EXPECT_EQ(SearchRuleEditing::addingCondition(SavedSearch::Block(), {}).rules.first().path, QString());
    // An index outside the rules leaves the block as it was. The functions answer a changed block
    // and leave the one given alone, which is why the next lines assign the result.
    EXPECT_EQ(SearchRuleEditing::removingRule(block, 5).rules.size(), 2);
    block = SearchRuleEditing::removingRule(block, 0);
    block = SearchRuleEditing::removingRule(block, 0);
    EXPECT_TRUE(block.rules.isEmpty()) << "a block may end up without rules";
}

} // namespace brevastol::test
