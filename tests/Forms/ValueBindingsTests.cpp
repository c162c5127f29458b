// The bindings between controls and an object's value, and the checks a script may veto:
// validated writes and leaving a text-entry control. Headless, over a real database and
// a real script context; queued work waits in the fake main loop until a test runs it.

#include "ApplicationRuntimeFixture.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/ValueBindings.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Runs bindings against one form, Items, whose handlers push a line to a script array named log.
// Handlers that run inside a call show up in log() at once, queued ones only after runPending(),
// and the tests use that difference to pin down the order of events.
class ValueBindingsTest : public ApplicationRuntimeTest {
protected:
    ValueBindingsTest()
    {
        FormDefinition items = form(QStringLiteral("Items"), WindowType::document, QStringLiteral("Item"));
        FormObject tabs = tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one"), QStringLiteral("two")});
        // Name and price are bound to fields of the record, so writing them changes the item.
        // Done, when and note have no binding and live only in the form's state. Note sits on the
        // second page of Tabs, which lets a test hide it.
        items.objects = {formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                         formObject(QStringLiteral("price"), FormObjectKind::numberField, QStringLiteral("price")),
                         formObject(QStringLiteral("done"), FormObjectKind::checkbox),
                         formObject(QStringLiteral("when"), FormObjectKind::dateField),
                         formObject(QStringLiteral("note"), FormObjectKind::textField, std::nullopt,
                                    QStringLiteral("Tabs/two")),
                         tabs};
        forms.insert(items.name, items);
        // The argument is a script expression, not plain text, so a literal needs its own quotes
        // inside the C++ string.
        const auto logs = [](const char *line) { return QStringLiteral("log.push(%1);").arg(QLatin1String(line)); };
        scripts.insert(QStringLiteral("forms/Items/name.onChanged.js"), logs("'name changed'"));
        scripts.insert(QStringLiteral("forms/Items/name.onGettingFocus.js"), logs("'name arrives'"));
        scripts.insert(QStringLiteral("forms/Items/name.onLosingFocus.js"), logs("'name leaves'"));
        // Logs before it answers, so a refused check leaves a trace too. Only the exact text "bad"
        // is refused.
        scripts.insert(QStringLiteral("forms/Items/name.onValidate.js"),
                       logs("'name validates ' + event.value") + QStringLiteral("return event.value !== 'bad';"));
        // Refuses whatever it is given, so leaving the note with events on can succeed only where
        // the check is not run at all.
        scripts.insert(QStringLiteral("forms/Items/note.onValidate.js"),
                       logs("'note validates ' + event.value") + QStringLiteral("return false;"));
        // The answer hangs on a script global, so one test can have the same change first refused
        // and then accepted.
        scripts.insert(QStringLiteral("forms/Items/done.onValidate.js"),
                       logs("'done validates ' + event.value") + QStringLiteral("return refuseDone !== true;"));
        scripts.insert(QStringLiteral("forms/Items/done.onChanged.js"), logs("'done changed'"));
        scripts.insert(QStringLiteral("forms/Items/form.onBeforeSave.js"), logs("'before save'"));
        scripts.insert(QStringLiteral("forms/Items/form.onSaved.js"), logs("'saved'"));
    }

    void SetUp() override
    {
        // The constructor has filled forms and scripts by now, since the test framework runs it
        // before SetUp. The two globals must exist before the first handler runs, because the
        // handlers use log and refuseDone without declaring them.
        runtime = makeRuntime();
        runtime->prepare();
        runtime->evaluateScript(QStringLiteral("globalThis.log = []; globalThis.refuseDone = false;"),
                                QStringLiteral("test.js"), false);
    }

    // A window on a saved item, so that a change can be written through.
    FormInstance &openSavedItem()
    {
        // The save comes before the form opens, because a validated change does not save a record
        // that is still new. Work queued by opening is then run and the log emptied, so a test
        // sees only what it causes itself. Emptying by length keeps the same array for the
        // handlers.
        item = runtime->session().create(QStringLiteral("Item"));
        runtime->session().save(item);
        runtime->openForm(QStringLiteral("Items"), item);
        fakes.mainLoop->runPending();
        runtime->evaluateScript(QStringLiteral("log.length = 0;"), QStringLiteral("test.js"), false);
        return *runtime->openForms().last();
    }

