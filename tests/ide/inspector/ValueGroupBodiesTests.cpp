// The bodies of the value, choice, list and record picker groups as widgets, under the
// offscreen platform, writing through the workspace. With BREVASTOL_GRAB_DIR set, each
// group is saved as a picture there.

#include "GroupGrabSupport.h"
#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "Kit/LookColors.h"
#include "databrowser/ListConfigurator.h"
#include "formdesigner/FormDesignerView.h"
#include "inspector/FixedChoicesEditor.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"
#include "inspector/ListSourcePicker.h"
#include "inspector/ValueGroupBodies.h"
#include "inspector/ValueGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace value_group_bodies_tests {

void settle()
{
    // Handling one event can post another, such as a refresh that leads to a new layout, so the
    // queue is run three times. The deferred deletes come last, so that replaced widgets are gone
    // before a test searches for controls again.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

// The test objects differ in their vertical position and share the rest of the frame. Inside
// ValueWindow the plain name object means the bench's own lookup by id, which hides this function.
FormObject object(const QString &id, const QString &name, FormObjectKind kind, double y)
{
    return designObject(id, name, kind, {20, y, 200, 22});
}

QList<FormObject> valueObjects()
{
    // The list gets one row action and no columns. The summary "0 columns · 1 action" checked
    // further down depends on exactly this.
    FormObject list = object(QStringLiteral("l"), QStringLiteral("orderList"), FormObjectKind::list, 200);
    list.settings.rowActions = QList<RowAction>{RowAction(QUuid::createUuid(), RowActionKind::refresh, std::nullopt,
                                                          std::nullopt, true, true)};
    // The single letters are the ids that the tests pass to select() and settings(). The names
    // matter too: "pin" and "bar" turn up in the script paths that the notes show.
    return {object(QStringLiteral("n"), QStringLiteral("total"), FormObjectKind::numberField, 20),
            object(QStringLiteral("m"), QStringLiteral("product"), FormObjectKind::popupMenu, 50),
            object(QStringLiteral("g"), QStringLiteral("priority"), FormObjectKind::radioGroup, 80),
            object(QStringLiteral("s"), QStringLiteral("volume"), FormObjectKind::slider, 110),
            object(QStringLiteral("p"), QStringLiteral("pin"), FormObjectKind::passwordField, 140),
            object(QStringLiteral("q"), QStringLiteral("bar"), FormObjectKind::progress, 170),
            list,
            object(QStringLiteral("r"), QStringLiteral("customerPicker"), FormObjectKind::recordField, 420),
            object(QStringLiteral("f"), QStringLiteral("finder"), FormObjectKind::searchField, 450)};
}

// Hosts an inspector without a designer around it. A test selects an object, fetches a group's
// body, works its controls and reads the result back from the workspace. The callbacks given to
// the inspector capture this, so the window has to stay where it was built.
struct ValueWindow : InspectorBench {
    std::optional<QString> selected;
    // Declared after selected, which its callbacks use, so it is destroyed before selected and
    // before the workspace held by the base class.
    std::unique_ptr<FormObjectInspector> inspector;
    // Collects "form/name" for each sheet the inspector asks for, which lets a test count the
    // requests as well as check their target.
    QStringList sheetsAsked;

    ValueWindow() : InspectorBench(valueObjects())
    {
        // The groups are registered and CustomerSheet is added before the inspector is built, so
        // both are there at its first refresh.
        registerValueGroups();
        workspace->addForm(QStringLiteral("CustomerSheet"), QStringLiteral("Customers"));
        // The inspector reads and changes the selection through these two functions, so selected
        // is the one place that holds it.
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start,
            FormObjectInspector::Selection{[this] { return selected; }, [this](const QString &id) { selected = id; }});
        // The designer's sheet stands in for the list configurator here.
        inspector->setListSheetMaker([this](const QString &form, const QString &name, QWidget *parent) {
            // The request is noted before the dialog is made. The dialog gets the parent passed
            // in, which then owns it as usual in Qt.
            sheetsAsked.append(form + QLatin1Char('/') + name);
            return new QDialog(parent);
        });
        inspector->resize(320, 900);
        inspector->show();
        settle();
    }
    void select(const QString &id)
    {
        // Writing selected directly tells the inspector nothing, so a refresh has to be scheduled.
        // Settling lets it run before the test looks at the groups.
        selected = id;
        inspector->scheduleRefresh();
        settle();
    }
    // The body of the object's kind group, expanded.
    QWidget *body(const QString &groupID)
    {
        // An object without this group gives null, which the tests check with ASSERT_TRUE before
        // using the body.
        InspectorSectionView *section = inspector->objectGroups()->section(groupID);
        if (!section)
            return nullptr;
        // Toggling without this check would close a group that an earlier call had opened. The
        // body is fetched anew at each call, so tests call again after a change that may have
        // replaced the rows.
        if (!section->isExpanded()) {
            section->toggle();
            settle();
        }
        return section->content();
    }
    // Returns a copy of the settings at the time of the call, so a test has to ask again after an
    // edit. The id must exist, because the lookup's result is used unchecked.
    ObjectSettings settings(const QString &id) const { return object(id)->settings; }
    void grabGroup(const QString &groupID, const QString &name)
    {
        // The section is passed as a lookup and not as a pointer, so it is found again whenever
        // the picture code asks for it.
        grabLightAndDark(
            inspector.get(), [this, groupID] { return inspector->objectGroups()->section(groupID); }, name);
    }
};

