// What scripts reach through `form`, its object handles, `forms`, `messages` and
// `application.quit`, checked through the window state, the fake dialogs and the fake
// window host of a headless running application over a real database file.

#include "ApplicationRuntimeFixture.h"
#include "Data/Queries/Query.h"
#include "Forms/Calendar/CalendarControl.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/RuntimeText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// A calendar on screen, as far as scripts ask it things: it answers from what the test
// set and keeps what it was told.
class FakeCalendar : public CalendarControl {
public:
    // Midnight UTC on a Monday, fixed so that results do not depend on the clock or time zone of
    // the machine. The visible range runs seven days from here, to 17 March.
    QDateTime anchorDate = QDateTime(QDate(2025, 3, 10), QTime(0, 0), Qt::UTC);
    QList<RecordPointer> records;
    // Mutable because freeSlots() is const in the interface but still has to note what it was
    // asked.
    mutable QStringList asked;
    QStringList told;

    QDateTime anchor() const override { return anchorDate; }
    CalendarViewKind view() const override { return CalendarViewKind::week; }
    QList<RecordPointer> recordsInOrder() const override { return records; }
    DateInterval visible() const override { return {anchorDate, anchorDate.addDays(7)}; }
    QList<DateInterval> freeSlots(int minutes, const std::optional<QString> &lane) const override
    {
        // Notes the arguments as they arrive after the script call has been converted, so a test
        // can see defaults and rounding. An absent lane is written out in words.
        asked.append(QStringLiteral("free %1 %2").arg(minutes).arg(lane.value_or(QStringLiteral("every lane"))));
        // The slot is the same, 9 to 10 o'clock, whatever was asked. Tests therefore check the
        // arguments through asked and not through the slot.
        return {{anchorDate.addSecs(9 * 3600), anchorDate.addSecs(10 * 3600)}};
    }
    QList<CalendarFile::Entry> calendarEntries(const QList<RecordPointer> &given) const override
    {
        QList<CalendarFile::Entry> entries;
        // One hour-long entry per record, starting at the anchor, is enough to fill a calendar
        // file.
        for (const RecordPointer &record : given)
            entries.append({record->id(), anchorDate, anchorDate.addSecs(3600), false, QStringLiteral("Visit"), {}, {}});
        return entries;
    }
    void markAsProblem(const RecordPointer &, const std::optional<QString> &text) override
    {
        told.append(QStringLiteral("mark ") + text.value_or(QStringLiteral("(none)")));
    }
    void reveal(const RecordPointer &) override { told.append(QStringLiteral("reveal")); }
    void scrollIntoView(const QDateTime &moment) override { told.append(QStringLiteral("scroll ") + moment.toString(Qt::ISODate)); }
    void createAppointment(const QDateTime &from, const QDateTime &to, const std::optional<QString> &lane) override
    {
        // Notes the length instead of the two moments, which shows what end was filled in when the
        // script gave none. The lane is reduced to whether there is one.
        told.append(QStringLiteral("new %1 minutes%2").arg(from.secsTo(to) / 60).arg(lane ? QStringLiteral(" in a lane") : QString()));
    }
};

ObjectStyle namedStyle(const QString &name)
{
    ObjectStyle style;
    // Windows refer to a style by its id while scripts use its name, so each style needs an id of
    // its own for the tests to tell them apart.
    style.id = QUuid::createUuid();
    style.name = name;
    return style;
}

// The constructor fills the inherited forms and the style sheet before there is a runtime. Tests
// that need more forms or scripts insert them first and then call preparedRuntime(); after that
// they open windows with open() and drive them through in() or thrownIn().
class FormScriptAPITest : public ApplicationRuntimeTest {
protected:
    FormScriptAPITest()
    {
        FormDefinition orders = form(QStringLiteral("Orders"), WindowType::document, QStringLiteral("Item"));
        // Lies on the second page of the tab control, so that leading the user to it requires a
        // change of page.
        FormObject note = formObject(QStringLiteral("note"), FormObjectKind::textField, std::nullopt,
                                     QStringLiteral("tabs/details"));
        FormObject lines = formObject(QStringLiteral("lines"), FormObjectKind::list);
        // Unlike "single", which is left without this setting and serves for the refusal of
        // selectAll().
        lines.settings.allowsMultipleSelection = true;
        FormObject planner = formObject(QStringLiteral("planner"), FormObjectKind::calendar);
        // Shorter than the smallest length a new appointment gets: without an end,
        // newAppointment() arrives at the calendar with 5 minutes.
        planner.settings.calendarDefaultMinutes = 3;
        FormObject related = formObject(QStringLiteral("related"), FormObjectKind::recordField);
        // Names the table in which the id held by the field is looked up when a script reads its
        // value.
        related.settings.choicesFromTable = QStringLiteral("Note");
        // Bound to the item's name; an object called "name" would hide behind form.name.
        orders.objects = {formObject(QStringLiteral("itemName"), FormObjectKind::textField, QStringLiteral("name")),
                          formObject(QStringLiteral("price"), FormObjectKind::numberField, QStringLiteral("price")),
                          tabsObject(QStringLiteral("tabs"),
                                     QStringList{QStringLiteral("general"), QStringLiteral("details"), QStringLiteral("extra")}),
                          note,
                          formObject(QStringLiteral("agree"), FormObjectKind::checkbox),
                          formObject(QStringLiteral("bar"), FormObjectKind::progress),
                          lines,
                          formObject(QStringLiteral("single"), FormObjectKind::list),
                          formObject(QStringLiteral("chart"), FormObjectKind::chart),
                          planner,
                          related,
                          formObject(QStringLiteral("button"), FormObjectKind::button)};
        forms.insert(orders.name, orders);
        FormDefinition picker = form(QStringLiteral("Picker"), WindowType::modal);
        picker.objects = {formObject(QStringLiteral("okButton"), FormObjectKind::button)};
        forms.insert(picker.name, picker);

        warning = namedStyle(QStringLiteral("Warning"));
        calm = namedStyle(QStringLiteral("Calm"));
        sheet.styles = {warning, calm};
        // Gives text fields a style by default while number fields have none, so itemName and
        // price start out differently.
        sheet.kindDefaults.insert(QStringLiteral("textField"), calm.id);
    }

    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        // The sheet is set before prepare(), so the runtime has its styles by the time it is ready
        // to open windows.
        runtime->styles = sheet;
        runtime->prepare();
        return runtime;
    }

    std::shared_ptr<FormInstance> open(ApplicationRuntime &runtime, const QString &name, const RecordPointer &record = {})
    {
        runtime.openForm(name, record);
        // A newly opened window stands at the end of openForms(). This suits windows that stay
        // open; the modal Picker is opened from a script instead, since that call comes back after
        // the window has closed.
        return runtime.openForms().last();
    }

    // Runs the source as a script of the window, with `form` its form object.
    static QString in(ApplicationRuntime &runtime, FormInstance &window, const QString &source)
    {
        // The global is set anew on each call, so a test can switch between windows and the source
        // sees the one passed here.
        runtime.script().setGlobal(runtime.makeFormObject(window), QStringLiteral("form"));
        return evaluated(runtime, source);
    }
    // The message of what the source throws, or "no error".
    static QString thrownIn(ApplicationRuntime &runtime, FormInstance &window, const QString &source)
    {
        // Relies on the completion value of a try statement: the last expression of the block that
        // ran. The source must therefore make sense with "; 'no error'" after it, and anything it
        // declares with const stays inside the block.
        return in(runtime, window, QStringLiteral("try { ") + source + QStringLiteral("; 'no error' } catch (e) { e.message }"));
    }

    ObjectStyle warning;
    ObjectStyle calm;
    StyleSheet sheet;
};

