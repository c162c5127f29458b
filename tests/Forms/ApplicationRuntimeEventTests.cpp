// Opening form windows and running the scripts of their events, through a headless
// running application over a real database file and a real script context.

#include "ApplicationRuntimeFixture.h"
#include "Data/StoredFile.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/FormWindows/FormWindowStyle.h"
#include "Menus/MenuItem.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptTooling/ScriptDebugger.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Adds two forms to those of the base fixture: Items, a document window over Item records, and
// Picker, a modal window with one button. The tests first fill the maps of forms and scripts, then
// make the runtime, then open windows or dispatch events. What the scripts log arrives in logged,
// and errors that no script settled arrive in handedOn. Script paths follow one pattern,
// forms/<form>/<object>.<event>.js, with "form" in place of the object for events of the window
// itself.
class ApplicationRuntimeEventTest : public ApplicationRuntimeTest {
protected:
    ApplicationRuntimeEventTest()
    {
        FormDefinition items = form(QStringLiteral("Items"), WindowType::document, QStringLiteral("Item"));
        // The third argument ties an object to a field of the record, so name and price show and
        // write values, while the button has no field.
        items.objects = {formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                         formObject(QStringLiteral("price"), FormObjectKind::numberField, QStringLiteral("price")),
                         formObject(QStringLiteral("saveButton"), FormObjectKind::button)};
        forms.insert(items.name, items);
        FormDefinition picker = form(QStringLiteral("Picker"), WindowType::modal);
        picker.objects = {formObject(QStringLiteral("okButton"), FormObjectKind::button)};
        forms.insert(picker.name, picker);
    }

    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        runtime->prepare();
        return runtime;
    }

    // Runs the source outside any form event and describes its result as text, with "(none)" when
    // there is no result. Tests use it both to read globals and to set them between events.
    static QString evaluated(ApplicationRuntime &runtime, const QString &source)
    {
        return runtime.evaluateAndDescribe(source, QStringLiteral("test.js"), false).value_or(QStringLiteral("(none)"));
    }

    // The window opened last.
    static FormInstance &newest(ApplicationRuntime &runtime) { return *runtime.openForms().last(); }
};

StoredFile noteFile()
{
    StoredFile file;
    file.name = QStringLiteral("note.txt");
    file.type = QStringLiteral("txt");
    file.bytes = "bytes";
    return file;
}

// The kind carries its own payload, such as a script name or a form name, so it is moved into the
// item.
MenuItem menuItem(const QString &title, MenuItemKind kind)
{
    MenuItem made;
    made.title = title;
    made.kind = std::move(kind);
    return made;
}

// MARK: Window styles and opening

TEST_F(ApplicationRuntimeEventTest, EachWindowKindHasItsStyle)
{
    // An empty optional means that the form leaves the choice to its kind, which is different from
    // an explicit false.
    const auto withFlags = [](WindowType type, std::optional<bool> canClose, std::optional<bool> canMinimize,
                              bool resizable, std::optional<bool> edgeToEdge) {
        FormDefinition definition(QStringLiteral("F"), QStringLiteral("Title"), type, 320, 200, resizable);
        definition.canClose = canClose;
        definition.canMinimize = canMinimize;
        definition.edgeToEdgeHeader = edgeToEdge;
        return FormWindowStyle::of(definition);
    };
    // The kind sets the defaults and also limits what a form may ask for. A document is closable
    // and minimizable unless it says no. A modal window stays without a minimize button even with
    // canMinimize true, and a sheet ignores both flags. Edge to edge gives full size content to
    // documents and modal windows but not to a sheet, as the row with all flags true shows.
    const struct {
        const char *name;
        FormWindowStyle style;
        bool closable, minimizable, resizable, utility, fullSizeContent;
    } cases[] = {
        {"document", withFlags(WindowType::document, {}, {}, true, {}), true, true, true, false, false},
        {"document that says no", withFlags(WindowType::document, false, false, false, true), false, false, false, false, true},
        {"modal", withFlags(WindowType::modal, {}, true, true, true), true, false, true, false, true},
        {"modal without close box", withFlags(WindowType::modal, false, {}, false, {}), false, false, false, false, false},
        {"palette", withFlags(WindowType::palette, {}, {}, false, false), true, false, false, true, false},
        {"sheet", withFlags(WindowType::sheet, true, true, true, true), false, false, true, false, false},
        {"fixed sheet", withFlags(WindowType::sheet, {}, {}, false, {}), false, false, false, false, false},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(each.style.isClosable, each.closable) << each.name;
        EXPECT_EQ(each.style.isMinimizable, each.minimizable) << each.name;
        EXPECT_EQ(each.style.isResizable, each.resizable) << each.name;
        EXPECT_EQ(each.style.isUtilityPanel, each.utility) << each.name;
        EXPECT_EQ(each.style.hasFullSizeContent, each.fullSizeContent) << each.name;
        EXPECT_EQ(each.style.title, QStringLiteral("Title")) << each.name;
        EXPECT_EQ(each.style.contentSize, QSizeF(320, 200)) << each.name;
    }

    // A size limit needs both of its members; a background chooses the appearance.
    FormDefinition sized(QStringLiteral("F"), std::nullopt, WindowType::document, 320, 200, true);
    sized.minimumWidth = 100;
    sized.maximumWidth = 900;
    sized.maximumHeight = 700;
    // Only a minimum width was set, so there is no minimum size; both maximum members are present
    // and give 900 by 700.
    EXPECT_FALSE(FormWindowStyle::of(sized).minimumSize);
    EXPECT_EQ(FormWindowStyle::of(sized).maximumSize, QSizeF(900, 700));
    EXPECT_FALSE(FormWindowStyle::of(sized).appearance);
    sized.background = FormBackground(FormBackgroundStyle::solid, QStringLiteral("#FFFFF0"), QStringLiteral("#FFFFF0"),
                                      GradientDirection::topToBottom);
    EXPECT_EQ(FormWindowStyle::of(sized).appearance, FormWindowStyle::Appearance::light);
    // Only the start color turns dark while the end color stays nearly white, and the appearance
    // still changes: for a solid background the start color decides.
    sized.background->startColor = QStringLiteral("#101020");
    EXPECT_EQ(FormWindowStyle::of(sized).appearance, FormWindowStyle::Appearance::dark);
}

