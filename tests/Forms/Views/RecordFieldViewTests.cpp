// The related-record field in a real form window on the offscreen platform: its faces by
// the number of candidates, the menu, the search face with its dropdown (a panel inside
// the window that keeps the keyboard focus in the field, answers the first click and
// moves with the window), the record picker sheet, and creating a related record
// through a modal form. With BREVASTOL_GRAB_DIR set, the faces, the open dropdown and
// the sheet are also saved as pictures.

#include "../RecordFieldFixture.h"
#include "PixelTesting.h"

#include "Forms/RecordField/RecordFieldController.h"
#include "Forms/Views/RecordField/DropdownAnchor.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/FormWindows/FormRenderer.h"
#include "Forms/Views/FormWindows/FormWindow.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Forms/Views/RecordField/RecordFieldView.h"
#include "Forms/Views/RecordField/RecordPickerSheet.h"
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"
#include "SQLite/SQLiteValue.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace brevastol::test {
namespace {

// Runs the related-record field inside real widget windows, with only the dialogs faked. Each test
// first configures the field with start(), adds customers as it needs them, then calls open(),
// which fills the form and window pointers the other helpers rely on. Input goes to the widgets
// through QTest, and turn() must follow wherever the field answers through queued calls. Results
// are read from three places: the view's widgets, the controller and the form's value.
class RecordFieldViewTest : public RecordFieldTest {
protected:
    // Row heights and text widths depend on the font, and some tests compare dropdown sizes, so
    // one font is set for all of them.
    RecordFieldViewTest() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10)); }

    void prepareWindowSystem() override
    {
        // The system is completed before the runtime receives it: real windows, but dialogs that
        // the test answers itself.
        WindowSystem system = WidgetWindowSystem::make(*runtime);
        system.dialogs = fakes.dialogs;
        runtime->setWindowSystem(system);
        // The cast is unchecked. It relies on WidgetWindowSystem::make putting a FormWindows
        // object here, and gives the tests access to window() and isRunningModal().
        windows = std::static_pointer_cast<FormWindows>(system.windows);
    }

    void TearDown() override
    {
        // A test that never got as far as creating the runtime has nothing to stop. Stopping comes
        // first so that calls queued while stopping are discarded as well.
        if (runtime)
            runtime->stop();
        // The tests of this suite share one process: a dropdown refresh still queued for a
        // field of this test must not reach it once its records are gone.
        QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
        // Removing the queued calls left the deferred deletions in place. They are sent explicitly
        // here, so widgets closed by this test are destroyed before the next one begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the invoice in its window and answers its field.
    RecordFieldView *open()
    {
        runtime->openForm(QStringLiteral("Invoices"), invoice);
        // The form just opened is the last in the list, which is how it is found without an id.
        form = runtime->openForms().last();
        window = windows->window(form->id());
        window->activateWindow();
        // Keyboard focus only works in an active window, and the window system reports activation
        // later, so the key tests would be unreliable without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
        // Opening already logs script events, such as the field taking the focus. They are cleared
        // so that a test compares only what its own actions cause.
        clearLog();
        return field();
    }
    RecordFieldView *field() const
    {
        // Looked up anew through the renderer at each call. The cast gives null if the control is
        // of another class; open() must have run, as the window is used unchecked.
        return qobject_cast<RecordFieldView *>(window->renderer()->objectView(QStringLiteral("customer"))->control());
    }
    // Runs the queued work: the dropdown's updates and the actions of clicked rows.
    static void turn()
    {
        // Several rounds, because handling one queued call can queue another, for instance a
        // chosen row that then updates the dropdown.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QWidget *panel() const { return field()->dropdownPanel(); }
    // The panel may not exist yet, so a missing panel counts as not shown.
    bool dropdownShown() const { return panel() && panel()->isVisible(); }
    QString value() const { return form->value(QStringLiteral("customer")).toText(); }
    void focusSearch()
    {
        QTest::mouseClick(field()->searchField(), Qt::LeftButton);
        // The click only requests the dropdown; the panel appears when the queued update runs.
        turn();
    }

    // Acts on the window of the named form once its modal run has begun.
    void whenModal(const QString &formName, std::function<void(const std::shared_ptr<FormInstance> &)> action)
    {
        // A modal run blocks the code that started it, so the action has to be armed beforehand
        // and run from a timer inside the modal event loop. The timer belongs to the window and
        // goes with it.
        auto *poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, formName, action] {
            const std::shared_ptr<FormInstance> last = runtime->openForms().last();
            // Not there yet: the timer simply fires again. If the form never runs modally the
            // action is never called, so a test needs its own sign that it was.
            if (last->definition().name != formName || !windows->isRunningModal(last->id()))
                return;
            // Deletion is deferred because this code runs inside the timer's own signal. Stopping
            // before the action keeps a later tick from running it twice if the action processes
            // events.
            poll->deleteLater();
            poll->stop();
            action(last);
        });
        poll->start(10);
    }

    std::shared_ptr<FormWindows> windows;
    std::shared_ptr<FormInstance> form;
    // Belongs to the window system, not to the fixture; null until open() has run.
    FormWindow *window = nullptr;
};

