// The import and export dialogs on the offscreen platform: every page as the user sees it,
// driven through the widgets. With BREVASTOL_GRAB_FOLDER set, each page is also saved as
// a picture there.

#include "../TransferDialogSupport.h"
#include "ViewGrabs.h"
#include "Transfer/Views/ExportDialogView.h"
#include "Transfer/Views/ImportDialogView.h"
#include "Transfer/Views/TransferDialogFrame.h"
#include "Transfer/Views/TransferNamingPrompt.h"
#include "Transfer/ExportDialogModel.h"
#include "Transfer/Import/ImportDialogModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Returns before touching the event loop when no pictures are wanted, so a test cannot count on a
// call here to deliver its posted events. Tests that need them delivered call processEvents
// themselves.
void grab(QWidget &view, const QString &name)
{
    // An unset variable and an empty one both read as an empty string, so either turns the
    // pictures off.
    if (qEnvironmentVariable("BREVASTOL_GRAB_FOLDER").isEmpty())
        return;
    // Rows added to a shown window are shown, and laid out, by posted events.
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();
    saveGrab(view, name);
}

// Compares the whole text exactly and takes the first match, or gives nullptr. Hidden widgets
// match too, so finding one does not show that the user sees it; where that matters the caller
// also asks isVisible, as with "The selection (0)" in the last test.
template <typename T>
T *childShowing(QWidget &root, const QString &text)
{
    for (T *child : root.findChildren<T *>()) {
        if (child->text() == text)
            return child;
    }
    return nullptr;
}

// Members are built from top to bottom and destroyed in reverse: the session needs the database
// and the shelf needs its folder, so keep this order. The models and views are locals of the tests
// and are gone before the session and shelf they were given.
class TransferDialogViewsTest : public ::testing::Test {
protected:
    TransferDatabase database{dialogSchema()};
    std::shared_ptr<DatabaseSession> session = database.open();
    TemporaryFolder shelfFolder;
    ImportProfileShelf shelf = ImportProfileShelf::inFolder(shelfFolder.path());
    // Raised by the closing callback that some tests hand to their view. Views created with an
    // empty callback leave it at zero.
    int dismissals = 0;

    // Returns the path of the file just written, so that a call can stand directly inside
    // model.load().
    QString file(const QString &name, const QByteArray &bytes)
    {
        database.writeFile(name, bytes);
        return database.filePath(name);
    }

    QList<RecordPointer> addPeople(qsizetype count)
    {
        QList<RecordPointer> added;
        for (qsizetype i = 1; i <= count; ++i) {
            RecordPointer record = session->create(QStringLiteral("People"));
            record->setStoredValue(SQLiteValue::text(QStringLiteral("Person %1").arg(i)), QStringLiteral("name"));
            record->setStoredValue(SQLiteValue::text(QStringLiteral("p%1@example.com").arg(i)), QStringLiteral("email"));
            record->setStoredValue(SQLiteValue::integer(30 + i), QStringLiteral("age"));
            session->save(record);
            added.append(record);
        }
        return added;
    }
};

