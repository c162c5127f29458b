// The "To do" tab on the offscreen platform, over a real project folder and a canned model
// service on this computer. With BREVASTOL_GRAB_DIR set, the tab is also saved as a picture
// for a person to look at.
#include "AssistantTestSupport.h"
#include "CannedHttpServer.h"
#include "ProjectReviewTestSupport.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Menus/ApplicationMenu.h"
#include "assistant/ProjectReviewView.h"
#include "assistant/ReviewTabRows.h"
#include "preferences/AISettings.h"
#include "workspace/ProjectWorkspace.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Weight = ProjectReview::Weight;

const QString startScript = QStringLiteral("log(\"starting\");\n"
                                           "const all = database.nothere.all();\n"
                                           "pause(1);\n");

void grab(QWidget &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    // Events still waiting, such as layout and repaint requests, are handled first, so the picture
    // shows the state the test has just checked.
    QCoreApplication::processEvents();
    // Saving a pixmap does not create directories, so the folder has to be there first.
    QDir().mkpath(folder);
    view.grab().save(QDir(folder).filePath(name));
}

// A project folder with three faults (a forgotten pause, a table that does not exist, a
// menu item opening a window that does not exist) and one placeholder (no copyright).
struct ReviewBench {
    // Members are destroyed in reverse order, so the workspace and the settings go before the
    // server and the folder they were set up with. Keep the folders and the server declared first.
    AssistantFolders folders;
    CannedHttpServer server;
    std::unique_ptr<AISettings> settings;
    std::unique_ptr<ProjectWorkspace> workspace;

    explicit ReviewBench(bool withFaults = true)
    {
        // Google Test gives this only while a test is running, so a bench has to be made inside a
        // test body. The test's name ends the settings' name, which keeps the tests in this suite
        // from sharing one set of settings.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        settings = std::make_unique<AISettings>(QStringLiteral("org.brevastol.tests.reviewtab.")
                                                + QString::fromUtf8(info->name()));
        settings->setProvider(AISettings::Provider::custom);
        // The endpoint and the model are set after the reload, so the canned server's address and
        // the test's model are the last values written, whatever the reload brings in.
        settings->reloadForProvider();
        settings->setEndpoint(server.address() + QStringLiteral("/v1"));
        settings->setModel(QStringLiteral("qwen3"));

        const QString path = folders.folder.filePath(QStringLiteral("Shop.brevastol"));
        BrevastolProject project = BrevastolProject::create(path, QStringLiteral("Shop"), QStringLiteral("org.brevastol.shop"));
        const BrevastolProject finished = finishedProject();
        project.settings.copyright = withFaults ? QString() : finished.settings.copyright;
        project.schema = finished.schema;
        project.forms.clear();
        project.formScripts.clear();
        project.applicationScripts.clear();
        project.translations = ProjectTranslations();
        project.menuBar = MenuBar();
        if (withFaults) {
            project.applicationScripts.insert(QStringLiteral("app.onStart.js"), startScript);
            ApplicationMenu menu;
            menu.title = QStringLiteral("Window");
            // The forms were cleared above, so there is no window called Archive for this item to
            // open.
            menu.items = {menuItem(QStringLiteral("Archive"), MenuItemKind::openForm(QStringLiteral("Archive")))};
            project.menuBar.menus = {menu};
        }
        // The workspace is opened from the path and not from this object, so the project has to be
        // on disk before the next line.
        project.save();
        workspace = ProjectWorkspace::open(path);
    }

    // Queues one successful reply in the shape choices[0].message.content, with the text as the
    // assistant's words. Call it before the view asks, or the server has nothing prepared for that
    // request.
    void answer(const QString &text)
    {
        server.enqueue(CannedAnswer::json(
            {{QStringLiteral("choices"),
              QJsonArray{QJsonObject{{QStringLiteral("message"),
                                      QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                  {QStringLiteral("content"), text}}}}}}}));
    }
};

// Finds a row by the exact wording of its finding, so a changed sentence in the review shows up as
// an invalid index. Callers check isValid() before they use the result. If two findings share the
// wording, the first row is returned.
QModelIndex rowOf(const ProjectReviewView &view, const QString &what)
{
    for (int row = 0; row < view.rows()->rowCount(); ++row) {
        const QModelIndex index = view.rows()->index(row);
        // Heading rows give a null finding, so the pointer is tested before its text is compared.
        if (const ProjectReview::Finding *finding = view.rows()->finding(index); finding && finding->what == what)
            return index;
    }
    return {};
}

} // namespace