    // The name must be that of an object in the form's definition, as the lookup is dereferenced
    // unchecked. Bindings remember focus, so a test keeps one object from arrival to leaving. Two
    // controls that hand the focus to each other need the same guard.
    ValueBindings bindingsOf(FormInstance &form, const QString &name, bool dispatchesEvents = true,
                             std::shared_ptr<ValueBindings::FocusGuard> guard = nullptr)
    {
        return ValueBindings(*runtime, form, *form.definition().object(name), dispatchesEvents, std::move(guard));
    }

    QString log() { return evaluated(*runtime, QStringLiteral("log.join(' | ')")); }
    QString storedName() { return item->storedValue(QStringLiteral("name")).textValue().value_or(QStringLiteral("(none)")); }
    bool isSaved() const { return !item->hasUnsavedChanges(); }

    std::unique_ptr<ApplicationRuntime> runtime;
    RecordPointer item;
};

} // namespace

// MARK: Reading

TEST_F(ValueBindingsTest, ReadingConvertsTheStateForEachControl)
{
    FormInstance &form = openSavedItem();
    const QDateTime moment(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char *what;
        FormValue value;
        QString text;
        double number;
        bool yes;
    };
    // Text counts as a number only when all of it is one with a decimal point: "12.5" gives 12.5,
    // while "12,5" and " 12.5" give 0. Text is never a yes here, not even "true" or "12.5", but
    // the numbers 2 and 3 are. A date turns into ISO text in UTC with milliseconds.
    const Case cases[] = {
        {"text", FormValue(QStringLiteral("abc")), QStringLiteral("abc"), 0, false},
        {"number text", FormValue(QStringLiteral("12.5")), QStringLiteral("12.5"), 12.5, false},
        {"decimal comma", FormValue(QStringLiteral("12,5")), QStringLiteral("12,5"), 0, false},
        {"blank around", FormValue(QStringLiteral(" 12.5")), QStringLiteral(" 12.5"), 0, false},
        {"the word true", FormValue(QStringLiteral("true")), QStringLiteral("true"), 0, false},
        {"number", FormValue(3.0), QStringLiteral("3"), 3, true},
        {"two", FormValue(2.0), QStringLiteral("2"), 2, true},
        {"zero", FormValue(0.0), QStringLiteral("0"), 0, false},
        {"yes", FormValue(true), QStringLiteral("1"), 1, true},
        {"date", FormValue(moment), QStringLiteral("2024-05-01T12:00:00.000Z"), 0, false},
        {"nothing", FormValue(), QString(), 0, false},
    };
    ValueBindings name = bindingsOf(form, QStringLiteral("name"));
    for (const Case &each : cases) {
        // The value goes straight into the form, past the bindings, so one bindings object must
        // read the current state at each call instead of keeping a copy.
        form.setValue(QStringLiteral("name"), each.value);
        EXPECT_EQ(name.stringValue(), each.text) << each.what;
        EXPECT_EQ(name.numberValue(), each.number) << each.what;
        EXPECT_EQ(name.boolValue(), each.yes) << each.what;
    }
    form.setValue(QStringLiteral("when"), FormValue(moment));
    EXPECT_EQ(bindingsOf(form, QStringLiteral("when")).dateValue(), moment);
    // Without a date the control shows the present, and nothing is written.
    form.setValue(QStringLiteral("when"), FormValue(QStringLiteral("2024-05-01")));
    const QDateTime now = bindingsOf(form, QStringLiteral("when")).dateValue();
    // The clock is read twice, once inside dateValue and once here, so the two moments may differ
    // a little.
    EXPECT_LE(std::abs(now.secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_EQ(form.value(QStringLiteral("when")), FormValue(QStringLiteral("2024-05-01")));
}

// MARK: Writing

TEST_F(ValueBindingsTest, EachKeystrokeReachesTheRecordAndReportsOnChangedAfterwards)
{
    FormInstance &form = openSavedItem();
    ValueBindings name = bindingsOf(form, QStringLiteral("name"));
    for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
        name.setStringValue(typed);
    EXPECT_EQ(form.value(QStringLiteral("name")), FormValue(QStringLiteral("abc")));
    EXPECT_EQ(storedName(), QStringLiteral("abc"));
    EXPECT_FALSE(isSaved()) << "the record is written, not saved";
    EXPECT_EQ(log(), QString()) << "onChanged waits for the current event to end";
    fakes.mainLoop->runPending();
    // Three writes queued three reports. They are not merged into one, although all three run
    // after the last text is in place.
    EXPECT_EQ(log(), QStringLiteral("name changed | name changed | name changed"));

    // The same text again changes nothing; a number whose text is the same is no change either.
    name.setStringValue(QStringLiteral("abc"));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
    // The comparison is made on the text: 3.0 reads as "3", so typing "3" writes nothing and the
    // value stays a number instead of turning into text.
    form.setValue(QStringLiteral("name"), FormValue(3.0));
    name.setStringValue(QStringLiteral("3"));
    EXPECT_EQ(form.value(QStringLiteral("name")), FormValue(3.0));

    ValueBindings price = bindingsOf(form, QStringLiteral("price"));
    price.setNumberValue(2.5);
    EXPECT_EQ(form.value(QStringLiteral("price")), FormValue(2.5));
    EXPECT_EQ(item->storedValue(QStringLiteral("price")).doubleValue(), 2.5);
    // Taking the count after the first write avoids any assumption about what that write queued.
    // The same number again must add nothing to it.
    const qsizetype pending = fakes.mainLoop->pendingCount();
    price.setNumberValue(2.5);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), pending);
    // A yes/no is written every time.
    ValueBindings done = bindingsOf(form, QStringLiteral("done"));
    // The second call writes the value that is already there and still queues a report, unlike the
    // text and number setters above.
    done.setBoolValue(true);
    done.setBoolValue(true);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), pending + 2);
}

