// The assistant window driven by a model on this computer that answers from a script: from
// the new-project sheet through the description, the questions and the plan to the build
// and the new project's window; what Cancel, closing and settings that are not ready do;
// grabs of every stage, light and dark.
#include "AssistantWindowTestSupport.h"
#include "FakeDesktopHost.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "Project/BrevastolProject.h"
#include "Support/DesktopHost.h"
#include "assistant/AssistantContent.h"
#include "assistant/AssistantTranscript.h"
#include "assistant/AssistantViewKit.h"
#include "assistant/AssistantWindow.h"
#include "assistant/NewProjectSheet.h"
#include "assistant/ProjectAssistant.h"
#include "preferences/PreferencesWindow.h"
#include "shell/ProjectWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Stage = ProjectAssistant::Stage;
using Way = NewProjectNaming::Way;

// Round 1 carries the data model and the questions. The two fallbacks differ on purpose: "per
// invoice" is among its options, "cheque" is not, so one picker starts with a choice and the other
// without.
const char *workshopRound1 = R"json({
  "summary": "A workshop that repairs cars and bills its customers.",
  "tables": [
    {"name": "customers", "fields": [{"name": "name", "type": "text", "required": true},
                                     {"name": "phone", "type": "text"}]},
    {"name": "vehicles", "fields": [{"name": "plate", "type": "text", "unique": true},
                                    {"name": "model", "type": "text"}]},
    {"name": "jobs", "fields": [{"name": "number", "type": "text", "required": true},
                                {"name": "openedOn", "type": "date"},
                                {"name": "total", "type": "amount"}]}
  ],
  "relationships": [
    {"one": "customers", "many": "vehicles", "nameFromMany": "owner", "nameFromOne": "vehicles"},
    {"one": "vehicles", "many": "jobs", "nameFromMany": "vehicle", "nameFromOne": "jobs"}
  ],
  "questions": [
    {"id": "vat", "text": "Where does VAT belong?", "options": ["per line", "per invoice"], "fallback": "per invoice"},
    {"id": "pay", "text": "How do customers pay?", "options": ["cash", "card", "both"], "fallback": "cheque"}
  ]
})json";

// Builds on round 1: the windows and the report use its tables, and `vehicle.plate` reaches a
// job's vehicle through the name the relationship has on the jobs' side.
const char *workshopRound2 = R"json({
  "windows": [
    {"name": "CustomerList", "table": "customers", "shape": "list"},
    {"name": "CustomerSheet", "table": "customers", "shape": "sheet"},
    {"name": "JobList", "table": "jobs", "shape": "list"},
    {"name": "JobSheet", "table": "jobs", "shape": "sheet"}
  ],
  "reports": [
    {"name": "Jobs", "table": "jobs", "title": "Jobs", "columns": ["number", "openedOn", "total"],
     "groupBy": "vehicle.plate"}
  ]
})json";

// The second path names a window that round 2 does not plan. The summary is later searched for the
// JobList path and for the "Left out of the plan" heading.
const char *workshopRound3 = R"json({
  "scripts": [
    {"path": "forms/JobList/form.onOpen.js", "source": "form.list.show(database.jobs.orderBy(\"openedOn\"));"},
    {"path": "forms/Garage/form.onOpen.js", "source": "log(1);"}
  ]
})json";

// Plain ASCII, because one test types it key by key into the editor; the others set it directly.
const QString description = QStringLiteral(
    "A car workshop: customers with their vehicles, jobs with their hours, and the invoice for each job.");

// Says only that the thinking has ended, which a failure does too. Callers therefore compare the
// stage afterwards and print its text. It belongs after the click that starts a round; before that
// there is nothing to wait for.
bool settles(ProjectAssistant &assistant)
{
    return waitUntil([&] { return !assistant.stage().isThinking(); });
}