// For check boxes and push buttons the text has to match exactly; with the default text they match
// just a control without a caption. For other types the text is ignored and the first one in the
// body is returned. Null means there is none, which tests also use to prove that a row is gone.
template <typename Control>
Control *find(QWidget *body, const QString &text = QString())
{
    for (Control *each : body->findChildren<Control *>()) {
        // Decided at compile time, so a Control type without a text() function still compiles.
        if constexpr (std::is_same_v<Control, QCheckBox> || std::is_same_v<Control, QPushButton>) {
            if (each->text() == text)
                return each;
        } else {
            return each;
        }
    }
    return nullptr;
}

// The menu a label of the body names.
QComboBox *pickerLabelled(QWidget *body, const QString &label)
{
    for (QLabel *each : body->findChildren<QLabel *>()) {
        // The buddy is the control a label was tied to. The first label with this text decides: if
        // its buddy is missing or is no combo box, the answer is null.
        if (each->text() == label)
            return qobject_cast<QComboBox *>(each->buddy());
    }
    return nullptr;
}

void choose(QComboBox *menu, const QString &title)
{
    const int index = menu->findText(title);
    // An unknown title gives index -1. The assertion then ends this helper but not the test that
    // called it, and the message carries the title that was looked for.
    ASSERT_GE(index, 0) << title.toStdString();
    menu->setCurrentIndex(index);
    // A change made from code does not emit activated, so the signal that stands for the user's
    // choice is sent by hand.
    emit menu->activated(index);
    settle();
}

