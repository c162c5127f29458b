// The related-record field without widgets: the rules that need no data (faces by
// count, labels, the note on further matches, the search queries), then the field's
// object over a real session: its face, its menu, the search on each keystroke with the
// dropdown's highlight, focus, choosing, creating and opening the related record, and
// the record picker sheet's rows, count, selection and columns.

#include "RecordFieldFixture.h"

#include "Forms/FormWindows/FormEventDelivery.h"
#include "FormModel/Lists/RecordPicker.h"
#include "Forms/RecordField/RecordFieldController.h"
#include "Forms/RecordField/RecordPickerSheetModel.h"
#include "Forms/FormWindows/ValueBindings.h"
#include "SQLite/SQLiteValue.h"

namespace brevastol::test {
namespace {

// MARK: Rules without data

struct StyleCase {
    // No value means that no face is configured. The cases at 50 and 51 expect the same outcome
    // for that as for automatic.
    std::optional<RecordPickerStyle> configured;
    qint64 count;
    // Without a value the built-in limit applies. The cases at 50 and 51 put it at 50, with 50
    // itself still a menu.
    std::optional<qint64> menuLimit;
    RecordPickerStyle expected;
};

// A configured menu, list or search wins whatever the count: menu stays menu at 5000 candidates
// against a limit of 3. Only automatic, or no setting, compares the count with the limit, and a
// count equal to the limit still gives the menu.
TEST(RecordPicker, AutomaticRuleChoosesTheFaceByCount)
{
    const auto automatic = std::optional<RecordPickerStyle>(RecordPickerStyle::automatic);
    // A limit of 0 still gives a menu for one candidate and a search for two, so it acts like a
    // limit of 1. The cases with -4 agree with that at counts 0 and 2.
    const QList<StyleCase> cases{
        {std::nullopt, 0, std::nullopt, RecordPickerStyle::menu},
        {std::nullopt, 50, std::nullopt, RecordPickerStyle::menu},
        {std::nullopt, 51, std::nullopt, RecordPickerStyle::search},
        {automatic, 51, std::nullopt, RecordPickerStyle::search},
        {automatic, 50, std::nullopt, RecordPickerStyle::menu},
        {std::nullopt, 1, 0, RecordPickerStyle::menu},
        {std::nullopt, 2, 0, RecordPickerStyle::search},
        {std::nullopt, 0, -4, RecordPickerStyle::menu},
        {std::nullopt, 2, -4, RecordPickerStyle::search},
        {std::nullopt, 10, 10, RecordPickerStyle::menu},
        {std::nullopt, 11, 10, RecordPickerStyle::search},
        {RecordPickerStyle::list, 0, std::nullopt, RecordPickerStyle::list},
        {RecordPickerStyle::list, 5000, std::nullopt, RecordPickerStyle::list},
        {RecordPickerStyle::menu, 5000, 3, RecordPickerStyle::menu},
        {RecordPickerStyle::search, 0, std::nullopt, RecordPickerStyle::search},
    };
    for (const StyleCase &c : cases) {
        // In a failure message 999 stands for a case without a limit; no case uses it as a real
        // one.
        EXPECT_EQ(RecordPicker::resolvedStyle(c.configured, c.count, c.menuLimit), c.expected)
            << "count " << c.count << ", limit " << c.menuLimit.value_or(999);
    }
}

// The first argument is the number of matches, the second the number of rows shown. The text names
// the difference, 20 - 8 = 12, and there is no text at all when nothing is left out.
TEST(RecordPicker, OverflowTextCountsWhatTheDropdownLeavesOut)
{
    EXPECT_EQ(RecordPicker::overflowText(8, 8), std::nullopt);
    // Fewer matches than rows must give no text either, not a count of -5.
    EXPECT_EQ(RecordPicker::overflowText(3, 8), std::nullopt);
    EXPECT_EQ(RecordPicker::overflowText(20, 8), QStringLiteral("… and 12 more — keep typing, or open the list"));
    EXPECT_EQ(RecordPicker::overflowText(9, 8), QStringLiteral("… and 1 more — keep typing, or open the list"));
}

// The choice runs in steps: a required text field, then the first text field in table order, then
// the id. Fields that belong to a relationship are passed over throughout.
TEST(RecordPicker, LabelFieldPrefersARequiredTextField)
{
    Table plain = table(QStringLiteral("T"), {QStringLiteral("count"), QStringLiteral("code"), QStringLiteral("name")});
    // As an integer, count drops out although it comes first, which leaves code as the first
    // candidate.
    plain.fields[0].type = FieldType::integer;
    EXPECT_EQ(RecordPicker::labelField(plain), QStringLiteral("code"));
    // Being required outranks position: name stands behind code and is now picked all the same.
    plain.fields[2].required = true;
    EXPECT_EQ(RecordPicker::labelField(plain), QStringLiteral("name"));
    // A foreign key is no label.
    Table keyed = table(QStringLiteral("T"), {QStringLiteral("owner"), QStringLiteral("count")});
    // The owner field is ruled out by its relationship and count by its type, so only the fallback
    // to the id remains.
    keyed.fields[0].managedByRelationship = QStringLiteral("owners");
    keyed.fields[1].type = FieldType::integer;
    EXPECT_EQ(RecordPicker::labelField(keyed), QStringLiteral("id"));
}

// The query has two shapes. A table without a search index gets begins-with conditions on label
// and detail; a table with one gets the text handed to the index and no conditions. Both are
// ordered by the label.
TEST(RecordPicker, SearchQueriesCompareLabelAndDetailOrUseTheIndex)
{
    const QString detail = QStringLiteral("city");
    // Blanks around the text go; a text of blanks finds everything, by label.
    const Query all = RecordPicker::searchQuery(QStringLiteral("Customer"), false, QStringLiteral("name"), detail,
                                                QStringLiteral(" \t "), 8);
    // The text of space, tab, space trims to nothing, so no condition is built. Order and limit
    // stay, which is what lets an empty field list its first rows.
    EXPECT_EQ(all, Query(QStringLiteral("Customer"), {}, {QueryOrder(QStringLiteral("name"))}, 8));

    const Query typed = RecordPicker::searchQuery(QStringLiteral("Customer"), false, QStringLiteral("name"), detail,
                                                  QStringLiteral("  Ber "), 8);
    // The trimmed text is compared with both fields, and one match is enough. The detail widens
    // what is found but takes no part in the order.
    const QueryCondition either = QueryCondition::any(
        {QueryCondition::comparison(QStringLiteral("name"), QueryOperator::beginsWith, QVariant(QStringLiteral("Ber"))),
         QueryCondition::comparison(QStringLiteral("city"), QueryOperator::beginsWith, QVariant(QStringLiteral("Ber")))});
    EXPECT_EQ(typed, Query(QStringLiteral("Customer"), {either}, {QueryOrder(QStringLiteral("name"))}, 8));

    // An empty detail field is no detail; a line break is part of the text.
    const Query labelOnly = RecordPicker::searchQuery(QStringLiteral("Customer"), false, QStringLiteral("name"),
                                                      QString(), QStringLiteral("a\n"), std::nullopt);
    // Even a single comparison sits inside an any condition, hence one condition outside and one
    // within. Both sizes are asserted first because the next check indexes into the lists.
    ASSERT_EQ(labelOnly.conditions.size(), 1);
    ASSERT_EQ(labelOnly.conditions[0].conditions.size(), 1);
    EXPECT_EQ(labelOnly.conditions[0].conditions[0].value->value, QVariant(QStringLiteral("a\n")));

    const Query indexed = RecordPicker::searchQuery(QStringLiteral("Product"), true, QStringLiteral("title"), detail,
                                                    QStringLiteral("blue "), 8);
    // The detail field was passed here too, yet it leaves no trace in the query: with the index in
    // use, neither field is compared directly.
    EXPECT_TRUE(indexed.conditions.isEmpty());
    EXPECT_EQ(indexed.searchText, QStringLiteral("blue"));
    EXPECT_EQ(indexed.orders, QList<QueryOrder>{QueryOrder(QStringLiteral("title"))});

    const Query counting = RecordPicker::countQuery(QStringLiteral("Customer"), false, QStringLiteral("name"), detail,
                                                    QStringLiteral("Ber"));
    // The count carries the same condition as the search but no order and no limit, so it covers
    // all matches and not just the eight rows of the dropdown.
    EXPECT_EQ(counting, Query(QStringLiteral("Customer"), {either}));
}

// MARK: The field over a session

// The field's object with the bindings it writes through; its focus events go the way
// the object view sends them.
struct FieldUnderTest {
    // The callback captures this, so the object must stay at the address where it was built.
    // field() therefore has to return a pointer to it and not a copy.
    FieldUnderTest(ApplicationRuntime &runtime, FormInstance &form, const FormObject &object, bool dispatchesEvents)
        : bindings(runtime, form, object, dispatchesEvents),
          controller(runtime, form, object, bindings, dispatchesEvents,
                     [this](FormEvent event) { bindings.dispatch(event); })
    {
    }
    // Dereferences the result unchecked, so it suits only setups in which a table is found. The
    // test without a binding asks targetTable() directly.
    Table table() const { return *controller.targetTable(); }
    QStringList labels() const
    {
        // Reads the name field whatever the controller's label path is, and a record without such
        // a text gives an empty entry. It suits Customer; the Product test collects titles itself.
        QStringList result;
        for (const RecordPointer &record : controller.results())
            result.append(record->storedValue(QStringLiteral("name")).textValue().value_or(QString()));
        return result;
    }

