/*
 * Clicks and types through SampleDataSheet and checks that its widgets and its model stay in step.
 * Each test shows the sheet over a shop project, acts on a button, field or list row, then reads
 * the result from the model, the widget texts, the console or the database. Alerts go to the fake
 * dialogs, which hold the queued answer and record every request for inspection. One test covers
 * the step before the sheet, where the canvas model leaves its request on the workspace, and two
 * can save a picture of the sheet.
 */
#include "SampleDataTestSupport.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/EmptyStateView.h"
#include "schemadesigner/SampleDataSheet.h"
#include "schemadesigner/SampleDataSheetModel.h"
#include "schemadesigner/SchemaCanvasModel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grabSheet(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // An unset variable and an empty one both mean that no picture is wanted, so ordinary runs
    // write no files.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Events still waiting in the queue, such as layout requests, are delivered first; otherwise
    // the picture could show the sheet before its last change.
    QCoreApplication::sendPostedEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

qint64 plannedOfChosen(const SampleDataSheet &sheet)
{
    return sheet.model().plannedCount(sheet.model().chosen());
}

} // namespace

TEST(SampleDataSheet, TheStepperMovesByTwentyFiveWithinItsRangeAndTypingIsClamped)
{
    ShopWithOrders shop;
    SampleDataSheet sheet(*shop.workspace, QStringLiteral("Customers"));
    sheet.show();
    EXPECT_GE(sheet.width(), SampleDataSheet::minimumWidth);
    EXPECT_GE(sheet.height(), SampleDataSheet::minimumHeight);
    ASSERT_EQ(plannedOfChosen(sheet), 25);
    EXPECT_EQ(sheet.rowsField()->text(), QStringLiteral("25"));

    // The clicks go 25, 50, 25, 0. At 0 neither a step down nor "none" could change anything, so
    // both buttons are disabled.
    QTest::mouseClick(sheet.stepUpButton(), Qt::LeftButton);
    EXPECT_EQ(plannedOfChosen(sheet), 50);
    EXPECT_EQ(sheet.rowsField()->text(), QStringLiteral("50"));
    QTest::mouseClick(sheet.stepDownButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.stepDownButton(), Qt::LeftButton);
    EXPECT_EQ(plannedOfChosen(sheet), 0);
    EXPECT_FALSE(sheet.stepDownButton()->isEnabled());
    EXPECT_FALSE(sheet.noneButton()->isEnabled());

    struct Case {
        QString typed;
        qint64 stored;
    };
    // Typing is cut only at 0. 250000 is kept although it lies above the stepper's top, which
    // limits the buttons alone. 199990 has to stay last, because the step after the loop starts
    // from it.
    for (const Case &entry : {Case{QStringLiteral("-5"), 0}, Case{QStringLiteral("250000"), 250000},
                              Case{QStringLiteral("199990"), 199990}}) {
        sheet.rowsField()->setFocus();
        // Selecting everything makes the typed text replace the old number instead of being added
        // to it.
        sheet.rowsField()->selectAll();
        QTest::keyClicks(sheet.rowsField(), entry.typed);
        // Leaving the field ends the typing (Return would also press "Fill").
        emit sheet.rowsField()->editingFinished();
        EXPECT_EQ(plannedOfChosen(sheet), entry.stored) << entry.typed.toStdString();
        // The field shows the stored number and not the typed text, so "-5" turns into 0. The
        // expected text comes from the sheet's own locale, since digit grouping differs between
        // locales.
        EXPECT_EQ(sheet.rowsField()->text(), sheet.locale().toString(entry.stored));
    }
    // From 199990 the stepper stops at its top.
    QTest::mouseClick(sheet.stepUpButton(), Qt::LeftButton);
    EXPECT_EQ(plannedOfChosen(sheet), SampleDataSheetModel::stepperMaximum);
    EXPECT_FALSE(sheet.stepUpButton()->isEnabled());

    QTest::mouseClick(sheet.noneButton(), Qt::LeftButton);
    EXPECT_EQ(plannedOfChosen(sheet), 0);
    // Only the chosen table, Customers, was set to 0. Orders keeps its suggested 400, which leaves
    // one table to write.
    EXPECT_EQ(sheet.model().footer(), QStringLiteral("Writes 400 rows across 1 table, parents first."));
}