TEST(ProjectReviewView, LooksWhenShownAndAScriptRowOpensTheScriptAtItsLine)
{
    ReviewBench bench;
    ProjectReviewView view(*bench.workspace, *bench.settings);
    // Building the view does not start a review: until it is shown the summary keeps its waiting
    // text and the button stays off, since there are no findings to ask about.
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("Looking…"));
    EXPECT_FALSE(view.adviceButton()->isEnabled());
    EXPECT_FALSE(view.hasLooked());

    view.resize(980, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.hasLooked());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("3 faults · 1 still to replace"));
    EXPECT_TRUE(view.adviceButton()->isEnabled());
    EXPECT_EQ(view.adviceButton()->text(), QStringLiteral("Ask the assistant"));
    // Two headings and four findings.
    EXPECT_EQ(view.rows()->rowCount(), 6);

    const QModelIndex pause =
        rowOf(view, QStringLiteral("A forgotten pause() — the build refuses a project that has one."));
    ASSERT_TRUE(pause.isValid());
    // An empty rectangle would mean the row is not laid out or not in sight, and the click below
    // would land somewhere else.
    const QRect rect = view.list()->visualRect(pause);
    ASSERT_FALSE(rect.isEmpty());
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::script(QStringLiteral("app.onStart.js")));
    // The jump is stored under "app/" and the script's name, while the tab is identified by the
    // name alone. The value 3 is the line of pause(1); in the start script.
    EXPECT_EQ(bench.workspace->jumpLocations().value(QStringLiteral("app/app.onStart.js")), 3);

    // A finding with only a tab opens the tab.
    const QModelIndex menu = rowOf(view, QStringLiteral("This menu item opens “Archive”, and there is no such window."));
    ASSERT_TRUE(menu.isValid());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->visualRect(menu).center());
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::menu());
}

TEST(ProjectReviewView, AdviceShowsInACardAndAFailureInAnAlert)
{
    ReviewBench bench;
    ProjectReviewView view(*bench.workspace, *bench.settings);
    view.resize(980, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString answer = QStringLiteral(
        "Do the forgotten pause() first — the build refuses the project until it is gone, so nothing else matters "
        "before it. The table that does not exist and the menu item that opens nothing are one job: the Archive window "
        "was planned and never made. The missing copyright looks harmless but is the first thing a customer sees in "
        "the About window.");
    // The reply is queued before the click, so it is ready when the request reaches the server.
    bench.answer(answer);

    QTest::mouseClick(view.adviceButton(), Qt::LeftButton);
    // No events have been processed since the click returned, so the reply cannot have been
    // handled yet and the waiting state can be checked without a race.
    EXPECT_TRUE(view.isThinking());
    EXPECT_EQ(view.adviceButton()->text(), QStringLiteral("Thinking…"));
    EXPECT_FALSE(view.adviceButton()->isEnabled());
    // The list stays usable meanwhile.
    view.runReview();
    ASSERT_TRUE(waitUntil([&] { return !view.isThinking(); }));
    EXPECT_EQ(view.advice(), answer);
    EXPECT_TRUE(view.adviceCard()->isVisible());
    EXPECT_EQ(view.adviceText()->text(), answer);
    EXPECT_TRUE(view.adviceText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(view.adviceButton()->isEnabled());
    // Index 1 is the second message of the request, the one that carries the findings.
    const QString prompt = bench.server.requests().at(0).json().value(QStringLiteral("messages")).toArray().at(1)
                               .toObject().value(QStringLiteral("content")).toString();
    // runReview() ran between the click and this comparison. The project did not change, so the
    // findings, and the prompt made from them, are still those that were sent.
    EXPECT_EQ(prompt, ProjectReview::advicePrompt(view.findings(), QStringLiteral("Shop")));
    grab(view, QStringLiteral("review-tab-advice.png"));
    {
        // The same in the dark, with a finding whose advice wraps.
        ProjectReviewView dark(*bench.workspace, *bench.settings);
        dark.setPalette(LookColors::dark().palette());
        dark.resize(760, 620);
        dark.show();
        // "lots" is no number, so this variable adds the one unfinished finding in the later
        // summary. The change goes to the shared workspace, so it reaches the outer view as well
        // as the dark one.
        bench.workspace->setApplicationVariables({variable(QStringLiteral("total"), VariableKind::number,
                                                           QStringLiteral("lots"))});
        QCoreApplication::processEvents();
        // Reviewing explicitly puts the new variable among this view's findings before advice is
        // asked for, without relying on when its window is shown.
        dark.runReview();
        bench.answer(answer);
        dark.askForAdvice();
        ASSERT_TRUE(waitUntil([&] { return dark.advice().has_value(); }));
        // Made light and turned dark afterwards, as when the desktop changes: every text follows.
        EXPECT_TRUE(LookColors::isDarkPalette(dark.list()->palette()));
        EXPECT_TRUE(LookColors::isDarkPalette(dark.adviceText()->palette()));
        EXPECT_EQ(dark.summaryLabel()->palette().color(QPalette::WindowText),
                  LookColors::from(dark.palette()).secondaryLabel);
        grab(dark, QStringLiteral("review-tab-dark.png"));
    }

    // The variable's change ran the review again; the card stays until dismissed.
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("3 faults · 1 still to replace · 1 not finished yet"));
    EXPECT_TRUE(view.adviceCard()->isVisible());
    // Dismissing removes the card only; the findings and their summary stay. It also means that
    // the empty advice checked after the failure below cannot be confused with the card seen here.
    view.dismissAdvice();
    EXPECT_FALSE(view.adviceCard()->isVisible());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("3 faults · 1 still to replace · 1 not finished yet"));

    bench.server.enqueue(CannedAnswer::raw(500, "overloaded", "text/plain"));
    QTest::mouseClick(view.adviceButton(), Qt::LeftButton);
    // The wait is on the end of thinking and not on advice, because after a server error no advice
    // arrives and a wait for it would run out.
    ASSERT_TRUE(waitUntil([&] { return !view.isThinking(); }));
    EXPECT_FALSE(view.advice());
    // These two are assertions because the lines below dereference the problem and the alert.
    ASSERT_TRUE(view.problem());
    ASSERT_TRUE(view.alert());
    EXPECT_EQ(view.alert()->text(), QStringLiteral("That did not work"));
    EXPECT_EQ(view.alert()->informativeText(), *view.problem());
    // Closing the alert is what clears the problem; until then it stays readable in the view.
    view.alert()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(view.problem());
}

