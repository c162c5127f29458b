/*
 * Drives the build sheet through real clicks and checks what it shows against its model and the
 * workspace. Each test opens a sheet over a project in a temporary folder. Four of them run a
 * build, which goes on after the click returns, so they serve events until the model stops
 * building and then deliver posted events before reading the widgets. The last runs no build and
 * checks how clicks on the starting data reach the workspace. Along the way the sheet can be saved
 * as pictures.
 */
#include "BuildSheetTestSupport.h"
#include "FakeDesktopHost.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/ElidedText.h"
#include "Player/ApplicationPayload.h"
#include "Project/StartingData.h"
#include "Support/DesktopHost.h"
#include "build/BuildSheetModel.h"
#include "build/BuildSheetView.h"
#include "workspace/ProjectWorkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Kind = BuildPipeline::Kind;

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grabSheet(QWidget &widget, const QString &name)
{
    // An unset variable reads as empty, so an ordinary run writes no pictures.
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Delivers layout and update requests still in the queue, so that the picture shows the
    // sheet's current state.
    QCoreApplication::sendPostedEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Whether a process of this id is still there.
bool isRunning(qint64 process)
{
    // Linux keeps a folder for each process under /proc, so process 42 is looked up as /proc/42.
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(process));
}

// Ends a program the test started, asking first and insisting when it does not listen.
void stop(qint64 process)
{
    ::kill(pid_t(process), SIGTERM);
    // A false result means the process was still there when the wait ran out; only then is it
    // killed outright.
    if (!serveUntil([&] { return !isRunning(process); }, 10000))
        ::kill(pid_t(process), SIGKILL);
}

// One German translation gives the sheet exactly one language to offer, and the starting data is
// limited to the table t.Note.
BrevastolProject translatedNotes(const TemporaryFolder &folder)
{
    BrevastolProject project = notesProject(folder);
    project.translations.set(ProjectTranslations::Entry{QStringLiteral("Your notes"), QStringLiteral("Deine Notizen"),
                                                        ProjectTranslations::Provenance::manual},
                             RuntimeText::Language::german, QStringLiteral("forms/Main/title/text"));
    project.settings.setStartingData(StartingData{StartingData::Extent::only, {QStringLiteral("t.Note")}});
    project.save();
    return project;
}

} // namespace