TEST_F(ApplicationRuntimeEventTest, EachWindowKindOpensThroughTheHost)
{
    // One form per kind, named after the kind itself, so the names in the host's list of calls
    // tell which window they belong to.
    for (const WindowType type : WindowType::allCases()) {
        forms.insert(type.rawValue(), form(type.rawValue(), type));
        scripts.insert(QStringLiteral("forms/") + type.rawValue() + QStringLiteral("/form.onOpen.js"),
                       QStringLiteral("hostCalls();"));
    }
    const auto runtime = preparedRuntime();
    QStringList callsWhenOpenRan;
    FakeFormWindowHost *host = fakes.windows.get();
    // Takes a snapshot of what the host was asked to do up to the moment the open script runs,
    // then empties the list so that later calls do not mix in. The function is defined on the
    // prepared runtime before any form opens, because the open scripts call it.
    runtime->script().defineFunction(QStringLiteral("hostCalls"), [&callsWhenOpenRan, host](NativeCall &call) {
        callsWhenOpenRan.append(host->calls.join(QStringLiteral(", ")));
        host->calls.clear();
        return call.undefined();
    });
    // Two actions for the two kinds that block, modal and sheet. They are queued beforehand
    // because openForm does not return from a modal run until the window closes.
    for (int i = 0; i < 2; ++i)
        fakes.windows->modalActions.append([](FakeFormWindowHost &each, const QUuid &id) { each.userCloses(id); });

    for (const WindowType type : WindowType::allCases()) {
        // Drops what the previous window left behind, such as the calls of its modal run and its
        // closing.
        fakes.windows->calls.clear();
        // Nobody hands over a result here: the blocking windows are closed by the user, and the
        // other two return at once.
        EXPECT_EQ(runtime->openForm(type.rawValue()), FormValue()) << type.rawValue().toStdString();
    }
    // A document or palette window is on screen when its open script runs; a modal window
    // or sheet shows only in its modal run, after the script.
    EXPECT_EQ(callsWhenOpenRan,
              (QStringList{QStringLiteral("create document, present document"),
                           QStringLiteral("create modal, present modal"), QStringLiteral("create palette, present palette"),
                           QStringLiteral("create sheet, present sheet")}));
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    // The fake still lists windows that have closed, so all four are here although only two remain
    // open in the runtime.
    const QList<FakeFormWindowHost::Window> windows = fakes.windows->windows();
    ASSERT_EQ(windows.size(), 4);
    for (const FakeFormWindowHost::Window &window : windows) {
        EXPECT_EQ(window.style, FormWindowStyle::of(window.form->definition()));
        EXPECT_EQ(window.modalRuns, window.style.windowType.blocksUntilAnswered() ? 1 : 0);
    }
    // Index 2 is the palette, following the order of allCases: document, modal, palette, sheet.
    EXPECT_TRUE(windows[2].style.isUtilityPanel);
    EXPECT_EQ(runtime->openForms().size(), 2);
}

