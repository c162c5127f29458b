// The report manager window over a running application without other windows.

#include "../ApplicationRuntimeFixture.h"
#include "Data/Queries/Query.h"
#include "Kit/Views/EmptyStateView.h"
#include "Reports/Views/ReportEditorSheet.h"
#include "Reports/Views/ReportManagerView.h"
#include "Forms/Views/FormWindows/ReportWindowController.h"
#include "Reports/ReportDesigner.h"
#include "Reports/ReportStore.h"
#include "Reports/Views/PDFPreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPdfDocument>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Drives the report manager window over a real runtime whose other windows are fakes. One report
// is handed to the runtime as part of the application and another is saved as the user's own, so
// the tests can compare what each kind allows. Opening goes through the runtime, and the
// controller then gives the view, whose buttons, list and manager are used directly. Questions to
// the user, such as a file path or a new name, are answered by replacing the view's callbacks
// before the button or method that asks is used.
ReportDefinition itemList(const QString &name)
{
    ReportDefinition report;
    report.name = name;
    report.table = QStringLiteral("Item");
    // The title differs from the name on purpose of comparison: "Mine" is titled "Mine of items",
    // so a check shows which of the two was used.
    report.title = name + QStringLiteral(" of items");
    report.bands = ReportDefinition::startingBands(report.table, itemSchema(1));
    return report;
}

// Builds the runtime by hand instead of using the base fixture's, because the reports that come
// with the application are constructor arguments and cannot be added later.
class ReportManagerViewTest : public ApplicationRuntimeTest {
protected:
    void SetUp() override
    {
        runtime = std::make_unique<ApplicationRuntime>(
            openSession(), forms, scripts, QMap<QString, QByteArray>{{QStringLiteral("logo.png"), QByteArray()}},
            QMap<QString, ReportDefinition>{{QStringLiteral("Price list"), itemList(QStringLiteral("Price list"))}},
            QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(), folder.filePath(QStringLiteral("Reports")),
            folder.filePath(QStringLiteral("Searches")), QStringLiteral("com.example.ReportWindow"), QStringLiteral("1.0"),
            QList<VariableDeclaration>{});
        WindowSystem windows = fakes.windowSystem();
        // The one real part among the fakes, set before the runtime receives the system, so that
        // showReportManager() reaches this controller.
        windows.reportWindows = controller;
        runtime->setWindowSystem(windows);
        runtime->prepare();
        // Two rows of data, so the previews and the PDF have something to print. The script needs
        // a prepared runtime.
        evaluated(*runtime, QStringLiteral("database.Item.insertMany([{name: 'pear', price: 2}, {name: 'fig', price: 3}])"));
        // Saved through the report store, which makes this one the user's: it may be renamed and
        // removed, unlike "Price list".
        runtime->reports().save(itemList(QStringLiteral("Mine")));
    }
    void TearDown() override
    {
        // The view works on the runtime, so it is closed and its deferred deletion carried out
        // here, while the runtime still exists.
        controller->closeManager();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ReportManagerView *open(const std::optional<ReportContext> &context = std::nullopt,
                            const std::optional<QString> &editing = std::nullopt)
    {
        // The context limits the reports to certain records, and the second argument names the
        // report to select. Both count only when this call opens the window, not when it is
        // already open.
        runtime->showReportManager(context, editing);
        ReportManagerView *view = ReportWindowController::current();
        EXPECT_NE(view, nullptr);
        // Lets the queued work of opening run, so the tests start from a settled window.
        QApplication::processEvents();
        return view;
    }

    QStringList rows(const ReportManagerView &view) const
    {
        QStringList texts;
        for (int i = 0; i < view.list()->count(); ++i) {
            const QListWidgetItem *item = view.list()->item(i);
            // Report rows carry their name as item data; section headings have none and are read
            // by their text. This gives headings and names in one list, in the order shown.
            texts.append(item->data(Qt::UserRole + 1).isValid() ? item->data(Qt::UserRole + 1).toString() : item->text());
        }
        return texts;
    }

    std::shared_ptr<ReportWindowController> controller = std::make_shared<ReportWindowController>();
    std::unique_ptr<ApplicationRuntime> runtime;
};

} // namespace