// MARK: The form object

TEST_F(FormScriptAPITest, TheFormObjectListsItsMembersAndRefusesReplacements)
{
    forms.insert(QStringLiteral("Empty"), form(QStringLiteral("Empty")));
    FormDefinition named = form(QStringLiteral("Named"));
    named.objects = {formObject(QStringLiteral("name"), FormObjectKind::textField),
                     formObject(QStringLiteral("price"), FormObjectKind::numberField)};
    forms.insert(named.name, named);
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    const auto empty = open(*runtime, QStringLiteral("Empty"));
    // An object named like a fixed member is listed once and cannot be reached past it.
    const auto namedWindow = open(*runtime, QStringLiteral("Named"));
    // The object called "name" is left out because the fixed member already has that key, and
    // form.name answers with the window's form name.
    EXPECT_EQ(in(*runtime, *namedWindow, QStringLiteral("Object.keys(form).join() + ' ' + form.name")),
              QStringLiteral("record,name,variable,price Named"));

    EXPECT_EQ(in(*runtime, *empty, QStringLiteral("Object.keys(form).join()")), QStringLiteral("record,name,variable"));
    // The fixed members come first, then the objects in the order of the definition.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("Object.keys(form).slice(0, 5).join()")),
              QStringLiteral("record,name,variable,itemName,price"));
    // close answers to `in` although Object.keys() does not list it for an empty form. An unknown
    // member is undefined, which the printed array shows as null.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.name, 'validate' in form, 'close' in form, 'price' in form, form.nothing]")),
              QStringLiteral("[\n  \"Orders\",\n  false,\n  true,\n  true,\n  null\n]"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form")), QStringLiteral("form Orders"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.price")), QStringLiteral("object price"));

    // The expected texts are complete, so a change of wording shows up here. null gets its own row
    // because typeof null is "object" in JavaScript, and a check by typeof alone would let it
    // through.
    const struct {
        QString source;
        QString message;
    } refusals[] = {
        {QStringLiteral("form.record = null"),
         QStringLiteral("The record a form shows is chosen when it is opened: forms.open(\"Orders\", record).")},
        {QStringLiteral("form.price = 3"),
         QStringLiteral("\"Orders.price\" cannot be replaced. Set its value instead, for example form.price.value = \"…\".")},
        {QStringLiteral("form.variable = 5"),
         QStringLiteral("form.variable holds the variables of this window, so it can only be replaced by an object — form.variable = {} forgets them all.")},
        {QStringLiteral("form.variable = null"),
         QStringLiteral("form.variable holds the variables of this window, so it can only be replaced by an object — form.variable = {} forgets them all.")},
    };
    for (const auto &each : refusals)
        EXPECT_EQ(thrownIn(*runtime, *orders, each.source), each.message) << each.source.toStdString();
    // Freezing it would break the listing of its members, so it is refused.
    EXPECT_NE(thrownIn(*runtime, *orders, QStringLiteral("Object.freeze(form)")), QStringLiteral("no error"));
    // The refused freeze has to leave the form object working, with its objects still reachable.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.price")), QStringLiteral("object price"));

    // Replacing the variables is allowed with an object, and the new one does not take over the
    // old entries: kept is gone.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.variable.kept = 1; form.variable = {}; Object.keys(form.variable).length")),
              QStringLiteral("0"));
}

TEST_F(FormScriptAPITest, AFormObjectOutlivingItsWindowAnswersNeutrally)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"), runtime->session().create(QStringLiteral("Item")));
    // application.variable outlives the window, so the form object can still be reached from a
    // script once the window is closed.
    in(*runtime, *orders, QStringLiteral("form.variable.count = 1; application.variable.kept = form"));
    runtime->closeWindow(*orders);

    // Reading and calling must not throw here, since a script may hold such an object for any
    // length of time. The name remains, there is no record, validation finds nothing to complain
    // about, and objects read as empty and hidden. The variables are frozen, and assigning new
    // ones is passed over in silence.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("const f = application.variable.kept; f.variable = {}; "
                                                 "[f.name, f.record, f.validate(), f.missingFields().length, "
                                                 "Object.isFrozen(f.variable), f.price.value, f.price.visible]")),
              QStringLiteral("[\n  \"Orders\",\n  null,\n  true,\n  0,\n  true,\n  null,\n  false\n]"));
    // Closing again does nothing.
    evaluated(*runtime, QStringLiteral("application.variable.kept.close(3)"));
    // The 3 given to the late close() is not taken as the window's result.
    EXPECT_EQ(orders->result(), FormValue());
}