// MARK: Faces

TEST_F(RecordFieldViewTest, FaceFollowsTheCountAndRedrawsOnReload)
{
    // The limit is inclusive: three customers still give a menu, and the fourth one added below
    // turns the field into a search.
    start([](FormObject &object) { object.settings.menuLimit = 3; });
    addCustomers(3);
    RecordFieldView *view = open();
    EXPECT_EQ(view->face(), RecordPickerStyle::menu);
    ASSERT_TRUE(view->menu());
    // Nothing chosen: the empty entry, then every customer by label.
    EXPECT_EQ(view->menu()->count(), 4);
    EXPECT_EQ(view->menu()->itemText(1), QStringLiteral("Customer 001"));
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-menu"));

    customer(QStringLiteral("Dora"));
    // The reload swaps the face before it returns, without a turn. The view object stays the same,
    // only the controls inside it change, so the menu is null afterwards.
    form->requestListReload(QStringLiteral("customer"));
    EXPECT_EQ(view->face(), RecordPickerStyle::search);
    EXPECT_TRUE(view->searchField());
    EXPECT_FALSE(view->menu());
}

TEST_F(RecordFieldViewTest, ListFaceShowsTheLabelOrThePlaceholder)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::list;
        object.settings.placeholder = QStringLiteral("No customer yet");
    });
    // The customer exists but is not chosen, so the label must still show the placeholder.
    const RecordPointer ada = customer(QStringLiteral("Ada Lovelace"));
    RecordFieldView *view = open();
    EXPECT_EQ(view->face(), RecordPickerStyle::list);
    EXPECT_EQ(view->label()->text(), QStringLiteral("No customer yet"));
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-list-empty"));
    // choose() needs the table the record comes from. Dereferencing targetTable() is valid here
    // because the field is bound to a relation; a field without one has no table to give.
    view->controller().choose(ada, *view->controller().targetTable());
    EXPECT_EQ(view->label()->text(), QStringLiteral("Ada Lovelace"));
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-list"));
}

TEST_F(RecordFieldViewTest, WithoutATableTheFieldSaysSo)
{
    // The binding names nothing that leads to a table, so the field has no face and offers no
    // widget for the focus.
    start([](FormObject &object) { object.binding = QStringLiteral("nothing"); });
    RecordFieldView *view = open();
    EXPECT_FALSE(view->face());
    EXPECT_FALSE(view->focusTarget());
}