TEST_F(ReportManagerViewTest, OneWindowListsTheReportsAndPreviewsTheFirst)
{
    ReportManagerView *view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Reports"));
    EXPECT_EQ(view->size(), QSize(1000, 680));
    EXPECT_EQ(rows(*view), QStringList({"CAME WITH THE APPLICATION", "Price list", "YOUR REPORTS", "Mine"}));
    EXPECT_EQ(view->manager()->selectedName(), QStringLiteral("Price list"));
    EXPECT_EQ(view->previewArea()->currentWidget(), view->preview());
    // The page count comes from the loaded document, so it shows that the report was really
    // rendered, with both items on one page.
    EXPECT_EQ(view->preview()->document()->pageCount(), 1);
    EXPECT_EQ(view->reportTitle()->text(), QStringLiteral("Price list of items"));
    EXPECT_FALSE(view->removeButton()->isEnabled()) << "a report that came with the application stays";
    EXPECT_EQ(view->removeButton()->toolTip(), QStringLiteral("This one came with the application"));
    // A report that came with the application cannot be changed in place, so the menu offers
    // editing through a copy.
    EXPECT_EQ(view->gearButton()->menu()->actions().at(0)->text(), QStringLiteral("Duplicate and Edit"));

    // A second request only brings the window forward: the first opening's state stays.
    runtime->showReportManager(ReportContext{QStringLiteral("Item"), {}}, QStringLiteral("Mine"));
    EXPECT_EQ(ReportWindowController::current(), view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Reports"));
    EXPECT_EQ(view->manager()->selectedName(), QStringLiteral("Price list"));

    // Clearing the choice.
    view->list()->clearSelection();
    EXPECT_FALSE(view->manager()->selectedName().has_value());
    // Printing and PDF need a chosen report, while New does not and stays enabled.
    EXPECT_FALSE(view->printButton()->isEnabled());
    EXPECT_FALSE(view->pdfButton()->isEnabled());
    EXPECT_TRUE(view->newButton()->isEnabled());
    EXPECT_EQ(view->emptyState()->title(), QStringLiteral("No report chosen"));
    EXPECT_EQ(view->emptyState()->description(), QStringLiteral("Choose a report on the left."));

    runtime->stop();
    // The window closes through queued work, so the controller is asked only after events have
    // run.
    QApplication::processEvents();
    EXPECT_FALSE(controller->isManagerOpen()) << "the report window ends with the application";
}

TEST_F(ReportManagerViewTest, AContextNarrowsTheListAndTitlesTheWindow)
{
    // mid(0, 1) takes the first of the two items, hence the 1 in the title.
    const ReportContext one{QStringLiteral("Item"), runtime->session().records(Query(QStringLiteral("Item"))).mid(0, 1)};
    ReportManagerView *view = open(one, QStringLiteral("Mine"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Reports — 1 records"));
    EXPECT_EQ(view->manager()->selectedName(), QStringLiteral("Mine"));
    view->list()->clearSelection();
    EXPECT_EQ(view->emptyState()->description(), QStringLiteral("Choose a report to see these records in it."));
}

TEST_F(ReportManagerViewTest, PdfRenameNewAndTheEditorSheet)
{
    ReportManagerView *view = open(std::nullopt, QStringLiteral("Mine"));
    EXPECT_TRUE(view->removeButton()->isEnabled());
    EXPECT_EQ(view->removeButton()->toolTip(), QStringLiteral("Remove the chosen report"));

    const QString path = folder.filePath(QStringLiteral("mine.pdf"));
    QString suggested;
    // Stands in for the save panel and records the suggestion, which is built from the report's
    // title rather than its name.
    view->choosePdfPath = [&](const QString &name) {
        suggested = name;
        return std::optional(path);
    };
    view->pdfButton()->click();
    EXPECT_EQ(suggested, QStringLiteral("Mine of items.pdf"));
    QPdfDocument written;
    // Reading the file back shows that a valid PDF was written, not merely that a file exists.
    ASSERT_EQ(written.load(path), QPdfDocument::Error::None);
    EXPECT_EQ(written.pageCount(), 1);

    // Cancelling the save panel changes nothing.
    view->choosePdfPath = [](const QString &) { return std::optional<QString>(); };
    view->pdfButton()->click();
    EXPECT_FALSE(view->manager()->problem().has_value());

    view->askNewName = [](const QString &current) { return std::optional(current + QStringLiteral(" 2024")); };
    view->renameChosen();
    // The selection follows the report to its new name, otherwise it would point at one that no
    // longer exists.
    EXPECT_EQ(view->manager()->selectedName(), QStringLiteral("Mine 2024"));
    EXPECT_TRUE(rows(*view).contains(QStringLiteral("Mine 2024")));
    // This name is already taken by the application's report, so the rename is refused and the
    // reason takes the place of the preview.
    view->askNewName = [](const QString &) { return std::optional(QStringLiteral("Price list")); };
    view->renameChosen();
    EXPECT_EQ(view->emptyState()->title(), QStringLiteral("This report cannot be shown"));
    EXPECT_EQ(view->emptyState()->description(), QStringLiteral("There is already a report called “Price list”."));

    // New: the editor sheet opens on a report that is stored only when saved.
    view->newButton()->click();
    ASSERT_NE(view->sheet(), nullptr);
    // The draft starts with a free name and a table, so it can be saved as it is.
    EXPECT_EQ(view->sheet()->draft().name, QStringLiteral("Report copy"));
    EXPECT_EQ(view->sheet()->draft().table, QStringLiteral("Item"));
    // The button is found by its object name, not its text, so a changed caption does not matter.
    view->sheet()->findChild<QPushButton *>(QStringLiteral("save"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(runtime->reports().report(QStringLiteral("Report copy")).has_value());
    EXPECT_EQ(view->manager()->selectedName(), QStringLiteral("Report copy"));
    // The manager must drop its editing state when the sheet is saved, or it would still count the
    // report as being edited.
    EXPECT_FALSE(view->manager()->editing().has_value());
}

TEST_F(ReportManagerViewTest, WindowsLookRight)
{
    // Pictures to look at while working on the windows; nothing is compared.
    const QString folderForPictures = qEnvironmentVariable("BREVASTOL_PICTURES");
    if (folderForPictures.isEmpty())
        GTEST_SKIP() << "set BREVASTOL_PICTURES to a folder to keep pictures of the windows";
    ReportManagerView *view = open(std::nullopt, QStringLiteral("Mine"));
    // The preview draws its pages a moment later.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    view->grab().save(folderForPictures + QStringLiteral("/report-manager.png"));
    view->manager()->edit(QStringLiteral("Mine"));
    QApplication::processEvents();
    ASSERT_NE(view->sheet(), nullptr);
    ReportDesigner *designer = view->sheet()->designer();
    // Selecting an object makes the designer show its settings in the picture. The indexes rely on
    // the starting bands having at least three entries, the third with an object in it.
    designer->selectObject(designer->report().bands.at(2).objects.at(0).id, 2);
    view->sheet()->resize(1100, 760);
    QApplication::processEvents();
    view->sheet()->grab().save(folderForPictures + QStringLiteral("/report-editor.png"));
    // Selecting a band instead shows the other kind of settings, for the last picture.
    designer->selectBand(designer->report().bands.at(0).id);
    QApplication::processEvents();
    view->sheet()->grab().save(folderForPictures + QStringLiteral("/report-editor-band.png"));
}