    // Must stay declared before the controller. Members are built in declaration order, and the
    // controller's constructor is given a reference to the bindings.
    ValueBindings bindings;
    RecordFieldController controller;
};

// Each test calls start() first, with an optional change to the field's settings, and then opens
// the invoice through field(). Records may be added before or after that, since the searches run
// against the live session.
class RecordFieldControllerTest : public RecordFieldTest {
protected:
    FormInstance &openInvoice()
    {
        // Work queued by opening the form is run and its events are cleared from the log, so that
        // a later log() shows only what the field itself caused.
        runtime->openForm(QStringLiteral("Invoices"), invoice);
        fakes.mainLoop->runPending();
        clearLog();
        return *runtime->openForms().last();
    }
    // Every call opens the invoice form anew. Passing false builds the inert variant, whose
    // bindings and controller send no events.
    std::unique_ptr<FieldUnderTest> field(bool dispatchesEvents = true)
    {
        return std::make_unique<FieldUnderTest>(*runtime, openInvoice(), fieldObject(), dispatchesEvents);
    }
    // Sets the whole text of the field, not one added character: typing "b" and then "bER"
    // searches for "bER".
    void type(FieldUnderTest &field, const QString &text) { field.controller.setSearchText(text, field.table()); }
};

// The table named in the settings goes first and the relationship behind the binding second.
// Several controllers are built over one form instance here, as only the settings differ.
TEST_F(RecordFieldControllerTest, TargetTableComesFromTheSettingOrTheRelationship)
{
    start();
    auto f = field();
    EXPECT_EQ(f->controller.targetTable()->name, QStringLiteral("Customer"));

    FormObject chosen = fieldObject();
    chosen.settings.choicesFromTable = QStringLiteral("Product");
    // An empty focus callback is enough for these short-lived controllers, because nothing moves
    // the focus while they exist.
    EXPECT_EQ(RecordFieldController(*runtime, f->controller.instance(), chosen, f->bindings, true, {})
                  .targetTable()->name,
              QStringLiteral("Product"));
    // A table the data model lacks leaves the relationship to decide; no binding, no table.
    chosen.settings.choicesFromTable = QStringLiteral("Nowhere");
    EXPECT_EQ(RecordFieldController(*runtime, f->controller.instance(), chosen, f->bindings, true, {})
                  .targetTable()->name,
              QStringLiteral("Customer"));
    // The settings still name the unknown table at this point, so removing the binding takes away
    // the last source and the result is empty.
    chosen.binding.reset();
    EXPECT_FALSE(RecordFieldController(*runtime, f->controller.instance(), chosen, f->bindings, true, {})
                     .targetTable());
}

TEST_F(RecordFieldControllerTest, AutomaticFaceFollowsTheNumberOfCandidates)
{
    start();
    // Exactly the built-in limit, so the single customer added below is enough to tip the face
    // from menu to search.
    addCustomers(50);
    auto f = field();
    EXPECT_EQ(f->controller.resolvedStyle(f->table()), RecordPickerStyle::menu);
    customer(QStringLiteral("One more"));
    // Counted again at each drawing: one more candidate changes the face.
    EXPECT_EQ(f->controller.resolvedStyle(f->table()), RecordPickerStyle::search);
}

// The limit set on the object replaces the built-in one and is inclusive as well: ten candidates
// give a menu, the eleventh a search, far below 50.
TEST_F(RecordFieldControllerTest, MenuLimitAndConfiguredFaces)
{
    start([](FormObject &object) { object.settings.menuLimit = 10; });
    addCustomers(10);
    auto f = field();
    EXPECT_EQ(f->controller.resolvedStyle(f->table()), RecordPickerStyle::menu);
    customer(QStringLiteral("Eleventh"));
    EXPECT_EQ(f->controller.resolvedStyle(f->table()), RecordPickerStyle::search);
}

TEST_F(RecordFieldControllerTest, AStoredQueryThatCannotBeCountedGivesAnEmptyMenu)
{
    // With empties disallowed, the empty entry checked at the end can come only from nothing being
    // chosen yet.
    start([](FormObject &object) { object.settings.allowsEmpty = false; });
    // Sixty customers are more than a menu takes by default. If the failed count fell back to the
    // whole table, the face would be search and the check below would notice.
    addCustomers(60);
    auto f = field();
    FormInstance &form = f->controller.instance();
    // The query is stored under the name customer, the same name the field's value goes by. Its
    // condition names a field that Customer lacks, which is what makes the count fail.
    form.setListQuery(QStringLiteral("customer"),
                      Query(QStringLiteral("Customer"),
                            {QueryCondition::comparison(QStringLiteral("noSuchField"), QueryOperator::equals,
                                                        QVariant(1))}));
    EXPECT_EQ(f->controller.resolvedStyle(f->table()), RecordPickerStyle::menu);
    EXPECT_TRUE(f->controller.menuRecords(f->table()).isEmpty());
    // With nothing chosen the empty entry is there all the same.
    EXPECT_TRUE(f->controller.menuOffersEmptyChoice());
}

TEST_F(RecordFieldControllerTest, MenuListsEveryCandidateByLabelWithItsDetail)
{
    start([](FormObject &object) { object.settings.detailField = QStringLiteral("city"); });
    // Zeta is added first and Alpha second, so finding Alpha at the top shows an order by label
    // and not by creation.
    customer(QStringLiteral("Zeta"), QStringLiteral("Bonn"));
    const RecordPointer alpha = customer(QStringLiteral("Alpha"));
    auto f = field();
    const QList<RecordPointer> records = f->controller.menuRecords(f->table());
    ASSERT_EQ(records.size(), 2);
    // Alpha has no city, and the line then leaves out the dash as well as the detail.
    EXPECT_EQ(f->controller.displayLine(*records[0], f->table()), QStringLiteral("Alpha"));
    EXPECT_EQ(f->controller.displayLine(*records[1], f->table()), QStringLiteral("Zeta — Bonn"));

    // Chosen, and empties not allowed: no empty entry.
    f->controller.choose(alpha, f->table());
    EXPECT_FALSE(f->controller.menuOffersEmptyChoice());
    EXPECT_EQ(f->controller.currentLabel(f->table()), QStringLiteral("Alpha"));
}

TEST_F(RecordFieldControllerTest, LabelsOfMissingOrMalformedChoicesAreEmpty)
{
    start();
    auto f = field();
    FormInstance &form = f->controller.instance();
    // Two ways to point at nothing: a text that is no id at all, and a well-formed id that belongs
    // to no record. Both must give an empty label and no chosen record.
    for (const QString &text : {QStringLiteral("not an id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}) {
        form.setValue(QStringLiteral("customer"), FormValue(text));
        EXPECT_EQ(f->controller.currentLabel(f->table()), QString()) << text.toStdString();
        EXPECT_FALSE(f->controller.chosenRecord());
    }
    // Neither case counts as an error, so nothing is handed on to be reported.
    EXPECT_TRUE(handedOn.isEmpty());
}

// With only the integer count filled in, no text field offers itself as a label. The label path
// falls back to the id, and the display line shows the id as text.
TEST_F(RecordFieldControllerTest, ATableWithoutTextIsLabelledById)
{
    start([](FormObject &object) { object.settings.choicesFromTable = QStringLiteral("Thing"); });
    const RecordPointer thing = add(QStringLiteral("Thing"), {{QStringLiteral("count"), SQLiteValue::integer(3)}});
    auto f = field();
    EXPECT_EQ(f->controller.labelPath(f->table()), QStringLiteral("id"));
    EXPECT_EQ(f->controller.displayLine(*thing, f->table()), idText(thing));
}

// Taking the focus with nothing chosen runs a search for the empty text, which finds everything.
// The dropdown shows the first eight by label while the total still counts all 20.
TEST_F(RecordFieldControllerTest, FocusingAnEmptyFieldShowsTheFirstEightByLabel)
{
    start();
    addCustomers(20);
    auto f = field();
    f->controller.faceShown(f->table());
    f->controller.focusChanged(true, f->table());
    EXPECT_TRUE(f->controller.isDropdownOpen());
    EXPECT_EQ(f->labels().size(), 8);
    EXPECT_EQ(f->labels().first(), QStringLiteral("Customer 001"));
    EXPECT_EQ(f->labels().last(), QStringLiteral("Customer 008"));
    // The total comes from a count without the dropdown's limit. Were it taken from the rows, it
    // would be 8 and the note on further matches would vanish.
    EXPECT_EQ(f->controller.totalMatches(), 20);
    EXPECT_EQ(RecordPicker::overflowText(f->controller.totalMatches(), f->controller.results().size()),
              QStringLiteral("… and 12 more — keep typing, or open the list"));
    // Only the arrival is logged: opening the dropdown and searching send the form no events.
    EXPECT_EQ(log(), QStringLiteral("arrives"));
}

TEST_F(RecordFieldControllerTest, TypingSearchesLabelAndDetailOnEveryKeystroke)
{
    start([](FormObject &object) { object.settings.detailField = QStringLiteral("city"); });
    customer(QStringLiteral("Berta"), QStringLiteral("Aachen"));
    customer(QStringLiteral("anton"), QStringLiteral("Berlin"));
    customer(QStringLiteral("Bernd"), QStringLiteral("Köln"));
    customer(QStringLiteral("100% Ltd"));
    customer(QStringLiteral("100 Ltd"));
    customer(QStringLiteral("a_b"));
    customer(QStringLiteral("axb"));
    auto f = field();
    f->controller.focusChanged(true, f->table());

    type(*f, QStringLiteral("b"));
    // Anton is here because of his city, Berlin, the other two because of their names. He also
    // comes first, so the order ignores case; by character code a small "a" would sort after a
    // capital "B".
    EXPECT_EQ(f->labels(), (QStringList{QStringLiteral("anton"), QStringLiteral("Bernd"), QStringLiteral("Berta")}));
    type(*f, QStringLiteral("bER"));
    EXPECT_EQ(f->labels(), (QStringList{QStringLiteral("anton"), QStringLiteral("Bernd"), QStringLiteral("Berta")}));
    EXPECT_EQ(f->controller.totalMatches(), 3);
    // One more letter drops both others: neither Bernd nor Berlin begins with "Bert".
    type(*f, QStringLiteral("Bert"));
    EXPECT_EQ(f->labels(), QStringList{QStringLiteral("Berta")});
    // Percent signs and underscores match only themselves.
    type(*f, QStringLiteral("100%"));
    // Read as LIKE wildcards, the percent sign would also let in "100 Ltd", and the underscore
    // below would let in "axb".
    EXPECT_EQ(f->labels(), QStringList{QStringLiteral("100% Ltd")});
    type(*f, QStringLiteral("a_"));
    EXPECT_EQ(f->labels(), QStringList{QStringLiteral("a_b")});
    type(*f, QStringLiteral("zzz"));
    EXPECT_TRUE(f->labels().isEmpty());
    // A search without matches leaves the dropdown open with no rows and a total of 0; it does not
    // close it.
    EXPECT_TRUE(f->controller.isDropdownOpen());
    EXPECT_EQ(f->controller.totalMatches(), 0);
}

TEST_F(RecordFieldControllerTest, ASearchableTableSearchesItsIndex)
{
    start([](FormObject &object) {
        object.settings.choicesFromTable = QStringLiteral("Product");
        object.settings.detailField = QStringLiteral("colour");
    });
    // Mug is found only through its colour, and there through the second word, which a begins-with
    // comparison would miss.
    add(QStringLiteral("Product"), {{QStringLiteral("title"), SQLiteValue::text(QStringLiteral("Mug"))},
                                    {QStringLiteral("colour"), SQLiteValue::text(QStringLiteral("dark blue"))}});
    add(QStringLiteral("Product"), {{QStringLiteral("title"), SQLiteValue::text(QStringLiteral("Blue plate"))}});
    // Bluff shares the first three letters with the search text but not the word, so it must stay
    // out.
    add(QStringLiteral("Product"), {{QStringLiteral("title"), SQLiteValue::text(QStringLiteral("Bluff"))}});
    add(QStringLiteral("Product"), {{QStringLiteral("title"), SQLiteValue::text(QStringLiteral("Red cup"))}});
    auto f = field();
    f->controller.focusChanged(true, f->table());
    type(*f, QStringLiteral("blue"));
    // Product is labelled by title, so labels(), which reads name, is of no use here.
    QStringList titles;
    for (const RecordPointer &record : f->controller.results())
        titles.append(*record->storedValue(QStringLiteral("title")).textValue());
    // Words anywhere, ordered by label: not only labels that begin with the text.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Blue plate"), QStringLiteral("Mug")}));
    EXPECT_EQ(f->controller.totalMatches(), 2);
}

TEST_F(RecordFieldControllerTest, AScriptQueryNarrowsRowsAndCount)
{
    start();
    customer(QStringLiteral("Ann"));
    // Anna begins with the typed text but is added as inactive, so only the stored query can keep
    // her out.
    customer(QStringLiteral("Anna"), QString(), false);
    customer(QStringLiteral("Andy"));
    auto f = field();
    // The stored query's condition is combined with the typed text. Three names begin with "An",
    // two of them are active, and rows and total must both say two.
    f->controller.instance().setListQuery(
        QStringLiteral("customer"),
        Query(QStringLiteral("Customer"),
              {QueryCondition::comparison(QStringLiteral("active"), QueryOperator::equals, QVariant(true))}, {}, 2));
    f->controller.focusChanged(true, f->table());
    type(*f, QStringLiteral("An"));
    EXPECT_EQ(f->labels(), (QStringList{QStringLiteral("Andy"), QStringLiteral("Ann")}));
    EXPECT_EQ(f->controller.totalMatches(), 2);
    // The stored query's limit is no limit of the search.
    EXPECT_EQ(f->controller.searchQuery(f->table(), QStringLiteral("An"), 8).limit, 8);
}

// The text is compared with the chosen record's label, and an equal text starts no search. This
// keeps a field that already shows its choice from opening a dropdown over it.
TEST_F(RecordFieldControllerTest, TypingTheChosenLabelAgainDoesNotSearch)
{
    start();
    const RecordPointer berta = customer(QStringLiteral("Berta"));
    customer(QStringLiteral("Bert"));
    auto f = field();
    // Choosing puts the label into the field, so its text is already "Berta" when the focus
    // arrives.
    f->controller.choose(berta, f->table());
    f->controller.faceShown(f->table());
    // A field showing a chosen label opens nothing when it takes the focus.
    f->controller.focusChanged(true, f->table());
    EXPECT_FALSE(f->controller.isDropdownOpen());
    type(*f, QStringLiteral("Bert"));
    EXPECT_TRUE(f->controller.isDropdownOpen());
    EXPECT_EQ(f->labels(), (QStringList{QStringLiteral("Bert"), QStringLiteral("Berta")}));
    // The highlight goes to row 1 so that a repeated search would show: "Berta" matches a single
    // record, so two rows and a highlight of 1 can only be left from the search for "Bert".
    f->controller.moveHighlight(1);
    type(*f, QStringLiteral("Berta"));
    // Back at the label: no new search, the dropdown keeps its rows and highlight.
    EXPECT_EQ(f->labels().size(), 2);
    EXPECT_EQ(f->controller.highlighted(), 1);
}

TEST_F(RecordFieldControllerTest, HighlightStopsAtBothEndsAndReturnChoosesIt)
{
    start();
    // Ada only fills row 0, so that choosing Ben proves the highlight was followed.
    const RecordPointer first = customer(QStringLiteral("Ada"));
    const RecordPointer second = customer(QStringLiteral("Ben"));
    auto f = field();
    // Closed: the arrows move nothing and return chooses nothing.
    f->controller.moveHighlight(1);
    EXPECT_EQ(f->controller.highlighted(), 0);
    // The result tells whether a choice was made; false here means the key press had nothing to
    // act on.
    EXPECT_FALSE(f->controller.chooseHighlighted(f->table()));

    f->controller.focusChanged(true, f->table());
    f->controller.moveHighlight(-1);
    EXPECT_EQ(f->controller.highlighted(), 0);
    // Two steps down over two rows: from 0 to 1, then held at 1 without wrapping round to the top.
    f->controller.moveHighlight(1);
    f->controller.moveHighlight(1);
    EXPECT_EQ(f->controller.highlighted(), 1);
    // Drops the arrival logged on focus, which leaves only the events of the choice itself.
    clearLog();
    EXPECT_TRUE(f->controller.chooseHighlighted(f->table()));
    EXPECT_EQ(f->controller.value(), idText(second));
    EXPECT_EQ(f->controller.searchText(), QStringLiteral("Ben"));
    EXPECT_FALSE(f->controller.isDropdownOpen());
    // The record takes the value on the next turn of the main loop.
    EXPECT_EQ(log(), QStringLiteral("validates | changed"));
    EXPECT_EQ(storedCustomer(), idText(second));
    // The change is written through.
    EXPECT_FALSE(invoice->hasUnsavedChanges());
    (void)first;
}

TEST_F(RecordFieldControllerTest, EscapeAndLeavingPutTheLabelBack)
{
    start();
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    customer(QStringLiteral("Ben"));
    auto f = field();
    f->controller.choose(ada, f->table());
    f->controller.focusChanged(true, f->table());
    // The text now differs from the chosen label and a search is open, so there is something to
    // put back.
    type(*f, QStringLiteral("B"));
    // The result says whether a dropdown was there to close: true now, false on the second call
    // below, when it is already shut.
    EXPECT_TRUE(f->controller.dismissDropdown(f->table()));
    EXPECT_EQ(f->controller.searchText(), QStringLiteral("Ada"));
    EXPECT_FALSE(f->controller.isDropdownOpen());
    EXPECT_FALSE(f->controller.dismissDropdown(f->table()));

    // Leaving with a row highlighted chooses nothing.
    type(*f, QStringLiteral("B"));
    clearLog();
    f->controller.focusChanged(false, f->table());
    EXPECT_EQ(f->controller.searchText(), QStringLiteral("Ada"));
    EXPECT_FALSE(f->controller.isDropdownOpen());
    EXPECT_EQ(f->controller.value(), idText(ada));
    // Without validates or changed in the log, leaving has only restored the text and never tried
    // to set a value.
    EXPECT_EQ(log(), QStringLiteral("leaves"));
}

// An inert field sends no arrival event and does not open on focus, yet a typed text still runs
// the search and fills the rows.
TEST_F(RecordFieldControllerTest, AnInertFieldSendsNothingOnFocusButStillSearches)
{
    start();
    addCustomers(3);
    auto f = field(false);
    f->controller.focusChanged(true, f->table());
    EXPECT_FALSE(f->controller.isDropdownOpen());
    type(*f, QStringLiteral("Cus"));
    EXPECT_EQ(f->labels().size(), 3);
    EXPECT_EQ(log(), QString());
}

// The choice is validated before it is taken. On refusal neither the field's value nor the record
// changes, and no changed event follows.
TEST_F(RecordFieldControllerTest, ARefusedChoiceKeepsTheValue)
{
    start();
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    auto f = field();
    // Sets a variable in the script that makes the validation turn the value down. It must be set
    // before the choice is made.
    evaluated(*runtime, QStringLiteral("refuse = true"));
    f->controller.choose(ada, f->table());
    EXPECT_EQ(f->controller.value(), QString());
    EXPECT_EQ(storedCustomer(), QString());
    EXPECT_EQ(log(), QStringLiteral("validates"));
}

TEST_F(RecordFieldControllerTest, ClearingTheChoiceEmptiesTheValue)
{
    start([](FormObject &object) { object.settings.allowsEmpty = true; });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    auto f = field();
    f->controller.choose(ada, f->table());
    f->controller.focusChanged(true, f->table());
    // A search is left half done on purpose: clearing has to drop the typed "A" and close the
    // dropdown as well as empty the value.
    type(*f, QStringLiteral("A"));
    f->controller.clearChoice(f->table());
    EXPECT_EQ(f->controller.value(), QString());
    EXPECT_EQ(f->controller.searchText(), QString());
    EXPECT_FALSE(f->controller.isDropdownOpen());
}

// The form runs in a modal window and createRecord() returns after it has closed. What happens
// inside the window is therefore queued beforehand, one action for each call.
TEST_F(RecordFieldControllerTest, ACreatedRecordIsChosenOnlyOnceSaved)
{
    start([](FormObject &object) { object.settings.createFormName = QStringLiteral("NewCustomer"); });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    auto f = field();
    f->controller.choose(ada, f->table());

    // Cancelled: the new window closes without saving.
    fakes.windows->modalActions.append([this](FakeFormWindowHost &host, const QUuid &id) {
        runtime->closeWindow(*host.window(id)->form);
    });
    f->controller.createRecord(f->table());
    // The earlier choice survives a cancelled window, and the count of 1 below shows that the
    // unsaved customer was not left in the table.
    EXPECT_EQ(f->controller.value(), idText(ada));
    EXPECT_EQ(f->controller.searchText(), QStringLiteral("Ada"));
    EXPECT_EQ(runtime->session().count(Query(QStringLiteral("Customer"))), 1);

    // Saved: the new record becomes the choice.
    fakes.windows->modalActions.append([this](FakeFormWindowHost &host, const QUuid &id) {
        // Keeps its own share of the form, so that the form stays alive while it is saved and its
        // window is closed.
        const std::shared_ptr<FormInstance> form = host.window(id)->form;
        form->record()->setStoredValue(SQLiteValue::text(QStringLiteral("Zoe")), QStringLiteral("name"));
        runtime->session().save(form->record());
        runtime->closeWindow(*form);
    });
    f->controller.createRecord(f->table());
    // The new record was not chosen by hand: its label reaches the field because the save happened
    // before the window closed.
    EXPECT_EQ(f->controller.searchText(), QStringLiteral("Zoe"));
    EXPECT_EQ(f->controller.currentLabel(f->table()), QStringLiteral("Zoe"));
    // Both modal runs must have ended through the queued actions; a timeout would mean that a
    // window was left waiting.
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_TRUE(handedOn.isEmpty());
}

// This form opens without a modal run, so createRecord() returns while the new window is still
// open. No saved record exists by then, and the value stays empty.
TEST_F(RecordFieldControllerTest, CreatingThroughADocumentWindowChoosesNothing)
{
    start([](FormObject &object) { object.settings.createFormName = QStringLiteral("CustomerCard"); });
    auto f = field();
    f->controller.createRecord(f->table());
    EXPECT_EQ(f->controller.value(), QString());
    EXPECT_EQ(runtime->openForms().last()->definition().name, QStringLiteral("CustomerCard"));
}

// A form name that does not exist is handed on as one error whose message contains the name. The
// value is left as it was.
TEST_F(RecordFieldControllerTest, CreatingThroughAMissingFormIsReported)
{
    start([](FormObject &object) { object.settings.createFormName = QStringLiteral("Nowhere"); });
    auto f = field();
    f->controller.createRecord(f->table());
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_TRUE(handedOn[0].englishMessage().contains(QStringLiteral("Nowhere")));
    EXPECT_EQ(f->controller.value(), QString());
}

TEST_F(RecordFieldControllerTest, OpeningWaitsForTheClickAndSkipsADeletedRecord)
{
    start([](FormObject &object) { object.settings.openFormName = QStringLiteral("CustomerCard"); });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    const RecordPointer ben = customer(QStringLiteral("Ben"));
    auto f = field();
    const qsizetype windows = runtime->openForms().size();
    f->controller.openChosenRecord(ada);
    // The call only queues the opening. The window appears once the main loop runs, so the count
    // must not have moved yet.
    EXPECT_EQ(runtime->openForms().size(), windows);
    fakes.mainLoop->runPending();
    ASSERT_EQ(runtime->openForms().size(), windows + 1);
    EXPECT_EQ(runtime->openForms().last()->record()->id(), ada->id());

    f->controller.openChosenRecord(ben);
    // Deletes the record between the request and the turn that serves it. The queued work has to
    // look again before opening and drops the request without an error.
    runtime->session().deleteRecord(ben);
    fakes.mainLoop->runPending();
    EXPECT_EQ(runtime->openForms().size(), windows + 1);
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(RecordFieldControllerTest, WithoutAnOpenFormOpeningDoesNothing)
{
    start();
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    auto f = field();
    f->controller.openChosenRecord(ada);
    // Without a configured form the request is dropped at once; not even an empty task reaches the
    // main loop.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
}

// MARK: The record picker sheet

class RecordPickerSheetModelTest : public RecordFieldControllerTest {
protected:
    // Builds the sheet on the field's table and label path. The model's query callback keeps a
    // reference to f, so the field must outlive the model.
    RecordPickerSheetModel sheet(FieldUnderTest &f, std::optional<QList<ListColumn>> columns = std::nullopt,
                                 std::optional<QString> detail = std::nullopt)
    {
        // The table is copied and the callback holds its own copy, so the model does not depend on
        // this local after the return.
        const Table table = f.table();
        return RecordPickerSheetModel(
            runtime->session(), table, f.controller.labelPath(table), std::move(detail), std::move(columns),
            [&f, table](const QString &text, const std::optional<qint64> &limit) {
                // Rows and count both go through the field's own query, with the limit passed on
                // as given. The count asks without one.
                return f.controller.searchQuery(table, text, limit);
            },
            [this](const RecordPointer &record) { chosen.append(record); });
    }
    // Filled by the sheet's choose callback in call order, so an empty list means that nothing was
    // chosen.
    QList<RecordPointer> chosen;
};

// The rows stop at 500 while the total counts all 800, and the status names both as long as they
// differ. Once everything fits, it gives just the number of records.
TEST_F(RecordPickerSheetModelTest, ShowsAtMostFiveHundredAndSaysHowManyMatch)
{
    start();
    addCustomers(800);
    auto f = field();
    RecordPickerSheetModel model = sheet(*f);
    model.load();
    EXPECT_EQ(model.rows().size(), 500);
    EXPECT_EQ(model.total(), 800);
    EXPECT_EQ(model.statusText(), QStringLiteral("Showing 500 of 800 — keep typing to narrow it down"));
    // The first row is selected, so Return chooses it at once.
    ASSERT_TRUE(model.chooseSelected());
    EXPECT_EQ(*chosen.last()->storedValue(QStringLiteral("name")).textValue(), QStringLiteral("Customer 001"));

    model.setSearchText(QStringLiteral("Customer 799"));
    // The numbers are padded to three digits, so among 800 customers this text begins exactly one
    // name. The status uses the singular for it.
    EXPECT_EQ(model.statusText(), QStringLiteral("1 record"));
}

TEST_F(RecordPickerSheetModelTest, AnEmptyTableSelectsNothing)
{
    start();
    auto f = field();
    RecordPickerSheetModel model = sheet(*f);
    model.load();
    EXPECT_EQ(model.statusText(), QStringLiteral("0 records"));
    EXPECT_FALSE(model.selection());
    EXPECT_FALSE(model.chooseSelected());
    EXPECT_TRUE(chosen.isEmpty());
}

// The selection is kept as a record id and not as a row position. Typing may hide the record
// without losing the selection, but only a selected record that is among the rows can be chosen.
TEST_F(RecordPickerSheetModelTest, TypingKeepsASelectionThatNoLongerMatches)
{
    start();
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    const RecordPointer ben = customer(QStringLiteral("Ben"));
    auto f = field();
    RecordPickerSheetModel model = sheet(*f);
    model.load();
    EXPECT_EQ(model.selection(), ada->id());
    model.setSearchText(QStringLiteral("B"));
    EXPECT_EQ(model.selection(), ada->id());
    // Ada is still the selection but not among the rows for "B", so there is no selected row, and
    // choosing is refused instead of falling back to Ben.
    EXPECT_FALSE(model.selectedRow());
    EXPECT_FALSE(model.chooseSelected());
    model.setSelection(ben->id());
    EXPECT_TRUE(model.chooseSelected());
    EXPECT_EQ(chosen, QList<RecordPointer>{ben});
}

TEST_F(RecordPickerSheetModelTest, ColumnsAfterTheLabel)
{
    start();
    auto f = field();
    // Configured columns: the label's own is not repeated, its title (even an empty one)
    // heads the label column; an untitled column is headed by its path.
    const QList<ListColumn> columns{ListColumn(QStringLiteral("1"), QStringLiteral("name"), QString(), 100),
                                    ListColumn(QStringLiteral("2"), QStringLiteral("city"), QString(), 100),
                                    ListColumn(QStringLiteral("3"), QStringLiteral("active"), QStringLiteral("On"), 60)};
    // City is both a configured column and the detail field, yet two extra columns are expected
    // below: with configured columns the detail adds none of its own.
    RecordPickerSheetModel configured = sheet(*f, columns, QStringLiteral("city"));
    EXPECT_EQ(configured.columnTitle(QStringLiteral("name")), QString());
    ASSERT_EQ(configured.extraColumns().size(), 2);
    EXPECT_EQ(RecordPickerSheetModel::heading(configured.extraColumns()[0]), QStringLiteral("city"));
    EXPECT_EQ(RecordPickerSheetModel::heading(configured.extraColumns()[1]), QStringLiteral("On"));

    // With no columns configured, the detail field becomes the only extra column, headed by "City"
    // although its path is "city".
    RecordPickerSheetModel detailed = sheet(*f, std::nullopt, QStringLiteral("city"));
    EXPECT_EQ(detailed.columnTitle(QStringLiteral("name")), QStringLiteral("name"));
    ASSERT_EQ(detailed.extraColumns().size(), 1);
    EXPECT_EQ(detailed.extraColumns()[0].path, QStringLiteral("city"));
    EXPECT_EQ(detailed.extraColumns()[0].title, QStringLiteral("City"));

    // Neither columns nor a detail: the label column stands alone.
    EXPECT_TRUE(sheet(*f).extraColumns().isEmpty());
}

// A count that cannot be made must not empty the sheet. The total falls back to the number of rows
// read, here 3, and the status reads like that of an ordinary full list.
TEST_F(RecordPickerSheetModelTest, AFailingCountShowsTheRowsAsTheTotal)
{
    start();
    addCustomers(3);
    auto f = field();
    const Table table = f->table();
    RecordPickerSheetModel model(
        runtime->session(), table, QStringLiteral("name"), std::nullopt, std::nullopt,
        [table](const QString &, const std::optional<qint64> &limit) {
            // Reading works with a limit; the count, made without one, fails.
            if (limit)
                return Query(table.name, {}, {QueryOrder(QStringLiteral("name"))}, limit);
            // The condition names a field that the table lacks, so only the query without a limit
            // fails and the rows still load.
            return Query(table.name, {QueryCondition::comparison(QStringLiteral("nothing"), QueryOperator::equals,
                                                                 QVariant(1))});
        },
        {});
    model.load();
    EXPECT_EQ(model.total(), 3);
    EXPECT_EQ(model.statusText(), QStringLiteral("3 records"));
}

} // namespace
} // namespace brevastol::test
