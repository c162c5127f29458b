/*
 * Drives ProjectAssistant through its three prompt rounds against a local server that hands out
 * canned chat answers in the order they were queued. AssistantService holds the folders, the
 * server and the settings; a test queues its answers, starts the assistant and lets settles() wait
 * until it stops thinking. The outcome is then read from several sides: the assistant's stage and
 * plan, the requests the server received, and the transcript in memory and on disk. The first test
 * also builds a project from the finished plan and opens it, while the one on round 3 checks
 * prompt texts without a run.
 */
#include "AssistantTestSupport.h"
#include "CannedHttpServer.h"
#include "assistant/AssistantTranscript.h"
#include "assistant/PlanBuilder.h"
#include "assistant/ProjectAssistant.h"

#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "preferences/AISettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Stage = ProjectAssistant::Stage;

// Wraps the content in the smallest chat-completions reply the tests need, so that the text sits
// at choices[0].message.content. The content stays a string even when it holds JSON, which means
// the assistant has to parse twice: the reply, then the plan inside it.
CannedAnswer chatAnswer(const QString &content)
{
    return CannedAnswer::json({{QStringLiteral("choices"),
                                QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                        QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                    {QStringLiteral("content"), content}}}}}}});
}

// The greeting and the code fence around the object are part of the test, because the plan has to
// be found inside other text. The field orders.id must come back as a complaint, and the empty
// question list lets the run go on to round 2 without stopping.
const char *shopRound1 = R"json(Sure! Here is the model:
```json
{
  "summary": "A small shop that knows its customers, products and orders.",
  "tables": [
    {"name": "customers", "fields": [{"name": "name", "type": "text", "required": true},
                                     {"name": "email", "type": "text", "unique": true}]},
    {"name": "products", "fields": [{"name": "title", "type": "text", "required": true},
                                    {"name": "price", "type": "amount"}]},
    {"name": "orders", "fields": [{"name": "number", "type": "text", "required": true},
                                  {"name": "orderedOn", "type": "date"},
                                  {"name": "total", "type": "amount"},
                                  {"name": "id", "type": "uuid"}]}
  ],
  "relationships": [
    {"one": "customers", "many": "orders", "nameFromMany": "customer", "nameFromOne": "orders"}
  ],
  "questions": []
}
```)json";

// Three tables with a list and a sheet each give the six windows counted later. The first report
// groups by customer.name, where "customer" is the nameFromMany of the round 1 relationship and
// not a table name. The second leaves out title, groupBy, totals and landscape, and still has to
// be accepted.
const char *shopRound2 = R"json({
  "windows": [
    {"name": "CustomerList", "table": "customers", "shape": "list"},
    {"name": "CustomerSheet", "table": "customers", "shape": "sheet"},
    {"name": "ProductList", "table": "products", "shape": "list"},
    {"name": "ProductSheet", "table": "products", "shape": "sheet"},
    {"name": "OrderList", "table": "orders", "shape": "list"},
    {"name": "OrderSheet", "table": "orders", "shape": "sheet"}
  ],
  "reports": [
    {"name": "Orders by customer", "table": "orders", "title": "Orders by customer",
     "columns": ["orderedOn", "number", "total"], "groupBy": "customer.name", "sortBy": "orderedOn",
     "totals": ["total"], "landscape": false},
    {"name": "Price list", "table": "products", "columns": ["title", "price"], "sortBy": "title"}
  ]
})json";

// One script for each path through the checks: the first is kept, the second lacks its last
// closing parenthesis and is only caught when the project is built, and the third names a window
// that round 2 never planned and is left out in round 3.
const char *shopRound3 = R"json({
  "scripts": [
    {"path": "forms/CustomerList/form.onOpen.js",
     "source": "form.list.show(database.customers.orderBy(\"name\"));"},
    {"path": "forms/OrderList/form.onOpen.js", "source": "form.list.show(database.orders.orderBy(\"orderedOn\")"},
    {"path": "forms/Warehouse/form.onOpen.js", "source": "log(1);"}
  ]
})json";