TEST_F(RecordFieldViewTest, MenuChoiceIsValidatedAndWrittenThrough)
{
    start();
    customer(QStringLiteral("Ada"));
    const RecordPointer ben = customer(QStringLiteral("Ben"));
    RecordFieldView *view = open();
    QComboBox *menu = view->menu();
    ASSERT_TRUE(menu);
    // Sets a script variable that the form's validation reads, so the next choice is turned down.
    evaluated(*runtime, QStringLiteral("refuse = true"));
    menu->setCurrentIndex(2);
    // Changing a combo box's index from code does not emit activated(), which Qt keeps for choices
    // by the user, so the signal is sent by hand. Entries are the empty one, Ada, Ben: index 2 is
    // Ben.
    emit menu->activated(2);
    EXPECT_EQ(value(), QString());
    // A refused choice must also be taken back in the menu, or it would show Ben while the form
    // holds nothing.
    EXPECT_EQ(view->menu()->currentIndex(), 0);

    evaluated(*runtime, QStringLiteral("refuse = false"));
    view->menu()->setCurrentIndex(2);
    emit view->menu()->activated(2);
    EXPECT_EQ(value(), idText(ben));
    // The form has the value at once; the stored record is read only after the queued work has
    // run.
    turn();
    EXPECT_EQ(storedCustomer(), idText(ben));
    // Chosen and no empties allowed: the empty entry is gone.
    EXPECT_EQ(view->menu()->count(), 2);
    EXPECT_EQ(view->menu()->currentText(), QStringLiteral("Ben"));
    // The refused choice logs one "validates" and no "changed"; the accepted one logs both.
    EXPECT_EQ(log(), QStringLiteral("validates | validates | changed"));
}

// MARK: The search face and its dropdown

TEST_F(RecordFieldViewTest, KeysMoveTheHighlightWhileTheFocusStaysInTheField)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::search; });
    addCustomers(20);
    RecordFieldView *view = open();
    QLineEdit *search = view->searchField();
    focusSearch();
    ASSERT_TRUE(dropdownShown());
    // Twenty customers match, but the dropdown lists no more than eight of them.
    EXPECT_EQ(view->controller().results().size(), 8);
    // A panel inside the form window, not a window of its own.
    EXPECT_FALSE(panel()->isWindow());
    EXPECT_EQ(panel()->window(), window);
    // A panel that accepted the focus would take it from the field on a click and end the typing.
    EXPECT_EQ(panel()->focusPolicy(), Qt::NoFocus);

    QTest::keyClick(search, Qt::Key_Up);
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    turn();
    // Index 2 is the third row, which is why Return then picks Customer 003.
    EXPECT_EQ(view->controller().highlighted(), 2);
    EXPECT_EQ(QApplication::focusWidget(), search);
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-dropdown"));

    QTest::keyClick(search, Qt::Key_Return);
    turn();
    EXPECT_EQ(search->text(), QStringLiteral("Customer 003"));
    EXPECT_FALSE(dropdownShown());
    // The field took the focus (and said so) when its window opened.
    EXPECT_EQ(log(), QStringLiteral("validates | changed"));

    // Closed: down is still the field's, and moves nothing.
    QTest::keyClick(search, Qt::Key_Down);
    turn();
    EXPECT_FALSE(dropdownShown());
    EXPECT_EQ(QApplication::focusWidget(), search);
}

TEST_F(RecordFieldViewTest, EscapeClosesAndTabChoosesNothing)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::search; });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    customer(QStringLiteral("Adam"));
    RecordFieldView *view = open();
    view->controller().choose(ada, *view->controller().targetTable());
    QLineEdit *search = view->searchField();
    focusSearch();
    // With a record already chosen, focusing the field does not open the list; it takes typing to
    // do that.
    EXPECT_FALSE(dropdownShown());
    QTest::keyClicks(search, QStringLiteral("m"));
    turn();
    ASSERT_TRUE(dropdownShown());
    QTest::keyClick(search, Qt::Key_Escape);
    turn();
    EXPECT_FALSE(dropdownShown());
    // Escape also drops what was typed and puts the chosen record's label back.
    EXPECT_EQ(search->text(), QStringLiteral("Ada"));

    QTest::keyClicks(search, QStringLiteral("m"));
    turn();
    QTest::keyClick(search, Qt::Key_Tab);
    turn();
    // Tab goes on to the next control. Although the list was open with matches, the typed text is
    // discarded and Ada stays chosen, so leaving the field never changes the value by itself.
    EXPECT_NE(QApplication::focusWidget(), search);
    EXPECT_FALSE(dropdownShown());
    EXPECT_EQ(search->text(), QStringLiteral("Ada"));
    EXPECT_EQ(value(), idText(ada));
}

