// The entry controls of a form window on the offscreen platform, driven with QTest:
// what typing reaches the window's state and its record, what leaving a field asks and
// does, how numbers, money and dates look in two locales, and what labels and
// checkboxes answer. With BREVASTOL_GRAB_DIR set, the form is also saved as a picture.

#include "../ApplicationRuntimeFixture.h"
#include "PixelTesting.h"

#include "FormModel/FormBuilder.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Views/Controls/CheckboxControl.h"
#include "Forms/Views/Controls/DateFieldControl.h"
#include "Forms/Views/Controls/NumberFieldControl.h"
#include "Forms/Views/Controls/TextAreaControl.h"
#include "Forms/Views/Controls/TextEntryControl.h"
#include "Forms/Views/Display/LabelControl.h"
#include "Forms/Views/Display/ProblemBubble.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/FormWindows/FormRenderer.h"
#include "Kit/LookColors.h"
#include "SQLite/SQLiteValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>

namespace brevastol::test {
namespace {

// One table with a column for each kind of value the form converts: plain text columns, a decimal,
// a boolean, a date and an amount. The types are set by position in the list of names, so a name
// inserted early in the list would move every type behind it to the wrong column.
Schema shopSchema()
{
    Schema schema;
    schema.version = 1;
    Table item = table(QStringLiteral("Item"), {QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("paid"),
                                                QStringLiteral("due"), QStringLiteral("notes"), QStringLiteral("code"),
                                                QStringLiteral("total")});
    // Position 1 is "price", 2 is "paid", 3 is "due" and 6 is "total". The columns without a line
    // here keep whatever type table() gives them.
    item.fields[1].type = FieldType::decimal;
    // Two decimals is what the tests look for on the face of the price: 1234.5 has to read
    // 1,234.50.
    item.fields[1].scale = 2;
    item.fields[2].type = FieldType::boolean;
    item.fields[3].type = FieldType::date;
    item.fields[6].type = FieldType::amount;
    schema.tables = {item};
    return schema;
}

// Builds one form object with default anchors. An empty binding leaves the object without a field
// of the record, as with the fixed title label, and the caption is set afterwards because it is
// not among the arguments of formObjectAt.
FormObject entry(const QString &name, FormObjectKind kind, QRectF frame, std::optional<QString> binding = std::nullopt,
                 std::optional<QString> caption = std::nullopt)
{
    FormObject object = formObjectAt(name, kind, frame, Anchors(), std::nullopt, std::move(binding));
    object.caption = std::move(caption);
    return object;
}

// The constructor describes the form and its scripts, and SetUp then opens a database, one record
// and a live window on them. GoogleTest makes a new fixture object for each test, so no test sees
// the record, the log or the focus of another.
class EntryControlsTest : public ApplicationRuntimeTest {
protected:
    EntryControlsTest()
    {
        // One font and size for the whole application keeps text widths and the saved picture from
        // following the desktop's own font setting.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        FormObject name = entry(QStringLiteral("name"), FormObjectKind::textField, {20, 20, 260, 43},
                                QStringLiteral("name"), QStringLiteral("Name"));
        name.settings.placeholder = QStringLiteral("Item name");
        name.requirement = FormObjectRequirement::required;
        FormObject price = entry(QStringLiteral("price"), FormObjectKind::numberField, {300, 20, 140, 43},
                                 QStringLiteral("price"), QStringLiteral("Price"));
        FormObject total = entry(QStringLiteral("total"), FormObjectKind::numberField, {300, 80, 140, 43},
                                 QStringLiteral("total"), QStringLiteral("Total"));
        FormObject code = entry(QStringLiteral("code"), FormObjectKind::passwordField, {20, 80, 260, 43},
                                QStringLiteral("code"), QStringLiteral("Code"));
        FormObject notes = entry(QStringLiteral("notes"), FormObjectKind::textArea, {20, 140, 260, 90},
                                 QStringLiteral("notes"), QStringLiteral("Notes"));
        FormObject due = entry(QStringLiteral("due"), FormObjectKind::dateField, {300, 140, 140, 43},
                               QStringLiteral("due"), QStringLiteral("Due"));
        FormObject paid = entry(QStringLiteral("paid"), FormObjectKind::checkbox, {300, 200, 140, 24},
                                QStringLiteral("paid"));
        paid.text = QStringLiteral("Paid");
        // Bound to the same field as the number field "price". The currency setting belongs to the
        // label, so one value reads 1,234.50 in the field and $1,234.50 here.
        FormObject summary = entry(QStringLiteral("summary"), FormObjectKind::label, {20, 250, 260, 20},
                                   QStringLiteral("price"));
        summary.settings.isCurrency = true;
        // No binding, but a text of its own. The count label's test uses this one to show that
        // such a text is kept when a value is set on the label.
        FormObject title = entry(QStringLiteral("title"), FormObjectKind::label, {300, 250, 140, 20});
        title.text = QStringLiteral("Fixed text");
        title.settings.alignment = ObjectAlignment::trailing;
        // The count label exactly as the list form's generator makes it.
        FormBuilder::Recipe listRecipe;
        listRecipe.shape = FormBuilder::Recipe::Shape::list;
        listRecipe.listName = QStringLiteral("itemList");
        listRecipe.listFields = {QStringLiteral("name")};
        listRecipe.searchBox = true;
        const Schema schema = shopSchema();
        // The built forms are a temporary that ends with this statement, so the label is copied
        // out of them here. The lookup is not checked: the generator has to go on naming this
        // object "countLabel".
        FormObject count =
            *FormBuilder::build(listRecipe, schema.tables.first(), schema).forms.first().object(QStringLiteral("countLabel"));
        // The generator placed the label for its own list form. Here it moves to the free strip
        // between the notes, which end at 140 + 90 = 230, and the summary, which starts at 250.
        count.x = 20;
        count.y = 230;
        FormDefinition items(QStringLiteral("Items"), QStringLiteral("Item"), WindowType::document, 460, 290, true,
                             {name, price, total, code, notes, due, paid, summary, title, count});
        items.boundTable = QStringLiteral("Item");
        forms.insert(items.name, items);