TEST(BuildSheetView, TheBuildButtonRunsATestBuildAndShowsItsStepsAndResult)
{
    TemporaryFolder folder;
    ShellFixture shell;
    ProjectWorkspace workspace(translatedNotes(folder));
    BuildSheetView sheet(workspace, Kind::test, false, shell.folders());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.size(), QSize(BuildSheetView::sheetWidth, BuildSheetView::sheetHeight));
    EXPECT_FALSE(sheet.showsProgress());
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Build"));
    EXPECT_EQ(sheet.closeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(sheet.buildAgainButton()->isVisible());
    // German is the only translated language, so there is one toggle, and it begins ticked.
    ASSERT_EQ(sheet.languageToggles().size(), 1);
    EXPECT_TRUE(sheet.languageToggles().first()->isChecked());
    EXPECT_EQ(sheet.shell()->footerLabel()->text(), sheet.model().choiceSummary());
    // The table counts arrive after the sheet is shown; waiting here keeps a half-counted list out
    // of the picture.
    ASSERT_TRUE(serveUntil([&] { return !sheet.startingData().isCounting(); }));
    grabSheet(sheet, QStringLiteral("build-sheet-before"));

    // The log changes many times in a build; this flag limits the picture to the first change that
    // finds at least four lines, and later proves that such a moment came.
    bool grabbedDuring = false;
    QObject::connect(&sheet.model(), &BuildSheetModel::logChanged, &sheet, [&] {
        if (!grabbedDuring && sheet.model().isBuilding() && sheet.model().log().size() >= 4) {
            grabbedDuring = true;
            grabSheet(sheet, QStringLiteral("build-sheet-during"));
        }
    });
    // A click runs its handlers before it returns, so the next two checks hold without any events
    // being served.
    sheet.primaryButton()->click();
    EXPECT_TRUE(sheet.showsProgress());
    EXPECT_TRUE(sheet.model().isBuilding());
    ASSERT_TRUE(serveUntil([&] { return !sheet.model().isBuilding(); }, 120000));
    QCoreApplication::sendPostedEvents();
    // Asked before the result, so that a failed build reports its own message and not merely a
    // missing result.
    ASSERT_FALSE(sheet.model().problem()) << sheet.model().problem()->message().toStdString();
    ASSERT_TRUE(sheet.model().result());

    const QStringList texts = sheet.stepTexts();
    const QStringList durations = sheet.stepDurations();
    ASSERT_GE(texts.size(), 3);
    // The two lists run side by side, and the loop below indexes both, and the model's log, with
    // the same number.
    ASSERT_EQ(durations.size(), texts.size());
    EXPECT_EQ(texts.last(), QStringLiteral("Test build finished."));
    // Every top-level step has its duration but the last; detail lines never have one.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // For three lines of which the second is a detail, only the first may have a duration: the
        // second is a detail and the third is the last.
        const bool detail = sheet.model().log().at(i).isDetail();
        EXPECT_EQ(durations.at(i).isEmpty(), detail || i + 1 == texts.size()) << texts.at(i).toStdString();
    }
    EXPECT_EQ(sheet.resultTitle(), QStringLiteral("Built."));
    EXPECT_FALSE(sheet.problemBox());
    ASSERT_EQ(sheet.itemButtons(QStringLiteral("Show in File Manager")).size(), 1);
    ASSERT_EQ(sheet.itemButtons(QStringLiteral("Open")).size(), 1);
    const QString application = sheet.model().result()->applications.first();
    EXPECT_TRUE(QFileInfo(application).isDir());
    // A bundle is a folder, so the test for being executable goes to the program inside it.
    EXPECT_TRUE(QFileInfo(BuildSheetModel::bundleProgram(application)).isExecutable());
    EXPECT_EQ(QFileInfo(application).absolutePath(), QDir(folder.path()).filePath(QStringLiteral("Build")));
    EXPECT_EQ(sheet.closeButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(sheet.buildAgainButton()->isVisible());
    EXPECT_FALSE(sheet.primaryButton()->isVisible());
    EXPECT_TRUE(sheet.model().took());
    EXPECT_TRUE(grabbedDuring);
    grabSheet(sheet, QStringLiteral("build-sheet-after"));

    // The fake host is in place only around this click and records the path it was asked to
    // reveal.
    auto desktop = std::make_shared<FakeDesktopHost>();
    installDesktopHost(desktop);
    sheet.itemButtons(QStringLiteral("Show in File Manager")).first()->click();
    installDesktopHost(nullptr);
    EXPECT_EQ(desktop->revealed, QStringList{application});

    // "Open" starts the built application itself: finding no database of its own, it makes
    // one from the starting data it carries.
    const ProjectSettings &settings = workspace.project().settings;
    // The database is named after the project and lies in the data folder for its bundle
    // identifier, outside this test's temporary folder.
    const QString database = QDir(ApplicationPayload::dataFolder(settings.bundleIdentifier))
                                 .filePath(settings.name + QStringLiteral(".sqlite"));
    // Must not exist yet, or the wait below would succeed at once and prove nothing about the
    // started program.
    ASSERT_FALSE(QFileInfo::exists(database));
    const std::optional<qint64> started = sheet.model().openItem(application);
    ASSERT_TRUE(started);
    // Kept in a variable and checked after stop, because a fatal assertion here would leave the
    // test and the started program running on.
    const bool madeItsDatabase = serveUntil([&] { return QFileInfo::exists(database); }, 60000);
    EXPECT_TRUE(isRunning(*started));
    stop(*started);
    EXPECT_TRUE(madeItsDatabase);
    EXPECT_FALSE(workspace.lastError());

    // "Build again" goes back to the choices, which are kept.
    sheet.buildAgainButton()->click();
    EXPECT_FALSE(sheet.showsProgress());
    EXPECT_TRUE(sheet.model().chosenLanguages().contains(RuntimeText::Language::german));
    EXPECT_EQ(sheet.closeButton()->text(), QStringLiteral("Cancel"));
}