TEST_F(RecordFieldViewTest, AClickOnARowChoosesAtOnce)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::search;
        object.settings.detailField = QStringLiteral("city");
    });
    customer(QStringLiteral("Ada"), QStringLiteral("London"));
    const RecordPointer ben = customer(QStringLiteral("Ben"), QStringLiteral("Bonn"));
    RecordFieldView *view = open();
    focusSearch();
    ASSERT_TRUE(dropdownShown());
    QList<QWidget *> rows;
    for (QWidget *child : panel()->findChildren<QWidget *>()) {
        // Rows are recognised by their structure: with a detail field set, a row holds exactly two
        // texts of its own, the label and the city. Only direct children count, otherwise the
        // containers around the rows could match too.
        if (child->findChildren<ElidedText *>(Qt::FindDirectChildrenOnly).size() == 2)
            rows.append(child);
    }
    // Stops here if the structure differs, as rows[1] would be out of range.
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, rows[1]->rect().center());
    turn();
    EXPECT_EQ(value(), idText(ben));
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Ben"));
    EXPECT_FALSE(dropdownShown());
    // The press must not move the focus, or the field would lose it and close the list before the
    // click was answered.
    EXPECT_EQ(QApplication::focusWidget(), view->searchField());
}

TEST_F(RecordFieldViewTest, DropdownSizeAndPlace)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::search;
        object.settings.detailField = QStringLiteral("city");
        object.settings.allowsEmpty = true;
        object.settings.allowsCreating = true;
        object.settings.createFormName = QStringLiteral("NewCustomer");
    });
    addCustomers(12);
    RecordFieldView *view = open();
    focusSearch();
    ASSERT_TRUE(dropdownShown());
    const QWidget *bezel = view->searchField()->parentWidget();
    // The bezel's lower left corner in window coordinates. The panel lies inside the window, so
    // its geometry can be compared with this point directly.
    const QPoint fieldCorner = bezel->mapTo(window, QPoint(0, bezel->height()));
    // A field narrower than 240 points gets 240, from its left edge, 4 points below it.
    EXPECT_EQ(panel()->geometry().topLeft(), fieldCorner + QPoint(0, RecordFieldDropdown::gap));
    EXPECT_EQ(panel()->width(), 240);
    const int shortHeight = panel()->height();
    EXPECT_LE(shortHeight, RecordFieldDropdown::maximumHeight);
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-dropdown-rows"));

    // It moves with the window.
    const QPoint offset = panel()->mapToGlobal(QPoint()) - bezel->mapToGlobal(QPoint());
    // Both global positions shift by (37, 21), so their difference must stay the same; a panel
    // left behind would change it.
    window->move(window->pos() + QPoint(37, 21));
    turn();
    EXPECT_EQ(panel()->mapToGlobal(QPoint()) - bezel->mapToGlobal(QPoint()), offset);

    // Every row has a detail now: taller than 340 points, so it is cut at 340 and scrolls.
    runtime->session().transaction([&] {
        // The city is the detail field, so filling it makes every row taller without changing how
        // many there are. One transaction covers all the saves.
        for (const RecordPointer &record : runtime->session().records(Query(QStringLiteral("Customer")))) {
            record->setStoredValue(SQLiteValue::text(QStringLiteral("Somewhere")), QStringLiteral("city"));
            runtime->session().save(record);
        }
    });
    view->controller().choose(view->controller().results().first(), *view->controller().targetTable());
    // The open list was built before the cities were stored. Typing a character and erasing makes
    // the field search again and build rows with details.
    QTest::keyClicks(view->searchField(), QStringLiteral("x"));
    QTest::keyClick(view->searchField(), Qt::Key_Backspace);
    QTest::keyClick(view->searchField(), Qt::Key_Backspace);
    turn();
    ASSERT_TRUE(dropdownShown());
    EXPECT_EQ(panel()->height(), RecordFieldDropdown::maximumHeight);
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-dropdown-tall"));
}

