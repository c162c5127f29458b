// What becomes of a window's record while the user works in it and when the window
// closes: the unsaved-changes question, edit locks shared between windows, and bringing
// windows up to date after writes elsewhere and after a lost connection comes back.
// A headless running application over a real database file, with a session that can
// refuse locks and fail reads as a client's session does.

#include "ApplicationRuntimeFixture.h"
#include "Data/Queries/Query.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Schema/FieldComputation.h"
#include "Support/Logbook.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// A session over the test's database file that counts lock traffic and, when told to,
// refuses locks, fails to answer them, or fails its next reads.
class ControlledSession : public DatabaseSession {
public:
    using DatabaseSession::DatabaseSession;

    int lockRequests = 0;
    int unlocks = 0;
    bool grantsLocks = true;
    // Takes precedence over `grantsLocks`: lock() throws before it looks at the other switch.
    bool lockFails = false;
    // What lockHolder() answers; no value means that the holder is not known.
    std::optional<QString> holder;
    // How many of the coming records() calls throw. Each failure uses one up, so 1 fails the next
    // query and lets the one after it through.
    int failingReads = 0;

    bool lock(const BrevastolRecord &) override
    {
        // Counted before the outcome is decided, so refused and failed attempts are included. The
        // base class is not called: the two switches alone settle the answer.
        ++lockRequests;
        if (lockFails)
            throw BrevastolError(QStringLiteral("The server did not answer."));
        return grantsLocks;
    }
    void unlock(const BrevastolRecord &) override { ++unlocks; }
    std::optional<QString> lockHolder(const BrevastolRecord &) override { return holder; }
    QList<RecordPointer> records(const Query &query) override
    {
        if (failingReads > 0) {
            --failingReads;
            throw BrevastolError(QStringLiteral("The server did not answer."));
        }
        return DatabaseSession::records(query);
    }
};

// Info entries of the log book are kept only while a test looks at them.
class LoggedAtInfo {
public:
    // The old level is read in the initialiser, before the body raises it. The log book is shared
    // by the whole process, so the destructor has to put the level back for the tests that follow.
    LoggedAtInfo() : m_level(Logbook::shared().level()) { Logbook::shared().setLevel(LogLevel::info); }
    ~LoggedAtInfo() { Logbook::shared().setLevel(m_level); }
    static bool has(const QString &subsystem, const QString &message)
    {
        // Subsystem and message must both match exactly; the level of an entry is not looked at.
        for (const Logbook::Entry &entry : Logbook::shared().tail()) {
            if (entry.subsystem == subsystem && entry.message == message)
                return true;
        }
        return false;
    }

private:
    LogLevel m_level;
};

// Adds a form for items, gives the notes form real objects and swaps the plain session for a
// ControlledSession that the test can steer while the runtime is using it.
class ApplicationRuntimeSavingTest : public ApplicationRuntimeTest {
protected:
    ApplicationRuntimeSavingTest()
    {
        FormDefinition items = form(QStringLiteral("Items"), WindowType::document, QStringLiteral("Item"));
        // Besides the two bound fields there is a button to hang scripts on and a list whose
        // reloads can be counted.
        items.objects = {formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name")),
                         formObject(QStringLiteral("price"), FormObjectKind::numberField, QStringLiteral("price")),
                         formObject(QStringLiteral("button"), FormObjectKind::button),
                         formObject(QStringLiteral("lines"), FormObjectKind::list)};
        forms.insert(items.name, items);

        // The note's text is required by the data model and lies on the second page.
        FormDefinition notes = form(QStringLiteral("Notes"), WindowType::document, QStringLiteral("Note"));
        FormObject text = formObject(QStringLiteral("text"), FormObjectKind::textField, QStringLiteral("text"),
                                     QStringLiteral("tabs/more"));
        text.caption = QStringLiteral("Text:");
        // The order matters to the tests below: one reaches the text field as objects[1], another
        // takes it away with removeLast().
        notes.objects = {tabsObject(QStringLiteral("tabs"), QStringList{QStringLiteral("main"), QStringLiteral("more")}),
                         text};
        // Replaces the plain form that the base constructor stored under the same name, since
        // QMap::insert overwrites.
        forms.insert(notes.name, notes);
    }