TEST(ProjectReviewView, NothingLeftAndTheUnsavedFlagRunsItAgain)
{
    ReviewBench bench(false);
    ProjectReviewView view(*bench.workspace, *bench.settings);
    view.resize(980, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_EQ(view.emptyState()->title(), QStringLiteral("Nothing left to do"));
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("Nothing left that this can see."));
    EXPECT_FALSE(view.adviceButton()->isEnabled());
    grab(view, QStringLiteral("review-tab-empty.png"));

    // The first change after a save flips the flag, and the review runs again.
    bench.workspace->setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("// TODO greet\n")}});
    // The rerun hangs on this flag going from false to true, so the test stops here if the change
    // did not set it.
    ASSERT_TRUE(bench.workspace->hasUnsavedChanges());
    // The rerun is checked only after pending events have been handled, so it may be delivered
    // through the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 not finished yet"));
    EXPECT_FALSE(view.showsEmptyState());
    // Further changes while the flag stays do not.
    bench.workspace->setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("pause(1);\n")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 not finished yet"));
    QTest::mouseClick(view.checkAgainButton(), Qt::LeftButton);
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("1 faults"));
}

TEST(ProjectReviewView, RowsGroupFindingsByWeightAndKeepRepeats)
{
    ReviewTabRows rows;
    // Both copies are equal in each field, so a model that removed duplicates or looked findings
    // up by value would fail the row count.
    const ProjectReview::Finding twice{Weight::fault, QStringLiteral("Application · Variables"),
                                       QStringLiteral("“a” is declared twice."), std::nullopt, std::nullopt,
                                       EditorTab::variables()};
    const ProjectReview::Finding later{Weight::unfinished, QStringLiteral("x"), QStringLiteral("Later."),
                                       std::nullopt, std::nullopt, std::nullopt};
    rows.setFindings({twice, twice, later});
    // Heading, two equal faults, heading, one unfinished finding: five rows. No finding here is a
    // placeholder, and that weight gets no heading of its own.
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_TRUE(rows.index(0).data(ReviewTabRows::isHeadingRole).toBool());
    EXPECT_EQ(rows.index(0).data().toString(), QStringLiteral("Faults"));
    EXPECT_EQ(rows.index(0).data(ReviewTabRows::countRole).toInt(), 2);
    EXPECT_EQ(*rows.finding(rows.index(1)), twice);
    EXPECT_EQ(*rows.finding(rows.index(2)), twice);
    EXPECT_EQ(rows.index(3).data().toString(), QStringLiteral("Not finished yet"));
    EXPECT_EQ(*rows.finding(rows.index(4)), later);
    // The null for a heading is what rowOf() relies on to pass over such rows.
    EXPECT_EQ(rows.finding(rows.index(3)), nullptr);
}