// The developer's settings with a chat-completions service on this computer.
struct AssistantService {
    AssistantFolders folders;
    CannedHttpServer server;
    std::unique_ptr<AISettings> settings;

    AssistantService()
    {
        // The name of the running test becomes part of the settings name, so two tests do not
        // share stored values. It needs a running test, since current_test_info() returns null
        // outside of one.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        settings = std::make_unique<AISettings>(QStringLiteral("org.brevastol.tests.assistant.")
                                                + QString::fromUtf8(info->name()));
        settings->setProvider(AISettings::Provider::custom);
        settings->reloadForProvider();
        // Endpoint and model are set after the reload, so the values in force are the ones the
        // tests compare with. The assistant adds the rest of the path itself: "/v1" here arrives
        // at the server as "/v1/chat/completions".
        settings->setEndpoint(server.address() + QStringLiteral("/v1"));
        settings->setModel(QStringLiteral("qwen3"));
    }

    QStringList transcriptFiles() const { return QDir(folders.logs()).entryList(QDir::Files); }
};

// True as soon as the stage is anything but thinking, whether ready, answering, failed or
// describing. It must therefore follow a call that has already set a thinking stage, or it returns
// at once, and the caller still has to check which stage was reached.
bool settles(ProjectAssistant &assistant)
{
    return waitUntil([&] { return !assistant.stage().isThinking(); });
}

// Message 0 is the system instruction and message 1 the prompt of the round. A missing key or
// index yields an empty string through Qt's undefined JSON values, so a malformed request shows up
// as a failed comparison and not as a crash.
QString sentContent(const ReceivedRequest &request, int message)
{
    return request.json()
        .value(QStringLiteral("messages"))
        .toArray()
        .at(message)
        .toObject()
        .value(QStringLiteral("content"))
        .toString();
}

} // namespace