// Searches all levels below the widget and includes hidden labels, so a text found here exists but
// need not be visible.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Drives the sheet's described way with the name given; the assistant window it opens.
AssistantWindow *describeIt(AssistantShell &fixture, const QString &name)
{
    ShellProgram &shell = fixture.shell;
    shell.program->launch();
    shell.program->welcomeWindow()->newProjectButton()->click();
    NewProjectSheet *sheet = shell.program->welcomeWindow()->newProjectSheet();
    // Without a sheet there is nothing to drive; callers assert on the null window.
    if (!sheet)
        return nullptr;
    // The rows follow the order of `allWays()`, so the row is found by the way it stands for
    // rather than by a fixed number.
    QTest::mouseClick(sheet->wayRows().at(NewProjectNaming::allWays().indexOf(Way::described)), Qt::LeftButton);
    // Selected first so that the typing replaces a name already in the field instead of adding to
    // it.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), name);
    sheet->mainButton()->click();
    // Lets work that the click posted run before the window is asked for.
    QCoreApplication::processEvents();
    return shell.program->assistantWindow();
}

// The whole path in one go, for either palette. Each stage is reached from the one before, so the
// steps cannot be reordered, and a failed ASSERT ends the run there.
void runThrough(bool dark)
{
    // Made before the program, so its windows are created in this palette, and destroyed after it.
    Appearance appearance(dark);
    AssistantShell fixture;
    ShellProgram &shell = fixture.shell;
    // One answer for each round, queued in the order in which the run will ask.
    fixture.model.enqueue(modelAnswer(QString::fromUtf8(workshopRound1)));
    fixture.model.enqueue(modelAnswer(QString::fromUtf8(workshopRound2)));
    fixture.model.enqueue(modelAnswer(QString::fromUtf8(workshopRound3)));

    AssistantWindow *window = describeIt(fixture, QStringLiteral("Corner Garage"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Describe your business"));
    EXPECT_EQ(window->size(), AssistantWindow::defaultSize);
    EXPECT_EQ(window->minimumSize(), AssistantWindow::minimumContentSize);
    // The name typed into the sheet has travelled with the request to the controller.
    EXPECT_EQ(fixture.controller().assistantRequest().name, QStringLiteral("Corner Garage"));
    AssistantContent *content = window->content();
    ASSERT_TRUE(content);
    ProjectAssistant &assistant = content->assistant();

    // A new run: three dim dots, round 1's tooltip, Cancel and "Think about it…".
    EXPECT_EQ(content->ticks()->round(), 0);
    EXPECT_EQ(content->ticks()->toolTip(), QStringLiteral("Round 1 of 3"));
    // `AssistantShell` has filled in provider, address and model, so there is no problem to give
    // notice of.
    EXPECT_FALSE(content->notice()->isVisible());
    // Nothing has been asked yet, so there is no transcript to link to.
    EXPECT_FALSE(content->transcriptLink()->isVisible());
    EXPECT_FALSE(content->startAgainButton()->isVisible());
    EXPECT_TRUE(content->cancelButton()->isVisible());
    EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Think about it…"));
    EXPECT_TRUE(content->primaryButton()->isEnabled());
    EXPECT_TRUE(content->primaryButton()->isDefault());
    EXPECT_EQ(content->stageView()->objectName(), QStringLiteral("descriptionForm"));
    // Children are looked up by object name in the current stage view. It is asked for again after
    // every change of stage, since its name and contents change with the stage.
    auto *editor = content->stageView()->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEditor"));
    ASSERT_TRUE(editor);
    EXPECT_GE(editor->minimumHeight(), 190);
    auto *privacy = content->stageView()->findChild<AssistantViewKit::SymbolLabel *>(QStringLiteral("privacyLabel"));
    ASSERT_TRUE(privacy);
    // The label names the configured address in full, path included, so the reader sees where the
    // text goes.
    EXPECT_EQ(privacy->text(), QStringLiteral("Your description is sent to ") + fixture.model.address()
                                   + QStringLiteral("/v1."));
    auto *disclosure = content->stageView()->findChild<QPushButton *>(QStringLiteral("exampleDisclosure"));
    auto *example = content->stageView()->findChild<QLabel *>(QStringLiteral("exampleText"));
    ASSERT_TRUE(disclosure && example);
    EXPECT_FALSE(example->isVisible());
    disclosure->click();
    EXPECT_TRUE(example->isVisible());
    // Closed and opened again to show that the button toggles; it ends open, so the picture below
    // includes the example.
    disclosure->click();
    EXPECT_FALSE(example->isVisible());
    disclosure->click();
    EXPECT_TRUE(example->text().startsWith(QStringLiteral("Eine Werkstatt: Kunden mit ihren Fahrzeugen")));
    QTest::keyClicks(editor, description);
    // The text reaches the assistant while it is typed, before the main button is pressed.
    EXPECT_EQ(assistant.description(), description);
    grabLook(window, QStringLiteral("assistant-describing"), dark);

    // Round 1, then its questions.
    content->primaryButton()->click();
    // Checked straight after the click, before the event loop runs again: the stage changes at
    // once and does not wait for the model.
    EXPECT_EQ(assistant.stage(), Stage::thinking(ProjectAssistant::readingLine()));
    EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Working…"));
    // A second click cannot start another round meanwhile, while Cancel stays available.
    EXPECT_FALSE(content->primaryButton()->isEnabled());
    EXPECT_FALSE(content->primaryButton()->isDefault());
    EXPECT_TRUE(content->cancelButton()->isEnabled());
    EXPECT_EQ(content->ticks()->round(), 1);
    EXPECT_EQ(content->stageView()->objectName(), QStringLiteral("progressView"));
    // No plan yet: nothing but the line.
    EXPECT_FALSE(content->stageView()->findChild<QWidget *>(QStringLiteral("countsRow")));
    ASSERT_TRUE(settles(assistant));
    // Round 1 brought questions, so the run stops here for answers instead of going on to round 2.
    ASSERT_EQ(assistant.stage(), Stage::answering()) << assistant.stage().text.toStdString();
    EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Work these in"));
    EXPECT_TRUE(content->primaryButton()->isDefault());
    EXPECT_EQ(content->ticks()->toolTip(), QStringLiteral("Round 1 of 3"));
    ASSERT_TRUE(content->transcriptLink()->isVisible());
    // The seconds depend on the machine, so only the beginning is fixed; the full text is then
    // compared with the transcript's own summary.
    EXPECT_TRUE(content->transcriptLink()->text().startsWith(QStringLiteral("1 round · ")))
        << content->transcriptLink()->text().toStdString();
    EXPECT_EQ(content->transcriptLink()->text(), assistant.transcript()->summary());
    QWidget *form = content->stageView();
    EXPECT_EQ(form->objectName(), QStringLiteral("questionForm"));
    EXPECT_TRUE(labelTexts(form).contains(QStringLiteral("A workshop that repairs cars and bills its customers.")));
    // One table's fields in the form `fieldLine` gives them, which shows that the data model
    // stands beside the questions.
    EXPECT_TRUE(labelTexts(form).contains(QStringLiteral("plate · text   model · text")));
    EXPECT_TRUE(labelTexts(form).contains(QStringLiteral("A FEW THINGS IT CANNOT GUESS")));
    const QList<SoftSegments *> pickers = form->findChildren<SoftSegments *>();
    // Must hold before the pickers are used by index below.
    ASSERT_EQ(pickers.size(), 2);
    EXPECT_EQ(pickers.at(0)->values(), (QStringList{"per line", "per invoice"}));
    // The fallback is chosen until the developer picks; one that is no option chooses none.
    EXPECT_EQ(pickers.at(0)->value(), QStringLiteral("per invoice"));
    EXPECT_FALSE(pickers.at(1)->values().contains(pickers.at(1)->value()));
    // A fallback on display is not an answer: the map stays empty until somebody picks.
    EXPECT_TRUE(assistant.answers().isEmpty());
    grabLook(window, QStringLiteral("assistant-questions"), dark);
    // Segment 1 is the second option, "card"; the click goes to the middle of its rectangle.
    QTest::mouseClick(pickers.at(1), Qt::LeftButton, {}, pickers.at(1)->segmentRect(1).center().toPoint());
    // Only the question that was touched is recorded. The one about VAT stays out although its
    // picker shows a value.
    EXPECT_EQ(assistant.answers(), (QMap<QString, QString>{{QStringLiteral("pay"), QStringLiteral("card")}}));
    EXPECT_EQ(pickers.at(1)->value(), QStringLiteral("card"));
    auto *notes = form->findChild<QLineEdit *>(QStringLiteral("extraNotes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->placeholderText(), QStringLiteral("Optional — one more sentence"));
    QTest::keyClicks(notes, QStringLiteral("Invoices go out in German."));
    EXPECT_EQ(assistant.extraNotes(), QStringLiteral("Invoices go out in German."));

    // Rounds 2 and 3: the data model of round 1 stays in sight meanwhile.
    QTest::keyClick(notes, Qt::Key_Return);
    // Return in the notes field works like the default button, here "Work these in", and round 2
    // starts at once.
    EXPECT_EQ(assistant.stage(), Stage::thinking(ProjectAssistant::layingOutLine()));
    EXPECT_EQ(content->ticks()->round(), 2);
    EXPECT_EQ(content->ticks()->toolTip(), QStringLiteral("Round 2 of 3"));
    // Unlike during round 1 there is now a plan to show, so the counts and the tables appear below
    // the progress line.
    EXPECT_TRUE(content->stageView()->findChild<QWidget *>(QStringLiteral("countsRow")));
    EXPECT_TRUE(content->stageView()->findChild<QWidget *>(QStringLiteral("tablesPreview")));
    grabLook(window, QStringLiteral("assistant-thinking"), dark);
    // One wait covers both rounds: the run goes from the second to the third without leaving the
    // thinking stage.
    ASSERT_TRUE(settles(assistant));
    ASSERT_EQ(assistant.stage(), Stage::ready()) << assistant.stage().text.toStdString();
    const QList<ReceivedRequest> requests = fixture.model.requests();
    // Exactly one request per round; a repeated or additional one would show here.
    ASSERT_EQ(requests.size(), 3);
    // Index 1 is the second entry of the request's messages, the one that carries the answers.
    const QString secondPrompt = requests.at(1)
                                     .json()
                                     .value(QStringLiteral("messages"))
                                     .toArray()
                                     .at(1)
                                     .toObject()
                                     .value(QStringLiteral("content"))
                                     .toString();
    // The prompt gives every question an answer: the untouched one its fallback, "per invoice",
    // the other the pick, "card".
    EXPECT_TRUE(secondPrompt.contains(QStringLiteral("• Where does VAT belong? → per invoice\n• How do customers pay? → card")))
        << secondPrompt.toStdString();
    EXPECT_TRUE(secondPrompt.contains(QStringLiteral("Invoices go out in German.")));

    // The plan, all of it.
    QWidget *summary = content->stageView();
    EXPECT_EQ(summary->objectName(), QStringLiteral("planSummary"));
    const QStringList texts = labelTexts(summary);
    // The figures follow from the scripted rounds: 3 tables, 2 relationships, 4 windows, 1 report.
    // Each text must be the whole of some label, wherever that label stands.
    for (const char *expected :
         {"WINDOWS", "• CustomerList — list of customers", "• JobSheet — sheet of jobs", "REPORTS",
          "• Jobs — number, openedOn, total, grouped by vehicle.plate", "SCRIPTS", "• forms/JobList/form.onOpen.js",
          "Left out of the plan", "3", "2", "4", "1", "tables", "relationships", "scripts"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n" << texts.join('|').toStdString();
    EXPECT_TRUE(summary->findChild<QWidget *>(QStringLiteral("complaintsBox")));
    EXPECT_TRUE(summary->findChild<QLabel *>(QStringLiteral("closingNote")));
    EXPECT_TRUE(content->startAgainButton()->isVisible());
    EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Choose Location…"));
    EXPECT_EQ(content->ticks()->round(), 3);
    EXPECT_TRUE(content->transcriptLink()->text().startsWith(QStringLiteral("3 rounds · ")));
    grabLook(window, QStringLiteral("assistant-ready"), dark);

    // The transcript link shows the file in the file manager.
    auto desktop = std::make_shared<FakeDesktopHost>();
    // Stands in for the desktop during this one click, so that no real file manager opens, and is
    // taken out again right after it.
    installDesktopHost(desktop);
    content->transcriptLink()->click();
    installDesktopHost(nullptr);
    // Comparing the whole list also shows that the file was revealed once and nothing else was.
    EXPECT_EQ(desktop->revealed, QStringList{assistant.transcript()->fileURL()});

    // A place that already holds the project: the alert says so, and the plan stays.
    const QString taken = shell.folder.filePath(QStringLiteral("taken"));
    // An empty folder of that name is enough to count as an existing project.
    QDir().mkpath(taken + QStringLiteral("/Corner Garage.brevastol"));
    // The folder panel's answer is queued before the click, because the panel opens and returns
    // within it.
    shell.folderAnswers.append(taken);
    content->primaryButton()->click();
    ASSERT_EQ(shell.folderRequests.size(), 1);
    EXPECT_EQ(shell.folderRequests.at(0),
              (FolderPanelRequest{QStringLiteral("Where should “Corner Garage.brevastol” be created?"),
                                  QStringLiteral("Create Here")}));
    // Must hold before the first request is read by index.
    ASSERT_EQ(shell.dialogs->requests.size(), 1);
    EXPECT_EQ(shell.dialogs->requests.at(0).message, QStringLiteral("That did not work"));
    EXPECT_EQ(shell.dialogs->requests.at(0).informativeText,
              QStringLiteral("“Corner Garage.brevastol” already exists at this location."));
    // The refusal costs nothing: the plan is still ready and the same button can be used again for
    // another place.
    EXPECT_EQ(assistant.stage(), Stage::ready());
    EXPECT_FALSE(content->problem());

    // A cancelled panel changes nothing.
    content->primaryButton()->click();
    // No answer was queued this time, which the panel reports as cancelled. It was asked a second
    // time, but no further alert followed.
    EXPECT_EQ(shell.folderRequests.size(), 2);
    EXPECT_EQ(shell.dialogs->requests.size(), 1);

    // Another place: the project is built and opens in its own window.
    const QString place = shell.folder.filePath(QStringLiteral("place"));
    // Only the surrounding folder is made; the project's own folder is left for the build to
    // create.
    QDir().mkpath(place);
    shell.folderAnswers.append(place);
    content->primaryButton()->click();
    const QString folder = QDir(place).filePath(QStringLiteral("Corner Garage.brevastol"));
    // A failed build tells its reason in an alert, so the alerts are printed when no window is
    // found.
    ASSERT_TRUE(shell.program->projectWindow(folder)) << shell.alertMessages().join('|').toStdString();
    // Read back from disk, so the checks below see what was written rather than what the program
    // holds in memory.
    const BrevastolProject project = BrevastolProject::open(folder);
    EXPECT_EQ(project.settings.name, QStringLiteral("Corner Garage"));
    // Derived from the name: the space in "Corner Garage" is dropped and "com.example." goes in
    // front.
    EXPECT_EQ(project.settings.bundleIdentifier, QStringLiteral("com.example.CornerGarage"));
    EXPECT_EQ(project.schema.tables.size(), 3);
    EXPECT_TRUE(project.forms.contains(QStringLiteral("JobList")));
    // A successful build uses up the run, and the controller lets go of both the assistant and its
    // result.
    EXPECT_FALSE(fixture.controller().assistant());
    EXPECT_FALSE(fixture.controller().assistantResult());
    // Passes whether the welcome window has been destroyed or merely hidden.
    EXPECT_FALSE(shell.program->welcomeWindow() && shell.program->welcomeWindow()->isVisible());
    // The window stays, empty.
    flushDeferredDeletes();
    EXPECT_TRUE(window->isVisible());
    // Looked at only after the deferred deletes have run, when the old content is really gone.
    EXPECT_FALSE(window->content());
    EXPECT_TRUE(window->emptyState()->isVisible());
    EXPECT_EQ(window->emptyState()->title(), QStringLiteral("Nothing to describe"));
    EXPECT_EQ(window->emptyState()->description(), QStringLiteral("Start again from File ▸ New Project."));
    grabLook(window, QStringLiteral("assistant-empty"), dark);
}

} // namespace

TEST(AssistantWindow, FromADescriptionThroughTheQuestionsToTheBuiltProject)
{
    runThrough(false);
}

TEST(AssistantWindow, FromADescriptionToTheBuiltProjectInTheDark)
{
    runThrough(true);
}

TEST(AssistantWindow, AModelThatAsksNothingGoesStraightToThePlanAndStartAgainKeepsTheDescription)
{
    AssistantShell fixture;
    // The same data model with its questions removed, so any difference in the course of the run
    // comes from their absence.
    QJsonObject round1 = assistantJson(workshopRound1);
    round1.remove(QStringLiteral("questions"));
    fixture.model.enqueue(modelAnswer(QString::fromUtf8(QJsonDocument(round1).toJson())));
    // The later rounds answer with empty lists, which is valid: a plan may consist of tables
    // alone.
    fixture.model.enqueue(modelAnswer(QStringLiteral("{\"windows\": [], \"reports\": []}")));
    fixture.model.enqueue(modelAnswer(QStringLiteral("{\"scripts\": []}")));
    AssistantWindow *window = describeIt(fixture, QStringLiteral("Garage"));
    ASSERT_TRUE(window && window->content());
    AssistantContent *content = window->content();
    ProjectAssistant &assistant = content->assistant();
    assistant.setDescription(description);
    content->primaryButton()->click();
    // A single wait suffices, because without questions all three rounds follow one another.
    ASSERT_TRUE(settles(assistant));
    ASSERT_EQ(assistant.stage(), Stage::ready()) << assistant.stage().text.toStdString();
    // No windows, reports or scripts: no list sections.
    EXPECT_TRUE(content->stageView()->findChildren<QWidget *>(QStringLiteral("listSection")).isEmpty());
    // Nothing was planned beyond the tables and nothing was rejected, so there are no complaints
    // either.
    EXPECT_FALSE(content->stageView()->findChild<QWidget *>(QStringLiteral("complaintsBox")));

    // Starting again drops the plan and the transcript link but keeps the description, so the user
    // can reword it instead of typing it anew.
    content->startAgainButton()->click();
    EXPECT_EQ(assistant.stage(), Stage::describing());
    EXPECT_EQ(content->stageView()->objectName(), QStringLiteral("descriptionForm"));
    auto *editor = content->stageView()->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), description);
    EXPECT_FALSE(content->transcriptLink()->isVisible());
    EXPECT_FALSE(content->startAgainButton()->isVisible());
    EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Think about it…"));
}

TEST(AssistantWindow, SettingsThatAreNotReadyShowTheNoticeAndTheReason)
{
    // Each pass makes a program of its own, so the address given at the end of the first does not
    // carry over to the second.
    for (const bool dark : {false, true}) {
        Appearance appearance(dark);
        AssistantShell fixture;
        AISettings &settings = fixture.controller().ai();
        // Takes back the address that `AssistantShell` had set; provider and model stay, so the
        // missing address is what is reported.
        settings.setEndpoint(QString());
        // Kept as a copy for the comparisons below: the notice, the failed stage and the text
        // under the description must all give this same sentence.
        const std::optional<QString> problem = settings.readinessProblem();
        ASSERT_EQ(problem, QStringLiteral("No address for the server."));
        AssistantWindow *window = describeIt(fixture, QStringLiteral("Garage"));
        ASSERT_TRUE(window && window->content());
        AssistantContent *content = window->content();
        EXPECT_TRUE(content->notice()->isVisible());
        EXPECT_EQ(content->noticeText()->text(), *problem);
        content->assistant().setDescription(description);
        content->primaryButton()->click();
        // No waiting here: the settings are checked on the click, and the run fails before it has
        // begun.
        EXPECT_EQ(content->assistant().stage(), Stage::failed(*problem));
        // The reason twice: in the notice and under the description.
        EXPECT_TRUE(content->failureText()->isVisible());
        EXPECT_EQ(content->failureText()->text(), *problem);
        EXPECT_EQ(content->stageView()->objectName(), QStringLiteral("descriptionForm"));
        EXPECT_EQ(content->primaryButton()->text(), QStringLiteral("Think about it…"));
        // Nothing was sent to the model.
        EXPECT_TRUE(fixture.model.requests().isEmpty());
        grabLook(window, QStringLiteral("assistant-failed"), dark);

        // Settings… opens the preferences; an address given there takes the notice away.
        content->settingsLink()->click();
        EXPECT_TRUE(fixture.shell.program->preferencesWindow() && fixture.shell.program->preferencesWindow()->isVisible());
        // The notice follows the settings while the window is open; no reopening or new attempt is
        // needed.
        settings.setEndpoint(fixture.model.address() + QStringLiteral("/v1"));
        EXPECT_FALSE(content->notice()->isVisible());
        // Closed before the program of this pass is taken down.
        fixture.shell.program->preferencesWindow()->close();
    }
}

TEST(AssistantWindow, CancelDropsTheRunAndClosingKeepsIt)
{
    AssistantShell fixture;
    AssistantWindow *window = describeIt(fixture, QStringLiteral("Garage"));
    ASSERT_TRUE(window && window->content());
    // The test shares ownership, so the run stays alive for the comparisons whatever the window
    // and the controller do.
    const std::shared_ptr<ProjectAssistant> run = fixture.controller().assistant();
    ASSERT_TRUE(run);
    run->setDescription(description);

    // The close button only closes: the run and what was typed stay.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The controller holds the run, not the window, which is why closing does not end it.
    EXPECT_EQ(fixture.controller().assistant(), run);
    fixture.shell.program->openAssistant();
    // The same window comes back instead of a second one beside it.
    EXPECT_EQ(fixture.shell.program->assistantWindow(), window);
    ASSERT_TRUE(window->content());
    // Addresses are compared because an equal-looking new run would have lost what was typed.
    EXPECT_EQ(&window->content()->assistant(), run.get());

    // Escape is Cancel: the run goes, and so does the window.
    QTest::keyClick(window, Qt::Key_Escape);
    // The controller drops the run at once, whereas the window's content goes only with the
    // deferred deletes flushed below.
    EXPECT_FALSE(fixture.controller().assistant());
    EXPECT_FALSE(window->isVisible());
    flushDeferredDeletes();
    EXPECT_FALSE(window->content());

    // Opened without a run, it has nothing to describe and no footer.
    fixture.shell.program->openAssistant();
    EXPECT_TRUE(window->emptyState()->isVisible());
    // The footer is gone as a whole, so there is no button left to act on a run that does not
    // exist.
    EXPECT_TRUE(window->findChildren<QPushButton *>().isEmpty());
    // A dropped run has left no open project behind.
    EXPECT_TRUE(fixture.controller().workspaces().isEmpty());
}

TEST(AssistantWindow, AProjectBuiltWhileTheWelcomeWindowIsClosedStillOpens)
{
    AssistantShell fixture;
    ShellProgram &shell = fixture.shell;
    AssistantWindow *window = describeIt(fixture, QStringLiteral("Garage"));
    ASSERT_TRUE(window);
    // The developer went on elsewhere: another project's window, and no welcome window.
    const QString shop = shell.shop();
    // Opening a project from the welcome window closes that window; it is destroyed later, hence
    // the flush.
    shell.program->welcomeWindow()->openProjectWindow(shop);
    flushDeferredDeletes();
    // The condition this test is about: without it the welcome window could still be the one to
    // open the result.
    ASSERT_FALSE(shell.program->welcomeWindow());
    const QString built = shell.folder.filePath(QStringLiteral("Garage.brevastol"));
    // Made directly on disk, so that only the handover of a finished project is tested and no
    // model is needed.
    BrevastolProject::create(built, QStringLiteral("Garage"), QStringLiteral("com.example.Garage"));
    // Setting the result is the whole signal: the window must open from this alone.
    fixture.controller().setAssistantResult(built);
    EXPECT_TRUE(shell.program->projectWindow(built));
    // Cleared once it has been acted on, so the same result is not opened a second time.
    EXPECT_FALSE(fixture.controller().assistantResult());
}