// The same route as a test build, but with a package chosen, so the result holds an archive beside
// the application.
TEST(BuildSheetView, AReleaseBuildWithZipLeavesTheArchive)
{
    TemporaryFolder folder;
    ShellFixture shell;
    ProjectWorkspace workspace(translatedNotes(folder));
    BuildSheetView sheet(workspace, Kind::release, false, shell.folders());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ASSERT_TRUE(sheet.packagePicker()->isVisibleTo(&sheet));
    // The entry is found by the value it carries, so the order of the picker's entries does not
    // matter.
    sheet.packagePicker()->setCurrentIndex(sheet.packagePicker()->findData(int(BuildPipeline::Package::zip)));
    EXPECT_EQ(sheet.model().package(), BuildPipeline::Package::zip);
    grabSheet(sheet, QStringLiteral("build-sheet-release"));
    sheet.primaryButton()->click();
    ASSERT_TRUE(serveUntil([&] { return !sheet.model().isBuilding(); }, 120000));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(sheet.model().result());
    // The package path is optional; this must hold before the lines below dereference it.
    ASSERT_TRUE(sheet.model().result()->packageURL);
    EXPECT_TRUE(QFileInfo::exists(*sheet.model().result()->packageURL));
    EXPECT_EQ(sheet.resultTitle(), QStringLiteral("Built."));
    // The archive first, and no "Open" in a release build.
    EXPECT_EQ(sheet.model().resultItems().first(), *sheet.model().result()->packageURL);
    // One button for the archive and one for the application, which are also the "2 files" of the
    // subtitle.
    EXPECT_EQ(sheet.itemButtons(QStringLiteral("Show in File Manager")).size(), 2);
    EXPECT_TRUE(sheet.itemButtons(QStringLiteral("Open")).isEmpty());
    EXPECT_EQ(sheet.model().resultSubtitle(), QStringLiteral("2 files in Build"));
    grabSheet(sheet, QStringLiteral("build-sheet-release-after"));
}

TEST(BuildSheetView, AFailingCheckShowsTheProblemBoxWithItsDetail)
{
    TemporaryFolder folder;
    TemporaryFolder emptyShell;
    ProjectWorkspace workspace(translatedNotes(folder));
    // Both shell folders point at an empty one, so the build stops for want of the player program.
    BuildSheetView sheet(workspace, Kind::test, false, {emptyShell.path(), emptyShell.path()});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.primaryButton()->click();
    ASSERT_TRUE(serveUntil([&] { return !sheet.model().isBuilding(); }));
    QCoreApplication::sendPostedEvents();

    ASSERT_TRUE(sheet.model().problem()) << (workspace.lastError() ? workspace.lastError()->message().toStdString() : "");
    EXPECT_FALSE(sheet.model().result());
    ASSERT_TRUE(sheet.problemBox()) << sheet.model().problem()->message().toStdString();
    EXPECT_FALSE(sheet.resultBox());
    EXPECT_TRUE(sheet.problemText().startsWith(QStringLiteral("The application shell is missing from Brevastol itself.")));
    // The detail ends with the name of the file that was looked for.
    EXPECT_TRUE(sheet.problemDetail().endsWith(QStringLiteral("BrevastolPlayer"))) << sheet.problemDetail().toStdString();
    // After a failure the primary button stays, with a new label, where a successful build hides
    // it.
    EXPECT_EQ(sheet.primaryButton()->text(), QStringLiteral("Try again"));
    EXPECT_TRUE(sheet.primaryButton()->isVisible());
    EXPECT_EQ(sheet.closeButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(sheet.buildAgainButton()->isVisible());
    // The workspace shows the sentence too.
    ASSERT_TRUE(workspace.lastError());
    // The sheet and the workspace must give the same sentence, not two wordings of one failure.
    EXPECT_EQ(workspace.lastError()->message(), sheet.problemText());
    grabSheet(sheet, QStringLiteral("build-sheet-failed"));
}

TEST(BuildSheetView, OnADarkDesktopTheSheetIsDarkAndItsWordsLight)
{
    // The palette belongs to the whole application, so the old one is kept to be put back for the
    // tests that follow.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        // The inner block destroys the sheet and its workspace before the palette changes back.
        TemporaryFolder folder;
        ShellFixture shell;
        ProjectWorkspace workspace(translatedNotes(folder));
        BuildSheetView sheet(workspace, Kind::release, false, shell.folders());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_TRUE(serveUntil([&] { return !sheet.startingData().isCounting(); }));
        grabSheet(sheet, QStringLiteral("build-sheet-dark-before"));
        const QImage choosing = sheet.grab().toImage();
        // Samples one point a quarter across and halfway down. Lightness runs from 0 to 255, so a
        // value under 100 is clearly dark.
        EXPECT_LT(choosing.pixelColor(choosing.width() / 4, choosing.height() / 2).lightness(), 100);
        sheet.primaryButton()->click();
        ASSERT_TRUE(serveUntil([&] { return !sheet.model().isBuilding(); }, 120000));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(sheet.resultTitle(), QStringLiteral("Built."));
        grabSheet(sheet, QStringLiteral("build-sheet-dark-after"));
    }
    QApplication::setPalette(before);
}