TEST_F(RecordFieldViewTest, AWideFieldGetsADropdownOfItsOwnWidth)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::search;
        // Wider than the 240 minimum, so the dropdown takes the field's 300 instead.
        object.width = 300;
    });
    customer(QStringLiteral("Ada"));
    open();
    focusSearch();
    ASSERT_TRUE(dropdownShown());
    EXPECT_EQ(panel()->width(), 300);
}

TEST_F(RecordFieldViewTest, FastTypingUpdatesThePanelOnceAndReusesIt)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::search; });
    addCustomers(30);
    RecordFieldView *view = open();
    focusSearch();
    QWidget *first = panel();
    ASSERT_TRUE(first);
    // Focusing has already caused updates, so only the difference from here on is compared.
    const int flushes = view->dropdownAnchor()->flushCount();
    QTest::keyClicks(view->searchField(), QStringLiteral("Cus"));
    turn();
    // Three keystrokes arrive before the event loop runs, so they share one queued update: the
    // count rises by 1, not 3. The search text still holds all three letters.
    EXPECT_EQ(view->dropdownAnchor()->flushCount(), flushes + 1);
    EXPECT_EQ(view->controller().searchText(), QStringLiteral("Cus"));

    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    turn();
    EXPECT_FALSE(dropdownShown());
    QTest::keyClicks(view->searchField(), QStringLiteral("t"));
    turn();
    EXPECT_TRUE(dropdownShown());
    // The same pointer after Escape and new typing shows that the panel was hidden and shown
    // again, not rebuilt.
    EXPECT_EQ(panel(), first);
}

TEST_F(RecordFieldViewTest, NoMatchesAndRemovingTheFieldHidesTheDropdown)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::search; });
    customer(QStringLiteral("Ada"));
    RecordFieldView *view = open();
    focusSearch();
    QTest::keyClicks(view->searchField(), QStringLiteral("zz"));
    turn();
    // An empty result keeps the dropdown open, to say that nothing was found.
    ASSERT_TRUE(dropdownShown());
    bool saysNoMatches = false;
    for (const ElidedText *text : panel()->findChildren<ElidedText *>())
        saysNoMatches = saysNoMatches || text->text() == QStringLiteral("No matches");
    EXPECT_TRUE(saysNoMatches);
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-dropdown-none"));

    // Hiding the field may destroy the panel or only hide it. QPointer becomes null in the first
    // case, so the check below never touches a deleted widget.
    const QPointer<QWidget> shown = panel();
    form->setVisible(QStringLiteral("customer"), false);
    turn();
    EXPECT_TRUE(!shown || !shown->isVisible());
}

// MARK: The sheet and creating

TEST_F(RecordFieldViewTest, PickerSheetBlocksOnlyTheWindowAndChooses)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::search; });
    addCustomers(800);
    RecordFieldView *view = open();
    view->listButton()->click();
    turn();
    RecordPickerSheet *sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window);
    // The sheet lists at most 500 of the 800 records, and the status line tells the user that the
    // rest exist.
    EXPECT_EQ(sheet->table()->rowCount(), 500);
    EXPECT_EQ(sheet->status()->text(), QStringLiteral("Showing 500 of 800 — keep typing to narrow it down"));
    EXPECT_TRUE(sheet->chooseButton()->isEnabled());
    keepForLooking(sheet->grab().toImage(), QStringLiteral("RecordField-sheet"));

    QTest::keyClicks(sheet->searchField(), QStringLiteral("Customer 79"));
    // The numbers have three digits, so "Customer 79" matches 790 to 799 and not 079. The table is
    // filtered within the keystroke, without a turn.
    EXPECT_EQ(sheet->table()->rowCount(), 10);
    EXPECT_EQ(sheet->status()->text(), QStringLiteral("10 records"));
    // The first record, selected when the sheet opened, is no longer listed: "Choose"
    // stays enabled but chooses nothing.
    EXPECT_TRUE(sheet->chooseButton()->isEnabled());
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    turn();
    // Return with nothing listed as selected leaves the same sheet open, so the user can still
    // pick a row.
    ASSERT_EQ(view->sheet(), sheet);
    EXPECT_EQ(value(), QString());
    sheet->table()->selectRow(0);
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    turn();
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Customer 790"));
    EXPECT_FALSE(view->sheet());
    // The controller keeps its own note of the open sheet; it has to be cleared too, not only the
    // view's pointer.
    EXPECT_FALSE(view->controller().isSheetShown());
}