TEST(ValueGroupBodies, AFixedListIsTypedAndEditedInItsRows)
{
    ValueWindow bench;
    bench.select(QStringLiteral("g"));
    QWidget *body = bench.body(QStringLiteral("object.kind.choices"));
    ASSERT_TRUE(body);
    FixedChoicesEditor *editor = find<FixedChoicesEditor>(body);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->addButton()->isEnabled());

    // Only spaces: the button stays off and Return changes nothing.
    QTest::keyClicks(editor->addField(), QStringLiteral("   "));
    EXPECT_FALSE(editor->addButton()->isEnabled());
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    settle();
    // Checks that the optional is unset, so an empty list stored by mistake would fail here.
    EXPECT_FALSE(bench.settings(QStringLiteral("g")).choices);
    editor->addField()->clear();

    // The spaces around the word are cut: "  High " is stored as "High". This entry goes in with
    // Return and the next one with the button, so both ways of adding are covered.
    QTest::keyClicks(editor->addField(), QStringLiteral("  High "));
    QTest::keyClick(editor->addField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("g")).choices, QStringList{QStringLiteral("High")});
    // The field has to be empty again, or "Low" would be typed behind the old text.
    EXPECT_TRUE(editor->addField()->text().isEmpty());
    QTest::keyClicks(editor->addField(), QStringLiteral("Low"));
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(editor->rowFields().size(), 2);

    // Each keystroke in a row is stored, and the row keeps the keyboard.
    QLineEdit *first = editor->rowFields().at(0);
    first->setFocus();
    // Position 4 is the end of "High", so the typed letter gives "HighE" and the backspace takes
    // exactly that letter away.
    first->setCursorPosition(4);
    QTest::keyClicks(first, QStringLiteral("E"));
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("g")).choices, (QStringList{QStringLiteral("HighE"), QStringLiteral("Low")}));
    QTest::keyClick(first, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(editor->rowFields().at(0), first);
    EXPECT_EQ(bench.settings(QStringLiteral("g")).choices, (QStringList{QStringLiteral("High"), QStringLiteral("Low")}));

    // "Side by side" is stored as true or not at all.
    QCheckBox *side = find<QCheckBox>(body, QStringLiteral("Side by side"));
    ASSERT_TRUE(side);
    side->click();
    settle();
    // Compared with a filled optional. After the second click the optional has to be empty: one
    // that held false would still count as set and fail the check.
    EXPECT_EQ(bench.settings(QStringLiteral("g")).isHorizontal, std::optional<bool>(true));
    bench.grabGroup(QStringLiteral("object.kind.choices"), QStringLiteral("group-choices-fixed"));
    side->click();
    settle();
    EXPECT_FALSE(bench.settings(QStringLiteral("g")).isHorizontal);

    // Choosing a table puts the list aside; removing the last choice stores none.
    QComboBox *table = pickerLabelled(bench.body(QStringLiteral("object.kind.choices")), QStringLiteral("From table"));
    ASSERT_TRUE(table);
    choose(table, QStringLiteral("Products"));
    // The body and the editor are fetched again, since choosing a table can replace the rows. The
    // editor is still there but disabled, and the typed choices stay stored behind it.
    body = bench.body(QStringLiteral("object.kind.choices"));
    editor = find<FixedChoicesEditor>(body);
    EXPECT_TRUE(editor->isDisabled());
    EXPECT_EQ(bench.settings(QStringLiteral("g")).choicesFromTable, QStringLiteral("Products"));
    QComboBox *field = pickerLabelled(body, QStringLiteral("Show field"));
    ASSERT_TRUE(field);
    // No field is picked on the user's behalf: the menu stays without a selection until one is
    // chosen.
    EXPECT_EQ(field->currentIndex(), -1);
    choose(field, QStringLiteral("title"));
    bench.grabGroup(QStringLiteral("object.kind.choices"), QStringLiteral("group-choices-table"));
    choose(pickerLabelled(bench.body(QStringLiteral("object.kind.choices")), QStringLiteral("From table")),
           QStringLiteral("None"));
    EXPECT_FALSE(bench.settings(QStringLiteral("g")).choicesFromTable);
    // Going back to "None" clears the table but keeps the label field, so choosing a table later
    // finds "title" still stored.
    EXPECT_EQ(bench.settings(QStringLiteral("g")).choicesLabelField, QStringLiteral("title"));
    editor = find<FixedChoicesEditor>(bench.body(QStringLiteral("object.kind.choices")));
    ASSERT_FALSE(editor->isDisabled());
    // Both typed choices are back after the detour through a table. The second row is removed
    // first, so index 0 is still right for the other one.
    editor->removeButtons().at(1)->click();
    settle();
    editor->removeButtons().at(0)->click();
    settle();
    // Removing the last choice has to unset the optional and not leave an empty list behind.
    EXPECT_FALSE(bench.settings(QStringLiteral("g")).choices);
}

// The text of the body's wrapping notes, in order.
QStringList notes(QWidget *body)
{
    QStringList texts;
    for (QLabel *label : body->findChildren<QLabel *>()) {
        // Word wrap is what tells a note from the short captions beside the controls.
        if (label->wordWrap())
            texts.append(label->text());
    }
    return texts;
}