    std::shared_ptr<ControlledSession> controlledSession()
    {
        // This session is dropped at once; what stays is its effect on the file, which the
        // ControlledSession then opens over a connection of its own.
        DatabaseSession::open(path, itemSchema(1));
        auto made = std::make_shared<ControlledSession>(std::make_unique<SQLiteConnection>(path), itemSchema(1));
        // Ownership is shared with the runtime, so a test can turn the switches and read the
        // counters at any point. A further call replaces the pointer, and counting starts again
        // from zero.
        session = made;
        return made;
    }

    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        // Changes to `forms` and `scripts` belong before this call, because makeRuntime hands both
        // maps to the runtime's constructor here.
        auto runtime = makeRuntime(controlledSession());
        runtime->prepare();
        return runtime;
    }

    RecordPointer savedItem(ApplicationRuntime &runtime, const QString &name)
    {
        const RecordPointer item = runtime.session().create(QStringLiteral("Item"));
        // The value goes straight into the record and not through a window, so no edit lock is
        // asked for and lockRequests stays at 0.
        item->setStoredValue(SQLiteValue::text(name), QStringLiteral("name"));
        runtime.session().save(item);
        return item;
    }

    RecordPointer savedNote(ApplicationRuntime &runtime, const QString &text)
    {
        const RecordPointer note = runtime.session().create(QStringLiteral("Note"));
        note->setStoredValue(SQLiteValue::text(text), QStringLiteral("text"));
        runtime.session().save(note);
        return note;
    }

    // The user types into an object of the window.
    static void type(FormInstance &form, const QString &object, const FormValue &value)
    {
        // Typing takes two steps: this one sets the value the window shows, the next carries it
        // over to the record. A test that wants a window to show something its record does not
        // hold calls setValue alone.
        form.setValue(object, value);
        form.writeValueToRecord(object);
    }

    std::shared_ptr<FormInstance> open(ApplicationRuntime &runtime, const QString &name, const RecordPointer &record)
    {
        runtime.openForm(name, record);
        // Takes the last open form to be the one just opened, so the opening must not have been
        // refused. An empty record pointer opens the form without a record.
        return runtime.openForms().last();
    }

    // Goes through the faked window system, as a close by the user does, and so can lead to a
    // question. runtime->closeWindow() is the way a script closes a window.
    void userCloses(const FormInstance &form) { fakes.windows->userCloses(form.id()); }

    static QString recorded(ApplicationRuntime &runtime)
    {
        // The fallback to an empty array gives an empty string when no script has logged anything
        // yet.
        return evaluated(runtime, QStringLiteral("(application.variable.log || []).join(' ')"));
    }

    std::shared_ptr<ControlledSession> session;
};

// Adds one entry such as "Items.onClose" to a list kept in an application variable. The variable
// does not exist at the first event, hence the empty array to start from.
const QString logScript = QStringLiteral(
    "application.variable.log = (application.variable.log || []).concat([event.form + '.' + event.name]);");

// MARK: Closing

TEST_F(ApplicationRuntimeSavingTest, ClosingAWindowWithoutChangesRunsOnlyItsCloseScript)
{
    scripts.insert(QStringLiteral("forms/Items/form.onClose.js"), logScript);
    // Logged as well so that a save would leave a trace: its absence from the recorded list shows
    // that an unchanged record is not saved on closing.
    scripts.insert(QStringLiteral("forms/Items/form.onBeforeSave.js"), logScript);
    const auto runtime = preparedRuntime();
    const auto window = open(*runtime, QStringLiteral("Items"), savedItem(*runtime, QStringLiteral("tea")));

    userCloses(*window);
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(recorded(*runtime), QStringLiteral("Items.onClose"));
    EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
}

TEST_F(ApplicationRuntimeSavingTest, ARefusedCloseIsRememberedUntilTheNextAttempt)
{
    // The variable is undefined at first, so the strict comparison returns false and the close is
    // refused until a script sets it to true.
    scripts.insert(QStringLiteral("forms/Items/form.onClose.js"), QStringLiteral("return application.variable.mayClose === true;"));
    const auto runtime = preparedRuntime();
    const auto window = open(*runtime, QStringLiteral("Items"), {});

    userCloses(*window);
    EXPECT_FALSE(window->isClosed());
    EXPECT_TRUE(window->closeWasRefused());

    evaluated(*runtime, QStringLiteral("application.variable.mayClose = true"));
    userCloses(*window);
    EXPECT_TRUE(window->isClosed());
    // The successful attempt also clears the mark left by the refused one.
    EXPECT_FALSE(window->closeWasRefused());
}

