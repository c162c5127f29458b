/*
 * Checks the report tab from two sides: a session driven directly on a bare workspace, and the
 * whole tab hosted in a shop window. The session tests walk through the busy, designer and problem
 * states and show how edits reach the project. The window tests follow the same states through
 * real tab switches, then look at the dark palette and at leaked file handles. Tab tests share one
 * process-wide editor registry and the application palette, so each must put back what it changes
 * there.
 */
#include "../shell/ShellTestSupport.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDesigner.h"
#include "Reports/Views/ReportEditorView.h"
#include "reporttab/ReportDesignerTab.h"
#include "reporttab/ReportTabSession.h"
#include "shell/EditorRegistry.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/ReportsDocument.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The files this process holds open.
qsizetype openFiles()
{
    // The directory handle used for this listing can be counted too, so the result is only
    // meaningful compared with another call. The System filter keeps entries that are not regular
    // files, such as sockets and pipes.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

// Bytes that are no database at all. Every connection to the file is closed first, or
// closing one would write its journal back.
void damageDevelopmentDatabase(const BrevastolProject &project)
{
    const QString path = project.developmentDatabaseURL();
    // Opening a file for writing creates the file but not its folder, which may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A journal left beside the file could otherwise be replayed over the bytes written below.
    for (const char *journal : {"-wal", "-shm"})
        QFile::remove(path + QLatin1String(journal));
    QFile file(path);
    // A failed assertion here only leaves this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An SQLite file starts with a fixed text header, which a run of x does not match, so the
    // damage shows as soon as the file is read.
    file.write(QByteArray(8192, 'x'));
}

// The shop project's window with the report tab registered and two reports over Customers.
struct ReportWindow : ShopWindow {
    ReportWindow()
    {
        // The editor must be in the registry before a report tab is opened, or the window has
        // nothing to build for it.
        ReportDesignerTab::registerIn(EditorRegistry::shared());
        window->resize(1280, 800);
        workspace().withProject([](BrevastolProject &project) {
            for (const QString &name : {QStringLiteral("Everyone"), QStringLiteral("Labels")}) {
                project.addReport(name, QStringLiteral("Customers"));
                project.reports[name].bands = ReportDefinition::startingBands(QStringLiteral("Customers"), project.schema);
            }
        });
        // Saving clears the unsaved mark, so a test can tell its own edits from this setup.
        workspace().save();
        // ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_FALSE(workspace().lastError());
    }
    // The registry outlives the window, so an empty editor is put back for later tests. This body
    // runs before the base class takes the window down.
    ~ReportWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::report, {}); }
    ReportDesignerTab *open(const QString &name)
    {
        // Events are processed first and deferred deletes flushed after, because processEvents
        // alone leaves those deletes pending. Only then is the tab looked up, so one on its way
        // out is not returned. The result is null when the window holds no report tab.
        workspace().openTab(EditorTab::report(name));
        QCoreApplication::processEvents();
        flushDeferredDeletes();
        return window->findChild<ReportDesignerTab *>();
    }
    void close(const QString &name)
    {
        workspace().closeTab(EditorTab::report(name));
        QCoreApplication::processEvents();
        flushDeferredDeletes();
    }
    static void grab(QWidget *widget, const QString &name)
    {
        // Without the variable no picture is written, so the grabs cost nothing in an ordinary
        // run.
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Handling one event can post others, such as a layout request followed by a repaint, so
        // several rounds let the widget settle before it is drawn.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// This definition is what a session hands out while the project has no report of its name, so
// every default matters to whatever reads it.
TEST(ReportTabSession, ThePlaceholderIsAnEmptyA4ReportOfTheName)
{
    const ReportDefinition placeholder = ReportTabSession::placeholder(QStringLiteral("Invoices"));
    EXPECT_EQ(placeholder.name, QStringLiteral("Invoices"));
    EXPECT_EQ(placeholder.title, QStringLiteral("Invoices"));
    EXPECT_EQ(placeholder.table, QString());
    EXPECT_EQ(placeholder.paper, PaperSize::a4);
    EXPECT_EQ(placeholder.orientation, Orientation::portrait);
    EXPECT_EQ(placeholder.margins, PageMargins(48, 48, 48, 48));
    EXPECT_EQ(placeholder.pageLayout(), ReportPageLayout::makeContinuous());
    EXPECT_EQ(placeholder.groupPath, std::nullopt);
    EXPECT_TRUE(placeholder.sorts.isEmpty());
    EXPECT_EQ(placeholder.bands, ReportDefinition::emptyBands());
}

TEST(ReportTabSession, AFailedPreparationShowsWhyUntilOneSucceeds)
{
    Workbench bench;
    ReportTabSession session(*bench.workspace, QStringLiteral("Everyone"));
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::busy);
    session.prepare();
    ASSERT_TRUE(session.runtime());
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::designer);

    // The workspace lets go of its own session and editing runtime before the file is overwritten.
    bench.workspace->developmentDatabase().setSession(nullptr);
    bench.workspace->developmentDatabase().setEditingRuntime(nullptr);
    damageDevelopmentDatabase(bench.workspace->project());
    const qsizetype consoleLines = bench.workspace->console().size();
    // Kept to compare by identity: a failed attempt leaves the earlier runtime in place, yet the
    // problem takes precedence over it in what is shown.
    ApplicationRuntime *held = session.runtime();
    session.prepare();
    ASSERT_TRUE(session.problem());
    EXPECT_FALSE(session.problem()->isEmpty());
    EXPECT_EQ(session.runtime(), held);
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::problem);
    // Nothing is logged for it.
    EXPECT_EQ(bench.workspace->console().size(), consoleLines);

    // With the damaged file gone, the next attempt can start a new database, and its success
    // clears the problem.
    QFile::remove(bench.workspace->project().developmentDatabaseURL());
    session.prepare();
    EXPECT_EQ(session.problem(), std::nullopt);
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::designer);
}