TEST(ValueGroupBodies, TheNotesTeachTheScriptPathAndTheProgressBarSwitchesAtOnce)
{
    ValueWindow bench;
    bench.select(QStringLiteral("p"));
    QWidget *password = bench.body(QStringLiteral("object.kind.password"));
    ASSERT_TRUE(password);
    ASSERT_EQ(notes(password).size(), 1);
    // The note has to contain the object's own name, "pin", in the path a script would use.
    EXPECT_TRUE(notes(password).first().contains(QStringLiteral("read form.pin.value and store")));
    bench.grabGroup(QStringLiteral("object.kind.password"), QStringLiteral("group-password"));

    bench.select(QStringLiteral("f"));
    QWidget *search = bench.body(QStringLiteral("object.kind.search"));
    ASSERT_TRUE(search);
    // Comparing whole lists also proves that there is one note and no more.
    EXPECT_EQ(notes(search), QStringList{ValueGroups::searchNote(*bench.object(QStringLiteral("f")))});
    bench.grabGroup(QStringLiteral("object.kind.search"), QStringLiteral("group-search"));

    bench.select(QStringLiteral("q"));
    QWidget *progress = bench.body(QStringLiteral("object.kind.progress"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(notes(progress).first().startsWith(QStringLiteral("form.bar.value = 0.4")));
    QCheckBox *endless = find<QCheckBox>(progress, QStringLiteral("No known end"));
    ASSERT_TRUE(endless);
    endless->click();
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("q")).isIndeterminate, std::optional<bool>(true));
    // The body is fetched again after the switch. The note with the script line must be gone and
    // not just joined by a second one.
    EXPECT_EQ(notes(bench.body(QStringLiteral("object.kind.progress"))),
              QStringList{QStringLiteral("Shows a moving stripe. Nothing to set from code.")});
    bench.grabGroup(QStringLiteral("object.kind.progress"), QStringLiteral("group-progress"));
    find<QCheckBox>(bench.body(QStringLiteral("object.kind.progress")), QStringLiteral("No known end"))->click();
    settle();
    EXPECT_FALSE(bench.settings(QStringLiteral("q")).isIndeterminate) << "off is unset, not false";
    EXPECT_TRUE(notes(bench.body(QStringLiteral("object.kind.progress"))).first().startsWith(QStringLiteral("form.bar.value")));

    // A number field bound to a text field sets its own decimals, until its currency decides.
    bench.workspace->updateForm(start, [](FormDefinition &form) {
        // The binding is changed before the number field is selected, so its group starts out with
        // the text field already bound.
        for (FormObject &each : form.objects) {
            if (each.id == QStringLiteral("n"))
                each.binding = QStringLiteral("name");
        }
    });
    bench.select(QStringLiteral("n"));
    QWidget *number = bench.body(QStringLiteral("object.kind.number"));
    ASSERT_TRUE(number);
    EXPECT_TRUE(find<QSpinBox>(number)) << "a text field does not decide the decimals";
    find<QCheckBox>(number, QStringLiteral("Show as an amount"))->click();
    settle();
    // The decimals row disappears once the currency decides, so the old body is not relied on
    // after the click.
    number = bench.body(QStringLiteral("object.kind.number"));
    EXPECT_EQ(bench.settings(QStringLiteral("n")).isCurrency, std::optional<bool>(true));
    EXPECT_FALSE(find<QSpinBox>(number));
    EXPECT_TRUE(notes(number).first().startsWith(QStringLiteral("The currency decides the decimals")));
    bench.grabGroup(QStringLiteral("object.kind.number"), QStringLiteral("group-number-currency"));
    find<QCheckBox>(number, QStringLiteral("Show as an amount"))->click();
    settle();
    // Unset would fail here. This box stores an explicit false when it is turned off, unlike "No
    // known end" above, which goes back to unset.
    EXPECT_EQ(bench.settings(QStringLiteral("n")).isCurrency, std::optional<bool>(false)) << "the amount is stored both ways";

    // Bound to a decimal field, the field's scale decides and nothing can be set.
    Schema schema = bench.workspace->schema();
    for (Table &table : schema.tables) {
        if (table.name == QStringLiteral("Customers")) {
            // The new field starts as a copy of the table's first one, so properties not named
            // here keep usable values. It has to be a copy and not a reference, because appending
            // may move the list's storage.
            Field discount = table.fields.first();
            discount.id = QStringLiteral("t.customers.discount");
            discount.name = QStringLiteral("discount");
            discount.type = FieldType::decimal;
            discount.scale = 2;
            table.fields.append(discount);
        }
    }
    // The schema goes in before the form is bound, so "discount" exists by the time the binding
    // names it.
    bench.workspace->setSchema(schema);
    bench.workspace->updateForm(start, [](FormDefinition &form) {
        for (FormObject &each : form.objects) {
            if (each.id == QStringLiteral("n"))
                each.binding = QStringLiteral("discount");
        }
    });
    // The number field is still selected and no refresh is asked for here. The inspector has to
    // follow the workspace's changes by itself.
    settle();
    number = bench.body(QStringLiteral("object.kind.number"));
    EXPECT_FALSE(find<QSpinBox>(number));
    // This text is a caption and not a wrapping note, so notes() would not return it and the
    // labels are searched directly.
    bool fromTheField = false;
    for (QLabel *label : number->findChildren<QLabel *>())
        fromTheField = fromTheField || label->text() == QStringLiteral("2 — from the field");
    EXPECT_TRUE(fromTheField);
    EXPECT_EQ(notes(number).first(), QStringLiteral("“discount” stores 2 decimal places. Showing more would invent "
                                                    "precision the data has not got."));
    bench.grabGroup(QStringLiteral("object.kind.number"), QStringLiteral("group-number-field"));
}