        // Adds a script that pushes one entry to the global log. The line is a JavaScript
        // expression, so a literal brings its own quotes. What follows it runs after the push:
        // name.onValidate.js becomes log.push('name validates ' + event.value);return event.value
        // !== 'bad'; and so a refusal is logged as well.
        const auto logs = [this](const QString &file, const QString &line, const QString &more = QString()) {
            scripts.insert(QStringLiteral("forms/Items/") + file, QStringLiteral("log.push(%1);").arg(line) + more);
        };
        logs(QStringLiteral("name.onChanged.js"), QStringLiteral("'name changed'"));
        logs(QStringLiteral("name.onGettingFocus.js"), QStringLiteral("'name arrives'"));
        logs(QStringLiteral("name.onLosingFocus.js"), QStringLiteral("'name leaves'"));
        // The word "bad" is the one value refused, so a test chooses between a leaving that passes
        // and one that fails by what it types.
        logs(QStringLiteral("name.onValidate.js"), QStringLiteral("'name validates ' + event.value"),
             QStringLiteral("return event.value !== 'bad';"));
        logs(QStringLiteral("code.onValidate.js"), QStringLiteral("'code validates ' + event.value"),
             QStringLiteral("return event.value !== 'bad';"));
        logs(QStringLiteral("price.onChanged.js"), QStringLiteral("'price changed'"));
        logs(QStringLiteral("price.onLosingFocus.js"), QStringLiteral("'price leaves'"));
        // The answer hangs on a global that SetUp creates as false, which lets a test turn the
        // refusal on after the form is open.
        logs(QStringLiteral("paid.onValidate.js"), QStringLiteral("'paid validates ' + event.value"),
             QStringLiteral("return !refusePaid;"));
        // This label has a double-click script and the title a click script, neither has both. The
        // label test relies on that difference for the cursor shape and for the single click that
        // logs nothing.
        logs(QStringLiteral("summary.onDoubleClick.js"), QStringLiteral("'summary double'"));
        logs(QStringLiteral("title.onClick.js"), QStringLiteral("'title click'"));
        logs(QStringLiteral("form.onBeforeSave.js"), QStringLiteral("'before save'"));
        logs(QStringLiteral("form.onSaved.js"), QStringLiteral("'saved'"));
    }