// One view goes through the empty page, the wrong table, the column mapping and the outcome. Each
// step starts from the state the step before left in the model, so the steps cannot be reordered
// or run alone.
TEST_F(TransferDialogViewsTest, ImportPagesFollowTheModel)
{
    ImportDialogModel model(*session, QStringLiteral("Customers"), shelf);
    ImportDialogView view(model, [this] { ++dismissals; });
    view.resize(1020, 700);
    view.show();
    EXPECT_EQ(view.frame()->title(), QStringLiteral("Import into Customers"));
    EXPECT_EQ(view.frame()->footer(), QStringLiteral("Nothing to preview"));
    EXPECT_FALSE(view.frame()->primaryButton()->isEnabled());
    ASSERT_TRUE(childShowing<QLabel>(view, QStringLiteral("No file yet")));
    grab(view, QStringLiteral("import-empty"));

    // A file that looks like another table's says so under its columns.
    model.setTable(QStringLiteral("People"));
    // These headings belong to an address table while the model is set to People. The expected
    // label text is taken from the model, so the check covers that the sentence is shown, not how
    // it is worded.
    model.load(file(QStringLiteral("mixed.csv"), "Name,Street,City,Post code\nAda,Main St,Bonn,53111\n"));
    ASSERT_TRUE(childShowing<QLabel>(view, *model.wrongTable()));
    // The scroll ranges are only right once the new widgets are laid out; without this, maximum()
    // below could still be the old value and the sentence would stay out of the picture.
    QApplication::processEvents();
    for (QScrollArea *area : view.findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    grab(view, QStringLiteral("import-wrong-table"));
    model.setTable(QStringLiteral("Customers"));

    // Seven headings and three data rows; the newline at the end adds no fourth row. The footer
    // and the label further down both count from this file: five columns mapped, two left out.
    model.load(file(QStringLiteral("customers.csv"),
                    "Name,Street,City,Post code,E-mail,Active,Notes\nMöller GmbH,Hauptstraße 1,Bonn,53111,info@moeller.example,yes,\n"
                    "Ada Lovelace,12 St James's Square,London,SW1Y 4JH,ada@example.com,no,first customer\n"
                    "Berta Brandt,Am Markt 3,Köln,50667,,yes,\n"));
    QApplication::processEvents();
    EXPECT_EQ(view.frame()->subtitle(), QStringLiteral("customers.csv"));
    EXPECT_EQ(view.frame()->footer(), QStringLiteral("3 rows · 5 of 7 columns · every row added"));
    EXPECT_TRUE(view.frame()->primaryButton()->isEnabled());
    const auto grids = view.findChildren<QTableWidget *>();
    ASSERT_EQ(grids.size(), 1);
    EXPECT_TRUE(grids.first()->isVisible());
    // Column 6 is Notes, counted from zero. The first row ends in a comma, so its note is empty,
    // and the grid shows an empty cell as a dash.
    EXPECT_EQ(grids.first()->item(0, 6)->text(), QStringLiteral("—"));
    ASSERT_TRUE(childShowing<QLabel>(view, QStringLiteral("5 of 7 — 2 left out")));

    // Leaving a column out through its picker reaches the model.
    QComboBox *streetPicker = nullptr;
    // A picker is recognised by the field it currently shows. Hidden boxes are skipped, since a
    // picker the user cannot see must not be the one driven here.
    for (QComboBox *box : view.findChildren<QComboBox *>()) {
        if (box->isVisible() && box->currentText() == QStringLiteral("street"))
            streetPicker = box;
    }
    ASSERT_TRUE(streetPicker);
    // Qt sends activated only for a choice made by the user, so the signal is raised by hand;
    // setting the index from code would not send it. Entry 0 leaves the column out, and mapping
    // entry 1 is Street, the second column of the file.
    streetPicker->activated(0);
    EXPECT_FALSE(model.mapping().at(1).fieldName);
    EXPECT_EQ(view.frame()->footer(), QStringLiteral("3 rows · 4 of 7 columns · every row added"));
    grab(view, QStringLiteral("import-columns"));

    // click() does nothing on a disabled button and otherwise runs its handlers before returning,
    // so the result can be read on the next line.
    view.frame()->primaryButton()->click();
    ASSERT_TRUE(model.result());
    EXPECT_EQ(view.frame()->footer(), model.result()->summary());
    EXPECT_FALSE(view.frame()->primaryButton()->isVisible());
    EXPECT_EQ(view.frame()->closingButton()->text(), QStringLiteral("Done"));
    grab(view, QStringLiteral("import-outcome"));
    view.frame()->closingButton()->click();
    EXPECT_EQ(dismissals, 1);
}

// An open list is a window of its own, in front of the dialog. The first Escape must end there,
// and only the second may reach the dialog and raise dismissals.
TEST_F(TransferDialogViewsTest, EscapeClosesAnOpenListFirstAndOnlyThenTheDialog)
{
    ImportDialogModel model(*session, QStringLiteral("Customers"), shelf);
    ImportDialogView view(model, [this] { ++dismissals; });
    view.resize(1020, 700);
    view.show();
    view.activateWindow();
    // Key presses below go to QApplication::focusWidget(), which is null while no window of the
    // application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    model.load(file(QStringLiteral("names.csv"), "Name,City\nAda,Bonn\n"));
    QApplication::processEvents();
    QComboBox *list = nullptr;
    // Any visible picker with more than one entry will do; the last one found is used.
    for (QComboBox *box : view.findChildren<QComboBox *>()) {
        if (box->isVisible() && box->count() > 1)
            list = box;
    }
    ASSERT_TRUE(list);
    list->setFocus();
    list->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    // Kept in a variable because activePopupWidget() no longer returns the popup once it has
    // closed, and the wait below has to ask this very widget.
    QWidget *popup = QApplication::activePopupWidget();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 2000));
    EXPECT_EQ(dismissals, 0);
    // The loaded file is still there, so the first Escape did not reset the page either.
    EXPECT_TRUE(model.path());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(TransferDialogViewsTest, ImportOutcomeListsTheRowsLeftOut)
{
    ImportDialogModel model(*session, QStringLiteral("People"), shelf);
    ImportDialogView view(model, {});
    view.resize(1020, 700);
    view.show();
    model.load(file(QStringLiteral("people.csv"), "name,email,age\nAda,ada@example.com,38\n,nobody@example.com,2\nBob,bob@example.com,old\n"));
    // Run on the model and not through the button, so the labels can only appear because the view
    // follows the model.
    model.runImport();
    ASSERT_EQ(model.result()->problems.size(), 2);
    EXPECT_TRUE(childShowing<QLabel>(view, QStringLiteral("Line 3")));
    EXPECT_TRUE(childShowing<QLabel>(view, QStringLiteral("Line 4")));
    grab(view, QStringLiteral("import-problems"));
}