TEST_F(ApplicationRuntimeSavingTest, ANewUntouchedRecordIsSavedWhenItsWindowCloses)
{
    scripts.insert(QStringLiteral("forms/Items/form.onBeforeSave.js"), logScript);
    scripts.insert(QStringLiteral("forms/Items/form.onSaved.js"), logScript);
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    const auto window = open(*runtime, QStringLiteral("Items"), item);

    userCloses(*window);
    EXPECT_TRUE(window->isClosed());
    // Nothing was typed, yet the record is written, because being new is enough. The Item table
    // sets no field as required here, so the save goes through and no question comes up.
    EXPECT_FALSE(item->isNew);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(recorded(*runtime), QStringLiteral("Items.onBeforeSave Items.onSaved"));
    EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
}

TEST_F(ApplicationRuntimeSavingTest, TheUnsavedChangesQuestionAndItsAnswers)
{
    // `button` is an index into the buttons of the question: 0 is "Close and Lose It", 1 is "Keep
    // Editing". No value stands for a dialog that went away without a button being pressed.
    const struct {
        const char *name;
        std::optional<qsizetype> button;
        bool closes;
    } answers[] = {
        {"Keep Editing", 1, false},
        {"no button (closed otherwise)", std::nullopt, false},
        {"Close and Lose It", 0, true},
    };
    for (const auto &answer : answers) {
        // A new fake for each round empties the list of requests, so that exactly one is expected
        // every time. It has to come before preparedRuntime(), which takes the window system from
        // `fakes`.
        fakes = FakeWindowSystem();
        const auto runtime = preparedRuntime();
        const RecordPointer note = runtime->session().create(QStringLiteral("Note"));
        const auto window = open(*runtime, QStringLiteral("Notes"), note);
        // The answer must be waiting before the close, since the question is put and answered
        // within userCloses().
        fakes.dialogs->answers.append({answer.button, QString()});

        userCloses(*window);
        ASSERT_EQ(fakes.dialogs->requests.size(), 1) << answer.name;
        const AlertRequest &question = fakes.dialogs->requests.first();
        EXPECT_EQ(question.style, AlertRequest::Style::warning);
        // The caption names the object, without its colon.
        EXPECT_EQ(question.message, QStringLiteral("“Text” is empty, so this Note cannot be saved.")) << answer.name;
        EXPECT_EQ(question.informativeText, QStringLiteral("Closing now loses what you have typed."));
        EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Close and Lose It"), QStringLiteral("Keep Editing")}));
        // Escape maps to "Keep Editing", so leaving the dialog that way loses nothing.
        EXPECT_EQ(question.escapeButton, 1);
        EXPECT_EQ(window->isClosed(), answer.closes) << answer.name;
        // The missing object is marked; the save did not lead the way to it.
        EXPECT_EQ(window->state(QStringLiteral("text"))->problem, QStringLiteral("“Text” is needed."));
        EXPECT_EQ(window->currentPage(QStringLiteral("tabs")), QStringLiteral("main"));
        // Losing it forgets the new note; keeping it leaves it unsaved.
        EXPECT_TRUE(note->isNew);
        // Asks the file over a separate connection. The rounds share one file, so a note saved by
        // mistake in an earlier round would show up here too.
        SQLiteConnection connection(path);
        EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM \"Note\"")).integerValue(), 0);
    }
}

TEST_F(ApplicationRuntimeSavingTest, TheQuestionNamesAnObjectWithABlankCaptionByItsName)
{
    // objects[1] is the text field, behind the tabs object. A caption of two spaces counts as
    // blank, so the message falls back to the object's name with its small "t".
    forms[QStringLiteral("Notes")].objects[1].caption = QStringLiteral("  ");
    const auto runtime = preparedRuntime();
    const auto window = open(*runtime, QStringLiteral("Notes"), runtime->session().create(QStringLiteral("Note")));
    fakes.dialogs->answerWithButton(1);
    userCloses(*window);
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(fakes.dialogs->requests.first().message, QStringLiteral("“text” is empty, so this Note cannot be saved."));
}