TEST(ValueGroupBodies, RangeFieldsReadAndShowTheGermanWayOfWriting)
{
    // A default-built QLocale copies the current default, which is put back at the end so that
    // later tests do not run in German.
    const QLocale before;
    // Set before the window is made, because widgets take their locale from the default when they
    // are created. The inner block makes sure the window is gone before the old default returns.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        ValueWindow bench;
        bench.select(QStringLiteral("s"));
        QWidget *body = bench.body(QStringLiteral("object.kind.range"));
        ASSERT_TRUE(body);
        auto *from = body->findChild<QLineEdit *>(QStringLiteral("from"));
        auto *to = body->findChild<QLineEdit *>(QStringLiteral("to"));
        auto *step = body->findChild<QLineEdit *>(QStringLiteral("step"));
        ASSERT_TRUE(from && to && step);
        // Nothing is stored yet, so these three texts are the defaults shown for a slider.
        EXPECT_EQ(from->text(), QStringLiteral("0"));
        EXPECT_EQ(to->text(), QStringLiteral("100"));
        EXPECT_EQ(step->text(), QStringLiteral("1"));

        const auto type = [](QLineEdit *field, const QString &text) {
            field->setFocus();
            // The old text is selected so that typing replaces it and does not add to it.
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
            settle();
        };
        // The comma is the decimal sign here, so "2,5" has to be stored as 2.5 and not as 25.
        type(step, QStringLiteral("2,5"));
        EXPECT_EQ(bench.settings(QStringLiteral("s")).step, 2.5);
        // A word is not taken for zero: the stored step stays 2.5 and the field returns to "2,5".
        type(step, QStringLiteral("zwei"));
        EXPECT_EQ(bench.settings(QStringLiteral("s")).step, 2.5);
        EXPECT_EQ(step->text(), QStringLiteral("2,5"));
        // A step of zero is raised to the floor, 0.0001, and the field shows that value in the
        // German form.
        type(step, QStringLiteral("0"));
        EXPECT_EQ(bench.settings(QStringLiteral("s")).step, 0.0001);
        EXPECT_EQ(step->text(), QStringLiteral("0,0001"));
        // The two ends are not held against each other. From 10 to 5 is stored as typed, neither
        // swapped nor clamped.
        type(from, QStringLiteral("10"));
        type(to, QStringLiteral("5"));
        EXPECT_EQ(bench.settings(QStringLiteral("s")).minimumValue, 10);
        EXPECT_EQ(bench.settings(QStringLiteral("s")).maximumValue, 5);
        bench.grabGroup(QStringLiteral("object.kind.range"), QStringLiteral("group-range"));
    }
    QLocale::setDefault(before);
}