// Follows a run without questions from the description to a project on disk. The three answers
// contain one flaw for round 1 and two for round 3, and the test pins down at which step each of
// them is reported.
TEST(ProjectAssistant, AShopRunsThreeRoundsAndBuildsAProjectThatOpens)
{
    AssistantService service;
    service.server.enqueue(chatAnswer(QString::fromUtf8(shopRound1)));
    service.server.enqueue(chatAnswer(QString::fromUtf8(shopRound2)));
    service.server.enqueue(chatAnswer(QString::fromUtf8(shopRound3)));

    ProjectAssistant assistant(*service.settings);
    QList<Stage> stages;
    // Connected before start(), because the first thinking stage is set inside that call and would
    // otherwise be missing from the list.
    QObject::connect(&assistant, &ProjectAssistant::stageChanged, [&] { stages.append(assistant.stage()); });
    assistant.setDescription(QStringLiteral("\n  A small shop: customers order products, and I print what they owe.  \n"));
    assistant.start();
    // start() sets the stage and creates the transcript before it returns, so both can be checked
    // before any answer has been handled.
    EXPECT_EQ(assistant.stage(), Stage::thinking(ProjectAssistant::readingLine()));
    ASSERT_TRUE(assistant.transcript());
    ASSERT_TRUE(settles(assistant));
    ASSERT_EQ(assistant.stage(), Stage::ready()) << assistant.stage().text.toStdString();
    EXPECT_EQ(stages, (QList<Stage>{Stage::thinking(ProjectAssistant::readingLine()),
                                    Stage::thinking(ProjectAssistant::layingOutLine()),
                                    Stage::thinking(ProjectAssistant::writingLine()), Stage::ready()}));

    // Every request: the fixed instruction, the round's prompt and the temperature.
    const QList<ReceivedRequest> requests = service.server.requests();
    ASSERT_EQ(requests.size(), 3);
    const QList<AssistantTranscript::Exchange> &exchanges = assistant.transcript()->exchanges();
    ASSERT_EQ(exchanges.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject body = requests.at(i).json();
        EXPECT_EQ(requests.at(i).path, QByteArray("/v1/chat/completions"));
        EXPECT_EQ(body.value(QStringLiteral("temperature")).toDouble(), 0.2);
        EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("qwen3"));
        EXPECT_EQ(sentContent(requests.at(i), 0), ProjectAssistant::systemInstruction());
        EXPECT_EQ(sentContent(requests.at(i), 1), exchanges.at(i).prompt);
        EXPECT_EQ(exchanges.at(i).round, i + 1);
        EXPECT_EQ(exchanges.at(i).title, ProjectAssistant::title(i + 1));
    }
    // The blank lines and spaces around the description are trimmed before it goes into the
    // prompt.
    EXPECT_TRUE(exchanges.at(0).prompt.startsWith(QStringLiteral(
        "The application should do this:\n\nA small shop: customers order products, and I print what they owe.\n\n"
        "This is round 1 of 3.")));
    // The list of allowed types includes uuid, so the complaint about orders.id further down is
    // not about its type.
    EXPECT_TRUE(exchanges.at(0).prompt.contains(QStringLiteral(
        "allowed:\ntext, integer, decimal, amount, date, time, timestamp, boolean, image, file, uuid.\nMoney is")));
    // The settled model is written out from the plan and not copied from the answer, which is why
    // orders no longer lists id. There were no questions or notes, so their places stay empty and
    // only the line breaks around them remain, five in a row before the heading.
    EXPECT_TRUE(exchanges.at(1).prompt.startsWith(QStringLiteral(
        "Round 2 of 3. The data model is settled:\n\n"
        "  customers: name (text), email (text)\n  products: title (text), price (amount)\n"
        "  orders: number (text), orderedOn (date), total (amount)\n\n"
        "  customers 1—n orders (as customer / orders)\n\n\n\n\n**Now the windows and the reports.**")))
        << exchanges.at(1).prompt.left(400).toStdString();
    // Round 3 sees the objects of the forms that will really exist.
    EXPECT_TRUE(exchanges.at(2).prompt.contains(QStringLiteral("\n  CustomerList — "))) << exchanges.at(2).prompt.toStdString();
    EXPECT_TRUE(exchanges.at(2).prompt.contains(QStringLiteral("list (list: ")));
    EXPECT_FALSE(exchanges.at(2).prompt.contains(QStringLiteral("(no forms were built)")));

    // The outcome counts the plan as it stands after the round, not what the round added: tables
    // and relationships reappear in rounds 2 and 3. Only the round 1 line ends with a number of
    // questions.
    EXPECT_EQ(exchanges.at(0).outcome,
              QStringLiteral("3 tables · 1 relationships · 0 windows · 0 reports · 0 scripts · 0 questions"));
    EXPECT_EQ(exchanges.at(0).complaints,
              QStringList{QStringLiteral("orders.id is maintained by the database itself — left out.")});
    EXPECT_EQ(exchanges.at(1).outcome, QStringLiteral("3 tables · 1 relationships · 6 windows · 2 reports · 0 scripts"));
    // Three scripts were sent and two are counted. The one for Warehouse is gone, but the one that
    // does not parse is still in the plan, because this round does not check syntax.
    EXPECT_EQ(exchanges.at(2).outcome, QStringLiteral("3 tables · 1 relationships · 6 windows · 2 reports · 2 scripts"));
    EXPECT_EQ(exchanges.at(2).complaints,
              QStringList{QStringLiteral("A script was written for “Warehouse”, which is not one of the windows — left out.")});
    EXPECT_EQ(exchanges.at(2).answer, QString::fromUtf8(shopRound3));
    // The assistant collects the complaints in round order; round 2 contributed none.
    EXPECT_EQ(assistant.complaints(), exchanges.at(0).complaints + exchanges.at(2).complaints);

    // The transcript file holds every exchange.
    ASSERT_EQ(service.transcriptFiles(), QStringList{assistant.transcript()->stamp() + QStringLiteral(".md")});
    QFile file(assistant.transcript()->fileURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), assistant.transcript()->markdown());
    EXPECT_TRUE(assistant.transcript()->summary().startsWith(QStringLiteral("3 rounds · ")));
    EXPECT_TRUE(assistant.transcript()->summary().endsWith(QStringLiteral(" s · transcript saved")));

    // The plan becomes a project folder that opens with all of it.
    const PlanBuilder::Built built = PlanBuilder::build(*assistant.plan(), QStringLiteral("Corner Shop"),
                                                        QStringLiteral("com.example.cornershop"),
                                                        service.folders.folder.path());
    assistant.addComplaints(built.complaints);
    // The script with the missing parenthesis is found here, when the builder parses what it is
    // about to write. It costs one complaint and does not stop the build.
    ASSERT_EQ(built.complaints.size(), 1);
    EXPECT_TRUE(built.complaints.at(0).startsWith(QStringLiteral("“forms/OrderList/form.onOpen.js” does not parse: ")));
    const BrevastolProject project = BrevastolProject::open(built.url);
    EXPECT_TRUE(project.unreadableFiles.isEmpty());
    EXPECT_EQ(project.schema.tables.size(), 3);
    EXPECT_EQ(project.schema.relationships.size(), 1);
    // Six planned windows and a seventh form, Start, which no answer mentioned and which the
    // builder adds on its own.
    EXPECT_EQ(project.forms.keys(), (QStringList{"CustomerList", "CustomerSheet", "OrderList", "OrderSheet",
                                                 "ProductList", "ProductSheet", "Start"}));
    EXPECT_EQ(project.forms.value(QStringLiteral("Start")).objects.size(), 5);
    EXPECT_EQ(project.reports.keys(), (QStringList{"Orders by customer", "Price list"}));
    EXPECT_EQ(project.formScripts.value(QStringLiteral("forms/CustomerList/form.onOpen.js")),
              QStringLiteral("form.list.show(database.customers.orderBy(\"name\"));"));
    // Only says that the broken source was not stored as it came. The check holds both when the
    // entry is absent, since value() then gives an empty string, and when something else stands in
    // its place.
    EXPECT_NE(project.formScripts.value(QStringLiteral("forms/OrderList/form.onOpen.js")),
              QStringLiteral("form.list.show(database.orders.orderBy(\"orderedOn\")"));
}