TEST_F(ApplicationRuntimeSavingTest, ASaveRefusedByTheDataModelShowsItsMessage)
{
    // A window that does not show the required field: the form lets the save through and
    // the data model refuses it.
    forms[QStringLiteral("Notes")].objects.removeLast();
    const auto runtime = preparedRuntime();
    const auto window = open(*runtime, QStringLiteral("Notes"), runtime->session().create(QStringLiteral("Note")));
    fakes.dialogs->answerWithButton(1);
    userCloses(*window);
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    const AlertRequest &question = fakes.dialogs->requests.first();
    EXPECT_EQ(question.message, QStringLiteral("This Note could not be saved."));
    // The text has two parts divided by an empty line: the reason given for the refusal, then the
    // fixed warning. Of the reason it is checked merely that there is one, so its wording may
    // change freely.
    const QStringList parts = question.informativeText.split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << question.informativeText.toStdString();
    EXPECT_FALSE(parts.first().isEmpty());
    EXPECT_EQ(parts.last(), QStringLiteral("Closing now loses what you have typed."));
    EXPECT_FALSE(window->isClosed());
}

TEST_F(ApplicationRuntimeSavingTest, QuittingGoesThroughTheQuestionForAnUnsavedNewRecord)
{
    const auto runtime = preparedRuntime();
    const auto window = open(*runtime, QStringLiteral("Notes"), runtime->session().create(QStringLiteral("Note")));

    // Button 1 keeps the window open, and that calls off the whole quit.
    fakes.dialogs->answerWithButton(1);
    EXPECT_FALSE(runtime->confirmQuit());
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(fakes.dialogs->requests.first().message, QStringLiteral("“Text” is empty, so this Note cannot be saved."));
    EXPECT_FALSE(window->isClosed());

    // Typing the text lets the quit save the note without asking.
    type(*window, QStringLiteral("text"), FormValue(QStringLiteral("remember the milk")));
    EXPECT_TRUE(runtime->confirmQuit());
    // Still the one request from the first attempt: the second confirmQuit() saved the note and
    // asked nothing.
    EXPECT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_FALSE(window->record()->isNew);
}

// MARK: Edit locks

TEST_F(ApplicationRuntimeSavingTest, TwoWindowsOnOneRecordShareItsLock)
{
    const auto runtime = preparedRuntime();
    const RecordPointer item = savedItem(*runtime, QStringLiteral("tea"));
    const auto first = open(*runtime, QStringLiteral("Items"), item);
    const auto second = open(*runtime, QStringLiteral("Items"), item);
    // A lock key is the table name, a slash and the record's id in capitals without braces.
    // QUuid::toString gives small letters, so toUpper() is needed for the comparison to hold.
    const QString key = QStringLiteral("Item/") + item->id().toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(ApplicationRuntime::lockKey(*item), key);

    type(*first, QStringLiteral("name"), FormValue(QStringLiteral("green tea")));
    EXPECT_EQ(runtime->heldLocks(), QSet<QString>{key});
    // The key is already held through the first window, so this edit sends no request of its own
    // and the count stays at 1.
    type(*second, QStringLiteral("price"), FormValue(2.5));
    EXPECT_EQ(session->lockRequests, 1);

    // A script closes the first window: the second still shows the record and keeps the lock.
    runtime->closeWindow(*first);
    EXPECT_EQ(runtime->heldLocks(), QSet<QString>{key});
    EXPECT_EQ(session->unlocks, 0);
    // With the last window on the record gone, the lock is given back, and a single unlock is sent
    // for both windows together.
    runtime->closeWindow(*second);
    EXPECT_TRUE(runtime->heldLocks().isEmpty());
    EXPECT_EQ(session->unlocks, 1);
    // Neither window saved or lost what was typed.
    EXPECT_EQ(item->changedColumns, (QSet<QString>{QStringLiteral("name"), QStringLiteral("price")}));
}

TEST_F(ApplicationRuntimeSavingTest, WritingThroughGivesTheLockBackAndTheNextEditTakesItAgain)
{
    const auto runtime = preparedRuntime();
    const RecordPointer item = savedItem(*runtime, QStringLiteral("tea"));
    const auto window = open(*runtime, QStringLiteral("Items"), item);
    // A new record is never locked.
    const auto fresh = open(*runtime, QStringLiteral("Items"), runtime->session().create(QStringLiteral("Item")));
    type(*fresh, QStringLiteral("name"), FormValue(QStringLiteral("new")));
    EXPECT_EQ(session->lockRequests, 0);

    type(*window, QStringLiteral("name"), FormValue(QStringLiteral("green tea")));
    EXPECT_EQ(runtime->heldLocks().size(), 1);
    // A false result goes with a write that went through: the record has no unsaved changes
    // afterwards.
    EXPECT_FALSE(runtime->attemptWriteThrough(*window, false));
    EXPECT_FALSE(item->hasUnsavedChanges());
    EXPECT_TRUE(runtime->heldLocks().isEmpty());
    EXPECT_EQ(session->unlocks, 1);
    // Write-through leaves the new record alone.
    EXPECT_TRUE(fresh->record()->isNew);

    type(*window, QStringLiteral("name"), FormValue(QStringLiteral("black tea")));
    // The first lock went back with the write, so this edit has to ask again and the count rises
    // from 1 to 2.
    EXPECT_EQ(session->lockRequests, 2);
}