TEST_F(FormScriptAPITest, ClosingFromTheCloseScriptClosesOnce)
{
    // The close script runs while its window is already closing and asks for the same thing again.
    // That inner call may set the result but must not start a second round of closing.
    scripts.insert(QStringLiteral("forms/Orders/form.onClose.js"), QStringLiteral("form.close('bye');"));
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    // Counted by hand because isClosed() would look the same after one signal or two.
    int closedSignals = 0;
    QObject::connect(orders.get(), &FormInstance::closed, orders.get(), [&closedSignals] { ++closedSignals; });

    fakes.windows->userCloses(orders->id());
    EXPECT_TRUE(orders->isClosed());
    // One signal and one call to the window host: the inner close() joined the closing under way.
    // Its argument still became the result.
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(fakes.windows->calls.count(QStringLiteral("close Orders")), 1);
    EXPECT_EQ(orders->result(), FormValue(QStringLiteral("bye")));
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(FormScriptAPITest, LoadingAnotherRecordFromAScript)
{
    // Logs the record as the script sees it when the event runs, so the order and the number of
    // loads can be read from the log.
    scripts.insert(QStringLiteral("forms/Orders/form.onRecordLoaded.js"), QStringLiteral("log('loaded ' + (form.record ? form.record.name : null))"));
    const auto runtime = preparedRuntime();
    const RecordPointer chair = runtime->session().create(QStringLiteral("Item"));
    chair->setStoredValue(SQLiteValue::text(QStringLiteral("Chair")), QStringLiteral("name"));
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    // Records reach a script as globals. valueForJavaScript() wraps the record the way the runtime
    // does for its own values, so form.load() recognises it.
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(chair)), QStringLiteral("chair"));

    in(*runtime, *orders, QStringLiteral("form.load(chair)"));
    EXPECT_EQ(orders->record(), chair);
    EXPECT_EQ(orders->value(QStringLiteral("itemName")), FormValue(QStringLiteral("Chair")));
    // Anything that is no record counts as none; the objects keep what they show.
    in(*runtime, *orders, QStringLiteral("form.load('text')"));
    // The record goes but the values stay, so loading nothing is not the same as emptying the
    // window. The load event runs for this case too, with form.record null.
    EXPECT_FALSE(orders->record());
    EXPECT_EQ(orders->value(QStringLiteral("itemName")), FormValue(QStringLiteral("Chair")));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("loaded Chair"), QStringLiteral("loaded null")}));

    const RecordPointer note = runtime->session().create(QStringLiteral("Note"));
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(note)), QStringLiteral("note"));
    // The form belongs to the table Item, so a record of another table is refused with an error,
    // unlike a value that is no record. The window is left without a record, as it was before the
    // call.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.load(note)")),
              QStringLiteral("“Orders” shows a Item, but was given a Note."));
    EXPECT_FALSE(orders->record());
}

// MARK: Values, flags, requirement, marks and styles

TEST_F(FormScriptAPITest, ValuesReachTheStateAndTheRecord)
{
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    const auto orders = open(*runtime, QStringLiteral("Orders"), item);

    in(*runtime, *orders, QStringLiteral("form.itemName.value = 'Lamp'; form.price.value = 12.5; form.note.value = 'kept in the window'"));
    EXPECT_EQ(orders->value(QStringLiteral("itemName")), FormValue(QStringLiteral("Lamp")));
    // itemName and price are bound to columns and pass their values on to the record. note is
    // bound to none, so its text stays in the window and marks no column as changed.
    EXPECT_EQ(item->changedColumns, (QSet<QString>{QStringLiteral("name"), QStringLiteral("price")}));
    // The sum shows that the value comes back as a number; text would give "12.51".
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.price.value + 1")), QStringLiteral("13.5"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.record.name")), QStringLiteral("Lamp"));
    in(*runtime, *orders, QStringLiteral("form.itemName.value = null"));
    EXPECT_EQ(orders->value(QStringLiteral("itemName")), FormValue());

    // A progress bar draws at once.
    in(*runtime, *orders, QStringLiteral("form.bar.value = 0.5"));
    // The count covers the whole test so far, so the earlier assignments to itemName, price and
    // note asked for no redraw. A progress bar needs one because a script may change it many times
    // before the event loop gets to draw.
    EXPECT_EQ(fakes.windows->calls.count(QStringLiteral("redraw")), 1);

    // Called directly because form.missing is undefined, and JavaScript would throw its own error
    // before the call got this far.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("__formSetValue('missing', 1)")),
              QStringLiteral("“Orders” has no object called “missing”."));
}

TEST_F(FormScriptAPITest, ARelatedRecordFieldHoldsTheRecordsId)
{
    const auto runtime = preparedRuntime();
    const RecordPointer note = runtime->session().create(QStringLiteral("Note"));
    note->setStoredValue(SQLiteValue::text(QStringLiteral("Fragile")), QStringLiteral("text"));
    // Saved so that the record is in the database and can be found there by its id.
    runtime->session().save(note);
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(note)), QStringLiteral("note"));

    in(*runtime, *orders, QStringLiteral("form.related.value = note"));
    // The window holds the id as lower-case text without braces, not the record. Reading the value
    // in a script looks the record up again.
    EXPECT_EQ(orders->value(QStringLiteral("related")), FormValue(note->id().toString(QUuid::WithoutBraces).toLower()));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.related.value.text")), QStringLiteral("Fragile"));
    // Text is accepted as it stands, and reading it finds no record. A number is refused, and the
    // check below shows that the earlier text is still in place after the error.
    in(*runtime, *orders, QStringLiteral("form.related.value = 'not an id'"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.related.value")), QStringLiteral("(none)"));
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.related.value = 5")),
              QStringLiteral("“related” holds a record — assign one, or null."));
    EXPECT_EQ(orders->value(QStringLiteral("related")), FormValue(QStringLiteral("not an id")));

    in(*runtime, *orders, QStringLiteral("form.related.value = note; note.delete()"));
    // The id in the window does not have to be cleared when its record is deleted; the lookup
    // answers with nothing.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.related.value")), QStringLiteral("(none)"));
}