    void SetUp() override
    {
        // The locale comes before the window because the expected faces, such as 1,234.50 and
        // M/d/yyyy, are those of en_US, whatever the machine is set to.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        runtime = makeRuntime(DatabaseSession::open(path, shopSchema()));
        WindowSystem system = fakes.windowSystem();
        // The main loop is replaced in the window system before the runtime receives it. Tests
        // therefore process events before they read what the scripts have logged.
        system.mainLoop = std::make_shared<QueuedMainLoop>();
        runtime->setWindowSystem(system);
        runtime->prepare();
        // The scripts push to "log" and read "refusePaid" without creating them, so both globals
        // have to exist before the form opens and the first script can run.
        runtime->evaluateScript(QStringLiteral("globalThis.log = []; globalThis.refusePaid = false;"),
                                QStringLiteral("test.js"), false);
        // The record is saved while still empty. The form thus starts on a record that is already
        // in the database, and an unsaved change found later comes from the test's own typing.
        item = runtime->session().create(QStringLiteral("Item"));
        runtime->session().save(item);
        instance = std::make_shared<FormInstance>(forms.value(QStringLiteral("Items")), item, runtime.get());
        window = std::make_unique<QWidget>();
        // The light palette is set on the window itself, so that the colour check in the last test
        // does not depend on the desktop's appearance.
        window->setPalette(LookColors::light().palette());
        // The window is passed as the parent and owns the renderer. The plain pointer is good
        // until TearDown resets the window.
        renderer = new FormRenderer(instance, *runtime, true, true, std::nullopt, window.get());
        window->resize(460, 290);
        // Focus events and QApplication::focusWidget() need an active window. If it does not
        // become active, the ASSERT below ends SetUp and GoogleTest skips the body of the test.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Each test puts the focus where it wants it, from nowhere.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        // Called for its side effect: it processes pending events, so whatever opening the window
        // and clearing the focus set off is logged before the log is emptied. The other way round,
        // late entries would turn up in the test.
        log();
        clearLog();
    }

    void TearDown() override
    {
        // The window goes first, while the form instance and the runtime its controls work with
        // still exist.
        window.reset();
        // The default locale belongs to the whole process, so it is put back for the tests that
        // follow in the same program.
        QLocale::setDefault(QLocale::c());
    }

    // Gives null when the object's control is of another class, which lineOf() uses to tell text
    // from number fields. The object view itself is not checked, so the name must be one that the
    // form has.
    template <typename Control>
    Control *control(const QString &name) const
    {
        return qobject_cast<Control *>(renderer->objectView(name)->control());
    }
    // Text and password objects answer to the first cast, number objects to the second. The second
    // is not checked, so a name of any other kind ends in a null pointer.
    QLineEdit *lineOf(const QString &name) const
    {
        if (auto *text = control<TextEntryControl>(name))
            return text->field();
        return control<NumberFieldControl>(name)->field();
    }
    // Processes pending events first, then joins the entries without removing them. An empty log
    // joins to an empty string, which Qt holds equal to QString(), so comparing with QString()
    // asks for "nothing was logged".
    QString log()
    {
        QCoreApplication::processEvents();
        return evaluated(*runtime, QStringLiteral("log.join(' | ')"));
    }
    // Drops what is in the log now. Entries still waiting in the event queue would arrive
    // afterwards, so tests that have just typed call log() before this.
    void clearLog() { evaluated(*runtime, QStringLiteral("log.length = 0")); }
    // Reads from the record object rather than from the form's state, so a test can tell whether a
    // value went on from the window to the record, even before a save.
    SQLiteValue stored(const QString &field) { return item->storedValue(field); }