TEST_F(ApplicationRuntimeEventTest, OpeningRunsTheOpenScriptThenTheRecordLoadedOne)
{
    // For an event of the window itself event.object is the name of the form, which is why "Items"
    // appears twice in the line logged.
    scripts.insert(QStringLiteral("forms/Items/form.onOpen.js"),
                   QStringLiteral("log(event.name + ' ' + event.form + ' ' + event.object + ' ' + "
                                  "(form.record ? form.record.name : 'no record'));"));
    scripts.insert(QStringLiteral("forms/Items/form.onRecordLoaded.js"),
                   QStringLiteral("log(event.name + ' ' + form.record.name);"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Items"));
    // Without a record the second script has nothing to announce and does not run.
    EXPECT_EQ(logged, QStringList{QStringLiteral("onOpen Items Items no record")});

    logged.clear();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    // The record is filled in memory and not saved, which is enough for a window to show it.
    item->setStoredValue(SQLiteValue::text(QStringLiteral("Lamp")), QStringLiteral("name"));
    runtime->openForm(QStringLiteral("Items"), item);
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onOpen Items Items Lamp"), QStringLiteral("onRecordLoaded Lamp")}));
    // Each opening is a window of its own, showing the record's values.
    ASSERT_EQ(runtime->openForms().size(), 2);
    EXPECT_NE(runtime->openForms().first()->id(), runtime->openForms().last()->id());
    EXPECT_EQ(newest(*runtime).record(), item);
    EXPECT_EQ(newest(*runtime).value(QStringLiteral("name")), FormValue(QStringLiteral("Lamp")));
    EXPECT_EQ(newest(*runtime).runtime(), runtime.get());
    EXPECT_FALSE(runtime->isRunningScript());
}

// MARK: Modal windows

TEST_F(ApplicationRuntimeEventTest, AModalFormAnswersWhatItsScriptHandsToFormClose)
{
    // The line after form.close shows that closing does not cut the script short; it runs to its
    // end.
    scripts.insert(QStringLiteral("forms/Picker/okButton.onClick.js"),
                   QStringLiteral("form.close(event.answer); log('still running');"));
    const auto runtime = preparedRuntime();
    // Queues one click for the next modal run. The window is looked up inside the action, since it
    // does not exist yet when the click is queued, and the answer is captured by value because
    // clickOk has long returned by then. The answer travels as an extra member of the event, which
    // the script passes to form.close.
    const auto clickOk = [&](const QVariant &answer) {
        fakes.windows->modalActions.append([&runtime, answer](FakeFormWindowHost &, const QUuid &) {
            runtime->dispatch(FormEvent::onClick, newest(*runtime), QStringLiteral("okButton"), std::nullopt,
                              {{QStringLiteral("answer"), answer}});
        });
    };

    clickOk(42);
    EXPECT_EQ(runtime->openForm(QStringLiteral("Picker")), FormValue(42));
    EXPECT_EQ(logged, QStringList{QStringLiteral("still running")});
    EXPECT_TRUE(runtime->openForms().isEmpty());
    // A close without a result, or by the user, answers nothing.
    clickOk(QVariant());
    // An empty variant reaches the script as null, and closing with null counts as closing without
    // a result.
    EXPECT_EQ(runtime->openForm(QStringLiteral("Picker")), FormValue());
    fakes.windows->modalActions.append([](FakeFormWindowHost &host, const QUuid &id) { host.userCloses(id); });
    EXPECT_EQ(runtime->openForm(QStringLiteral("Picker")), FormValue());

    // A record handed back is the record itself, also for the script that opened the form.
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    item->setStoredValue(SQLiteValue::text(QStringLiteral("Chair")), QStringLiteral("name"));
    clickOk(QVariant::fromValue(item));
    // Compares the record itself, not a copy or a description of it: the pointer handed in has to
    // come back out through the script.
    EXPECT_EQ(runtime->openForm(QStringLiteral("Picker")), FormValue(item));
    // Two clicks wait in order for the two openings in the script below. The first hands back the
    // record and the second an object, so picked.name gives "Chair" and counted.count gives 3.
    clickOk(QVariant::fromValue(item));
    clickOk(QVariantMap{{QStringLiteral("count"), 3}});
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("const picked = forms.open('Picker'); "
                                                 "const counted = forms.open('Picker'); "
                                                 "picked.name + ' ' + counted.count")),
              QStringLiteral("Chair 3"));
    // A run nobody ended would be counted here, so this shows that the queued actions closed the
    // windows.
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(ApplicationRuntimeEventTest, AModalFormClosedByItsOpenScriptAnswersWithoutARun)
{
    // The script closes the window while it is still opening, so the modal run must be skipped;
    // otherwise it would wait for a window that is already gone.
    scripts.insert(QStringLiteral("forms/Picker/form.onOpen.js"), QStringLiteral("form.close('at once');"));
    const auto runtime = preparedRuntime();
    EXPECT_EQ(runtime->openForm(QStringLiteral("Picker")), FormValue(QStringLiteral("at once")));
    EXPECT_FALSE(fakes.windows->calls.contains(QStringLiteral("runModal Picker")));
    EXPECT_TRUE(runtime->openForms().isEmpty());
}

// MARK: The event runner

TEST_F(ApplicationRuntimeEventTest, TheScriptIsFoundByFormObjectAndEvent)
{
    scripts.insert(QStringLiteral("forms/Items/saveButton.onClick.js"),
                   QStringLiteral("log(event.name + ' ' + event.object + ' ' + event.form + ' ' + form.name + ' ' + "
                                  "('value' in event));"));
    scripts.insert(QStringLiteral("forms/Items/form.onResized.js"), QStringLiteral("log('resized ' + event.object);"));
    // Nothing but white space: such a file counts as having no script, both for dispatch and for
    // hasScript below.
    scripts.insert(QStringLiteral("forms/Items/name.onChanged.js"), QStringLiteral(" \n\t\n"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Items"));
    FormInstance &items = newest(*runtime);

    // The dispatch answers whether the event was accepted, not whether a script ran, so it is also
    // true below where nothing runs.
    EXPECT_TRUE(runtime->dispatch(FormEvent::onClick, items, QStringLiteral("saveButton")));
    EXPECT_TRUE(runtime->dispatch(FormEvent::onResized, items));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onClick saveButton Items Items false"), QStringLiteral("resized Items")}));

    // Without a script (or with a blank one) nothing runs and no global changes.
    evaluated(*runtime, QStringLiteral("form = 'outside'; event = 'nothing yet';"));
    EXPECT_TRUE(runtime->dispatch(FormEvent::onClick, items, QStringLiteral("name")));
    EXPECT_TRUE(runtime->dispatch(FormEvent::onChanged, items, QStringLiteral("name")));
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("form + ' / ' + event")), QStringLiteral("outside / nothing yet"));
    EXPECT_EQ(logged.size(), 2);

    EXPECT_TRUE(runtime->hasScript(FormEvent::onClick, QStringLiteral("Items"), QStringLiteral("saveButton")));
    // No object means the window itself, so this looks for form.onResized.js.
    EXPECT_TRUE(runtime->hasScript(FormEvent::onResized, QStringLiteral("Items"), std::nullopt));
    EXPECT_FALSE(runtime->hasScript(FormEvent::onChanged, QStringLiteral("Items"), QStringLiteral("name")));
    EXPECT_FALSE(runtime->hasScript(FormEvent::onClick, QStringLiteral("Items"), QStringLiteral("name")));
    // Names are compared with their case: "items" does not find the scripts of "Items".
    EXPECT_FALSE(runtime->hasScript(FormEvent::onClick, QStringLiteral("items"), QStringLiteral("saveButton")));
}

TEST_F(ApplicationRuntimeEventTest, OnlyFalseFromARefusableEventRefuses)
{
    // Two conditions must both hold for a refusal: the event is one that can be refused, here
    // closing, saving or validating, and the script returns the boolean false. The text 'false',
    // the number 0 and a bare return all accept, although two of them are falsy in JavaScript. A
    // script that throws before its return has not decided, so it accepts too.
    const struct {
        FormEvent event;
        QString script;
        bool accepted;
    } cases[] = {
        {FormEvent::onClose, QStringLiteral("return false;"), false},
        {FormEvent::onClose, QStringLiteral("return 'false';"), true},
        {FormEvent::onClose, QStringLiteral("return 0;"), true},
        {FormEvent::onClose, QStringLiteral("return;"), true},
        {FormEvent::onBeforeSave, QStringLiteral("return false;"), false},
        {FormEvent::onBeforeSave, QStringLiteral("return true;"), true},
        {FormEvent::onValidate, QStringLiteral("return false;"), false},
        {FormEvent::onClick, QStringLiteral("return false;"), true},
        {FormEvent::onOpen, QStringLiteral("return false;"), true},
        {FormEvent::onClose, QStringLiteral("throw new Error('no decision'); return false;"), true},
    };
    for (const auto &each : cases) {
        // Validating and clicking belong to an object, the others to the window. The path becomes
        // forms/Items/name.onValidate.js in the first case and forms/Items/form.onClose.js in the
        // second.
        const bool ofObject = each.event == FormEvent::onValidate || each.event == FormEvent::onClick;
        const std::optional<QString> object = ofObject ? std::optional(QStringLiteral("name")) : std::nullopt;
        // Each case gets a script map and a runtime of its own, so an onOpen or onClose script
        // from an earlier row cannot take part.
        scripts.clear();
        scripts.insert(QStringLiteral("forms/Items/") + (object ? *object : QStringLiteral("form")) + QLatin1Char('.')
                           + each.event.rawValue() + QStringLiteral(".js"),
                       each.script);
        const auto runtime = preparedRuntime();
        runtime->openForm(QStringLiteral("Items"));
        FormInstance &items = newest(*runtime);
        const std::string label = each.event.rawValue().toStdString() + " " + each.script.toStdString();
        EXPECT_EQ(runtime->dispatch(each.event, items, object), each.accepted) << label;
        // Only a refused close marks the window; a refused save or validation leaves the mark
        // alone.
        EXPECT_EQ(items.closeWasRefused(), each.event == FormEvent::onClose && !each.accepted) << label;
    }
    // A run without a form event never refuses, whatever its script answers.
    scripts.clear();
    scripts.insert(QStringLiteral("forms/Items/name.archive.js"), QStringLiteral("log(event.name); return false;"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Items"));
    // Here the script file and the event name are given as plain text, and the last argument says
    // that no form event stands behind them. The false it returns is therefore ignored, while
    // event.name still reads "archive".
    EXPECT_TRUE(runtime->run(QStringLiteral("name.archive.js"), newest(*runtime), QStringLiteral("name"),
                             QStringLiteral("archive"), std::nullopt));
    EXPECT_EQ(logged.last(), QStringLiteral("archive"));
}

TEST_F(ApplicationRuntimeEventTest, TheUserClosingAWindowAsksItsCloseScript)
{
    // The global is undefined at first, so the comparison gives a real false and the close is
    // refused until a later script sets it to true.
    scripts.insert(QStringLiteral("forms/Main/form.onClose.js"), QStringLiteral("return globalThis.mayClose === true;"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Main"));
    // Holding the shared pointer keeps the window's model alive after it leaves the list of open
    // forms, so its state can still be checked.
    const std::shared_ptr<FormInstance> main = runtime->openForms().first();
    // Listens before the first attempt, because the order of the signals over both attempts is
    // checked at the end.
    SignalLog changes(*main);

    fakes.windows->userCloses(main->id());
    EXPECT_EQ(runtime->openForms().size(), 1);
    EXPECT_TRUE(main->closeWasRefused());
    evaluated(*runtime, QStringLiteral("globalThis.mayClose = true;"));
    fakes.windows->userCloses(main->id());
    EXPECT_TRUE(runtime->openForms().isEmpty());
    EXPECT_TRUE(main->isClosed());
    EXPECT_FALSE(main->closeWasRefused());
    // The refusal is signaled twice: once when the first attempt sets it and once when the second
    // attempt takes it back, just before the window closes.
    EXPECT_EQ(changes.take(), (QStringList{QStringLiteral("closeWasRefused"), QStringLiteral("closeWasRefused"),
                                              QStringLiteral("closed")}));
}

TEST_F(ApplicationRuntimeEventTest, TheEventCarriesTheProposedValueAndTheExtras)
{
    // Tests with 'in' as well, because a member that is null and a member that is not there at all
    // must be told apart.
    scripts.insert(QStringLiteral("forms/Items/name.onValidate.js"),
                   QStringLiteral("log(JSON.stringify(event.value) + ' ' + ('value' in event));"));
    scripts.insert(QStringLiteral("forms/Items/name.onChanged.js"),
                   QStringLiteral("log(String(event.value) + ' ' + ('value' in event));"));
    scripts.insert(QStringLiteral("forms/Items/saveButton.onClick.js"),
                   QStringLiteral("log([event.value, event.name, event.when instanceof Date, event.when.toISOString(), "
                                  "event.record.name, String(event.gone), typeof event.callback, event.file.name, "
                                  "event.list[0].name, event.map.nested.name].join(' '));"));
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    item->setStoredValue(SQLiteValue::text(QStringLiteral("Desk")), QStringLiteral("name"));
    runtime->openForm(QStringLiteral("Items"), item);
    FormInstance &items = newest(*runtime);

    // A validating script finds event.value even when no value is given, and then it is null. A
    // changed event without a value has no such member: the first of the two logs "undefined
    // false" and the one carrying 2.5 logs "2.5 true".
    runtime->dispatch(FormEvent::onValidate, items, QStringLiteral("name"));
    runtime->dispatch(FormEvent::onValidate, items, QStringLiteral("name"), FormValue(QStringLiteral("abc")));
    runtime->dispatch(FormEvent::onValidate, items, QStringLiteral("name"), FormValue::nullValue());
    runtime->dispatch(FormEvent::onChanged, items, QStringLiteral("name"));
    runtime->dispatch(FormEvent::onChanged, items, QStringLiteral("name"), FormValue(2.5));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("null true"), QStringLiteral("\"abc\" true"), QStringLiteral("null true"),
                                   QStringLiteral("undefined false"), QStringLiteral("2.5 true")}));

    logged.clear();
    // A function made in the same script context, to show that a script value passes through the
    // extras and is still callable on the other side.
    const ScriptValue callback = runtime->script().evaluate(QStringLiteral("(() => 1)"), QStringLiteral("callback.js"));
    // Covers the types an extra may have. An empty variant arrives as null, a date as a real Date,
    // and records are converted at the top level as well as inside a list and a map. The value and
    // name entries clash with members the event already has.
    const QVariantMap extras{
        {QStringLiteral("value"), QStringLiteral("from the extras")},
        {QStringLiteral("name"), QStringLiteral("renamed")},
        {QStringLiteral("when"), QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc())},
        {QStringLiteral("record"), QVariant::fromValue(item)},
        {QStringLiteral("gone"), QVariant()},
        {QStringLiteral("callback"), QVariant::fromValue(callback)},
        {QStringLiteral("file"), QVariant::fromValue(noteFile())},
        {QStringLiteral("list"), QVariantList{QVariant::fromValue(item)}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("nested"), QVariant::fromValue(item)}}},
    };
    // The extras win over the event's own members: "from the extras" replaces the 1 passed here,
    // and "renamed" replaces onClick.
    runtime->dispatch(FormEvent::onClick, items, QStringLiteral("saveButton"), FormValue(1), extras);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().toStdString(), QStringLiteral("from the extras renamed true 2024-05-01T10:00:00.000Z Desk null "
                                                 "function note.txt Desk Desk").toStdString());
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(ApplicationRuntimeEventTest, AFailingScriptIsReportedWithItsOwnLineAndAccepts)
{
    // The failure sits on the third line, after a record was created, so the test covers both the
    // line reported and the cleanup of objects the script had brought into scope.
    scripts.insert(QStringLiteral("forms/Items/form.onBeforeSave.js"),
                   QStringLiteral("const first = 1;\nconst second = database.Item.create();\nnoSuchThing();\nreturn false;"));
    // Logs typeof form to show that the failing window's form object is still in place while the
    // error script runs. It returns nothing, so the error is also handed on.
    scripts.insert(QStringLiteral("app/app.onError.js"),
                   QStringLiteral("log(event.name + ' ' + event.script + ':' + event.line + ' ' + typeof form);"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Items"));
    // A marker for the global that stood before the run; it has to be back afterwards even though
    // the script failed.
    evaluated(*runtime, QStringLiteral("event = 'outer event';"));

    // The return false is not reached, so the save goes ahead.
    EXPECT_TRUE(runtime->dispatch(FormEvent::onBeforeSave, newest(*runtime)));
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().scriptFile(), QStringLiteral("forms/Items/form.onBeforeSave.js"));
    // The line is counted within the script's own text, whatever the runtime puts around it to run
    // it.
    EXPECT_EQ(handedOn.first().scriptLine(), 3);
    EXPECT_EQ(logged, QStringList{QStringLiteral("onError forms/Items/form.onBeforeSave.js:3 object")});
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("event")), QStringLiteral("outer event"));
    EXPECT_FALSE(runtime->isRunningScript());
    // The record made on the second line is released from the bridge although the script did not
    // end normally.
    EXPECT_EQ(runtime->bridge().objectsInScopeCount(), 0);

    // A form object that cannot be made is reported the same way, and the script does not run.
    logged.clear();
    handedOn.clear();
    // Removes the function that builds form objects, so that the run fails before the first line
    // of the event script.
    evaluated(*runtime, QStringLiteral("__makeForm = undefined;"));
    EXPECT_TRUE(runtime->dispatch(FormEvent::onBeforeSave, newest(*runtime)));
    EXPECT_EQ(handedOn.size(), 1);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_FALSE(runtime->isRunningScript());
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("event")), QStringLiteral("outer event"));
}