TEST_F(FormScriptAPITest, OnlyTrueShowsEnablesAndRequires)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));

    // 1 and 'yes' count as true in a JavaScript condition, yet both switch the flag off here:
    // anything but true itself is taken as false.
    in(*runtime, *orders, QStringLiteral("form.itemName.visible = 1; form.price.enabled = 'yes'"));
    EXPECT_FALSE(orders->state(QStringLiteral("itemName"))->isVisible);
    EXPECT_FALSE(orders->state(QStringLiteral("price"))->isEnabled);
    in(*runtime, *orders, QStringLiteral("form.itemName.visible = true; form.price.enabled = true"));
    // Asking for a flag of an unknown object gives false and no error, unlike setting a value on
    // one.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.itemName.visible, form.price.enabled, __formGetFlag('missing', 'visible')]")),
              QStringLiteral("[\n  true,\n  true,\n  false\n]"));

    // The requirement has three states. true and false are a script's decision, and null takes it
    // back, leaving no requirement in the state. undefined is not treated like null: it counts as
    // optional, as 1 does.
    const struct {
        QString assignment;
        std::optional<FormObjectRequirement> requirement;
    } cases[] = {
        {QStringLiteral("true"), FormObjectRequirement::required},
        {QStringLiteral("false"), FormObjectRequirement::optional},
        {QStringLiteral("undefined"), FormObjectRequirement::optional},
        {QStringLiteral("1"), FormObjectRequirement::optional},
        {QStringLiteral("null"), std::nullopt},
    };
    for (const auto &each : cases) {
        in(*runtime, *orders, QStringLiteral("form.agree.required = ") + each.assignment);
        EXPECT_EQ(orders->state(QStringLiteral("agree"))->requirement, each.requirement) << each.assignment.toStdString();
    }
}

TEST_F(FormScriptAPITest, ValidatingMarksWhatIsMissingAndLeadsTheWay)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"), runtime->session().create(QStringLiteral("Item")));

    in(*runtime, *orders, QStringLiteral("form.note.required = true; form.agree.required = true"));
    // missingFields() merely looks: the names come in the order of the form, and the problem count
    // below is still 0. Putting the marks on is left to validate().
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.missingFields().join()")), QStringLiteral("note,agree"));
    EXPECT_EQ(orders->problemCount(), 0);
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.validate()")), QStringLiteral("false"));
    EXPECT_EQ(orders->state(QStringLiteral("note"))->problem, QStringLiteral("“note” is needed."));
    EXPECT_EQ(orders->state(QStringLiteral("agree"))->problem, QStringLiteral("“agree” has to be ticked."));
    // The window goes to the first missing object, note, which lies on a page not on show. The
    // page has to change first, or the focus would be requested for something the user cannot see.
    EXPECT_EQ(orders->currentPage(QStringLiteral("tabs")), QStringLiteral("details"));
    EXPECT_EQ(orders->focusRequestName(), QStringLiteral("note"));

    // price is marked by hand while nothing is missing any more. validate() starts from a clean
    // slate, so this mark goes as well and the count returns to 0.
    in(*runtime, *orders, QStringLiteral("form.note.value = 'ok'; form.agree.value = true; form.price.markAsProblem('Too dear.')"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.validate()")), QStringLiteral("true"));
    EXPECT_EQ(orders->problemCount(), 0);
}

TEST_F(FormScriptAPITest, MarkingAProblemBringsTheObjectIntoView)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));

    in(*runtime, *orders, QStringLiteral("form.note.markAsProblem(5)"));
    // The number is turned into text, as a mark holds a text to show.
    EXPECT_EQ(orders->state(QStringLiteral("note"))->problem, QStringLiteral("5"));
    EXPECT_EQ(orders->currentPage(QStringLiteral("tabs")), QStringLiteral("details"));
    EXPECT_EQ(orders->focusRequestCount(), 1);
    // The empty QString leaves the brackets empty, which calls markAsProblem() without an
    // argument. In all three cases the mark is gone and the focus count stays at 1, because
    // removing a mark must not pull the user to the object.
    for (const QString &clearing : {QStringLiteral("''"), QStringLiteral("null"), QString()}) {
        in(*runtime, *orders, QStringLiteral("form.note.markAsProblem(") + clearing + QLatin1Char(')'));
        EXPECT_FALSE(orders->state(QStringLiteral("note"))->problem);
        EXPECT_EQ(orders->focusRequestCount(), 1);
    }
}

TEST_F(FormScriptAPITest, StylesByName)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));

    // The kind's default, then the script's choice, then the designed look again.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.itemName.style, form.price.style]")),
              QStringLiteral("[\n  \"Calm\",\n  null\n]"));
    in(*runtime, *orders, QStringLiteral("form.price.style = 'Warning'"));
    EXPECT_EQ(orders->state(QStringLiteral("price"))->styleID, warning.id);
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.price.style")), QStringLiteral("Warning"));
    // Warning is set again in every round so that there is something to take back. An empty text,
    // null and a value that is no text all drop the script's choice.
    for (const QString &designed : {QStringLiteral("''"), QStringLiteral("null"), QStringLiteral("7")}) {
        in(*runtime, *orders, QStringLiteral("form.price.style = 'Warning'; form.price.style = ") + designed);
        EXPECT_FALSE(orders->state(QStringLiteral("price"))->styleID) << designed.toStdString();
    }
    // The names in the message are sorted: the sheet holds Warning first, the text names Calm
    // first.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.price.style = 'Loud'")),
              QStringLiteral("This project has no style called “Loud”. It has: Calm, Warning."));
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("__formSetStyle('missing', 'Calm')")),
              QStringLiteral("This form has no object called “missing”."));

    // Replaces the sheet of the running application. The next call already reads the new one, so
    // names are looked up at the time of the call.
    runtime->styles = StyleSheet::empty();
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.price.style = 'Loud'")),
              QStringLiteral("This project has no style called “Loud” — it has no styles at all."));
}