// Covers the pause after round 1, the way answers and fallbacks enter the round 2 prompt, and what
// is left of a run when the service returns an error.
TEST(ProjectAssistant, QuestionsWaitForTheDeveloperAndAFailedRoundStopsTheRun)
{
    AssistantService service;
    // The field has no type and is taken as text, as the round 2 prompt shows. The first question
    // has a fallback, the second has none, and the third offers a single option and is dropped, so
    // two of the three remain.
    service.server.enqueue(chatAnswer(QStringLiteral(R"json({
        "tables": [{"name": "kunden", "fields": [{"name": "name"}]}],
        "questions": [
            {"id": "vat", "text": "Where does VAT belong?", "options": ["per line", "per invoice"], "fallback": "per invoice"},
            {"id": "pay", "text": "How do they pay?", "options": ["cash", "card", "both"]},
            {"id": "bad", "text": "Only one?", "options": ["yes"]}
        ]})json")));
    service.server.enqueue(CannedAnswer::json({{QStringLiteral("error"),
                                                QJsonObject{{QStringLiteral("message"), QStringLiteral("overloaded")}}}},
                                              500));
    ProjectAssistant assistant(*service.settings);
    assistant.setDescription(QStringLiteral("Invoices for a small bakery."));
    assistant.start();
    ASSERT_TRUE(settles(assistant));
    // Questions end the thinking without ending the run: the assistant stays in this stage until
    // goOn() is called.
    ASSERT_EQ(assistant.stage(), Stage::answering());
    ASSERT_EQ(assistant.questions().size(), 2);
    EXPECT_EQ(assistant.transcript()->exchanges().at(0).outcome,
              QStringLiteral("1 tables · 0 relationships · 0 windows · 0 reports · 0 scripts · 2 questions"));
    // A copy taken before round 2, to be compared after the failure.
    const Plan roundOne = *assistant.plan();

    assistant.setAnswer(QStringLiteral("pay"), QStringLiteral("card"));
    // Two spaces are not an empty note: the prompt gets its "And this was added" block with the
    // spaces unchanged. The VAT question was left unanswered on purpose, so its fallback "per
    // invoice" appears beside the chosen "card".
    assistant.setExtraNotes(QStringLiteral("  "));
    EXPECT_TRUE(assistant.windowsAndReportsPrompt().startsWith(QStringLiteral(
        "Round 2 of 3. The data model is settled:\n\n  kunden: name (text)\n\n\n\n"
        "The answers to your questions:\n• Where does VAT belong? → per invoice\n• How do they pay? → card\n\n"
        "And this was added:\n  \n\n\n**Now the windows")))
        << assistant.windowsAndReportsPrompt().toStdString();

    assistant.goOn();
    EXPECT_EQ(assistant.stage(), Stage::thinking(ProjectAssistant::layingOutLine()));
    ASSERT_TRUE(settles(assistant));
    ASSERT_EQ(assistant.stage().kind, Stage::Kind::failed);
    EXPECT_FALSE(assistant.stage().text.isEmpty());
    // Round 3 never ran, and the plan of round 1 stays.
    EXPECT_EQ(service.server.requests().size(), 2);
    EXPECT_EQ(*assistant.plan(), roundOne);
    const QList<AssistantTranscript::Exchange> &exchanges = assistant.transcript()->exchanges();
    ASSERT_EQ(exchanges.size(), 2);
    // A failed request is recorded as an exchange too. The failure text takes the place of the
    // answer behind a fixed prefix, so the transcript file also tells how the run ended.
    EXPECT_EQ(exchanges.at(1).answer, QStringLiteral("(the request failed) ") + assistant.stage().text);
    EXPECT_EQ(exchanges.at(1).outcome, QStringLiteral("failed"));
    EXPECT_TRUE(exchanges.at(1).complaints.isEmpty());
    QFile file(assistant.transcript()->fileURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), assistant.transcript()->markdown());

    // Reset keeps what the developer wrote and drops the rest; the file stays.
    assistant.reset();
    EXPECT_EQ(assistant.stage(), Stage::describing());
    EXPECT_EQ(assistant.plan(), std::nullopt);
    EXPECT_TRUE(assistant.questions().isEmpty());
    EXPECT_TRUE(assistant.answers().isEmpty());
    EXPECT_FALSE(assistant.transcript());
    EXPECT_EQ(assistant.description(), QStringLiteral("Invoices for a small bakery."));
    EXPECT_EQ(assistant.extraNotes(), QStringLiteral("  "));
    EXPECT_EQ(service.transcriptFiles().size(), 1);
}