TEST(ValueGroupBodies, TheSettingsLandInTheSavedFormAndNothingElse)
{
    ValueWindow bench;
    // Taken before the first edit. The expected form is built from this copy at the end, so
    // whatever the groups change beyond their own setting shows up as a difference.
    const FormDefinition original = bench.form();

    // Two decimals for the number field.
    bench.select(QStringLiteral("n"));
    QWidget *number = bench.body(QStringLiteral("object.kind.number"));
    auto *decimals = find<QSpinBox>(number);
    ASSERT_TRUE(decimals);
    EXPECT_EQ(decimals->text(), QStringLiteral("Decimals: 0"));
    // Two steps from the default 0 give 2. The text is then read from the same spin box, so it has
    // to survive the edit it causes.
    decimals->stepBy(2);
    settle();
    EXPECT_EQ(decimals->text(), QStringLiteral("Decimals: 2"));
    bench.grabGroup(QStringLiteral("object.kind.number"), QStringLiteral("group-number"));

    // A popup menu takes its choices from Products.
    bench.select(QStringLiteral("m"));
    // The body is asked for once more for the second choice, because choosing the table may have
    // changed the rows.
    choose(pickerLabelled(bench.body(QStringLiteral("object.kind.choices")), QStringLiteral("From table")),
           QStringLiteral("Products"));
    choose(pickerLabelled(bench.body(QStringLiteral("object.kind.choices")), QStringLiteral("Show field")),
           QStringLiteral("title"));

    // The radio group's fixed list.
    bench.select(QStringLiteral("g"));
    FixedChoicesEditor *editor = find<FixedChoicesEditor>(bench.body(QStringLiteral("object.kind.choices")));
    for (const QString &typed : {QStringLiteral("High"), QStringLiteral("Low")}) {
        QTest::keyClicks(editor->addField(), typed);
        QTest::keyClick(editor->addField(), Qt::Key_Return);
        settle();
    }

    // The list shows the customer's orders.
    bench.select(QStringLiteral("l"));
    QWidget *list = bench.body(QStringLiteral("object.kind.list"));
    auto *source = find<ListSourcePicker>(list);
    ASSERT_TRUE(source);
    auto *configure = find<QPushButton>(list, QStringLiteral("Configure list…"));
    ASSERT_TRUE(configure);
    EXPECT_TRUE(configure->isVisible());
    // Without a source there is nothing to configure: the button is shown but stays off until the
    // choice below.
    EXPECT_FALSE(configure->isEnabled());
    // This entry stands for a relation and not for a table. It is stored as the object's binding,
    // "orders", as the expected form below spells out.
    choose(source->menu(), QStringLiteral("orders — this record only"));
    list = bench.body(QStringLiteral("object.kind.list"));
    EXPECT_EQ(find<ListSourcePicker>(list)->explanation()->text(), QStringLiteral("Only this record's rows, from Orders."));
    bool summaryShown = false;
    for (QLabel *label : list->findChildren<QLabel *>())
        summaryShown = summaryShown || label->text() == QStringLiteral("0 columns · 1 action");
    EXPECT_TRUE(summaryShown);
    EXPECT_TRUE(find<QPushButton>(list, QStringLiteral("Configure list…"))->isEnabled());
    bench.grabGroup(QStringLiteral("object.kind.list"), QStringLiteral("group-list"));

    // The record picker opens the chosen customer in CustomerSheet.
    bench.select(QStringLiteral("r"));
    QWidget *picker = bench.body(QStringLiteral("object.kind.recordField"));
    choose(pickerLabelled(picker, QStringLiteral("From table")), QStringLiteral("Customers"));
    picker = bench.body(QStringLiteral("object.kind.recordField"));
    // The detail line is looked for after a table has been chosen, in a freshly fetched body,
    // since the choice adds rows to the group.
    ASSERT_TRUE(pickerLabelled(picker, QStringLiteral("Detail line")));
    choose(pickerLabelled(picker, QStringLiteral("Open in")), QStringLiteral("CustomerSheet"));
    bench.grabGroup(QStringLiteral("object.kind.recordField"), QStringLiteral("group-record-picker"));

    bench.workspace->save();
    // A failed save would leave the old file to be read back, and the comparison would then blame
    // the wrong thing.
    ASSERT_FALSE(bench.workspace->lastError());
    // A second workspace reads the project from disk, so values that existed just in memory cannot
    // make the test pass.
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(bench.path);
    FormDefinition expected = original;
    for (FormObject &each : expected.objects) {
        if (each.id == QStringLiteral("n"))
            each.settings.decimals = 2;
        if (each.id == QStringLiteral("m")) {
            each.settings.choicesFromTable = QStringLiteral("Products");
            each.settings.choicesLabelField = QStringLiteral("title");
        }
        if (each.id == QStringLiteral("g"))
            each.settings.choices = QStringList{QStringLiteral("High"), QStringLiteral("Low")};
        if (each.id == QStringLiteral("l")) {
            each.binding = QStringLiteral("orders");
            // An empty list and not an unset one: choosing the source stores columns, even though
            // there are none yet.
            each.settings.columns = QList<ListColumn>();
        }
        if (each.id == QStringLiteral("r")) {
            each.settings.choicesFromTable = QStringLiteral("Customers");
            each.settings.openFormName = QStringLiteral("CustomerSheet");
        }
    }
    // The whole form is compared as JSON, so an extra setting, a changed frame or a lost object
    // fails as surely as a missing value.
    EXPECT_EQ(reopened->forms().value(start).toJson(), expected.toJson());
}