TEST_F(FormScriptAPITest, HidingTheShownPageMovesTheStripToAnotherOne)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    // Starts on the middle page, which has a page on either side, so the next steps can take away
    // the later one and then fall back to the earlier one.
    orders->setValue(QStringLiteral("tabs"), FormValue(QStringLiteral("details")));

    // extra is not on show, so hiding it leaves the current page alone. It also removes the page
    // after details, so the search for a replacement has to turn back to general.
    in(*runtime, *orders, QStringLiteral("form.tabs.extra.enabled = false; form.tabs.extra.visible = false"));
    EXPECT_EQ(orders->currentPage(QStringLiteral("tabs")), QStringLiteral("details"));
    EXPECT_FALSE(orders->state(QStringLiteral("tabs/extra"))->isEnabled);
    // An earlier page takes over, and with none left no page shows.
    in(*runtime, *orders, QStringLiteral("form.tabs.details.visible = false"));
    EXPECT_EQ(orders->currentPage(QStringLiteral("tabs")), QStringLiteral("general"));
    in(*runtime, *orders, QStringLiteral("form.tabs.general.visible = false"));
    EXPECT_EQ(orders->currentPage(QStringLiteral("tabs")), std::nullopt);
    // Hiding leaves the enabled flag of a page as it was. String() gives the plain object text,
    // while a page handed back as a script's result is described as "page tabs.details".
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.tabs.general.visible, form.tabs.details.enabled, String(form.tabs.details)]")),
              QStringLiteral("[\n  false,\n  true,\n  \"[object Object]\"\n]"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.tabs.details")), QStringLiteral("page tabs.details"));
    // The function behind the page flags is called directly, since form.tabs.nope would already
    // fail in JavaScript.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("__formSetPageFlag('tabs', 'nope', 'visible', true)")),
              QStringLiteral("“tabs” has no page called “nope”."));
}

// MARK: Lists, charts and calendars

TEST_F(FormScriptAPITest, ListsAndChartsTakeRequestsThroughTheirCounters)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));

    // The window keeps the query and raises a counter; no list needs to exist for that. A list on
    // screen can tell from the changed number that it has to load again, even if the query is the
    // same.
    in(*runtime, *orders, QStringLiteral("form.lines.show(database.Item.where('name', '=', 'Chair'))"));
    ASSERT_TRUE(orders->listQuery(QStringLiteral("lines")));
    EXPECT_EQ(orders->listQuery(QStringLiteral("lines"))->table, QStringLiteral("Item"));
    EXPECT_EQ(orders->listReloadCount(QStringLiteral("lines")), 1);
    in(*runtime, *orders, QStringLiteral("form.lines.refresh()"));
    EXPECT_TRUE(orders->listQuery(QStringLiteral("lines")));
    // refresh() keeps the query in force and raises the counter, here from 1 to 2. After show()
    // and refresh() the calendar counter stands at 1, so the two counters run separately.
    EXPECT_EQ(orders->listReloadCount(QStringLiteral("lines")), 2);
    EXPECT_EQ(orders->calendarReloadCount(QStringLiteral("lines")), 1);
    in(*runtime, *orders, QStringLiteral("form.lines.show(null)"));
    // null takes the script's query back. That is a change to what the list shows, so it counts as
    // a reload too.
    EXPECT_FALSE(orders->listQuery(QStringLiteral("lines")));
    EXPECT_EQ(orders->listReloadCount(QStringLiteral("lines")), 3);

    // The category is turned into text, 3 into "3". A value that is no finite number becomes 0,
    // which keeps 'x' and Infinity out of the drawing.
    in(*runtime, *orders, QStringLiteral("form.chart.show([{ category: 'a', value: 2 }, { category: 3, value: 'x' }, { category: 'c', value: Infinity }])"));
    EXPECT_EQ(orders->seriesOfChart(QStringLiteral("chart")),
              (QList<ChartData::Slice>{{QStringLiteral("a"), 2}, {QStringLiteral("3"), 0}, {QStringLiteral("c"), 0}}));
    in(*runtime, *orders, QStringLiteral("form.chart.show([])"));
    // An empty list is a series without slices, which is different from having no series. reload()
    // below drops the series, and the chart is left without one.
    EXPECT_EQ(orders->seriesOfChart(QStringLiteral("chart")), QList<ChartData::Slice>{});
    in(*runtime, *orders, QStringLiteral("form.chart.reload()"));
    EXPECT_FALSE(orders->seriesOfChart(QStringLiteral("chart")));
    EXPECT_EQ(orders->listReloadCount(QStringLiteral("chart")), 3);

    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.lines.show('Chair')")),
              QStringLiteral("lines.show(…) needs a query, for example database.customers.where(\"city\", \"=\", \"Berlin\") — or, for a chart, a list of { category, value }."));
    // The entry has a category but no value. Its position is counted from 0 in this message.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.chart.show([{ category: 'a' }])")),
              QStringLiteral("chart.show(…) got a list whose entry 0 is not { category: …, value: … }."));
    // The three reloads come from the two show() calls and reload(). A refused list raises
    // nothing, so the chart is not made to draw again.
    EXPECT_EQ(orders->listReloadCount(QStringLiteral("chart")), 3);
}

TEST_F(FormScriptAPITest, SelectionsAreAskedForAndReadBack)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    const RecordPointer chair = runtime->session().create(QStringLiteral("Item"));
    const RecordPointer table = runtime->session().create(QStringLiteral("Item"));
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(chair)), QStringLiteral("chair"));
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(table)), QStringLiteral("table"));

    // A single record is accepted in place of a list and becomes a selection of one. The list in
    // the next step keeps the order given by the script.
    in(*runtime, *orders, QStringLiteral("form.lines.selection = chair"));
    EXPECT_EQ(orders->listSelectionRequest(QStringLiteral("lines")), QList<QUuid>{chair->id()});
    in(*runtime, *orders, QStringLiteral("form.lines.selection = [table, chair]"));
    EXPECT_EQ(orders->listSelectionRequest(QStringLiteral("lines")), (QList<QUuid>{table->id(), chair->id()}));
    in(*runtime, *orders, QStringLiteral("form.lines.selection = null"));
    // null asks for an empty selection. That is a request like the others, which is why the count
    // goes to 3.
    EXPECT_TRUE(orders->listSelectionRequest(QStringLiteral("lines")).isEmpty());
    EXPECT_EQ(orders->listSelectionRequestCount(QStringLiteral("lines")), 3);
    // The whole list is checked before anything is stored: chair is valid, but the count stays at
    // 3. Entries are counted from 1 in this message, so 5 is entry 2.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.lines.selection = [chair, 5]")),
              QStringLiteral("lines.selection needs records — entry 2 is something else."));
    EXPECT_EQ(orders->listSelectionRequestCount(QStringLiteral("lines")), 3);

    // What the list reported, without deleted records, as a collection.
    orders->setListSelection(QStringLiteral("lines"), {chair, table});
    table->isDeleted = true;
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("const s = form.lines.selection; s.count() + ' ' + (s.first() === chair)")),
              QStringLiteral("1 true"));

    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.single.selectAll()")),
              QStringLiteral("“single” shows one row at a time, so selectAll() has nothing to do. Switch on “Allow selecting several rows” in the inspector first."));
    in(*runtime, *orders, QStringLiteral("form.lines.selection = chair; form.lines.selectAll()"));
    // selectAll() withdraws the request for chair, or the list would be asked for both at once.
    // The two steps raise the count from 3 to 5.
    EXPECT_FALSE(orders->listSelectionRequests().contains(QStringLiteral("lines")));
    EXPECT_EQ(orders->listSelectionRequestCount(QStringLiteral("lines")), 5);
}