// A reply of plain prose ends the run in round 1, without a plan. The exchange is still recorded
// with the full answer, so the developer can read what the model said instead.
TEST(ProjectAssistant, AnAnswerWithoutAnObjectIsNotAPlan)
{
    AssistantService service;
    service.server.enqueue(chatAnswer(QStringLiteral("I would rather talk about it first.")));
    ProjectAssistant assistant(*service.settings);
    assistant.setDescription(QStringLiteral("A list of the books I lent to friends."));
    assistant.start();
    ASSERT_TRUE(settles(assistant));
    EXPECT_EQ(assistant.stage(), Stage::failed(ProjectAssistant::notAPlanSentence()));
    EXPECT_EQ(assistant.plan(), std::nullopt);
    ASSERT_EQ(assistant.transcript()->exchanges().size(), 1);
    EXPECT_EQ(assistant.transcript()->exchanges().at(0).outcome, QStringLiteral("not JSON — nothing could be read"));
    EXPECT_EQ(assistant.transcript()->exchanges().at(0).answer, QStringLiteral("I would rather talk about it first."));
}

// Checks the two refusals that start() makes before it creates a transcript or sends a request.
// The stage is compared straight after the call, without waiting, because both are decided inside
// it.
TEST(ProjectAssistant, AReadinessProblemOrAShortDescriptionSendsNothing)
{
    AssistantService service;
    ProjectAssistant assistant(*service.settings);
    // Twelve characters as the reader sees them, the accent written as a mark of its own.
    assistant.setDescription(QStringLiteral(" \n Cafe\u0301 tables! \n"));
    assistant.start();
    // After trimming, the text has 13 UTF-16 units, but the e and its combining accent are one
    // visible character, which makes 12. Counting with QString::size() would let this description
    // through.
    EXPECT_EQ(assistant.stage(), Stage::failed(ProjectAssistant::tooShortSentence()));
    EXPECT_FALSE(assistant.transcript());

    AISettings anthropic(QStringLiteral("org.brevastol.tests.assistant.nokey"));
    anthropic.setProvider(AISettings::Provider::anthropic);
    anthropic.reloadForProvider();
    // Makes sure that these settings really are not ready; without a problem to report, the
    // dereference below would have no value to read.
    ASSERT_TRUE(anthropic.readinessProblem().has_value());
    ProjectAssistant unready(anthropic);
    unready.setDescription(QStringLiteral("A long enough description of a shop."));
    unready.start();
    EXPECT_EQ(unready.stage(), Stage::failed(*anthropic.readinessProblem()));
    EXPECT_FALSE(unready.transcript());
    EXPECT_TRUE(service.server.requests().isEmpty());
    EXPECT_TRUE(service.transcriptFiles().isEmpty());
}