TEST_F(RecordFieldViewTest, CancellingTheSheetChoosesNothing)
{
    start([](FormObject &object) { object.settings.pickerStyle = RecordPickerStyle::list; });
    customer(QStringLiteral("Ada"));
    RecordFieldView *view = open();
    // The list face opens the sheet with its "choose" button, where the search face uses the list
    // button.
    view->chooseButton()->click();
    turn();
    ASSERT_TRUE(view->sheet());
    // The key goes to the table, so Escape must close the sheet from there as well as from the
    // search field.
    QTest::keyClick(view->sheet()->table(), Qt::Key_Escape);
    turn();
    EXPECT_FALSE(view->sheet());
    EXPECT_EQ(value(), QString());
    EXPECT_FALSE(view->controller().isSheetShown());
}

TEST_F(RecordFieldViewTest, CreatingThroughAModalFormAndCancelling)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::search;
        object.settings.allowsCreating = true;
        object.settings.createFormName = QStringLiteral("NewCustomer");
    });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    RecordFieldView *view = open();
    view->controller().choose(ada, *view->controller().targetTable());
    // Used for both rounds. A record is chosen, so the focus alone would not open the list; the
    // "q" does. The row is the parent of the label reading "New…", and the click only queues its
    // action.
    const auto clickNew = [&] {
        focusSearch();
        QTest::keyClicks(view->searchField(), QStringLiteral("q"));
        turn();
        EXPECT_TRUE(dropdownShown());
        QWidget *row = nullptr;
        for (QLabel *text : panel()->findChildren<QLabel *>()) {
            if (text->text() == QStringLiteral("New…"))
                row = text->parentWidget();
        }
        EXPECT_TRUE(row);
        if (row)
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    };

    // The modal form closes without saving: the choice stays.
    bool cancelled = false;
    // Armed before the click, since the following turn() does not return until the modal form has
    // closed. The flag proves that the form really opened, with a record not yet stored.
    whenModal(QStringLiteral("NewCustomer"), [&](const std::shared_ptr<FormInstance> &created) {
        cancelled = created->record()->isNew;
        runtime->closeWindow(*created);
    });
    clickNew();
    turn();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(value(), idText(ada));
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Ada"));
    EXPECT_FALSE(dropdownShown());

    // Saved before it closes: the new customer is chosen.
    whenModal(QStringLiteral("NewCustomer"), [&](const std::shared_ptr<FormInstance> &created) {
        created->record()->setStoredValue(SQLiteValue::text(QStringLiteral("Zoe")), QStringLiteral("name"));
        // The save before closing is the only difference from the first round, and it decides
        // whether the field takes the new record.
        runtime->session().save(created->record());
        runtime->closeWindow(*created);
    });
    clickNew();
    turn();
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("Zoe"));
    EXPECT_EQ(view->controller().currentLabel(*view->controller().targetTable()), QStringLiteral("Zoe"));
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(RecordFieldViewTest, OpenButtonOpensTheChosenRecord)
{
    start([](FormObject &object) {
        object.settings.pickerStyle = RecordPickerStyle::search;
        object.settings.openFormName = QStringLiteral("CustomerCard");
    });
    const RecordPointer ada = customer(QStringLiteral("Ada"));
    RecordFieldView *view = open();
    // With nothing chosen there is no record to open, so the button is hidden.
    EXPECT_TRUE(view->openButton()->isHidden());
    view->controller().choose(ada, *view->controller().targetTable());
    EXPECT_FALSE(view->openButton()->isHidden());
    keepForLooking(window->grab().toImage(), QStringLiteral("RecordField-search"));
    view->openButton()->click();
    turn();
    EXPECT_EQ(runtime->openForms().last()->definition().name, QStringLiteral("CustomerCard"));
    // The ids are compared because the opened form may hold its record through another pointer.
    EXPECT_EQ(runtime->openForms().last()->record()->id(), ada->id());
}

} // namespace
} // namespace brevastol::test