TEST(SampleDataSheet, FillsThenEmptiesOrdersAfterTheQuestion)
{
    ShopWithOrders shop;
    SampleDataSheet sheet(*shop.workspace, std::nullopt);
    sheet.show();
    EXPECT_EQ(sheet.tableList()->count(), 2);
    EXPECT_EQ(sheet.tableList()->currentItem()->text(), QStringLiteral("Customers"));
    ASSERT_TRUE(sheet.shell()->primaryButton()->isEnabled());
    // previewTexts() holds the column headings as its first entry, hence one more than the number
    // of preview rows.
    EXPECT_EQ(sheet.previewTexts().size(), 1 + SampleDataSheetModel::previewRowCount);
    EXPECT_EQ(sheet.previewTexts().first(), QStringList{QStringLiteral("name")});

    QTest::mouseClick(sheet.shell()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(consoleTexts(*shop.workspace).last(), QStringLiteral("Wrote 425 sample rows."));
    // A fill leaves the sheet open, so it can be pressed again at once. The second message again
    // says 425, because it reports the rows written by that fill and not the 800 Orders now in the
    // table.
    EXPECT_TRUE(sheet.isVisible());
    QTest::mouseClick(sheet.shell()->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(consoleTexts(*shop.workspace).last(), QStringLiteral("Wrote 425 sample rows."));
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Orders")), 800);
    // Filling asks nothing and reports success in the console only; the dialogs are for emptying
    // and for failures.
    EXPECT_TRUE(shop.fakes.dialogs->requests.isEmpty());

    // Changing the list's current row must reach the model, and from there the button and the note
    // below.
    sheet.tableList()->setCurrentRow(1);
    ASSERT_EQ(sheet.model().chosen(), QStringLiteral("Orders"));
    EXPECT_EQ(sheet.emptyButton()->text(), QStringLiteral("Empty “Orders” — 800 rows"));
    EXPECT_EQ(sheet.existingNote()->text(), QStringLiteral("800 rows already in this table. Filling adds to them."));
    grabSheet(sheet, QStringLiteral("sample-data-sheet"));

    shop.fakes.dialogs->answerWithButton(1);
    QTest::mouseClick(sheet.emptyButton(), Qt::LeftButton);
    EXPECT_EQ(shop.counts().value(QStringLiteral("Orders")), 800);
    shop.fakes.dialogs->answerWithButton(0);
    QTest::mouseClick(sheet.emptyButton(), Qt::LeftButton);
    // Both clicks asked, the cancelled one included, so an earlier answer is never reused.
    ASSERT_EQ(shop.fakes.dialogs->requests.size(), 2);
    EXPECT_EQ(shop.fakes.dialogs->requests.last().message, QStringLiteral("Empty “Orders”?"));
    EXPECT_EQ(consoleTexts(*shop.workspace).last(), QStringLiteral("Emptied “Orders” — 800 rows."));
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Orders")), 0);
    EXPECT_EQ(sheet.emptyButton()->text(), QStringLiteral("Empty “Orders” — 0 rows"));
    EXPECT_FALSE(sheet.emptyButton()->isEnabled());
    // The sheet itself is still showing, so this proves that the note was hidden because the table
    // has no rows left.
    EXPECT_FALSE(sheet.existingNote()->isVisible());
}

TEST(SampleDataSheet, AFailedFillSaysSoInAnAlertAndKeepsThePlan)
{
    ShopWithOrders shop(true);
    SampleDataSheet sheet(*shop.workspace, QStringLiteral("Orders"));
    sheet.show();
    // This is a copy taken before the click, so a change made to the plan by the failed fill would
    // show up in the comparison below.
    const SampleData::Plan plan = sheet.model().plan();
    QTest::mouseClick(sheet.shell()->primaryButton(), Qt::LeftButton);
    ASSERT_EQ(shop.fakes.dialogs->requests.size(), 1);
    const AlertRequest &alert = shop.fakes.dialogs->requests.first();
    EXPECT_EQ(alert.message, QStringLiteral("That did not work"));
    EXPECT_TRUE(alert.informativeText.startsWith(QStringLiteral("These tables point at each other in a circle")));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    // Once the alert has been shown, the sheet clears the model's problem, so the same failure is
    // not left over for a later action.
    EXPECT_FALSE(sheet.model().problem());
    EXPECT_EQ(sheet.model().plan(), plan);
    EXPECT_EQ(shop.counts().value(QStringLiteral("Orders")), 0);
}

TEST(SampleDataSheet, WithoutAChosenTableTheFormShowsTheEmptyStateAndNoPreview)
{
    ShopWithOrders shop;
    SampleDataSheet sheet(*shop.workspace, QStringLiteral("Invoices"));
    // isVisible() is true only when the parents are shown too, so the checks on the empty state
    // need the sheet on display.
    sheet.show();
    EXPECT_TRUE(sheet.emptyState()->isVisible());
    EXPECT_EQ(sheet.emptyState()->title(), QStringLiteral("No tables yet"));
    EXPECT_TRUE(sheet.previewTexts().isEmpty());
    EXPECT_TRUE(sheet.tableList()->selectedItems().isEmpty());

    // Picking a row gets out of the state with no chosen table: the model takes that name and the
    // empty state gives way to the form.
    sheet.tableList()->setCurrentRow(0);
    EXPECT_EQ(sheet.model().chosen(), QStringLiteral("Customers"));
    EXPECT_FALSE(sheet.emptyState()->isVisible());
}

TEST(SampleDataSheet, TheCanvasAsksForTheSheetWithTheSelectedTable)
{
    ShopWithOrders shop;
    SchemaCanvasModel canvas(*shop.workspace);
    // The canvas model opens no window itself. It raises a flag on the workspace and stores the
    // table to start with, which is nullopt when none is selected.
    canvas.fillWithSampleData();
    EXPECT_TRUE(shop.workspace->isFillingWithSampleData());
    EXPECT_EQ(shop.workspace->sampleDataTable(), std::nullopt);

    shop.workspace->setIsFillingWithSampleData(false);
    // The selection is kept by table id but the request carries the table's name, so the canvas
    // has to translate one into the other.
    const QString ordersID = shop.workspace->schema().table(QStringLiteral("Orders"))->id;
    shop.workspace->setSelectedTableID(ordersID);
    canvas.fillWithSampleData();
    EXPECT_EQ(shop.workspace->sampleDataTable(), QStringLiteral("Orders"));
}

TEST(SampleDataSheet, LooksRightOnTheDarkDesktop)
{
    // The palette belongs to the whole application, so it is remembered here and put back at the
    // end for the tests that follow. The checks in between are EXPECT and not ASSERT, because a
    // failed ASSERT would return before the palette is restored.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        // The inner block destroys the sheet and its project while the dark palette is still set,
        // so no widget of this test lives through the change back.
        ShopWithOrders shop;
        SampleDataSheet sheet(*shop.workspace, QStringLiteral("Orders"));
        sheet.show();
        // The fill gives Orders some rows, without which the empty button would be disabled in the
        // picture and in the check below.
        QTest::mouseClick(sheet.shell()->primaryButton(), Qt::LeftButton);
        grabSheet(sheet, QStringLiteral("sample-data-sheet-dark"));
        EXPECT_TRUE(sheet.emptyButton()->isEnabled());
    }
    QApplication::setPalette(light);
}