TEST(ReportTabSession, TheBindingReadsThePlaceholderAndAWriteAddsTheReportAgain)
{
    Workbench bench;
    // Cleared by hand so that the check after setReport proves the write itself marks the project
    // as edited.
    bench.workspace->setHasUnsavedChanges(false);
    const qsizetype undoSteps = bench.workspace->undoStack().size();
    ReportTabSession session(*bench.workspace, QStringLiteral("Everyone"));
    session.prepare();
    // This is a copy; changing its title does nothing to the project until setReport is called.
    ReportDefinition changed = session.report();
    changed.title = QStringLiteral("All customers");
    session.setReport(changed);
    EXPECT_EQ(bench.workspace->reports().value(QStringLiteral("Everyone")).title, QStringLiteral("All customers"));
    EXPECT_TRUE(bench.workspace->hasUnsavedChanges());
    // Writes through the session mark the project as edited but add no undo step to the
    // workspace's stack.
    EXPECT_EQ(bench.workspace->undoStack().size(), undoSteps);

    bench.workspace->reportsDocument().removePart(QStringLiteral("Everyone"));
    // The session is still prepared, but without a report in the project it goes back to busy. The
    // write below brings the designer back with no second prepare().
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::busy);
    EXPECT_EQ(session.report(), ReportTabSession::placeholder(QStringLiteral("Everyone")));
    session.setReport(changed);
    EXPECT_EQ(session.shown(), ReportTabSession::Shown::designer);
}

TEST(ReportDesignerTabView, AReportTabShowsTheDesignerAndItsEditsLandInTheProject)
{
    ReportWindow shop;
    ReportDesignerTab *tab = shop.open(QStringLiteral("Everyone"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(tab->editorView());
    // The tab shows a page that wraps the editor view, so the comparison is with the view's
    // parent. The busy indicator is wrapped likewise, while the problem view is a page itself.
    EXPECT_EQ(tab->shownPage(), tab->editorView()->parentWidget());
    EXPECT_TRUE(tab->editorView()->isVisible());
    ReportWindow::grab(shop.window, QStringLiteral("report-tab"));

    ASSERT_FALSE(shop.workspace().hasUnsavedChanges());
    tab->designer()->setTitle(QStringLiteral("Our customers"));
    EXPECT_EQ(shop.workspace().reports().value(QStringLiteral("Everyone")).title, QStringLiteral("Our customers"));
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());
    // Changed back, the project stays edited.
    tab->designer()->setTitle(QStringLiteral("Everyone"));
    // The mark is not worked out by comparing with the saved state, so undoing an edit by hand
    // does not clear it.
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());
    tab->designer()->setTitle(QStringLiteral("Our customers"));
    shop.workspace().save();
    ASSERT_FALSE(shop.workspace().lastError());
    // The project is read again from its folder, which proves the title reached the disk and not
    // just memory.
    EXPECT_EQ(BrevastolProject::open(shop.folder).reports.value(QStringLiteral("Everyone")).title,
              QStringLiteral("Our customers"));

    // A change from elsewhere reaches the designer; a report taken away shows the busy state.
    ReportDefinition report = shop.workspace().reports().value(QStringLiteral("Everyone"));
    report.title = QStringLiteral("From elsewhere");
    shop.workspace().reportsDocument().setPart(QStringLiteral("Everyone"), report);
    EXPECT_EQ(tab->designer()->report().title, QStringLiteral("From elsewhere"));
    shop.workspace().reportsDocument().removePart(QStringLiteral("Everyone"));
    EXPECT_EQ(tab->shownPage(), tab->busyIndicator()->parentWidget());
    // Putting the report back is enough to return to the editor; the tab needs no reopening.
    shop.workspace().reportsDocument().setPart(QStringLiteral("Everyone"), report);
    EXPECT_EQ(tab->shownPage(), tab->editorView()->parentWidget());
}