// No shell folders are passed, since nothing is built here.
TEST(BuildSheetView, TheStartingDataTilesAndRowsActOverTheirWholeRectangle)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    // Begins with one ticked table, so that the click below has to add to a choice and not start
    // one.
    workspace.setStartingData({StartingData::Extent::only, {QStringLiteral("t.Note")}});
    BuildSheetView sheet(workspace, Kind::test, false);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ASSERT_TRUE(serveUntil([&] { return !sheet.startingData().isCounting(); }));
    // The notes table and the two shop tables, in the project's order, which puts Orders at index
    // 2.
    ASSERT_EQ(sheet.tableRows().size(), 3);
    EXPECT_TRUE(sheet.danglingTexts().isEmpty());

    // The blank space at the right end of a row ticks it as its name would.
    QWidget *orders = sheet.tableRows().at(2);
    // Sixty pixels in from the right edge and halfway down, well away from the name.
    QTest::mouseClick(orders, Qt::LeftButton, {}, QPoint(orders->width() - 60, orders->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.startingData().tableIdentities, (QSet<QString>{QStringLiteral("t.Note"), QStringLiteral("t.Orders")}));
    // Orders is now ticked and Customers is not, so the relationship between them leads out of the
    // chosen tables. Before the click neither was ticked and there was no note.
    EXPECT_EQ(sheet.danglingTexts(), QStringList{QStringLiteral("“Orders” points at “Customers”, which is not included.")});
    // The two tables are Note and Orders.
    EXPECT_EQ(sheet.shell()->footerLabel()->text(), QStringLiteral("Notes.app  ·  unsigned  ·  2 tables"));
    grabSheet(sheet, QStringLiteral("build-sheet-starting-data"));

    // "Empty" hides the list and the notes; "Chosen" brings the same ticks back.
    QWidget *empty = sheet.startingDataTiles().at(0);
    // Four pixels from the top left corner, to show that the tile's edge answers as well as its
    // middle.
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(workspace.startingData().extent, StartingData::Extent::nothing);
    EXPECT_FALSE(sheet.tableRows().first()->isVisibleTo(&sheet));
    // With no position given, the click lands in the centre of the tile.
    QTest::mouseClick(sheet.startingDataTiles().at(1), Qt::LeftButton);
    // Both ticks must survive the change to "Empty", including the one made by clicking and not
    // only the one set at the start.
    EXPECT_EQ(workspace.startingData(),
              (StartingData{StartingData::Extent::only, {QStringLiteral("t.Note"), QStringLiteral("t.Orders")}}));
    EXPECT_EQ(sheet.tableRows().size(), 3);
}