    std::unique_ptr<ApplicationRuntime> runtime;
    RecordPointer item;
    std::shared_ptr<FormInstance> instance;
    std::unique_ptr<QWidget> window;
    FormRenderer *renderer = nullptr;
};

// MARK: Typing

TEST_F(EntryControlsTest, TypingInEachKindReachesTheStateAndTheRecord)
{
    // Text is passed on with each key: three letters give three changes, and the record holds
    // "Tea" before the field is left. No validation shows up in the log, as that belongs to
    // leaving.
    QLineEdit *name = lineOf(QStringLiteral("name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Tea"));
    EXPECT_EQ(instance->value(QStringLiteral("name")), FormValue(QStringLiteral("Tea")));
    EXPECT_EQ(stored(QStringLiteral("name")).textValue(), QStringLiteral("Tea"));
    EXPECT_EQ(log(), QStringLiteral("name arrives | name changed | name changed | name changed"));

    // A password stays in the window.
    QLineEdit *code = lineOf(QStringLiteral("code"));
    QTest::mouseClick(code, Qt::LeftButton);
    QTest::keyClicks(code, QStringLiteral("s3"));
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    EXPECT_EQ(instance->value(QStringLiteral("code")), FormValue(QStringLiteral("s3")));
    // The object is bound to the field "code", yet what was typed stops at the form's state and
    // the stored field still has no text.
    EXPECT_FALSE(stored(QStringLiteral("code")).textValue());

    QPlainTextEdit *notes = control<TextAreaControl>(QStringLiteral("notes"))->editor();
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("one"));
    // In the text area Return is part of the text, where in the number field below it commits. The
    // stored notes therefore hold a line break between the two words.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("two"));
    EXPECT_EQ(stored(QStringLiteral("notes")).textValue(), QStringLiteral("one\ntwo"));

    // A number is read when it is committed.
    QLineEdit *price = lineOf(QStringLiteral("price"));
    price->setFocus();
    // Selecting everything makes the typed digits replace the face instead of joining what it
    // shows.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("1234.5"));
    EXPECT_TRUE(instance->value(QStringLiteral("price")).isNothing()) << "not read while typing";
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(instance->value(QStringLiteral("price")), FormValue(1234.5));
    // The commit writes the plain number to state and record, and the face is then formatted anew:
    // 1234.5 typed without grouping comes back as 1,234.50, without the field being left.
    EXPECT_EQ(stored(QStringLiteral("price")).doubleValue(), 1234.5);
    EXPECT_EQ(price->text(), QStringLiteral("1,234.50"));
    // What does not read brings the shown number back.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("lots"));
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(instance->value(QStringLiteral("price")), FormValue(1234.5));
    EXPECT_EQ(price->text(), QStringLiteral("1,234.50"));

    QDateTimeEdit *due = control<DateFieldControl>(QStringLiteral("due"))->picker();
    due->setFocus();
    due->setDate(QDate(2025, 2, 3));
    // A date is held as midnight UTC rather than local midnight, so the day does not shift with
    // the time zone of the machine.
    EXPECT_EQ(instance->value(QStringLiteral("due")),
              FormValue(QDateTime(QDate(2025, 2, 3), QTime(0, 0), QTimeZone::utc())));
    // Compares the day alone and leaves open how the time is written after it. A missing text
    // becomes an empty string and fails the check instead of the access.
    EXPECT_TRUE(stored(QStringLiteral("due")).textValue().value_or(QString()).startsWith(QStringLiteral("2025-02-03")));

    QCheckBox *paid = control<CheckboxControl>(QStringLiteral("paid"))->box();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_EQ(instance->value(QStringLiteral("paid")), FormValue(true));
    EXPECT_TRUE(paid->isChecked());
}

// The click passes through the validation script before the value is written. Refused, it leaves
// the state at nothing, not at false, and the tick does not stay.
TEST_F(EntryControlsTest, ARefusedCheckboxStaysAsItWas)
{
    evaluated(*runtime, QStringLiteral("refusePaid = true"));
    QCheckBox *paid = control<CheckboxControl>(QStringLiteral("paid"))->box();
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_FALSE(paid->isChecked());
    EXPECT_TRUE(instance->value(QStringLiteral("paid")).isNothing());
    // The script is asked about the value to come, true, and not about the one still held.
    EXPECT_EQ(log(), QStringLiteral("paid validates true"));
}