TEST_F(FormScriptAPITest, ACalendarOffScreenKeepsRequestsAndAnswersEmpty)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));

    // No calendar has been registered with the window and nothing has been requested yet. The view
    // is read through typeof because undefined and null would look the same in the printed array.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.planner.date, form.planner.appointments.length, form.planner.range, form.planner.calendarFile(), typeof form.planner.view]")),
              QStringLiteral("[\n  null,\n  0,\n  null,\n  null,\n  \"undefined\"\n]"));
    // Months count from 0 in JavaScript, so 4 is May. 'tomorrow' is no date and is passed over:
    // the first date stays and the counter remains at 1.
    in(*runtime, *orders, QStringLiteral("form.planner.date = new Date(Date.UTC(2025, 4, 1)); form.planner.date = 'tomorrow'"));
    EXPECT_EQ(orders->calendarDate(QStringLiteral("planner")), QDateTime(QDate(2025, 5, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(orders->calendarReloadCount(QStringLiteral("planner")), 1);
    // View names have to match exactly one of the known kinds. An unknown one sets nothing and
    // raises no counter, as the total of 2 after 'lanes' shows.
    in(*runtime, *orders, QStringLiteral("form.planner.view = 'Board'"));
    EXPECT_FALSE(orders->calendarView(QStringLiteral("planner")));
    in(*runtime, *orders, QStringLiteral("form.planner.view = 'lanes'"));
    EXPECT_EQ(orders->calendarView(QStringLiteral("planner")), CalendarViewKind::lanes);
    EXPECT_EQ(orders->calendarReloadCount(QStringLiteral("planner")), 2);
    // With no calendar to ask, reading gives back what was requested, so a script can rely on its
    // own assignments before the calendar is on screen.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.planner.view + ' ' + form.planner.date.toISOString()")),
              QStringLiteral("lanes 2025-05-01T00:00:00.000Z"));
    // Commands to a calendar that is not on screen do nothing.
    in(*runtime, *orders, QStringLiteral("form.planner.newAppointment(new Date()); form.planner.scrollTo(new Date())"));
}

TEST_F(FormScriptAPITest, ACalendarOnScreenAnswersAndIsTold)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    const auto calendar = std::make_shared<FakeCalendar>();
    const RecordPointer visit = runtime->session().create(QStringLiteral("Item"));
    calendar->records = {visit};
    // The window gets a weak pointer and does not keep the calendar alive. The test has to hold
    // its shared pointer until the end, or the window would count the calendar as gone.
    orders->setCalendarController(QStringLiteral("planner"), std::weak_ptr<CalendarControl>(calendar));
    runtime->script().setGlobal(runtime->valueForJavaScript(FormValue(visit)), QStringLiteral("visit"));

    // With a calendar registered, the answers come from it: its anchor, its view and its records.
    // The range ends seven days after the anchor, on 17 March.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("[form.planner.date.toISOString(), form.planner.view, form.planner.appointments[0] === visit, "
                                                   "form.planner.range.to.toISOString()]")),
              QStringLiteral("[\n  \"2025-03-10T00:00:00.000Z\",\n  \"week\",\n  true,\n  \"2025-03-17T00:00:00.000Z\"\n]"));
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.planner.freeSlots().length")), QStringLiteral("1"));
    in(*runtime, *orders, QStringLiteral("form.planner.freeSlots(45.9, 'Room A')"));
    // Without arguments the script asks for 30 minutes in no particular lane; the planner's own 3
    // minutes play no part. 45.9 is cut to 45, not rounded up.
    EXPECT_EQ(calendar->asked, (QStringList{QStringLiteral("free 30 every lane"), QStringLiteral("free 45 Room A")}));

    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("const f = form.planner.calendarFile(); f.name + ' ' + f.type")),
              QStringLiteral("appointments.ics ics"));
    // visit alone would do; the 2 next to it makes the whole list invalid.
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.planner.calendarFile([visit, 2])")),
              QStringLiteral("planner.calendarFile needs records."));
    EXPECT_EQ(thrownIn(*runtime, *orders, QStringLiteral("form.planner.select('visit')")),
              QStringLiteral("planner.select needs a record."));

    // Runs the commands in a fixed order, and told has to repeat it. A mark without text removes
    // one, select() arrives as reveal(), and the two appointments show the length filled in by
    // default and the one from 9 to 11 o'clock, 120 minutes.
    in(*runtime, *orders, QStringLiteral("form.planner.markAsProblem(visit, 'Double booked'); form.planner.markAsProblem(visit);"
                                         "form.planner.select(visit); form.planner.scrollTo(new Date(Date.UTC(2025, 2, 10, 9)));"
                                         "form.planner.newAppointment(new Date(Date.UTC(2025, 2, 11, 9)));"
                                         "form.planner.newAppointment(new Date(Date.UTC(2025, 2, 11, 9)), new Date(Date.UTC(2025, 2, 11, 11)))"));
    EXPECT_EQ(calendar->told, (QStringList{QStringLiteral("mark Double booked"), QStringLiteral("mark (none)"),
                                           QStringLiteral("reveal"), QStringLiteral("scroll 2025-03-10T09:00:00Z"),
                                           QStringLiteral("new 5 minutes"), QStringLiteral("new 120 minutes")}));
    // The field form of markAsProblem is untouched by the calendar form.
    EXPECT_FALSE(orders->state(QStringLiteral("planner"))->problem);
}

// MARK: forms and application.quit