TEST_F(ApplicationRuntimeEventTest, EventGlobalsAreTheSameBeforeAndAfterANestedEvent)
{
    scripts.insert(QStringLiteral("forms/Main/form.onOpen.js"), QStringLiteral("form.variable.opened = 'main';"));
    // Keeps the globals in before, then causes two kinds of nested runs: saving the record starts
    // the scripts of the window that shows it, and opening Notes starts that window's open script.
    // If the globals were not put back after each, the second half of the logged line would name
    // another event or form.
    scripts.insert(QStringLiteral("forms/Main/button.onClick.js"),
                   QStringLiteral("const before = event.name + ' ' + event.object + ' ' + form.name;\n"
                                  "event.record.name = 'Sofa';\n"
                                  "event.record.save();\n"
                                  "forms.open('Notes');\n"
                                  "log(before + ' | ' + event.name + ' ' + event.object + ' ' + form.name + ' ' + "
                                  "form.variable.opened);"));
    scripts.insert(QStringLiteral("forms/Items/form.onBeforeSave.js"),
                   QStringLiteral("log(event.name + ' ' + form.name + ' ' + form.record.name);"));
    scripts.insert(QStringLiteral("forms/Items/form.onSaved.js"), QStringLiteral("log(event.name + ' ' + form.name);"));
    scripts.insert(QStringLiteral("forms/Notes/form.onOpen.js"),
                   QStringLiteral("log(event.name + ' ' + form.name + ' ' + form.variable.opened);"));
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    // This window has to be open with the record before the click, since it is the one whose save
    // scripts are to run.
    runtime->openForm(QStringLiteral("Items"), item);
    runtime->openForm(QStringLiteral("Main"));
    FormInstance &main = newest(*runtime);

    EXPECT_TRUE(runtime->dispatch(FormEvent::onClick, main, QStringLiteral("button"), std::nullopt,
                                  {{QStringLiteral("record"), QVariant::fromValue(item)}}));
    // The nested runs log first, in the order they happen. Notes sees undefined because each
    // window has variables of its own, and the last line shows Main's event, object and variable
    // unchanged.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onBeforeSave Items Sofa"), QStringLiteral("onSaved Items"),
                                   QStringLiteral("onOpen Notes undefined"),
                                   QStringLiteral("onClick button Main | onClick button Main main")}));
    // The script's save went through, so the record is no longer new.
    EXPECT_FALSE(item->isNew);
    // The outermost run leaves the globals as they were before it: here, never set.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("typeof form + ' ' + typeof event")),
              QStringLiteral("undefined undefined"));
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(ApplicationRuntimeEventTest, AProgressDialogOfANestedScriptStaysUntilTheOutermostEnds)
{
    // Notes opens the dialog in its open script, which is nested inside this click. The dialog has
    // to outlast that inner run and be closed only when the click has ended.
    scripts.insert(QStringLiteral("forms/Main/button.onClick.js"),
                   QStringLiteral("forms.open('Notes'); log('open after the inner script: ' + progressIsOpen());"));
    scripts.insert(QStringLiteral("forms/Notes/form.onOpen.js"), QStringLiteral("openProgress();"));
    const auto runtime = preparedRuntime();
    // The functions below are kept by the runtime's own script context, so they take a plain
    // pointer and no ownership.
    ApplicationRuntime *raw = runtime.get();
    runtime->script().defineFunction(QStringLiteral("openProgress"), [raw](NativeCall &call) {
        raw->progressDialog().show(QStringLiteral("Working"), {});
        return call.undefined();
    });
    runtime->script().defineFunction(QStringLiteral("progressIsOpen"), [raw](NativeCall &call) {
        return call.make(raw->progressDialog().isOpen());
    });
    runtime->openForm(QStringLiteral("Main"));
    runtime->dispatch(FormEvent::onClick, newest(*runtime), QStringLiteral("button"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("open after the inner script: true")});
    EXPECT_FALSE(runtime->progressDialog().isOpen());

    // A window opened outside any script closes its forgotten dialog when its script ends.
    runtime->openForm(QStringLiteral("Notes"));
    EXPECT_FALSE(runtime->progressDialog().isOpen());
    // One for the click that contained the nested script and one for the window opened on its own.
    EXPECT_EQ(fakes.progressPanel->tearDowns, 2);
}