TEST_F(ApplicationRuntimeSavingTest, LoadingAnotherRecordGivesTheLockBackWhenNoWindowShowsTheOldOne)
{
    // Lets a script unload the record, so that the lock is also given back on that path and not
    // just through loadRecord().
    scripts.insert(QStringLiteral("forms/Items/button.onClick.js"), QStringLiteral("form.load(null)"));
    scripts.insert(QStringLiteral("forms/Items/form.onRecordLoaded.js"), logScript);
    const auto runtime = preparedRuntime();
    const RecordPointer tea = savedItem(*runtime, QStringLiteral("tea"));
    const RecordPointer coffee = savedItem(*runtime, QStringLiteral("coffee"));
    const auto first = open(*runtime, QStringLiteral("Items"), tea);
    const auto second = open(*runtime, QStringLiteral("Items"), tea);
    type(*first, QStringLiteral("name"), FormValue(QStringLiteral("green tea")));

    // The second window still shows the tea.
    runtime->loadRecord(*first, coffee);
    EXPECT_EQ(first->record(), coffee);
    EXPECT_EQ(first->value(QStringLiteral("name")), FormValue(QStringLiteral("coffee")));
    // The lock belongs to the record and not to the window that typed: as long as some window
    // shows the tea, no unlock is sent.
    EXPECT_EQ(session->unlocks, 0);

    // form.load(null) in the second window: nothing shows the tea any more.
    runtime->dispatch(FormEvent::onClick, *second, QStringLiteral("button"));
    EXPECT_FALSE(second->record());
    // Unloading takes the record away but leaves the values standing. This window still shows
    // "tea" and not "green tea", because it was not brought up to date when the other one typed.
    EXPECT_EQ(second->value(QStringLiteral("name")), FormValue(QStringLiteral("tea")));
    EXPECT_TRUE(runtime->heldLocks().isEmpty());
    EXPECT_EQ(session->unlocks, 1);
    // Four loads in all: one for each window as it opened, one from loadRecord() and one from
    // form.load(null).
    EXPECT_EQ(recorded(*runtime), QStringLiteral("Items.onRecordLoaded Items.onRecordLoaded Items.onRecordLoaded Items.onRecordLoaded"));
}

TEST_F(ApplicationRuntimeSavingTest, CloseAndLoseItOnARecordAnotherWindowShows)
{
    const auto runtime = preparedRuntime();
    const RecordPointer note = savedNote(*runtime, QStringLiteral("first"));
    const auto first = open(*runtime, QStringLiteral("Notes"), note);
    const auto second = open(*runtime, QStringLiteral("Notes"), note);
    // Empties a required field of a saved note, so the coming close cannot save and has to ask.
    type(*first, QStringLiteral("text"), FormValue(QString()));
    // Sets the shown value without writing it to the record. The stale text lets the test see that
    // this window is refreshed when the other one drops its changes.
    second->setValue(QStringLiteral("text"), FormValue(QStringLiteral("shown before")));

    fakes.dialogs->answerWithButton(0);
    userCloses(*first);
    EXPECT_TRUE(first->isClosed());
    // Both windows share one record object, so dropping the changes takes it back to the stored
    // "first" for both of them.
    EXPECT_TRUE(note->changedColumns.isEmpty());
    // The other window shows the record as it is now and keeps its lock.
    EXPECT_EQ(second->value(QStringLiteral("text")), FormValue(QStringLiteral("first")));
    EXPECT_EQ(runtime->heldLocks().size(), 1);
    EXPECT_EQ(session->unlocks, 0);

    // The record has no changes left, so this close asks nothing: the number of requests stays at
    // the 1 from the first window. It is also the last window on the note, which gives the lock
    // back.
    userCloses(*second);
    EXPECT_TRUE(second->isClosed());
    EXPECT_TRUE(runtime->heldLocks().isEmpty());
    EXPECT_EQ(session->unlocks, 1);
    EXPECT_EQ(fakes.dialogs->requests.size(), 1);
}