TEST_F(FormScriptAPITest, FindingBringingForwardAndClosingWindowsByName)
{
    // The lower-case name shows how names are sorted: alpha comes after Zeta because capital
    // letters have the smaller character codes. Dialog, Main and Notes come from the base fixture.
    forms.insert(QStringLiteral("alpha"), form(QStringLiteral("alpha")));
    forms.insert(QStringLiteral("Zeta"), form(QStringLiteral("Zeta")));
    const auto runtime = preparedRuntime();
    const auto first = open(*runtime, QStringLiteral("Orders"));
    const auto second = open(*runtime, QStringLiteral("Orders"));
    open(*runtime, QStringLiteral("Zeta"));

    EXPECT_EQ(evaluated(*runtime, QStringLiteral("forms.names().join()")), QStringLiteral("Dialog,Main,Notes,Orders,Picker,Zeta,alpha"));
    // Orders appears twice, once for each of its windows.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("forms.openNames().join()")), QStringLiteral("Orders,Orders,Zeta"));
    // Names are compared with their case. Main is a known form, but it has no open window, so the
    // answer is null and not an error.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("[forms.isOpen('Orders'), forms.isOpen('orders'), forms.window('Main')]")),
              QStringLiteral("[\n  true,\n  false,\n  null\n]"));
    // The newer window of a form answers.
    evaluated(*runtime, QStringLiteral("forms.window('Orders').itemName.value = 'newest'"));
    EXPECT_EQ(second->value(QStringLiteral("itemName")), FormValue(QStringLiteral("newest")));
    EXPECT_EQ(first->value(QStringLiteral("itemName")), FormValue());
    // Of two windows the newer one is brought forward, the same one that window() answers with.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("forms.bringToFront('Orders')")), QStringLiteral("true"));
    EXPECT_EQ(fakes.windows->calls.last(), QStringLiteral("front Orders"));
    EXPECT_EQ(fakes.windows->activeFormWindow(), second->id());

    // Closing by name asks nothing, saves nothing and ends nothing.
    second->replaceRecord(runtime->session().create(QStringLiteral("Item")));
    // The first call closes both windows of the form, so the second finds none and answers false,
    // and so does bringToFront().
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("[forms.close('Orders'), forms.close('Orders'), forms.bringToFront('Orders')]")),
              QStringLiteral("[\n  true,\n  false,\n  false\n]"));
    EXPECT_TRUE(first->isClosed());
    EXPECT_TRUE(second->isClosed());
    // The record is still new, so closing did not save it, and the empty list of requests below
    // shows that no dialog came up.
    EXPECT_TRUE(second->record()->isNew);
    EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
}

TEST_F(FormScriptAPITest, OpeningAFormFromAScript)
{
    const auto runtime = preparedRuntime();
    // A second argument that is neither a record nor null is refused, and the message repeats the
    // value.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("try { forms.open('Orders', 5) } catch (e) { e.message }")),
              QStringLiteral("forms.open(\"Orders\") needs a record, but was given 5."));
    // The message offers the closest known name, here one letter away.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("try { forms.open('Oders') } catch (e) { e.message }")),
              QStringLiteral("There is no form called “Oders”. Did you mean “Orders”?"));
    // Leaving the record out and passing null mean the same. Neither window has closed with a
    // result by the time the call returns, so both answers are null.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("[forms.open('Orders'), forms.open('Orders', null)]")),
              QStringLiteral("[\n  null,\n  null\n]"));
    // Two windows from the two valid calls; the refused ones above opened nothing.
    EXPECT_EQ(runtime->openForms().size(), 2);
}