// The breaks stand inside quotes and so belong to their cells: five lines of text after the
// heading make only two rows. A lone carriage return, a CR LF pair and a line feed each show as
// one "\n", the pair not as two.
TEST_F(TransferDialogViewsTest, ThePreviewGridShowsEveryLineBreakInACell)
{
    ImportDialogModel model(*session, QStringLiteral("People"), shelf);
    ImportDialogView view(model, {});
    view.resize(1020, 700);
    view.show();
    model.load(file(QStringLiteral("breaks.csv"), "name,email\n\"x\ry\",\"crlf\r\nhere\"\n\"lf\nhere\",plain\n"));
    QApplication::processEvents();
    const auto grids = view.findChildren<QTableWidget *>();
    ASSERT_EQ(grids.size(), 1);
    ASSERT_EQ(grids.first()->rowCount(), 2);
    EXPECT_EQ(grids.first()->item(0, 0)->text(), QStringLiteral("x\ny"));
    EXPECT_EQ(grids.first()->item(0, 1)->text(), QStringLiteral("crlf\nhere"));
    EXPECT_EQ(grids.first()->item(1, 0)->text(), QStringLiteral("lf\nhere"));
    EXPECT_EQ(grids.first()->item(1, 1)->text(), QStringLiteral("plain"));
}

TEST_F(TransferDialogViewsTest, ImportWithSavedImportsAndARefusedName)
{
    TemporaryFolder storeFolder;
    TransferOptions options;
    PresetStore<ImportProfile> store({{QStringLiteral("Shipped"), ImportProfile{QUuid::createUuid(), QStringLiteral("Shipped"),
                                                                                QStringLiteral("People"), options, {}}}},
                                     storeFolder.path());
    store.save(ImportProfile{QUuid::createUuid(), QStringLiteral("Monthly"), QStringLiteral("People"), options, {}});
    // A plain file of this name stands where the shelf's parent folder would be, so the folder
    // Imports below it cannot be created.
    database.writeFile(QStringLiteral("blocked"), "no folder here");
    ImportDialogModel model(*session, QStringLiteral("People"),
                            ImportProfileShelf::inFolder(database.filePath(QStringLiteral("blocked/Imports"))), &store);
    ImportDialogView view(model, {});
    view.resize(1020, 700);
    view.show();
    model.load(file(QStringLiteral("people.csv"), "name,email\nAda,ada@example.com\n"));
    auto *list = view.findChild<QListWidget *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2);
    // Row 0 is the stored Monthly, although the shipped entry was handed to the store first.
    // Changing the current row is enough to choose it in the model.
    list->setCurrentRow(0);
    EXPECT_EQ(model.chosenSaved(), QStringLiteral("Monthly"));
    grab(view, QStringLiteral("import-saved"));

    model.beginNaming();
    ASSERT_TRUE(view.namingPrompt()->isVisible());
    view.namingPrompt()->nameField()->setText(QStringLiteral("Weekly"));
    // setText does not send textEdited, which Qt keeps for typing, so the signal is raised by hand
    // to let the prompt take the name over.
    view.namingPrompt()->nameField()->textEdited(QStringLiteral("Weekly"));
    view.namingPrompt()->saveButton()->click();
    EXPECT_TRUE(view.namingPrompt()->isVisible());
    EXPECT_TRUE(model.namingProblem());
    grab(*view.namingPrompt(), QStringLiteral("import-naming-refused"));
    // Cancelling the prompt must also end the naming in the model; otherwise the two would
    // disagree about whether a name is being asked for.
    view.namingPrompt()->reject();
    EXPECT_FALSE(model.isNaming());
    EXPECT_FALSE(view.namingPrompt()->isVisible());
}