TEST_F(ApplicationRuntimeSavingTest, ARefusedLockUndoesTheEditAndMarksTheObject)
{
    // Raises the level before the first refusal, as entries at info level would not be kept
    // otherwise. Within this test the name hides the fixture's list of log lines.
    const LoggedAtInfo logged;
    const auto runtime = preparedRuntime();
    const RecordPointer item = savedItem(*runtime, QStringLiteral("tea"));
    const auto window = open(*runtime, QStringLiteral("Items"), item);
    // A mark with a cause other than locking. It has to survive when the lock marks are cleared
    // further down.
    window->mark(QStringLiteral("price"), QStringLiteral("Too dear."));

    const struct {
        const char *name;
        bool fails;
        std::optional<QString> holder;
        QString mark;
    } cases[] = {
        {"held by Anna", false, QStringLiteral("Anna"), QStringLiteral("Being edited by Anna.")},
        {"holder unknown", false, std::nullopt, QStringLiteral("Being edited by somebody else.")},
        {"no answer from the server", true, QStringLiteral("Anna"), QStringLiteral("Being edited by somebody else.")},
    };
    for (const auto &each : cases) {
        session->grantsLocks = false;
        session->lockFails = each.fails;
        session->holder = each.fails ? std::nullopt : each.holder;
        // Read anew in each round, because the same window serves all three and the count keeps
        // growing.
        const qint64 focusRequests = window->focusRequestCount();
        // Without the lock the edit is taken back completely: the window shows "tea" again, the
        // record has no changed column, and the focus is asked to return to the object.
        type(*window, QStringLiteral("name"), FormValue(QStringLiteral("coffee")));
        EXPECT_EQ(window->state(QStringLiteral("name"))->problem, each.mark) << each.name;
        EXPECT_EQ(window->value(QStringLiteral("name")), FormValue(QStringLiteral("tea"))) << each.name;
        EXPECT_EQ(window->focusRequestCount(), focusRequests + 1);
        EXPECT_EQ(window->focusRequestName(), QStringLiteral("name"));
        EXPECT_TRUE(item->changedColumns.isEmpty());
        // The log entry ends with the same text the object is marked with, for instance "Item
        // record refused for editing — Being edited by Anna."
        EXPECT_TRUE(LoggedAtInfo::has(QStringLiteral("locks"), QStringLiteral("Item record refused for editing — ") + each.mark));
    }
    EXPECT_TRUE(runtime->heldLocks().isEmpty());

    // The holder gave the lock back: only the lock mark goes, the window stays.
    runtime->lockWasFreed(QStringLiteral("Item"), QUuid::createUuid());
    EXPECT_TRUE(window->state(QStringLiteral("name"))->problem);
    runtime->lockWasFreed(QStringLiteral("Item"), item->id());
    EXPECT_FALSE(window->state(QStringLiteral("name"))->problem);
    EXPECT_EQ(window->state(QStringLiteral("price"))->problem, QStringLiteral("Too dear."));
    EXPECT_FALSE(window->isClosed());

    session->grantsLocks = true;
    session->lockFails = false;
    // Once locks are granted again, the same edit that was refused three times goes through and
    // the record keeps its change.
    type(*window, QStringLiteral("name"), FormValue(QStringLiteral("coffee")));
    EXPECT_EQ(runtime->heldLocks().size(), 1);
    EXPECT_EQ(item->changedColumns, QSet<QString>{QStringLiteral("name")});
}

// MARK: Refreshing