// Checks that a late answer changes nothing, first after the assistant was reset and then after it
// was destroyed.
TEST(ProjectAssistant, AnAnswerToARunThatWasStartedOverIsDropped)
{
    AssistantService service;
    // A complete, valid plan, so that an answer wrongly accepted would show in the stage or the
    // plan. Broken JSON could not prove as much.
    CannedAnswer late = chatAnswer(QStringLiteral("{\"tables\": [{\"name\": \"t\", \"fields\": [{\"name\": \"n\"}]}]}"));
    // Three pieces with pauses of 100 ms stretch the answer over roughly 300 ms. That leaves time
    // to reset between request and answer, and stays well below the 1500 ms waited afterwards.
    late.kind = CannedAnswer::Kind::trickle;
    late.pauseMilliseconds = 100;
    late.pieces = 3;
    service.server.enqueue(late);
    ProjectAssistant assistant(*service.settings);
    // Thirteen characters are enough.
    assistant.setDescription(QStringLiteral(" \n Cafe\u0301 tables!! \n"));
    assistant.start();
    ASSERT_EQ(assistant.stage(), Stage::thinking(ProjectAssistant::readingLine()));
    // The reset has to come after the request has reached the server, otherwise there would be no
    // answer under way to drop.
    ASSERT_TRUE(waitUntil([&] { return service.server.requests().size() == 1; }));
    assistant.reset();
    // Long enough for the answer to have come and gone.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(assistant.stage(), Stage::describing());
    EXPECT_EQ(assistant.plan(), std::nullopt);
    // Starting a run does not leave a file by itself; this one was given up before an exchange
    // could be recorded.
    EXPECT_TRUE(service.transcriptFiles().isEmpty());

    // An assistant that is gone when its answer comes is not looked for.
    service.server.enqueue(late);
    auto closed = std::make_unique<ProjectAssistant>(*service.settings);
    closed->setDescription(QStringLiteral("A list of the books I lent to friends."));
    closed->start();
    ASSERT_TRUE(waitUntil([&] { return service.server.requests().size() == 2; }));
    // This is the reset of the unique_ptr, which destroys the assistant while its request is open,
    // and not ProjectAssistant::reset() as used above.
    closed.reset();
    waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(service.transcriptFiles().isEmpty());
}