// Setting a value on the instance is how a script's change arrives here. The control has to show
// it without sending it back as an edit, since that would run the change scripts for something
// nobody typed.
TEST_F(EntryControlsTest, ScriptsChangeWhatControlsShowWithoutAnEditOfTheirOwn)
{
    QLineEdit *name = lineOf(QStringLiteral("name"));
    QLineEdit *price = lineOf(QStringLiteral("price"));
    // Half-typed text in another field is left alone while a script sets the name.
    price->setFocus();
    price->selectAll();
    // Not committed, so these digits exist on the face alone. A refresh of every control after the
    // name changes would wipe them out.
    QTest::keyClicks(price, QStringLiteral("12"));
    clearLog();
    instance->setValue(QStringLiteral("name"), FormValue(QStringLiteral("From a script")));
    EXPECT_EQ(name->text(), QStringLiteral("From a script"));
    EXPECT_EQ(price->text(), QStringLiteral("12"));
    EXPECT_EQ(log(), QString()) << "a text field reports nothing of its own for a script's change";
    // Values of another type are converted for display: a number other than zero, such as 2, ticks
    // the box, and 3.0 in the text area below reads "3" without decimals.
    instance->setValue(QStringLiteral("paid"), FormValue(2.0));
    EXPECT_TRUE(control<CheckboxControl>(QStringLiteral("paid"))->box()->isChecked());
    instance->setValue(QStringLiteral("notes"), FormValue(3.0));
    EXPECT_EQ(control<TextAreaControl>(QStringLiteral("notes"))->editor()->toPlainText(), QStringLiteral("3"));
}

// MARK: Leaving a field

TEST_F(EntryControlsTest, LeavingRunsTheChecksThenSavesThenReportsTheLeaving)
{
    // The entries for the arrival and the three letters are flushed and dropped first, which
    // leaves in the log just what the Tab key sets off.
    QLineEdit *name = lineOf(QStringLiteral("name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Tea"));
    log();
    clearLog();
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), name);
    EXPECT_TRUE(!item->hasUnsavedChanges());
    // The order is the rule under test. The value is checked before anything is saved, the save
    // comes next, and the leaving is reported last, when the record already has no unsaved
    // changes.
    EXPECT_EQ(log(), QStringLiteral("name validates Tea | before save | saved | name leaves"));
}

// When a value is refused, the focus has already reached the next field and has to be taken back
// from it. If that second loss of focus counted as a leaving, two fields with bad values could
// pass the focus to and fro without end.
TEST_F(EntryControlsTest, ARefusedLeavingKeepsTheFocusOnceWithoutGoingRound)
{
    QLineEdit *name = lineOf(QStringLiteral("name"));
    QLineEdit *code = lineOf(QStringLiteral("code"));
    // Set from outside, so that the code field would refuse too if it were asked. An entry "code
    // validates bad" in the log would give that away.
    instance->setValue(QStringLiteral("code"), FormValue(QStringLiteral("bad")));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("bad"));
    log();
    clearLog();

    // Both fields refuse "bad": the name takes the focus back from the code field, whose
    // loss of it is no leaving of its own.
    QTest::mouseClick(code, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->text(), QString()) << "the value from before the focus came";
    EXPECT_TRUE(instance->value(QStringLiteral("name")).isNothing());
    // One question and one return. There is no "name leaves" and no save, because a refused
    // leaving has not taken place.
    EXPECT_EQ(log(), QStringLiteral("name validates bad | name arrives"));
    clearLog();
    // A second round, this time with Tab, shows that the refusal works again after the first. The
    // field was emptied by it, so three letters make "bad" once more and not "badbad".
    QTest::keyClicks(name, QStringLiteral("bad"));
    QCoreApplication::processEvents();
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(log(), QStringLiteral("name changed | name changed | name changed | name validates bad | name arrives"));
}