TEST_F(ApplicationRuntimeEventTest, TheDebuggerKeepsThePlaceOnlyOfAFailedEventScript)
{
    scripts.insert(QStringLiteral("forms/Main/good.onClick.js"), QStringLiteral("log('fine');"));
    scripts.insert(QStringLiteral("forms/Main/bad.onClick.js"), QStringLiteral("let a = 1;\nthrow new Error('broken');"));
    const auto runtime = preparedRuntime();
    const auto debugger = std::make_shared<ScriptDebugger>();
    // The debugger is set on the runtime and installed in its script context before any event
    // runs, so it sees both scripts.
    runtime->debugger = debugger;
    debugger->install(runtime->script());
    runtime->openForm(QStringLiteral("Main"));
    runtime->dispatch(FormEvent::onClick, newest(*runtime), QStringLiteral("good"));
    // After a run that went well the script is known by its full path, but no place is kept.
    EXPECT_TRUE(debugger->namesInScope().contains(QStringLiteral("forms/Main/good.onClick.js")));
    EXPECT_FALSE(debugger->whereAmI());
    runtime->dispatch(FormEvent::onClick, newest(*runtime), QStringLiteral("bad"));
    // The throw stands on the second line. The place uses the bare file name, without the folder
    // the scope list shows.
    EXPECT_EQ(debugger->whereAmI(), QStringLiteral("bad.onClick.js:2"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("fine")});
}