TEST(ValueGroupBodies, TheRecordPickerShowsItsDefaultsAndTheListOpensItsConfigurator)
{
    ValueWindow bench;
    bench.select(QStringLiteral("r"));
    QWidget *picker = bench.body(QStringLiteral("object.kind.recordField"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(pickerLabelled(picker, QStringLiteral("Style"))->currentText(), QStringLiteral("Automatic"));
    auto *limit = find<QSpinBox>(picker);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->text(), QStringLiteral("Menu up to 50 records"));
    // One step is five records, so 50 becomes 55. Stepping back to 50 has to clear the value,
    // because 50 is what an unset limit shows.
    limit->stepBy(1);
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("r")).menuLimit, 55);
    find<QSpinBox>(bench.body(QStringLiteral("object.kind.recordField")))->stepBy(-1);
    settle();
    EXPECT_FALSE(bench.settings(QStringLiteral("r")).menuLimit);
    // Without a table there are no fields to choose from, so the row is absent.
    EXPECT_FALSE(pickerLabelled(picker, QStringLiteral("Show field")));
    EXPECT_EQ(pickerLabelled(picker, QStringLiteral("Open in"))->currentText(), QStringLiteral("No button"));

    choose(pickerLabelled(picker, QStringLiteral("Style")), QStringLiteral("Search"));
    // The limit belongs to the menu style, so its spin box leaves with it. Choosing "Automatic"
    // again stores no style.
    EXPECT_FALSE(find<QSpinBox>(bench.body(QStringLiteral("object.kind.recordField"))));
    choose(pickerLabelled(bench.body(QStringLiteral("object.kind.recordField")), QStringLiteral("Style")),
           QStringLiteral("Automatic"));
    EXPECT_FALSE(bench.settings(QStringLiteral("r")).pickerStyle);

    find<QCheckBox>(bench.body(QStringLiteral("object.kind.recordField")), QStringLiteral("Allow creating records"))->click();
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("r")).allowsCreating, std::optional<bool>(true));
    // The row for the new record's form appears once creating is allowed. The second click clears
    // the setting and does not store false.
    EXPECT_TRUE(pickerLabelled(bench.body(QStringLiteral("object.kind.recordField")), QStringLiteral("New record form")));
    find<QCheckBox>(bench.body(QStringLiteral("object.kind.recordField")), QStringLiteral("Allow creating records"))->click();
    settle();
    EXPECT_FALSE(bench.settings(QStringLiteral("r")).allowsCreating);

    // The list's button opens the configurator the designer provides, one at a time.
    bench.workspace->updateForm(start, [](FormDefinition &form) {
        for (FormObject &each : form.objects) {
            // The list needs a source before its button is enabled, so a table is set through the
            // workspace before the list is selected.
            if (each.id == QStringLiteral("l"))
                each.settings.listTable = QStringLiteral("Products");
        }
    });
    bench.select(QStringLiteral("l"));
    QWidget *list = bench.body(QStringLiteral("object.kind.list"));

    // The edge of the action bar stores every choice, the bottom one included.
    const auto edge = [&bench](const QString &help) -> QToolButton * {
        for (QToolButton *each : bench.body(QStringLiteral("object.kind.list"))->findChildren<QToolButton *>()) {
            if (each->toolTip() == help)
                return each;
        }
        return nullptr;
    };
    ASSERT_TRUE(edge(QStringLiteral("Under the list")));
    EXPECT_TRUE(edge(QStringLiteral("Under the list"))->isChecked()) << "nothing stored shows the bottom";
    edge(QStringLiteral("Above the list"))->click();
    settle();
    EXPECT_EQ(bench.settings(QStringLiteral("l")).rowActionEdge, RowActionEdge(RowActionEdge::top));
    EXPECT_TRUE(edge(QStringLiteral("Above the list"))->isChecked());
    edge(QStringLiteral("Under the list"))->click();
    settle();
    // The bottom edge is also what an unset value shows, yet choosing it stores it. Comparing with
    // a filled optional would catch a group that cleared it.
    EXPECT_EQ(bench.settings(QStringLiteral("l")).rowActionEdge, RowActionEdge(RowActionEdge::bottom));

    QPushButton *configure = find<QPushButton>(list, QStringLiteral("Configure list…"));
    ASSERT_TRUE(configure && configure->isEnabled());
    configure->click();
    // The second click comes while the first sheet is still open. It must not ask for another, so
    // one entry is expected in sheetsAsked.
    configure->click();
    EXPECT_EQ(bench.sheetsAsked, QStringList{QStringLiteral("Start/orderList")});
    EXPECT_EQ(bench.inspector->configuringList(), QStringLiteral("orderList"));
    // Closing the sheet has to clear the name of the list being configured, or the inspector would
    // still count the sheet as open.
    bench.inspector->listSheet()->reject();
    settle();
    EXPECT_FALSE(bench.inspector->configuringList());
}