TEST_F(ValueBindingsTest, AValidatedChangeLandsOnlyWhenAcceptedAndThenSaves)
{
    FormInstance &form = openSavedItem();
    ValueBindings name = bindingsOf(form, QStringLiteral("name"));
    // Done has no field in the record, so setting it alone would leave nothing to save. Typing a
    // name first makes the item unsaved, and isSaved() can then show whether the validated change
    // triggered a save.
    name.setStringValue(QStringLiteral("typed"));
    fakes.mainLoop->runPending();
    runtime->evaluateScript(QStringLiteral("log.length = 0; refuseDone = true;"), QStringLiteral("test.js"), false);

    ValueBindings done = bindingsOf(form, QStringLiteral("done"));
    // The check runs inside the call, which is why its line is in the log although nothing was
    // queued. The value stays nothing rather than becoming false.
    EXPECT_FALSE(done.setValidatedBool(true));
    EXPECT_EQ(form.value(QStringLiteral("done")), FormValue());
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0) << "no onChanged and no save after a refusal";
    EXPECT_FALSE(isSaved());
    EXPECT_EQ(log(), QStringLiteral("done validates true"));

    runtime->evaluateScript(QStringLiteral("log.length = 0; refuseDone = false;"), QStringLiteral("test.js"), false);
    EXPECT_TRUE(done.setValidatedBool(true));
    EXPECT_EQ(form.value(QStringLiteral("done")), FormValue(true));
    EXPECT_FALSE(isSaved()) << "the save waits for the current event";
    fakes.mainLoop->runPending();
    EXPECT_TRUE(isSaved());
    // The accepted change is checked at once, then onChanged and the save follow from the queue in
    // that order. An onChanged handler can therefore still alter the record before it is saved.
    EXPECT_EQ(log(), QStringLiteral("done validates true | done changed | before save | saved"));
}

TEST_F(ValueBindingsTest, ANewRecordIsChangedButNotSavedByAValidatedChange)
{
    // Unlike openSavedItem, this leaves the item new. The queue has to run before the last check,
    // because a save after a validated change would only happen there.
    item = runtime->session().create(QStringLiteral("Item"));
    runtime->openForm(QStringLiteral("Items"), item);
    FormInstance &form = *runtime->openForms().last();
    ValueBindings done = bindingsOf(form, QStringLiteral("done"));
    EXPECT_TRUE(done.setValidatedBool(true));
    fakes.mainLoop->runPending();
    EXPECT_TRUE(item->isNew);
}