// MARK: The stand-in form object

TEST_F(ApplicationRuntimeEventTest, EveryScriptOfAWindowSharesItsVariablesUntilItCloses)
{
    FormDefinition counted = form(QStringLiteral("Counted"));
    // The default is a text, and the kind turns it into the number 5; adding 1 to the text itself
    // would have given "51".
    counted.variables = QList<VariableDeclaration>{
        VariableDeclaration(QUuid::createUuid(), QStringLiteral("count"), VariableKind::number, QStringLiteral("5"))};
    forms.insert(counted.name, counted);
    scripts.insert(QStringLiteral("forms/Counted/button.onClick.js"),
                   QStringLiteral("form.variable.count += 1; log(form.name + ' ' + form.variable.count + ' ' + form.record);"));
    // Assigned without a declaration, so it becomes a global and outlives the script and later the
    // window.
    scripts.insert(QStringLiteral("forms/Counted/keep.onClick.js"), QStringLiteral("kept = form;"));
    const auto runtime = preparedRuntime();
    runtime->openForm(QStringLiteral("Counted"));
    runtime->openForm(QStringLiteral("Counted"));
    const std::shared_ptr<FormInstance> first = runtime->openForms().first();
    const std::shared_ptr<FormInstance> second = runtime->openForms().last();
    // The first window counts from 5 to 6 and then 7. The second window of the same form has its
    // own variable and starts again from 5, so it logs 6.
    runtime->dispatch(FormEvent::onClick, *first, QStringLiteral("button"));
    runtime->dispatch(FormEvent::onClick, *first, QStringLiteral("button"));
    runtime->dispatch(FormEvent::onClick, *second, QStringLiteral("button"));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("Counted 6 null"), QStringLiteral("Counted 7 null"),
                                   QStringLiteral("Counted 6 null")}));

    // They live in the registry the debugger's state inspector reads, under the window id.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("__formVariables['") + first->idText() + QStringLiteral("'].count")),
              QStringLiteral("7"));

    // A form object kept beyond its window's life answers neutrally.
    runtime->dispatch(FormEvent::onClick, *first, QStringLiteral("keep"));
    runtime->closeWindow(*first);
    // After the window has closed, close does nothing and the write of 9 is dropped, so the count
    // reads undefined and the record null. Only the name is still answered.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("kept.close(1); kept.variable.count = 9; "
                                                 "kept.name + ' ' + kept.variable.count + ' ' + "
                                                 "kept.record")),
              QStringLiteral("Counted undefined null"));
    EXPECT_EQ(runtime->openForms().size(), 1);
    // The closed window's variables have left the registry, and the one entry that remains belongs
    // to the second window.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("Object.keys(__formVariables).length")), QStringLiteral("1"));
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("String(kept)")), QStringLiteral("[object Object]"));
    // To JavaScript the form is an ordinary object, as the line above shows; the readable name
    // comes from the context's own description.
    EXPECT_EQ(ScriptContext::describe(runtime->script().global(QStringLiteral("kept"))),
              QStringLiteral("form Counted"));
}