TEST_F(FormScriptAPITest, ANestedModalFormLeavesTheOuterFormObjectOnItsWindow)
{
    // The script stops inside forms.open() until Picker has closed, and other scripts run in the
    // meantime. Its last two statements use form, so they check that the name stands for Orders
    // again and not for Picker.
    scripts.insert(QStringLiteral("forms/Orders/button.onClick.js"),
                   QStringLiteral("const answer = forms.open('Picker'); form.itemName.value = 'picked ' + answer; log(form.name + ' ' + form.itemName.value);"));
    // Runs while the outer script is still waiting. Its own form is Picker, whose name becomes the
    // result, and it reaches the outer window through forms.window().
    scripts.insert(QStringLiteral("forms/Picker/okButton.onClick.js"),
                   QStringLiteral("forms.window('Orders').price.value = 7; form.close(form.name);"));
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"));
    // The fake host runs this action while the modal window is open. Picker was opened last, so
    // openForms().last() is the window whose button is clicked; without the click nothing would
    // end the modal run.
    fakes.windows->modalActions.append([&runtime](FakeFormWindowHost &, const QUuid &) {
        runtime->dispatch(FormEvent::onClick, *runtime->openForms().last(), QStringLiteral("okButton"));
    });

    runtime->dispatch(FormEvent::onClick, *orders, QStringLiteral("button"));
    // "picked Picker" joins the outer script's text and the result of the modal form, so the value
    // passed through close() and back out of forms.open().
    EXPECT_EQ(orders->value(QStringLiteral("itemName")), FormValue(QStringLiteral("picked Picker")));
    EXPECT_EQ(orders->value(QStringLiteral("price")), FormValue(7.0));
    EXPECT_EQ(logged, QStringList{QStringLiteral("Orders picked Picker")});
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(FormScriptAPITest, QuittingWaitsForTheScriptToEnd)
{
    const auto runtime = preparedRuntime();
    // quit() leaves a request behind and returns, so the rest of the script still runs and gives
    // its result. No request reaches the main loop until its pending work is run.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("application.quit(); 'went on'")), QStringLiteral("went on"));
    EXPECT_EQ(fakes.mainLoop->quitRequests, 0);
    fakes.mainLoop->runPending();
    EXPECT_EQ(fakes.mainLoop->quitRequests, 1);
}

// MARK: messages

TEST_F(FormScriptAPITest, AlertsAndQuestionsAreAnsweredByTheDialogs)
{
    const auto runtime = preparedRuntime();
    // Switches the language to tell fixed button titles from translated ones: confirm() keeps OK
    // and Cancel, while prompt() shows Abbrechen. The setting is shared by the whole process and
    // has to be put back at the end of the test.
    RuntimeText::use(RuntimeText::Language::german);

    // Values that are no text are turned into text as JavaScript would do it, and an object
    // without its own description becomes "[object Object]".
    evaluated(*runtime, QStringLiteral("messages.alert(42); messages.showError({})"));
    ASSERT_EQ(fakes.dialogs->requests.size(), 2);
    EXPECT_EQ(fakes.dialogs->requests[0].message, QStringLiteral("42"));
    EXPECT_EQ(fakes.dialogs->requests[0].style, AlertRequest::Style::informational);
    EXPECT_EQ(fakes.dialogs->requests[1].message, QStringLiteral("[object Object]"));
    EXPECT_EQ(fakes.dialogs->requests[1].style, AlertRequest::Style::warning);

    // An answer is the index of the pressed button and the text entered. Without titles confirm()
    // gives true or false; with titles it gives the title itself, so index 1 of Red and Blue is
    // Blue. ['Keep', 7] is not a list of texts and falls back to the standard buttons. A cancelled
    // prompt gives nothing, which differs from the empty text of a confirmed one.
    const struct {
        QString source;
        AlertAnswer answer;
        QStringList buttons;
        QString result;
    } questions[] = {
        {QStringLiteral("messages.confirm('Sure?')"), {0, {}}, {QStringLiteral("OK"), QStringLiteral("Cancel")}, QStringLiteral("true")},
        {QStringLiteral("messages.confirm('Sure?')"), {1, {}}, {QStringLiteral("OK"), QStringLiteral("Cancel")}, QStringLiteral("false")},
        {QStringLiteral("messages.confirm('Sure?', ['Keep', 7])"), {0, {}}, {QStringLiteral("OK"), QStringLiteral("Cancel")}, QStringLiteral("true")},
        {QStringLiteral("messages.confirm('Which?', ['Red', 'Blue'])"), {1, {}}, {QStringLiteral("Red"), QStringLiteral("Blue")}, QStringLiteral("Blue")},
        {QStringLiteral("messages.confirm('Which?', [])"), {std::nullopt, {}}, {}, QStringLiteral("(none)")},
        {QStringLiteral("messages.prompt('Name?', 3)"), {0, QString()}, {QStringLiteral("OK"), QStringLiteral("Abbrechen")}, QString()},
        {QStringLiteral("messages.prompt('Name?', 'Ann')"), {1, QStringLiteral("Ann")}, {QStringLiteral("OK"), QStringLiteral("Abbrechen")}, QStringLiteral("(none)")},
    };
    for (const auto &each : questions) {
        // The answer has to be queued before the script runs, because the question is answered
        // while the script waits for it.
        fakes.dialogs->answers.append(each.answer);
        EXPECT_EQ(evaluated(*runtime, each.source), each.result) << each.source.toStdString();
        EXPECT_EQ(fakes.dialogs->requests.last().buttons, each.buttons) << each.source.toStdString();
    }
    // A prompt starts with its initial text only when that is text.
    EXPECT_EQ(fakes.dialogs->requests[fakes.dialogs->requests.size() - 2].textField, QString());
    EXPECT_EQ(fakes.dialogs->requests.last().textField, QStringLiteral("Ann"));
    RuntimeText::use(RuntimeText::Language::english);
    // The alert and the error message at the start had no answer queued for them. The seven
    // questions each found theirs.
    EXPECT_EQ(fakes.dialogs->unscripted, 2);
}

TEST_F(FormScriptAPITest, TheProgressHandleReachesTheOneProgressDialog)
{
    const auto runtime = preparedRuntime();
    // The values are read before close() and the last one after it. The 9 assigned to the closed
    // dialog is ignored, so p.value still reads 4. The number 12 given as text comes back as text,
    // which the joined result cannot tell apart.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral(
                                      "const p = messages.showProgress('Copying', { maximum: 10, cancelTitle: 'Stop', detail: 'first' });"
                                      "p.value = 4; p.text = 12; p.detail = 'second';"
                                      "const read = [p.brevastolDescription(), p.value, p.maximum, p.text, p.detail, p.wasCancelled];"
                                      "p.close(); p.value = 9; read.concat([p.value]).join()")),
              QStringLiteral("progress dialog,4,10,12,second,false,4"));
    EXPECT_FALSE(runtime->progressDialog().isOpen());
    // The title is part of the very first paint, so the options are applied before the dialog
    // appears and not in a second step.
    EXPECT_EQ(fakes.progressPanel->paints.first().cancelTitle, QStringLiteral("Stop"));
    // A maximum that is no number leaves the dialog without one.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("const q = messages.showProgress('Again'); q.maximum = 'many'; q.maximum")),
              QStringLiteral("(none)"));
}

TEST_F(FormScriptAPITest, SoundsFromScripts)
{
    fakes.sounds->systemSounds = {QStringLiteral("Glass")};
    const auto runtime = preparedRuntime();
    // 'glass' finds the sound registered as "Glass", so the case of a name does not matter.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("messages.beep(); messages.beep(); messages.playSound('glass')")), QStringLiteral("true"));
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("messages.playSound('Glass')")), QStringLiteral("false"));
    EXPECT_EQ(fakes.sounds->calls.count(QStringLiteral("beep")), 2);
    // An unknown name is an error, whereas a sound that exists but was not started answers false
    // as above.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("try { messages.playSound('Trumpet') } catch (e) { e.message }")),
              QStringLiteral("There is no sound called “Trumpet”."));
}

// MARK: Saving a window's record from its script

TEST_F(FormScriptAPITest, ASaveTheWindowRefusesAnswersFalse)
{
    const auto runtime = preparedRuntime();
    const auto orders = open(*runtime, QStringLiteral("Orders"), runtime->session().create(QStringLiteral("Item")));
    // Set by the script and not in the form's definition, so saving has to look at the current
    // state of the window.
    in(*runtime, *orders, QStringLiteral("form.agree.required = true"));

    // save() is called on the record, yet the window showing it is asked first. The refusal is an
    // answer and not an error: the record stays new, and the missing object is marked as it would
    // be by validate().
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.record.save()")), QStringLiteral("false"));
    EXPECT_TRUE(orders->record()->isNew);
    EXPECT_EQ(orders->state(QStringLiteral("agree"))->problem, QStringLiteral("“agree” has to be ticked."));
    // Ticking the box meets the requirement, so the same call now saves the record and it stops
    // being new.
    EXPECT_EQ(in(*runtime, *orders, QStringLiteral("form.agree.value = true; form.record.save()")), QStringLiteral("true"));
    EXPECT_FALSE(orders->record()->isNew);
}

} // namespace
} // namespace brevastol::test
