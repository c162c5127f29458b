// The form generator's choices without widgets: the proposals of the start, the groups the
// headings make, the summary, the problems in order, the tall-form hint, the remembered
// sizes, and Create on a real workspace for both shapes.

#include "FormGeneratorTestSupport.h"

#include "FormModel/FormScriptMembers.h"

#include <QRegularExpression>

namespace brevastol::test {
namespace {

using Shape = FormBuilder::Recipe::Shape;
using Paging = FormBuilder::Paging;

// Checks the two proposed form names against tables with different endings. The rows fix how the
// plural is taken off: "Categories" ends in y, "Boxes" loses "es", "Address" stays whole, and a
// lower-case table name gets a capital.
TEST(FormGeneratorStateTests, StartProposesFreeNamesFromTheSingular)
{
    struct Case {
        QString table;
        QStringList takenForms;
        QString entry;
        QString list;
    };
    // The second row takes the plain name and the one with 2, so the entry form gets 3 while the
    // list form, whose name is free, keeps no number. The last row has no table name, which leaves
    // the bare suffixes.
    const QList<Case> cases = {
        {QStringLiteral("Categories"), {}, QStringLiteral("CategorySheet"), QStringLiteral("CategoryList")},
        {QStringLiteral("Categories"),
         {QStringLiteral("CategorySheet"), QStringLiteral("CategorySheet2")},
         QStringLiteral("CategorySheet3"),
         QStringLiteral("CategoryList")},
        {QStringLiteral("customers"), {}, QStringLiteral("CustomerSheet"), QStringLiteral("CustomerList")},
        {QStringLiteral("Boxes"), {}, QStringLiteral("BoxSheet"), QStringLiteral("BoxList")},
        {QStringLiteral("Address"), {}, QStringLiteral("AddressSheet"), QStringLiteral("AddressList")},
        {QString(), {}, QStringLiteral("Sheet"), QStringLiteral("List")},
    };
    for (const Case &each : cases) {
        // A new bench for each row keeps the forms added for one case from occupying names in the
        // next.
        GeneratorBench bench;
        // The forms must be in the workspace before start() runs, because the free names are
        // worked out against them.
        for (const QString &form : each.takenForms)
            bench.workspace->addForm(form, std::nullopt);
        FormGeneratorState state(*bench.workspace, each.table, Shape::list, *bench.settings);
        state.start();
        EXPECT_EQ(state.entryName(), each.entry) << each.table.toStdString();
        EXPECT_EQ(state.listName(), each.list) << each.table.toStdString();
        EXPECT_EQ(state.shape(), Shape::list);
    }
}

// Follows one entry state from its first start through a heading and a second start, which must
// leave the user's choices alone.
TEST(FormGeneratorStateTests, StartOffersEveryFieldTickedOnceAndAStableColour)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    state.start();
    EXPECT_EQ(state.listFields(), (QStringList{QStringLiteral("title"), QStringLiteral("note"), QStringLiteral("active")}));
    // With no heading, the ticked fields make a single group without a caption, in the same order
    // as listFields().
    EXPECT_EQ(state.groups(), (QList<FormBuilder::Group>{{std::nullopt, state.listFields()}}));
    EXPECT_EQ(state.color(), FormGeneratorState::palette().at(FormGeneratorState::paletteIndex(QStringLiteral("Categories"))).hex);
    // A hash seeded per process would move the colour from run to run.
    EXPECT_EQ(FormGeneratorState::paletteIndex(QStringLiteral("Categories")), 5);
    // The starting symbol is derived from the table's name by the same function the generated
    // header uses.
    EXPECT_EQ(state.symbolName(), FormBuilder::Header::symbol(QStringLiteral("Categories")));