TEST_F(ValueBindingsTest, AnInertFormWritesValuesButRunsNothing)
{
    FormInstance &form = openSavedItem();
    // With events off, a validated write is accepted without asking the script, and focus moves
    // answer unchanged. Values still reach the record: storedName() gives "quieter", yet no save
    // follows and nothing is queued.
    ValueBindings name = bindingsOf(form, QStringLiteral("name"), false);
    name.setStringValue(QStringLiteral("quiet"));
    EXPECT_TRUE(name.setValidatedString(QStringLiteral("quieter")));
    EXPECT_EQ(name.focusChanged(false, true), ValueBindings::FocusAnswer::unchanged);
    EXPECT_EQ(name.focusChanged(true, false), ValueBindings::FocusAnswer::unchanged);
    EXPECT_EQ(storedName(), QStringLiteral("quieter"));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
    EXPECT_FALSE(isSaved());
    EXPECT_EQ(log(), QString());
}

// MARK: Focus

TEST_F(ValueBindingsTest, LeavingAcceptedSavesBeforeTheLosingFocusScriptRuns)
{
    FormInstance &form = openSavedItem();
    ValueBindings name = bindingsOf(form, QStringLiteral("name"));
    EXPECT_EQ(name.focusChanged(false, true), ValueBindings::FocusAnswer::accepted);
    name.setStringValue(QStringLiteral("fine"));
    // Arriving and typing have queued onGettingFocus and onChanged. Running them and clearing the
    // log leaves only the lines that leaving produces.
    fakes.mainLoop->runPending();
    runtime->evaluateScript(QStringLiteral("log.length = 0;"), QStringLiteral("test.js"), false);

    // Leaving checks and saves inside the call, where a validated change would queue its save.
    // Only onLosingFocus waits, so its script finds the record already saved.
    EXPECT_EQ(name.focusChanged(true, false), ValueBindings::FocusAnswer::accepted);
    EXPECT_TRUE(isSaved());
    EXPECT_EQ(log(), QStringLiteral("name validates fine | before save | saved"));
    fakes.mainLoop->runPending();
    EXPECT_EQ(log(), QStringLiteral("name validates fine | before save | saved | name leaves"));
}

TEST_F(ValueBindingsTest, LeavingRefusedPutsBackTheValueShowsItsPageAndArrivesAgain)
{
    FormInstance &form = openSavedItem();
    // Set before the focus arrives, so that "before" is the value remembered on arrival and put
    // back on refusal.
    form.setValue(QStringLiteral("note"), FormValue(QStringLiteral("before")));
    ValueBindings note = bindingsOf(form, QStringLiteral("note"));
    form.setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("two")));
    note.focusChanged(false, true);
    note.setStringValue(QStringLiteral("after"));
    // A tabs object's value is its current page. Turning to page one hides the note, so the
    // refusal has to bring page two forward before the user can correct the text.
    form.setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("one")));
    fakes.mainLoop->runPending();

    EXPECT_EQ(note.focusChanged(true, false), ValueBindings::FocusAnswer::refused);
    EXPECT_EQ(form.value(QStringLiteral("note")), FormValue(QStringLiteral("before")));
    EXPECT_EQ(form.currentPage(QStringLiteral("Tabs")), QStringLiteral("two"));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0) << "neither onChanged nor onLosingFocus for the restore";
    EXPECT_EQ(log(), QStringLiteral("note validates after"));
    // Taking the focus back is an arrival: it remembers the restored value.
    form.setValue(QStringLiteral("note"), FormValue(QStringLiteral("again")));
    // The closure stands for the control taking the focus. The arrival remembers the value as it
    // is now, "again", and not the "before" of the first arrival.
    note.takeFocusBack([&] { note.focusChanged(false, true); });
    EXPECT_EQ(note.valueWhenFocusArrived(), FormValue(QStringLiteral("again")));
    // The note has no onGettingFocus script, so this counts the queued event itself, not a script
    // that ran.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1) << "onGettingFocus once more";

    // The record's field gets back what it had.
    ValueBindings name = bindingsOf(form, QStringLiteral("name"));
    name.focusChanged(false, true);
    name.setStringValue(QStringLiteral("bad"));
    EXPECT_EQ(name.focusChanged(true, false), ValueBindings::FocusAnswer::refused);
    // The new item had no name when the focus arrived, so the refusal brings back nothing, in the
    // record as in the form, and not an empty text.
    EXPECT_EQ(storedName(), QStringLiteral("(none)"));
    EXPECT_TRUE(form.value(QStringLiteral("name")).isNothing());
}