TEST_F(ApplicationRuntimeSavingTest, AWindowRefreshesOnlyAfterAWrite)
{
    // The script's line arrives in `logged` through the runtime's log handler.
    scripts.insert(QStringLiteral("forms/Items/form.onActivated.js"), QStringLiteral("log('activated')"));
    const auto runtime = preparedRuntime();
    const RecordPointer item = savedItem(*runtime, QStringLiteral("tea"));
    const auto window = open(*runtime, QStringLiteral("Items"), item);
    // Value changes go into the same list as the script's log lines, so that their order can be
    // compared. The window is sender and context at once, and the connection ends with it.
    QObject::connect(window.get(), &FormInstance::valueChanged, window.get(),
                     [this](const QString &name) { logged.append(QStringLiteral("value ") + name); });

    // Brings the window level with the session's write generation. The second call below finds
    // nothing newer, so the list stays at 1 reload.
    runtime->refreshIfSomethingWasWritten(*window);
    EXPECT_EQ(window->readAtWriteGeneration(), runtime->session().writeGeneration());
    EXPECT_EQ(window->listReloadCount(QStringLiteral("lines")), 1);
    runtime->refreshIfSomethingWasWritten(*window);
    EXPECT_EQ(window->listReloadCount(QStringLiteral("lines")), 1);

    // Another window saves the record; activating this one reloads before its script runs.
    const auto other = open(*runtime, QStringLiteral("Items"), item);
    type(*other, QStringLiteral("name"), FormValue(QStringLiteral("coffee")));
    EXPECT_FALSE(runtime->attemptWriteThrough(*other, false));
    // A write elsewhere does not reach this window by itself; it shows the old name until it is
    // refreshed.
    EXPECT_EQ(window->value(QStringLiteral("name")), FormValue(QStringLiteral("tea")));
    // Drops what opening and typing have logged, so that the comparison below sees the activation
    // alone.
    logged.clear();
    runtime->formActivationChanged(window, true);
    EXPECT_EQ(window->value(QStringLiteral("name")), FormValue(QStringLiteral("coffee")));
    // The value comes first: a script run on activation must already find the fresh record.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("value name"), QStringLiteral("activated")}));
    EXPECT_EQ(window->listReloadCount(QStringLiteral("lines")), 2);
}

TEST_F(ApplicationRuntimeSavingTest, AfterAReconnectWindowsShowWhatTheServerHolds)
{
    const LoggedAtInfo logged;
    const auto runtime = preparedRuntime();
    int finished = 0;
    // Counts how often the runtime reports that it is finished, which closing a window after a
    // reconnect must not bring about.
    runtime->didFinishHandler = [&finished] { ++finished; };
    const RecordPointer kept = savedItem(*runtime, QStringLiteral("tea"));
    const RecordPointer gone = savedItem(*runtime, QStringLiteral("coffee"));
    const auto keptWindow = open(*runtime, QStringLiteral("Items"), kept);
    const auto goneWindow = open(*runtime, QStringLiteral("Items"), gone);
    // The two unsaved edits take a lock each, so there is something to give up when the connection
    // returns.
    type(*keptWindow, QStringLiteral("price"), FormValue(9.0));
    type(*goneWindow, QStringLiteral("name"), FormValue(QStringLiteral("espresso")));
    EXPECT_EQ(runtime->heldLocks().size(), 2);

    // Another client renamed the tea and deleted the coffee while the connection was down.
    {
        // Writes past the session, so the records in memory know nothing of it. The typed
        // "espresso" was never saved: the file still says "coffee", and the DELETE finds its row.
        SQLiteConnection other(path);
        other.execute(QStringLiteral("UPDATE \"Item\" SET \"name\" = 'oolong' WHERE \"name\" = 'tea'"));
        other.execute(QStringLiteral("DELETE FROM \"Item\" WHERE \"name\" = 'coffee'"));
    }
    runtime->refreshAfterReconnect();

    EXPECT_TRUE(runtime->heldLocks().isEmpty());
    // The held locks are forgotten on this side alone; no unlock is sent for them.
    EXPECT_EQ(session->unlocks, 0);
    EXPECT_EQ(keptWindow->value(QStringLiteral("name")), FormValue(QStringLiteral("oolong")));
    // The typed 9.0 is given up in favour of what the file holds, and no price was ever stored for
    // the tea.
    EXPECT_TRUE(keptWindow->value(QStringLiteral("price")).isNothing());
    EXPECT_TRUE(kept->changedColumns.isEmpty());
    EXPECT_TRUE(goneWindow->isClosed());
    EXPECT_TRUE(gone->isDeleted);
    EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
    EXPECT_TRUE(LoggedAtInfo::has(QStringLiteral("connection"),
                                  QStringLiteral("A window closed after reconnecting: its Item record no longer exists.")));
    // Not the user's doing: the application goes on.
    fakes.mainLoop->runPending();
    EXPECT_EQ(finished, 0);
}