TEST(ReportDesignerTabView, MovingToAnotherReportStartsAFreshDesignerOnAFreshRuntime)
{
    ReportWindow shop;
    ReportDesignerTab *tab = shop.open(QStringLiteral("Everyone"));
    ASSERT_TRUE(tab && tab->designer());
    // Moves the zoom away from 1.0, so finding 1.0 after the switch shows that no view state was
    // carried over.
    tab->designer()->zoomIn();
    const ApplicationRuntime *first = tab->session().runtime();
    ASSERT_TRUE(first);
    ReportDesignerTab *same = shop.open(QStringLiteral("Labels"));
    // The window reuses one tab widget for both reports; it is the designer inside that changes,
    // so it must be fetched again after a switch.
    ASSERT_EQ(same, tab);
    ASSERT_TRUE(tab->designer());
    EXPECT_EQ(tab->designer()->report().name, QStringLiteral("Labels"));
    EXPECT_EQ(tab->designer()->zoom(), 1.0);
    EXPECT_EQ(tab->designer()->selectedID(), std::nullopt);
    EXPECT_TRUE(tab->session().runtime());
}

TEST(ReportDesignerTabView, AnUnopenableDatabaseShowsWhyAndShowingTheTabAgainTriesAgain)
{
    ReportWindow shop;
    shop.workspace().developmentDatabase().setSession(nullptr);
    shop.workspace().developmentDatabase().setEditingRuntime(nullptr);
    damageDevelopmentDatabase(shop.workspace().project());
    ReportDesignerTab *tab = shop.open(QStringLiteral("Everyone"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->shownPage(), tab->problemView());
    EXPECT_EQ(tab->problemView()->title(), QStringLiteral("The report cannot be opened"));
    // A file that is no database says so; no key is blamed that it never had.
    EXPECT_EQ(tab->problemView()->description(), QStringLiteral("The database file is damaged and cannot be read."));
    ReportWindow::grab(shop.window, QStringLiteral("report-tab-problem"));
    {
        // The palette belongs to the whole application, so it is saved here and restored after the
        // picture. Closing and reopening builds the tab under the dark colours.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(LookColors::dark().palette());
        shop.close(QStringLiteral("Everyone"));
        ASSERT_TRUE(shop.open(QStringLiteral("Everyone")));
        ReportWindow::grab(shop.window, QStringLiteral("report-tab-problem-dark"));
        QApplication::setPalette(before);
    }

    QFile::remove(shop.workspace().project().developmentDatabaseURL());
    // Another tab has to come to the front first, because it is showing the report tab again that
    // triggers the new attempt.
    shop.workspace().openTab(EditorTab::applicationSettings());
    QCoreApplication::processEvents();
    flushDeferredDeletes();
    // The earlier pointer may have died when the tab was closed above, so it is replaced by the
    // one now in the window.
    tab = shop.open(QStringLiteral("Everyone"));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->editorView());
    EXPECT_EQ(tab->shownPage(), tab->editorView()->parentWidget());
}

TEST(ReportDesignerTabView, TheReportTabInTheDarkPalette)
{
    const QPalette before = QApplication::palette();
    // Set before the window exists so that it is built dark; the inner block destroys the window
    // before the old palette returns.
    QApplication::setPalette(LookColors::dark().palette());
    {
        ReportWindow shop;
        ReportDesignerTab *tab = shop.open(QStringLiteral("Everyone"));
        ASSERT_TRUE(tab && tab->editorView());
        ReportWindow::grab(shop.window, QStringLiteral("report-tab-dark"));
        // The ground beside the page follows the palette.
        const QImage shown = tab->grab().toImage();
        // Lightness runs from 0 for black to 255 for white. The sample sits 8 pixels from the left
        // edge at half height, clear of the page.
        EXPECT_LT(shown.pixelColor(8, shown.height() / 2).lightness(), 100);
    }
    QApplication::setPalette(before);
}

TEST(ReportDesignerTabView, OpeningAndClosingAReportTabLetsGoOfEveryFile)
{
    ReportWindow shop;
    // The first round opens what stays open for the window (the development database).
    shop.open(QStringLiteral("Everyone"));
    shop.close(QStringLiteral("Everyone"));
    // Taken after one full round, so files the window keeps open are part of the baseline and only
    // growth per round counts.
    const qsizetype first = openFiles();
    QElapsedTimer clock;
    clock.start();
    // Repeating makes even a single handle lost per round add up. The time limit of 240 seconds is
    // checked between rounds, so a slow machine does fewer rounds instead of failing.
    for (int round = 0; round < 200 && clock.elapsed() < 240'000; ++round) {
        ReportDesignerTab *tab = shop.open(QStringLiteral("Everyone"));
        ASSERT_TRUE(tab && tab->session().runtime()) << round;
        // The runtime holds a connection of its own, so the count can tell.
        if (round == 0)
            EXPECT_GT(openFiles(), first);
        shop.close(QStringLiteral("Everyone"));
    }
    EXPECT_FALSE(shop.window->findChild<ReportDesignerTab *>());
    EXPECT_EQ(openFiles(), first);
}

} // namespace
} // namespace brevastol::test