// The text is one the validation refuses, so a focus loss mistaken for a leaving would show twice:
// in the log and in a value put back to nothing.
TEST_F(EntryControlsTest, TheWindowGoingToTheBackIsNoLeaving)
{
    QLineEdit *name = lineOf(QStringLiteral("name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("bad"));
    log();
    clearLog();
    // The events are sent straight to the field, with the reasons Qt gives when a window loses
    // activation or a popup opens. Coming back for the same reason is no arrival either, so "name
    // arrives" must be missing too.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(name, &away);
        QFocusEvent back(QEvent::FocusIn, reason);
        QApplication::sendEvent(name, &back);
    }
    EXPECT_EQ(log(), QString());
    EXPECT_EQ(instance->value(QStringLiteral("name")), FormValue(QStringLiteral("bad")));
}

// Marking sets the problem on the object's state, and the cursor request then moves the focus
// there and opens the bubble with the marked text.
TEST_F(EntryControlsTest, AFocusRequestTakesTheFocusAndShowsTheProblem)
{
    instance->mark(QStringLiteral("price"), QStringLiteral("“Price” is needed."));
    instance->putCursor(QStringLiteral("price"));
    EXPECT_EQ(QApplication::focusWidget(), lineOf(QStringLiteral("price")));
    FormObjectView *price = renderer->objectView(QStringLiteral("price"));
    // An ASSERT, because the bubble is used on the next line and the test cannot go on without
    // one.
    ASSERT_TRUE(price->showsBubble());
    EXPECT_EQ(price->bubble()->text(), QStringLiteral("“Price” is needed."));
    // Typing answers the problem: the mark goes and the bubble closes.
    QTest::keyClicks(lineOf(QStringLiteral("price")), QStringLiteral("3"));
    QTest::keyClick(lineOf(QStringLiteral("price")), Qt::Key_Return);
    EXPECT_FALSE(instance->state(QStringLiteral("price"))->problem);
    EXPECT_FALSE(price->showsBubble());
}

// MARK: Numbers, money and dates

TEST_F(EntryControlsTest, NumbersAndMoneyFollowTheLocale)
{
    instance->setValue(QStringLiteral("price"), FormValue(1234.5));
    instance->setValue(QStringLiteral("total"), FormValue(1234.5));
    // The label shares its field with the price, so it is given the same number and the two agree.
    instance->setValue(QStringLiteral("summary"), FormValue(1234.5));
    EXPECT_EQ(lineOf(QStringLiteral("price"))->text(), QStringLiteral("1,234.50"));
    // The currency sign comes from the field type amount; unlike the summary label, this object
    // has no currency setting of its own.
    EXPECT_EQ(lineOf(QStringLiteral("total"))->text(), QStringLiteral("$1,234.50"));
    EXPECT_EQ(control<LabelControl>(QStringLiteral("summary"))->text(), QStringLiteral("$1,234.50"));
    // The alignment also carries vertical bits, which the mask removes before the comparison.
    EXPECT_EQ(lineOf(QStringLiteral("price"))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    keepForLooking(picture(*window), QStringLiteral("entry-controls-en"));

    // A new window in another locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // A second renderer on the same form instance, without a parent and not shown. It is built
    // after the locale changed, so its controls take the German formats while the state stays as
    // it was.
    FormRenderer german(instance, *runtime, true, true);
    const auto *price = qobject_cast<NumberFieldControl *>(german.objectView(QStringLiteral("price"))->control());
    EXPECT_EQ(price->field()->text(), QStringLiteral("1.234,50"));
    const QString total =
        qobject_cast<NumberFieldControl *>(german.objectView(QStringLiteral("total"))->control())->field()->text();
    // Qt's German currency format puts a no-break space before the euro sign. It is swapped for a
    // plain one in a copy, since replace() changes the string it is called on and "total" is
    // const.
    EXPECT_EQ(QString(total).replace(QChar(0x00A0), QLatin1Char(' ')), QStringLiteral("1.234,50 €"));
    EXPECT_EQ(qobject_cast<DateFieldControl *>(german.objectView(QStringLiteral("due"))->control())->picker()->displayFormat(),
              QStringLiteral("dd.MM.yyyy"));
}

// QDateTimeEdit holds some date at all times, so "no date" has to be a state of the control around
// it. The test follows that state from empty to picked and back to empty.
TEST_F(EntryControlsTest, ADateFieldWithoutADateShowsEmptyUntilADayIsPicked)
{
    auto *field = control<DateFieldControl>(QStringLiteral("due"));
    QDateTimeEdit *due = field->picker();
    EXPECT_TRUE(field->showsNoDate());
    EXPECT_TRUE(due->text().trimmed().isEmpty()) << due->text().toStdString();
    EXPECT_EQ(due->displayFormat(), QStringLiteral("M/d/yyyy"));

    // Opening the calendar shows today's month and writes nothing.
    QTest::mouseClick(due, Qt::LeftButton, {}, QPoint(due->width() - 6, due->height() / 2));
    QCalendarWidget *calendar = due->calendarWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, 2000));
    // Today is taken in UTC, like the stored dates. At 23:30 in a zone five hours behind UTC, the
    // local day would be one less than the day the calendar is expected to select.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    EXPECT_EQ(calendar->selectedDate(), today);
    EXPECT_EQ(calendar->monthShown(), today.month());
    EXPECT_TRUE(instance->value(QStringLiteral("due")).isNothing());
    EXPECT_TRUE(field->showsNoDate());

    // Picking today writes it; the face then shows it.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    // Today was already the selected day before Return was pressed, so the value cannot depend on
    // the selection changing; confirming the day has to be enough.
    EXPECT_EQ(instance->value(QStringLiteral("due")), FormValue(QDateTime(today, QTime(0, 0), QTimeZone::utc())));
    EXPECT_EQ(due->date(), today);
    EXPECT_FALSE(field->showsNoDate());

    // A script that empties the value empties the face again.
    instance->setValue(QStringLiteral("due"), FormValue());
    // Has the control read the state again at once, so the checks below do not depend on when it
    // would do so by itself.
    field->refresh();
    EXPECT_TRUE(field->showsNoDate());
    EXPECT_TRUE(due->text().trimmed().isEmpty());
}