// MARK: Writing into a window's record

TEST_F(ApplicationRuntimeEventTest, AWindowWritesItsValuesIntoItsRecordThroughTheRuntime)
{
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    runtime->openForm(QStringLiteral("Items"), item);
    FormInstance &items = newest(*runtime);

    // Setting a value changes only what the window holds. It reaches the record with the separate
    // call that follows, which makes it possible to refuse it there.
    items.setValue(QStringLiteral("name"), FormValue(QStringLiteral("Table")));
    items.writeValueToRecord(QStringLiteral("name"));
    items.setValue(QStringLiteral("price"), FormValue(12.5));
    items.writeValueToRecord(QStringLiteral("price"));
    EXPECT_EQ(item->storedValue(QStringLiteral("name")), SQLiteValue::text(QStringLiteral("Table")));
    EXPECT_EQ(item->storedValue(QStringLiteral("price")), SQLiteValue::real(12.5));
    EXPECT_TRUE(item->changedColumns.contains(QStringLiteral("price")));
    // Writing into the record is not saving it, so it stays new and only its changed columns grow.
    EXPECT_TRUE(item->isNew);

    // What the field refuses is reported and written nowhere; a path through a
    // relationship and a field the data model lacks write nothing and report nothing.
    items.setValue(QStringLiteral("price"), FormValue(QStringLiteral("twelve")));
    items.writeValueToRecord(QStringLiteral("price"));
    // The refused text leaves the earlier 12.5 in place instead of clearing the field.
    EXPECT_EQ(item->storedValue(QStringLiteral("price")), SQLiteValue::real(12.5));
    ASSERT_EQ(handedOn.size(), 1);
    runtime->writeBoundValue(FormValue(QStringLiteral("x")), QStringLiteral("maker.name"), item);
    runtime->writeBoundValue(FormValue(QStringLiteral("x")), QStringLiteral("colour"), item);
    // Still the one report from the refused price: neither of the two calls above added another.
    EXPECT_EQ(handedOn.size(), 1);
    EXPECT_FALSE(item->changedColumns.contains(QStringLiteral("colour")));
}

// MARK: Names that cannot be file names