    // The symbol picker's remove action puts the plain table symbol back.
    state.setPickedSymbol(std::nullopt);
    EXPECT_EQ(state.symbolName(), QStringLiteral("tablecells"));
    EXPECT_FALSE(state.canChoosePaging());
    // The new heading is appended as item 3, below the three fields, so it has no field under it
    // and opens no choice of paging.
    state.addHeading();
    EXPECT_FALSE(state.canChoosePaging()) << "a heading with nothing under it";
    // Moving the heading to the top puts the three fields under it. One captioned group is enough
    // to make paging a choice.
    state.moveItems({3}, 0);
    EXPECT_TRUE(state.canChoosePaging());

    // Unticking and a picked symbol are changes that a repeated start would overwrite if it built
    // its proposals again.
    state.setAllFields(false);
    state.setSymbolName(QStringLiteral("star"));
    state.start();
    EXPECT_TRUE(state.listFields().isEmpty()) << "a second start changes nothing";
    // Three fields and the heading remain: unticking takes a field out of listFields() but not out
    // of the items.
    EXPECT_EQ(state.items().size(), 4);
    EXPECT_EQ(state.symbolName(), QStringLiteral("star"));
}

// Feeds item lists straight into the state without calling start(), since groups() depends on the
// items alone.
TEST(FormGeneratorStateTests, GroupsFollowTheHeadings)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    const auto field = [](const char *name, bool on = true) { return FormGeneratorItem::field(QString::fromUtf8(name), on); };
    const auto heading = [](const char *caption) { return FormGeneratorItem::group(QString::fromUtf8(caption)); };
    using Groups = QList<FormBuilder::Group>;
    const auto group = [](std::optional<QString> caption, QStringList fields) {
        return FormBuilder::Group{std::move(caption), std::move(fields)};
    };
    struct Case {
        QList<FormGeneratorItem> items;
        Groups groups;
    };
    // In order: fields above the first heading form an uncaptioned group; unticked fields are left
    // out; "One" and "End" have no fields and vanish; a blank heading still splits the fields but
    // gives no caption; a caption keeps its outer spaces; a heading whose fields are all unticked
    // gives no group at all.
    const QList<Case> cases = {
        {{field("a"), heading("Contact"), field("b"), field("c")},
         {group(std::nullopt, {"a"}), group(QStringLiteral("Contact"), {"b", "c"})}},
        {{field("a"), field("b", false), field("c")}, {group(std::nullopt, {"a", "c"})}},
        {{heading("One"), heading("Two"), field("a"), heading("End")}, {group(QStringLiteral("Two"), {"a"})}},
        {{field("a"), heading(" \t "), field("b")}, {group(std::nullopt, {"a"}), group(std::nullopt, {"b"})}},
        {{heading(" Spaced "), field("a")}, {group(QStringLiteral(" Spaced "), {"a"})}},
        {{heading("Empty"), field("a", false)}, {}},
    };
    for (const Case &each : cases) {
        state.setItems(each.items);
        EXPECT_EQ(state.groups(), each.groups);
    }
}

// A new heading's number is the count of headings present plus one, so it is neither the position
// nor a number reserved for good.
TEST(FormGeneratorStateTests, HeadingsAreNumberedByCountAndRemovedAlone)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    state.start();
    state.addHeading();
    state.addHeading();
    EXPECT_EQ(state.items().at(3).text, QStringLiteral("Group 1"));
    EXPECT_EQ(state.items().at(4).text, QStringLiteral("Group 2"));
    // The order is now Group 1, title, note, active, Group 2. Moving a heading does not rename it.
    state.moveItems({3}, 0);
    EXPECT_EQ(state.items().at(0).text, QStringLiteral("Group 1"));
    state.addHeading();
    EXPECT_EQ(state.items().last().text, QStringLiteral("Group 3"));
    // Removing Group 1 leaves Group 2 and Group 3. The next heading counts two and is called Group
    // 3 as well, so captions can repeat and headings have to be addressed by id.
    state.removeHeading(state.items().at(0).id);
    state.addHeading();
    EXPECT_EQ(state.items().last().text, QStringLiteral("Group 3"));
    // The fields that stood under the removed heading stay in the list and stay ticked.
    EXPECT_EQ(state.listFields(), (QStringList{QStringLiteral("title"), QStringLiteral("note"), QStringLiteral("active")}));

    // Moving down counts the destination before the move, as a list's drop reports it.
    state.moveItems({0}, 2);
    // Title went from 0 to destination 2, counted while it was still in the list. Once it is taken
    // out, that spot is index 1, between note and active.
    EXPECT_EQ(state.listFields(), (QStringList{QStringLiteral("note"), QStringLiteral("title"), QStringLiteral("active")}));
}