// MARK: Labels

TEST_F(EntryControlsTest, LabelsShowTheirTextAndAnswerClicksOnlyWithAScript)
{
    LabelControl *title = control<LabelControl>(QStringLiteral("title"));
    LabelControl *summary = control<LabelControl>(QStringLiteral("summary"));
    EXPECT_EQ(title->label()->text(), QStringLiteral("Fixed text"));
    EXPECT_EQ(title->label()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignTrailing);
    // The hand cursor promises a click, so it goes with the click script of the title. The summary
    // has a script for double clicks alone and keeps another cursor.
    EXPECT_EQ(title->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(summary->cursor().shape(), Qt::PointingHandCursor);
    // Anywhere in the frame, not only on the letters.
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(2, 2));
    // Without a click script this leaves no entry, and the double click after it leaves exactly
    // one.
    QTest::mouseClick(summary, Qt::LeftButton);
    QTest::mouseDClick(summary, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("title click | summary double"));
}

// The label is unbound and its text is empty, so what it shows is the value a script puts in the
// form's state. An empty text must not count as a text of its own, or the label would stay blank.
TEST_F(EntryControlsTest, TheGeneratedCountLabelShowsTheCountAScriptGivesIt)
{
    LabelControl *count = control<LabelControl>(QStringLiteral("countLabel"));
    ASSERT_EQ(instance->definition().object(QStringLiteral("countLabel"))->text, QString());
    EXPECT_EQ(count->label()->text(), QString());
    instance->setValue(QStringLiteral("countLabel"), FormValue(QStringLiteral("12 items")));
    QCoreApplication::processEvents();
    EXPECT_EQ(count->label()->text(), QStringLiteral("12 items"));
    // A label's own text, when it has one, still wins over its value.
    instance->setValue(QStringLiteral("title"), FormValue(QStringLiteral("3 of 12")));
    QCoreApplication::processEvents();
    EXPECT_EQ(control<LabelControl>(QStringLiteral("title"))->label()->text(), QStringLiteral("Fixed text"));
}

// MARK: The picture

TEST_F(EntryControlsTest, TheFormLooksRight)
{
    // Fills one object of nearly every kind and marks one problem, so that the saved picture shows
    // them together. The check at the end is limited to a single pixel.
    instance->setValue(QStringLiteral("name"), FormValue(QStringLiteral("Green tea")));
    instance->setValue(QStringLiteral("price"), FormValue(4.5));
    instance->setValue(QStringLiteral("total"), FormValue(13.5));
    instance->setValue(QStringLiteral("code"), FormValue(QStringLiteral("secret")));
    instance->setValue(QStringLiteral("notes"), FormValue(QStringLiteral("Loose leaves,\nthree tins.")));
    instance->setValue(QStringLiteral("paid"), FormValue(true));
    instance->mark(QStringLiteral("code"), QStringLiteral("The code is too short."));
    const QImage image = picture(*window);
    keepForLooking(image, QStringLiteral("entry-controls"));
    // The text field's paper is the text background inside its rounded border.
    const QRect name = renderer->objectView(QStringLiteral("name"))->geometry();
    // Four pixels in from the bottom right corner lies within the border and away from the short
    // text at the left. For a view exactly on its frame of 20, 20, 260 × 43 the corner is 279, 62
    // and the pixel 275, 58.
    EXPECT_TRUE(near(image.pixelColor(name.right() - 4, name.bottom() - 4), LookColors::light().textBackground));
}

} // namespace
} // namespace brevastol::test