TEST_F(ApplicationRuntimeEventTest, UnsafeNamesRunNothing)
{
    FormDefinition hostile = form(QStringLiteral("Hostile"));
    // Names that would leave the form's folder, stand for a parent folder, hold a separator or
    // hold a NUL character. Any of them could change which file a joined path means.
    hostile.objects = {formObject(QStringLiteral("../Main/button"), FormObjectKind::button),
                       formObject(QStringLiteral(".."), FormObjectKind::button),
                       formObject(QStringLiteral("a\\b"), FormObjectKind::button),
                       formObject(QStringLiteral("nul\u0000l"), FormObjectKind::button)};
    forms.insert(hostile.name, hostile);
    forms.insert(QStringLiteral(".."), form(QStringLiteral("..")));
    forms.insert(QStringLiteral("a/b"), form(QStringLiteral("a/b")));
    const QString evil = QStringLiteral("log('ran');");
    // Scripts are planted at exactly the paths that simple joining would produce. The object "..",
    // for instance, gives "forms/Hostile/" + ".." + ".onClick.js", which is the path with three
    // dots. A name that slipped through would find its script and log "ran", so the empty log
    // below means that the names themselves were turned down.
    scripts.insert(QStringLiteral("forms/Main/button.onClick.js"), evil);
    scripts.insert(QStringLiteral("forms/Hostile/../Main/button.onClick.js"), evil);
    scripts.insert(QStringLiteral("forms/Hostile/...onClick.js"), evil);
    scripts.insert(QStringLiteral("forms/Hostile/a\\b.onClick.js"), evil);
    scripts.insert(QStringLiteral("forms/Hostile/nul\u0000l.onClick.js"), evil);
    scripts.insert(QStringLiteral("forms/../form.onOpen.js"), evil);
    scripts.insert(QStringLiteral("forms/a/b/form.onOpen.js"), evil);
    scripts.insert(QStringLiteral("forms/Hostile/list/../../Main/button.onClick.js"), evil);
    scripts.insert(QStringLiteral("menus/../forms/Main/button.onClick.js"), evil);
    const auto runtime = preparedRuntime();
    runtime->installMenu(QStringLiteral("Shop"));

    runtime->openForm(QStringLiteral(".."));
    runtime->openForm(QStringLiteral("a/b"));
    runtime->openForm(QStringLiteral("Hostile"));
    FormInstance &window = newest(*runtime);
    for (const FormObject &object : hostile.objects) {
        // Nothing runs, and nothing refuses either: an event of such an object is accepted like
        // one without a script.
        EXPECT_TRUE(runtime->dispatch(FormEvent::onClick, window, object.name));
        EXPECT_FALSE(runtime->hasScript(FormEvent::onClick, QStringLiteral("Hostile"), object.name));
    }
    // Here the unusable part sits in the file name handed to run and not in the name of an object;
    // it is turned down in the same way.
    EXPECT_TRUE(runtime->run(QStringLiteral("list/../../Main/button.onClick.js"), window, QStringLiteral("list"),
                             QStringLiteral("archive"), std::nullopt));
    EXPECT_FALSE(runtime->hasScript(FormEvent::onOpen, QStringLiteral(".."), std::nullopt));
    EXPECT_TRUE(logged.isEmpty());
    // For events this happens silently, unlike the menu item below, which reports it.
    EXPECT_TRUE(handedOn.isEmpty());

    // A menu item that names such a script says so and runs nothing.
    fakes.menus->choose(menuItem(QStringLiteral("Escape"), MenuItemKind::script(QStringLiteral("../forms/Main/button.onClick.js"))));
    EXPECT_TRUE(logged.isEmpty());
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(),
              QStringLiteral("The menu item “Escape” names the script “../forms/Main/button.onClick.js”, which cannot be "
                             "a file name, so it runs nothing."));
}

// MARK: Menus

TEST_F(ApplicationRuntimeEventTest, AMenuScriptSeesTheFrontmostFormAndItsItem)
{
    // Prints the form's name when there is a form object and the plain global otherwise, so one
    // script serves all the situations below.
    scripts.insert(QStringLiteral("menus/where.js"),
                   QStringLiteral("log(event.name + ' ' + event.item + ' ' + (typeof form === 'object' ? form.name : form));"));
    // Returning false tells the runtime that the error is settled, which is why handedOn stays
    // empty to the end of this test.
    scripts.insert(QStringLiteral("app/app.onError.js"), QStringLiteral("log('error: ' + event.message); return false;"));
    const auto runtime = preparedRuntime();
    runtime->installMenu(QStringLiteral("Shop"));
    const MenuItem where = menuItem(QStringLiteral("Where Am I"), MenuItemKind::script(QStringLiteral("where.js")));

    // With no window open, `form` stays what it was.
    evaluated(*runtime, QStringLiteral("form = 'no window';"));
    fakes.menus->choose(where);
    runtime->openForm(QStringLiteral("Main"));
    runtime->openForm(QStringLiteral("Notes"));
    // Main was opened first and Notes last, so bringing Main forward separates the frontmost
    // window from the newest one.
    fakes.windows->bringToFront(runtime->openForms().first()->id());
    fakes.menus->choose(where);
    // With the about window in front, the newest window counts.
    runtime->showAboutWindow();
    // No form window is active now. The choice falls to Notes, the last one opened, and not to
    // Main, which was in front before.
    fakes.windows->activateNoFormWindow();
    fakes.menus->choose(where);
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onSelect Where Am I no window"), QStringLiteral("onSelect Where Am I Main"),
                                   QStringLiteral("onSelect Where Am I Notes")}));
    // The event global did not exist before the menu scripts and is gone again, and form has its
    // marker back.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("form + ' ' + typeof event")), QStringLiteral("no window undefined"));
    // Bringing a window forward makes it the one menu scripts see.
    runtime->controller(*runtime->openForms().first())->bringToFront();
    EXPECT_EQ(runtime->frontmostForm(), runtime->openForms().first());

    // A form that cannot be opened, or a form object that cannot be made, goes to the error script.
    logged.clear();
    // No form has this name; the message repeats it so that a slip in the menu definition can be
    // found.
    fakes.menus->choose(menuItem(QStringLiteral("Stock"), MenuItemKind::openForm(QStringLiteral("Warehous"))));
    evaluated(*runtime, QStringLiteral("__makeForm = undefined;"));
    fakes.menus->choose(where);
    // Asserted because the next lines read the first and the last entry.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged.first(), QStringLiteral("error: There is no form called “Warehous”."));
    // Only the prefix is compared, since the rest is the wording of the script engine.
    EXPECT_TRUE(logged.last().startsWith(QStringLiteral("error: "))) << logged.last().toStdString();
    EXPECT_TRUE(handedOn.isEmpty());
}

} // namespace
} // namespace brevastol::test