TEST(ValueGroupBodies, InTheFormDesignerTheListButtonOpensTheListConfigurator)
{
    ShopWindow shop;
    // The registry is shared by the whole process, so the form editor registered here is taken out
    // again in the last line of the test.
    registerFormDesigner(EditorRegistry::shared());
    registerValueGroups();
    FormObject list = object(QStringLiteral("l"), QStringLiteral("everyone"), FormObjectKind::list, 20);
    list.settings.listTable = QStringLiteral("Customers");
    // The list is put into the start form before its tab is opened, so the designer already finds
    // it when it loads.
    layOutStart(shop.workspace(), {list});
    shop.window->resize(1180, 760);
    shop.workspace().openTab(EditorTab::form(start));
    settle();
    auto *designer = shop.window->findChild<FormDesignerView *>();
    ASSERT_TRUE(designer && designer->inspector());
    FormObjectInspector *inspector = designer->inspector();
    // No sheet maker is set in this test, unlike in ValueWindow. That lists can be configured
    // shows that the designer has supplied its own.
    EXPECT_TRUE(inspector->canConfigureLists());
    // The selection goes through the designer's controller, so this also covers the way from the
    // canvas to the inspector.
    designer->controller().select(QStringLiteral("l"), {});
    settle();
    InspectorSectionView *section = inspector->objectGroups()->section(QStringLiteral("object.kind.list"));
    ASSERT_TRUE(section);
    // Opened by hand because there is no ValueWindow to do it. A section that is already open must
    // not be toggled, or its button would be hidden.
    if (!section->isExpanded()) {
        section->toggle();
        settle();
    }
    QPushButton *configure = find<QPushButton>(section->content(), QStringLiteral("Configure list…"));
    ASSERT_TRUE(configure && configure->isVisible() && configure->isEnabled());
    configure->click();
    settle();
    // The cast gives null for another kind of dialog, so this proves that the real configurator
    // was opened and not a plain one as in the tests above.
    auto *sheet = qobject_cast<ListConfigurator *>(inspector->listSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(inspector->configuringList(), QStringLiteral("everyone"));
    sheet->reject();
    settle();
    EXPECT_FALSE(inspector->configuringList());
    // An empty entry removes the form editor again, so tests that run later in the same process do
    // not find it registered.
    EditorRegistry::shared().setEditor(EditorRegistry::Editor::form, {});
}

} // namespace
} // namespace brevastol::test