TEST(ProjectAssistant, RoundThreeListsTheFormsAndTheCatalogue)
{
    // A missing plan and a plan without windows give the same placeholder, so the prompt never has
    // an empty gap where the forms belong.
    EXPECT_EQ(ProjectAssistant::formsListing(std::nullopt), QStringLiteral("(no forms were built)"));
    Plan plan = shopPlan();
    plan.windows.clear();
    EXPECT_EQ(ProjectAssistant::formsListing(plan), QStringLiteral("(no forms were built)"));
    plan.windows = {{QStringLiteral("CustomerList"), QStringLiteral("customers"), PlannedWindow::Shape::list}};
    const QString listing = ProjectAssistant::formsListing(plan);
    EXPECT_TRUE(listing.startsWith(QStringLiteral("  CustomerList — "))) << listing.toStdString();
    // One window makes one line without a line break at its end; the prompt supplies the blank
    // lines around the listing itself.
    EXPECT_FALSE(listing.contains(QLatin1Char('\n')));
    EXPECT_TRUE(listing.contains(QStringLiteral("searchField (textField: onGettingFocus/"))) << listing.toStdString();

    const QString kinds = ProjectAssistant::eventsByKindOfObject();
    EXPECT_TRUE(kinds.startsWith(QStringLiteral("  textField: onGettingFocus, "))) << kinds.toStdString();
    EXPECT_FALSE(kinds.contains(QStringLiteral("  separator:")));
    const QString api = ProjectAssistant::apiReference();
    EXPECT_TRUE(api.contains(QStringLiteral("\napplication:\n  application.quit — "))) << api.left(400).toStdString();

    AISettings settings(QStringLiteral("org.brevastol.tests.assistant.prompt"));
    // A new assistant can write this prompt without a plan or a run, and the forms section then
    // holds the placeholder. The temporary is gone after this line, but the text is kept as a
    // string of its own.
    const QString prompt = ProjectAssistant(settings).scriptsPrompt();
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Round 3 of 3, the last one. The windows are built.")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("thrown away:\n\n(no forms were built)\n\nA form-level script is")));
    // Ties the prompt to the two helpers tested above: the reference comes first, then the events
    // by kind, each inserted unchanged.
    EXPECT_TRUE(prompt.contains(QStringLiteral("nothing outside this exists:\n") + api
                                + QStringLiteral("\n\nEvents by kind of object:\n") + kinds + QStringLiteral("\n\n")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("a wrong one costs an afternoon.")));
}

// Expects a computer on which the on-device model is unavailable, and checks that its failure ends
// in the same failed stage as that of a network service.
TEST(ProjectAssistant, TheOnDeviceModelAnswersWithItsOwnFailureHere)
{
    AssistantService service;
    service.settings->setProvider(AISettings::Provider::apple);
    service.settings->reloadForProvider();
    ProjectAssistant assistant(*service.settings);
    assistant.setDescription(QStringLiteral("A list of the books I lent to friends."));
    // Calls run() directly and so goes around start(), which would create a transcript. The
    // thinking stage has to be set by hand first, because settles() would otherwise see the
    // describing stage and could return before the failure arrives.
    assistant.setStage(Stage::thinking(ProjectAssistant::readingLine()));
    assistant.run(1);
    ASSERT_TRUE(settles(assistant));
    EXPECT_EQ(assistant.stage(), Stage::failed(QStringLiteral("The on-device model is not available on this computer.")));
    // The endpoint of the canned server was set for the custom provider; after the switch nothing
    // may reach it.
    EXPECT_TRUE(service.server.requests().isEmpty());
    // Without a run's transcript there is nothing to record the failure in.
    EXPECT_FALSE(assistant.transcript());
    EXPECT_TRUE(service.transcriptFiles().isEmpty());
}