TEST_F(ValueBindingsTest, AnObjectOnANestedTabPageComesForwardWithTheOuterPage)
{
    FormObject inner = tabsObject(QStringLiteral("Inner"), QStringList{QStringLiteral("x"), QStringLiteral("y")});
    // A page is written as the tabs object's name, a slash and the page's name. Deep lies on
    // Inner/y and Inner on Outer/b, so showing deep means following both steps outward.
    inner.page = QStringLiteral("Outer/b");
    const FormDefinition nested = formWith(
        {tabsObject(QStringLiteral("Outer"), QStringList{QStringLiteral("a"), QStringLiteral("b")}), inner,
         formObject(QStringLiteral("deep"), FormObjectKind::textField, std::nullopt, QStringLiteral("Inner/y"))});
    FormInstance form(nested, {}, runtime.get());
    // The result tells whether a page had to be turned. That makes the second call false, as it
    // does for Outer, which lies on no page.
    EXPECT_TRUE(runtime->reveal(QStringLiteral("deep"), form));
    EXPECT_EQ(form.currentPage(QStringLiteral("Inner")), QStringLiteral("y"));
    EXPECT_EQ(form.currentPage(QStringLiteral("Outer")), QStringLiteral("b"));
    EXPECT_FALSE(runtime->reveal(QStringLiteral("deep"), form)) << "already in view";
    EXPECT_FALSE(runtime->reveal(QStringLiteral("Outer"), form)) << "on no page";
}

TEST_F(ValueBindingsTest, TwoRefusingControlsDoNotHandTheFocusToEachOtherForEver)
{
    FormInstance &form = openSavedItem();
    // Both bindings share this guard. While the name takes the focus back, it lets the note see
    // that its own loss of focus is part of the restoring and needs no check.
    const auto guard = std::make_shared<ValueBindings::FocusGuard>();
    ValueBindings name = bindingsOf(form, QStringLiteral("name"), true, guard);
    ValueBindings note = bindingsOf(form, QStringLiteral("note"), true, guard);
    form.setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("two")));
    name.focusChanged(false, true);
    name.setStringValue(QStringLiteral("bad"));
    fakes.mainLoop->runPending();
    runtime->evaluateScript(QStringLiteral("log.length = 0;"), QStringLiteral("test.js"), false);

    // The user moves on to the note: the name refuses and takes the focus back from the
    // note, whose loss is no leaving, so its refusing script never runs.
    int rounds = 0;
    // A std::function, because the lambda calls itself. The limit of ten rounds turns an endless
    // exchange into a failed expectation instead of a stack that runs out.
    std::function<void()> nameLeavesForNote = [&] {
        if (++rounds > 10)
            return;
        if (name.focusChanged(true, false) == ValueBindings::FocusAnswer::refused) {
            note.focusChanged(false, true);
            // The note loses the focus before the name gets it, as in a real change of focus. If
            // the note refused here, the exchange would start over and rounds would pass 1.
            name.takeFocusBack([&] {
                if (note.focusChanged(true, false) == ValueBindings::FocusAnswer::refused)
                    nameLeavesForNote();
                name.focusChanged(false, true);
            });
        }
    };
    nameLeavesForNote();
    EXPECT_EQ(rounds, 1);
    // The note's script logs before it refuses, so the missing line proves that it was not asked.
    EXPECT_EQ(log(), QStringLiteral("name validates bad"));
    EXPECT_TRUE(name.isFocused());
    EXPECT_FALSE(note.isFocused());
    // The guard must be released once the focus is back. If it stayed set, later departures would
    // still count as part of the restoring.
    EXPECT_FALSE(guard->isRestoring);
}

} // namespace brevastol::test