TEST(FormGeneratorStateTests, SummaryCountsFieldsGroupsAndTheBand)
{
    GeneratorBench bench;
    FormGeneratorState entry(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    entry.start();
    entry.addHeading();
    entry.moveItems({3}, 0);
    entry.addHeading();
    // The second heading moves from the end to index 2, giving Group 1, title, Group 2, note,
    // active. The ticks below rely on these positions.
    entry.moveItems({4}, 2);
    EXPECT_EQ(entry.summary(), QStringLiteral("3 fields · 2 groups · colored band"));
    entry.setTick(entry.items().at(1).id, false);
    // With title and note unticked, active is the one field left. Group 1 has no ticked field now,
    // yet the summary still says 2 groups, whereas groups() would drop it.
    entry.setTick(entry.items().at(3).id, false);
    entry.setWantsHeader(false);
    EXPECT_EQ(entry.summary(), QStringLiteral("1 field · 2 groups"));

    GeneratorBench listBench;
    FormGeneratorState list(*listBench.workspace, QStringLiteral("Wide"), Shape::list, *listBench.settings);
    list.start();
    // Five fields and a trailing heading. A list has columns instead of groups, so the heading
    // must not show up in the summary.
    list.setItems(list.items().mid(0, 5) + QList<FormGeneratorItem>{FormGeneratorItem::group(QStringLiteral("Ignored"))});
    list.setWantsHeader(false);
    EXPECT_EQ(list.summary(), QStringLiteral("5 columns"));
}

// Several things can be wrong at once, but one message is shown. The rows fix which one wins.
TEST(FormGeneratorStateTests, ProblemsComeInOrder)
{
    GeneratorBench bench;
    bench.workspace->addForm(QStringLiteral("Taken"), std::nullopt);
    FormGeneratorState state(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    state.start();
    struct Case {
        bool ticked;
        QString name;
        std::optional<QString> problem;
    };
    const QString rule = QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — “CustomerDetail”, not “Customer detail”.");
    // The first row has no tick and a taken name, and the missing tick is reported. After that
    // come a blank name, a taken name and the character rule. "Taken " breaks the rule because of
    // its space, so the name is not trimmed before the comparison, and "taken" is free because
    // case counts.
    const QList<Case> cases = {
        {false, QStringLiteral("Taken"), QStringLiteral("Tick at least one field.")},
        {true, QStringLiteral("  \t"), QStringLiteral("Both forms need a name.")},
        {true, QStringLiteral("Taken"), QStringLiteral("“Taken” already exists.")},
        {true, QStringLiteral("Order Sheet"), rule},
        {true, QStringLiteral("Taken "), rule},
        {true, QStringLiteral("taken"), std::nullopt},
        {true, QStringLiteral("CategorySheet"), std::nullopt},
    };
    for (const Case &each : cases) {
        // Set in each round, because the first row leaves all fields unticked and would otherwise
        // hide the name problems of the later rows.
        state.setAllFields(each.ticked);
        state.setName(each.name);
        EXPECT_EQ(state.problem(), each.problem) << each.name.toStdString();
        EXPECT_EQ(state.canCreate(), !each.problem.has_value());
    }
    // Only the name of the shape in force is checked.
    state.setListName(QStringLiteral("Taken"));
    // The state is an entry form and still has the valid name of the last row, so the taken list
    // name does not matter.
    EXPECT_EQ(state.problem(), std::nullopt);
}

// Adds fields until the stacked frames get too tall, then takes away one condition of the warning
// at a time.
TEST(FormGeneratorStateTests, TallWarningOnlyForCaptionedFramesAbove620)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Wide"), Shape::entry, *bench.settings);
    state.start();
    const Table wide = *bench.workspace->schema().table(QStringLiteral("Wide"));
    QList<FormGeneratorItem> items = state.items();
    // Fields under two headings; more fields raise the height until it passes 620.
    std::optional<double> crossed;
    // Starts at two fields so that both headings have at least one field under them.
    for (qsizetype count = 2; count <= items.size() && !crossed; ++count) {
        QList<FormGeneratorItem> chosen = items.mid(0, count);
        // The second heading goes in before the first is prepended, because prepending shifts
        // every index by one. With four fields the result is First, two fields, Second, two
        // fields.
        chosen.insert(count / 2, FormGeneratorItem::group(QStringLiteral("Second")));
        chosen.prepend(FormGeneratorItem::group(QStringLiteral("First")));
        state.setItems(chosen);
        // The height is computed here from the same groups, so the expected text follows the
        // layout and no fixed number of fields is written into the test.
        const double height = FormBuilder::stackedHeight(state.groups(), wide, bench.workspace->schema(), true);
        if (height > 620) {
            crossed = height;
            EXPECT_EQ(state.tallWarning(), QString::number(qint64(height)) +
                                               QStringLiteral(" points tall — taller than most laptop screens. Tabs would fit."));
        } else {
            EXPECT_EQ(state.tallWarning(), std::nullopt) << height;
        }
    }
    // Without this the loop could end below the limit and the checks that follow would have no
    // tall form to work on.
    ASSERT_TRUE(crossed);
    EXPECT_EQ(state.message(), *state.tallWarning());
    // Tabs show one group at a time, so the stacked height no longer counts.
    state.setPaging(Paging::tabs);
    EXPECT_EQ(state.tallWarning(), std::nullopt);
    state.setPaging(Paging::frames);
    QList<FormGeneratorItem> leading = state.items();
    // Swaps the first heading with the field below it. That field now stands above all headings
    // and forms an uncaptioned group, which is enough to silence the hint.
    leading.move(1, 0);
    state.setItems(leading);
    EXPECT_EQ(state.tallWarning(), std::nullopt) << "fields before the first heading have no caption";
    // Restores the former order, so the warning returns and the next step can show a problem
    // taking its place.
    leading.move(0, 1);
    state.setItems(leading);
    ASSERT_TRUE(state.tallWarning());
    state.setName(QString());
    EXPECT_EQ(state.message(), QStringLiteral("Both forms need a name.")) << "the problem wins";
}

// Checks the limit without a form. 620 itself is still fine, while 620.5 is past it even though
// the text then reads 620, because the fraction is cut off and not rounded.
TEST(FormGeneratorStateTests, TheTallHintStartsPast620AndDropsTheFraction)
{
    const QString tail = QStringLiteral(" points tall — taller than most laptop screens. Tabs would fit.");
    const QList<std::pair<double, std::optional<QString>>> cases = {
        {480, std::nullopt},
        {620, std::nullopt},
        {620.5, QStringLiteral("620") + tail},
        {621, QStringLiteral("621") + tail},
        {1234.9, QStringLiteral("1234") + tail},
    };
    for (const auto &[height, hint] : cases)
        EXPECT_EQ(FormGeneratorState::tallWarningFor(height), hint) << height;
}

TEST(FormGeneratorStateTests, SizesAreRoundedKeptToTheMinimumAndPerShape)
{
    struct Case {
        double entered;
        double width;
        double height;
    };
    // Each number is tried as both width and height. 100 and 150 are raised to the minimum of 320
    // by 200, 640.5 rounds up to 641 and 480.4 rounds down to 480.
    const QList<Case> cases = {{100, 320, 200}, {640.5, 641, 641}, {150, 320, 200}, {480.4, 480, 480}};
    for (const Case &each : cases) {
        EXPECT_EQ(FormGeneratorState::enteredWidth(each.entered), each.width) << each.entered;
        EXPECT_EQ(FormGeneratorState::enteredHeight(each.entered), each.height) << each.entered;
    }

    GeneratorBench bench;
    FormGeneratorState entry(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    entry.start();
    const QSizeF natural = entry.naturalSize();
    // As long as no size has been entered, the note names the natural size.
    EXPECT_EQ(entry.windowNote(), QStringLiteral("As tall as its fields — %1 × %2.")
                                      .arg(qint64(natural.width()))
                                      .arg(qint64(natural.height())));
    entry.enterWidth(640.5);
    // The settings receive the rounded value, not the 640.5 that was typed.
    EXPECT_EQ(bench.settings->value(QStringLiteral("generator.entry.width")).toDouble(), 641);
    EXPECT_EQ(entry.shownWidth(), 641);
    // Width and height are remembered separately: entering one leaves the other at its natural
    // value, and the recipe carries no height.
    EXPECT_EQ(entry.shownHeight(), natural.height());
    EXPECT_EQ(entry.recipe().windowWidth, 641);
    EXPECT_EQ(entry.recipe().windowHeight, std::nullopt);
    EXPECT_EQ(entry.windowNote(),
              QStringLiteral("Kept for next time. The fields stretch with the window, so a wider one is wider fields."));

    // Uses the same settings as the entry state, so the width stored above would show here if the
    // two shapes shared a key.
    FormGeneratorState list(*bench.workspace, QStringLiteral("Categories"), Shape::list, *bench.settings);
    list.start();
    EXPECT_EQ(list.rememberedWidth(), std::nullopt) << "an entry's size is not a list's";
    list.enterHeight(150);
    EXPECT_EQ(bench.settings->value(QStringLiteral("generator.list.height")).toDouble(), 200);

    // Forgetting clears the entry's size and leaves the height stored for lists.
    entry.forgetSize();
    EXPECT_EQ(entry.rememberedWidth(), std::nullopt);
    EXPECT_EQ(list.rememberedHeight(), 200);
}

// Starts a new state after each added form to show how the number of bound forms decides what a
// double click opens.
TEST(FormGeneratorStateTests, ListOptionsFollowTheFormsBoundToTheTable)
{
    GeneratorBench bench;
    FormGeneratorState none(*bench.workspace, QStringLiteral("Categories"), Shape::list, *bench.settings);
    none.start();
    EXPECT_TRUE(none.candidateForms().isEmpty());
    EXPECT_EQ(none.opensForm(), QString());
    // The state holds an empty name when nothing is chosen, and the recipe turns that into no
    // value.
    EXPECT_EQ(none.recipe().opensForm, std::nullopt);
    EXPECT_EQ(none.opensNote(), QStringLiteral("A double click on a row does nothing, and Add puts an empty row in the list."));
    EXPECT_EQ(none.searchNote(),
              QStringLiteral("This table has no full-text index, so the box searches “title” for what is typed."));

    bench.workspace->addForm(QStringLiteral("CategoryCard"), QStringLiteral("Categories"));
    FormGeneratorState one(*bench.workspace, QStringLiteral("Categories"), Shape::list, *bench.settings);
    one.start();
    // A single candidate is chosen without asking.
    EXPECT_EQ(one.opensForm(), QStringLiteral("CategoryCard"));
    EXPECT_EQ(one.recipe().opensForm, QStringLiteral("CategoryCard"));
    EXPECT_EQ(one.recipe().header->title, QStringLiteral("Categories"));
    EXPECT_EQ(one.recipe().header->subtitle, QString());

    bench.workspace->addForm(QStringLiteral("AnotherCard"), QStringLiteral("Categories"));
    FormGeneratorState two(*bench.workspace, QStringLiteral("Categories"), Shape::list, *bench.settings);
    two.start();
    // The candidates are sorted by name: AnotherCard comes first although it was added last. With
    // two of them none is chosen in advance.
    EXPECT_EQ(two.candidateForms(), (QStringList{QStringLiteral("AnotherCard"), QStringLiteral("CategoryCard")}));
    EXPECT_EQ(two.opensForm(), QString());

    // A table the schema does not have must not break the state: there are no items, the usual
    // problem is reported, a fixed size stands in for the natural one, and create() refuses.
    FormGeneratorState missing(*bench.workspace, QStringLiteral("Nowhere"), Shape::list, *bench.settings);
    missing.start();
    EXPECT_TRUE(missing.items().isEmpty());
    EXPECT_EQ(missing.problem(), QStringLiteral("Tick at least one field."));
    EXPECT_EQ(missing.naturalSize(), QSizeF(620, 480));
    EXPECT_EQ(missing.searchNote(),
              QStringLiteral("This table has no full-text index, so the box searches “the first text field” for what is typed."));
    EXPECT_TRUE(missing.previewForms().isEmpty());
    EXPECT_FALSE(missing.create());
}

TEST(FormGeneratorStateTests, RowsShowTheFieldTypeOrTheOtherTable)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Orders"), Shape::entry, *bench.settings);
    state.start();
    EXPECT_EQ(state.symbol(QStringLiteral("number")), QStringLiteral("textformat"));
    EXPECT_EQ(state.detail(QStringLiteral("number")), QStringLiteral("text"));
    // A field that points to another table gets the branch symbol, and its detail is that table's
    // name in place of a type.
    EXPECT_EQ(state.symbol(QStringLiteral("customer")), QStringLiteral("arrow.triangle.branch"));
    EXPECT_EQ(state.detail(QStringLiteral("customer")), QStringLiteral("Customers"));
    EXPECT_EQ(state.detail(QStringLiteral("nothing")), QString());

    // Not started on purpose of the check: symbols and details come from the table's definition
    // and need no items.
    FormGeneratorState categories(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    EXPECT_EQ(categories.symbol(QStringLiteral("active")), QStringLiteral("checkmark.square"));
    EXPECT_EQ(categories.detail(QStringLiteral("title")), QStringLiteral("text · required"));
    // The caption cuts 600.7 to 600, unlike an entered size, which is rounded.
    EXPECT_EQ(FormGeneratorState::previewCaption(FormDefinition(QStringLiteral("F"), std::nullopt, WindowType::document,
                                                                600.7, 400, true)),
              QStringLiteral("F — 600 × 400"));
}

TEST(FormGeneratorStateTests, CreateAddsTheFormAndItsScriptsAsOneUndoStep)
{
    for (const Shape shape : {Shape::entry, Shape::list}) {
        GeneratorBench bench;
        FormGeneratorState state(*bench.workspace, QStringLiteral("Orders"), shape, *bench.settings);
        state.start();
        // Name and counts are read before create() so that the checks compare against the state
        // before the change.
        const QString name = state.name();
        const qsizetype steps = bench.workspace->undoStack().size();
        const qsizetype scripts = bench.workspace->formScripts().size();
        ASSERT_TRUE(state.create());
        ASSERT_TRUE(bench.workspace->forms().contains(name));
        if (shape == Shape::entry) {
            EXPECT_EQ(bench.workspace->forms().value(name).boundTable, QStringLiteral("Orders"));
        }
        EXPECT_EQ(bench.workspace->activeTab(), EditorTab::form(name));
        if (shape == Shape::list) {
            // The list comes with scripts of its own, which makes the undo check below meaningful
            // for scripts too.
            EXPECT_GT(bench.workspace->formScripts().size(), scripts);
        }
        EXPECT_EQ(bench.workspace->undoStack().size(), steps + 1);
        // One undo has to remove the form and bring the script count back. Were they recorded as
        // separate steps, one of the two would remain.
        bench.workspace->undo();
        EXPECT_FALSE(bench.workspace->forms().contains(name));
        EXPECT_EQ(bench.workspace->formScripts().size(), scripts);
    }
}

// A table whose fields are called like members of the script object form: the preview
// shows the objects the generator then makes, none of them hidden behind form.name or
// form.record, and every object a generated script names is one of the form's.
TEST(FormGeneratorStateTests, ThePreviewAndTheScriptsAgreeWithWhatIsMade)
{
    for (const Shape shape : {Shape::entry, Shape::list}) {
        GeneratorBench bench;
        // Works on a copy of the schema and hands it back before the state is built, so that
        // start() finds the Ports table.
        Schema schema = bench.workspace->schema();
        Table ports = Workbench::table(QStringLiteral("t.ports"), QStringLiteral("Ports"), QStringLiteral("name"));
        Field record;
        record.id = QStringLiteral("t.ports.record");
        record.name = QStringLiteral("record");
        ports.fields.append(record);
        schema.tables.append(ports);
        bench.workspace->setSchema(schema);
        FormGeneratorState state(*bench.workspace, QStringLiteral("Ports"), shape, *bench.settings);
        state.start();
        // The preview is taken before create(), from the same choices, so any difference comes
        // from the making itself.
        const QList<FormDefinition> preview = state.previewForms();
        ASSERT_EQ(preview.size(), 1);
        const QString name = state.name();
        ASSERT_TRUE(state.create());
        const FormDefinition made = bench.workspace->forms().value(name);
        // Joins name and binding into one text, so a single comparison covers the names, the
        // bindings and the order of the objects.
        const auto objectNames = [](const FormDefinition &form) {
            QStringList names;
            for (const FormObject &object : form.objects)
                names.append(object.name + QLatin1Char('=') + object.binding.value_or(QString()));
            return names;
        };
        EXPECT_EQ(objectNames(made), objectNames(preview.first()));
        for (const FormObject &object : made.objects)
            EXPECT_FALSE(FormScriptMembers::names().contains(object.name)) << object.name.toStdString();
        if (shape == Shape::entry)
            EXPECT_TRUE(made.object(QStringLiteral("nameField")));
        // Captures the identifier after "form.". The word boundary in front keeps words that
        // merely end in "form" from matching.
        static const QRegularExpression named(QStringLiteral("\\bform\\.([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto script = bench.workspace->formScripts().cbegin(); script != bench.workspace->formScripts().cend();
             ++script) {
            // Skips scripts of other forms. The closing slash matters: without it the prefix for
            // PortSheet would also match PortSheet2.
            if (!script.key().startsWith(QStringLiteral("forms/") + name + QLatin1Char('/')))
                continue;
            // No object may be called name or record, so a script that used form.record for the
            // field would fail here.
            for (const QRegularExpressionMatch &match : named.globalMatch(script.value()))
                EXPECT_TRUE(made.object(match.captured(1))) << script.key().toStdString() << ": " << match.captured(1).toStdString();
        }
    }
}

// A refused create() must leave both the workspace and the user's choices as they were.
TEST(FormGeneratorStateTests, CreateRefusedKeepsTheChoices)
{
    GeneratorBench bench;
    FormGeneratorState state(*bench.workspace, QStringLiteral("Orders"), Shape::entry, *bench.settings);
    state.start();
    // The heading makes the items differ from those of a fresh start, so a silent reset would be
    // noticed.
    state.addHeading();
    // The space breaks the naming rule, which is what makes create() refuse.
    state.setName(QStringLiteral("Order Sheet"));
    const QList<FormGeneratorItem> items = state.items();
    EXPECT_FALSE(state.create());
    EXPECT_FALSE(bench.workspace->forms().contains(QStringLiteral("Order Sheet")));
    EXPECT_EQ(state.items(), items);
}

} // namespace
} // namespace brevastol::test