TEST_F(ApplicationRuntimeSavingTest, AFailedReadAfterAReconnectKeepsTheWindowAndTriesAgain)
{
    const auto runtime = preparedRuntime();
    const RecordPointer item = savedItem(*runtime, QStringLiteral("tea"));
    const auto window = open(*runtime, QStringLiteral("Items"), item);
    {
        SQLiteConnection other(path);
        other.execute(QStringLiteral("UPDATE \"Item\" SET \"name\" = 'oolong'"));
    }

    // Just one read fails, which is the one made while refreshing after the reconnect.
    session->failingReads = 1;
    runtime->refreshAfterReconnect();
    EXPECT_FALSE(window->isClosed());
    // A read that fails must not be taken for a record that is gone: the window stays open and the
    // error goes to the error handler.
    EXPECT_FALSE(item->isDeleted);
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("The server did not answer."));

    // The next refresh of the window reads the record again.
    runtime->formActivationChanged(window, true);
    EXPECT_EQ(window->value(QStringLiteral("name")), FormValue(QStringLiteral("oolong")));
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(handedOn.size(), 1);
}

TEST_F(ApplicationRuntimeSavingTest, WhichObjectsShowComputedFields)
{
    Table invoice = table(QStringLiteral("Invoice"), {QStringLiteral("net"), QStringLiteral("gross")});
    invoice.fields[1].computation = FieldComputation::makeExpression(QStringLiteral("net * 1.2"));
    FormDefinition definition = form(QStringLiteral("Invoice"), WindowType::document, QStringLiteral("Invoice"));
    // Two of the six objects qualify: the label and the number field bound to "gross". "net" is
    // not computed, the password field and the chart are left out in spite of their binding, and
    // "customer.gross" leads through another name instead of naming a field of this table. The
    // result keeps the order of the form.
    definition.objects = {formObject(QStringLiteral("grossLabel"), FormObjectKind::label, QStringLiteral("gross")),
                          formObject(QStringLiteral("net"), FormObjectKind::numberField, QStringLiteral("net")),
                          formObject(QStringLiteral("secret"), FormObjectKind::passwordField, QStringLiteral("gross")),
                          formObject(QStringLiteral("chart"), FormObjectKind::chart, QStringLiteral("gross")),
                          formObject(QStringLiteral("related"), FormObjectKind::label, QStringLiteral("customer.gross")),
                          formObject(QStringLiteral("grossField"), FormObjectKind::numberField, QStringLiteral("gross"))};
    EXPECT_EQ(ApplicationRuntime::objectsShowingComputedFields(invoice, definition),
              (QStringList{QStringLiteral("grossLabel"), QStringLiteral("grossField")}));
    // With the computation gone the same bindings yield an empty list, so it is the field that
    // decides and not its name.
    invoice.fields[1].computation.reset();
    EXPECT_TRUE(ApplicationRuntime::objectsShowingComputedFields(invoice, definition).isEmpty());
}

TEST_F(ApplicationRuntimeSavingTest, ASaveReloadsTheComputedValuesOfItsWindowsAfterwards)
{
    Schema schema = itemSchema(1);
    Field doubled;
    doubled.id = QStringLiteral("f.doubled");
    doubled.name = QStringLiteral("doubled");
    doubled.type = FieldType::decimal;
    doubled.computation = FieldComputation::makeExpression(QStringLiteral("price * 2"));
    // tables[0] is Item, so the computed field sits next to the price it is worked out from.
    schema.tables[0].fields.append(doubled);
    FormDefinition definition = form(QStringLiteral("Priced"), WindowType::document, QStringLiteral("Item"));
    definition.objects = {formObject(QStringLiteral("price"), FormObjectKind::numberField, QStringLiteral("price")),
                          formObject(QStringLiteral("doubled"), FormObjectKind::label, QStringLiteral("doubled"))};
    forms.insert(definition.name, definition);
    // Uses a file of its own, because this schema has one field more than the one the other
    // helpers open. A plain session is enough here, so the fixture's `session` pointer stays
    // empty.
    const auto runtime = makeRuntime(DatabaseSession::open(folder.filePath(QStringLiteral("computed.sqlite")), schema));
    runtime->prepare();
    const auto window = open(*runtime, QStringLiteral("Priced"), runtime->session().create(QStringLiteral("Item")));

    type(*window, QStringLiteral("price"), FormValue(21.0));
    // Saves through the session itself and not through the window; the label must be brought up to
    // date all the same.
    runtime->session().save(window->record());
    // The label reads again once the save and the scripts around it are over.
    EXPECT_TRUE(window->value(QStringLiteral("doubled")).isNothing());
    // The reload waits in the main loop. Before this call the label is empty, after it the price
    // of 21 gives 21 * 2 = 42.
    fakes.mainLoop->runPending();
    EXPECT_EQ(window->value(QStringLiteral("doubled")), FormValue(42.0));
}

} // namespace
} // namespace brevastol::test