TEST_F(TransferDialogViewsTest, ExportWithALivePreviewAndFields)
{
    const QList<RecordPointer> people = addPeople(4);
    ExportDialogModel model(*session, QStringLiteral("People"), people.mid(0, 3));
    // With true the view fills its preview from the records; the next test passes false and finds
    // a line with the record count instead.
    ExportDialogView view(model, true, [this] { ++dismissals; });
    view.resize(1020, 700);
    view.show();
    EXPECT_EQ(view.frame()->subtitle(), QStringLiteral("3 records · 3 of 3 fields · CSV"));
    EXPECT_EQ(view.previewTable()->rowCount(), 3);
    EXPECT_EQ(view.previewTable()->columnCount(), 3);
    ASSERT_TRUE(childShowing<QRadioButton>(view, QStringLiteral("The selection (3)")));
    EXPECT_TRUE(childShowing<QRadioButton>(view, QStringLiteral("Everything (4)"))->isVisible());
    grab(view, QStringLiteral("export-live"));

    childShowing<QRadioButton>(view, QStringLiteral("Everything (4)"))->click();
    EXPECT_EQ(view.previewTable()->rowCount(), 4);

    // Unticking a field reaches the model and drops its preview column.
    QTreeWidget *fields = view.fieldList();
    ASSERT_EQ(fields->topLevelItemCount(), 3);
    fields->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(model.isChosen(QStringLiteral("email")));
    EXPECT_EQ(view.previewTable()->columnCount(), 2);
    EXPECT_EQ(view.frame()->subtitle(), QStringLiteral("4 records · 2 of 3 fields · CSV"));

    // Dragging the preview's last column to the front reorders the written columns.
    view.previewTable()->horizontalHeader()->moveSection(1, 0);
    // Pending events are handled before the model is asked. The move swapped visual places 1 and
    // 0, so name and age became age and name.
    QApplication::processEvents();
    EXPECT_EQ(model.chosenColumns(), (QStringList{QStringLiteral("age"), QStringLiteral("name")}));

    // With no field ticked there is nothing to write, so the export button is disabled while
    // closing still works.
    childShowing<QPushButton>(view, QStringLiteral("None"))->click();
    EXPECT_FALSE(view.frame()->primaryButton()->isEnabled());
    view.frame()->closingButton()->click();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(TransferDialogViewsTest, ExportWithoutARunningApplicationAndWithSavedExports)
{
    addPeople(2);
    TemporaryFolder storeFolder;
    TransferOptions json;
    json.format = TransferFormat::json;
    PresetStore<SavedExport> store({{QStringLiteral("Shipped"), SavedExport{QStringLiteral("Shipped"), QStringLiteral("People"),
                                                                             {QStringLiteral("age")}, json}}},
                                   storeFolder.path());
    // An empty selection means the whole table: both people are counted, and the selection button
    // exists with a zero but stays hidden.
    ExportDialogModel model(*session, QStringLiteral("People"), {}, &store);
    ExportDialogView view(model, false, {});
    view.resize(1020, 700);
    view.show();
    EXPECT_TRUE(childShowing<QLabel>(view, QStringLiteral("2 records to write")));
    EXPECT_TRUE(childShowing<QLabel>(view, QStringLiteral("Every record of People.")));
    EXPECT_FALSE(childShowing<QRadioButton>(view, QStringLiteral("The selection (0)"))->isVisible());
    grab(view, QStringLiteral("export-placeholder"));

    auto *list = view.findChild<QListWidget *>();
    ASSERT_TRUE(list);
    list->setCurrentRow(0);
    EXPECT_EQ(model.options().format, TransferFormat::json);
    // Applying the saved export changes the format and also brings its only field, age, to the top
    // of the list.
    EXPECT_EQ(view.fieldList()->topLevelItem(0)->text(0), QStringLiteral("age"));

    model.beginNaming();
    EXPECT_FALSE(view.namingPrompt()->saveButton()->isEnabled());
    view.namingPrompt()->nameField()->setText(QStringLiteral("Shipped"));
    view.namingPrompt()->nameField()->textEdited(QStringLiteral("Shipped"));
    // A name that is already taken by a shipped export does not disable the button while typing.
    // The clash is found on saving, which keeps the prompt open and shows the reason.
    EXPECT_TRUE(view.namingPrompt()->saveButton()->isEnabled());
    view.namingPrompt()->saveButton()->click();
    EXPECT_TRUE(view.namingPrompt()->isVisible());
    EXPECT_TRUE(childShowing<QLabel>(*view.namingPrompt(),
                                     QStringLiteral("“Shipped” came with the application and cannot be changed. Duplicate it and change the copy.")));
    grab(*view.namingPrompt(), QStringLiteral("export-naming-refused"));
}

} // namespace
} // namespace brevastol::test
