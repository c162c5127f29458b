/*
 * Runs the workspace's translation features against a local HTTP server with canned answers and
 * fake windows, dialogs and main loop. A fill collects the texts that still need German, sends
 * them in chunks of six, stores what comes back as machine entries and reports on the console.
 * Answers must be queued on the server before the fill starts, because the fill has finished by
 * the time the call returns. Other tests cover the counts reported after saving, cancelling, a
 * postponed fill that waits for a language pack, the marking reports and the language settings.
 */
#include "CannedHttpServer.h"
#include "WorkspaceWorkbench.h"

#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslationFill.h"
#include "workspace/TranslationPackSession.h"
#include "workspace/TranslationsDocument.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using namespace std::chrono_literals;

namespace {

using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;
using Engine = ProjectWorkspace::TranslationEngine;

// Picks the console texts of one kind in console order, so that tests can compare whole lists and
// notice an extra line.
QStringList translationLines(const ProjectWorkspace &workspace, ConsoleMessage::Kind kind)
{
    QStringList lines;
    for (const ConsoleMessage &message : workspace.console()) {
        if (message.kind == kind)
            lines.append(message.text);
    }
    return lines;
}

// Builds a chat completion reply. The translations are a JSON array that is itself serialised into
// the content string, so the receiver has to parse twice: first the reply, then its content.
QJsonObject chatAnswer(const QStringList &strings)
{
    const QString content = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson());
    return {{QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("message"),
                                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                 {QStringLiteral("content"), content}}}}}}};
}

// Presses the dialog's Cancel the first time the panel shows.
class CancellingPanel : public FakeProgressPanel {
public:
    // The base class takes the state first, then Cancel is pressed from inside the paint. That way
    // it reaches the fill while it is still at work.
    void paint(const ProgressPanelState &state) override
    {
        FakeProgressPanel::paint(state);
        pressCancel();
    }
};

// A language pack request whose answer the test gives.
class PackSession : public TranslationPackSession {
public:
    // Nothing is answered here. The callback is kept, so a test can look at the workspace while
    // the request is still open and then choose the outcome: an error for a refusal, std::nullopt
    // for success.
    void prepareTranslation(std::function<void(std::optional<BrevastolError>)> done) override
    {
        pending = std::move(done);
    }
    // Empty until prepareTranslation has been called; calling it before that would throw
    // std::bad_function_call.
    std::function<void(std::optional<BrevastolError>)> pending;
};

// Gives each test a workspace whose base language is English and saved, with an empty console, and
// a server for the model's answers.
class ProjectWorkspaceTranslations : public ::testing::Test {
public:
    void SetUp() override
    {
        // The limit is set on the class and not on one transport, so it outlives the test.
        // TearDown has to put the longer one back.
        IntelligenceTransport::setTransferTimeLimit(10s);
        // The shop is written in German; these fills go from English into German.
        workspace().changeBaseLanguage(Language::english);
        // Changing the base language marks the project edited. Saving here lets the tests start
        // without unsaved changes, and the console is cleared afterwards so that lines from the
        // save do not mix with theirs.
        workspace().save();
        ASSERT_FALSE(workspace().lastError());
        workspace().setConsole({});
    }
    void TearDown() override { IntelligenceTransport::setTransferTimeLimit(120s); }

    ProjectWorkspace &workspace() { return *bench.workspace; }

    // Points an OpenAI-compatible provider at the canned server, so a fill goes through the real
    // HTTP path without leaving the machine.
    Engine model() const
    {
        return Engine::withProvider(IntelligenceProvider::openAICompatible(
            server.address() + QStringLiteral("/v1"), QStringLiteral("sk-test"), QStringLiteral("gpt-test")));
    }

    // Lists what a fill would still translate, judged by the project's current translations. The
    // tests use it before a fill to prepare answers and afterwards to see what is left.
    QList<TranslatableTexts::Text> fillable(Language language = Language::german)
    {
        return TranslationFill::fillable(workspace().collectTranslatableTexts(), workspace().project().translations,
                                         language, Language::english);
    }

    // One answer per chunk of six, each text answered by the transform.
    void answerAll(const std::function<QString(const TranslatableTexts::Text &)> &answer)
    {
        // The chunks must match those of the fill in size and order, since an answer with the
        // wrong number of strings is rejected. With 14 texts, for example, this queues three
        // answers of 6, 6 and 2 strings; mid() shortens the last one by itself.
        const QList<TranslatableTexts::Text> texts = fillable();
        for (qsizetype start = 0; start < texts.size(); start += 6) {
            QStringList strings;
            for (const TranslatableTexts::Text &text : texts.mid(start, 6))
                strings.append(answer(text));
            server.enqueue(CannedAnswer::json(chatAnswer(strings)));
        }
    }

    Workbench bench;
    CannedHttpServer server;
};

} // namespace

// Saving reports translations whose base text has changed since. Machine entries are out of date
// and can be redone, while manual ones wait for the user's ✓. The two kinds are counted apart and
// the wording follows which of them occur.
TEST_F(ProjectWorkspaceTranslations, AfterSavingOutOfDateAndWaitingTranslationsAreCounted)
{
    const QList<TranslatableTexts::Text> texts = workspace().collectTranslatableTexts();
    // The largest case needs three different texts: two out of date and one waiting.
    ASSERT_GE(texts.size(), 3);
    const struct {
        const char *what;
        int stale;
        int review;
        QStringList lines;
    } cases[] = {
        {"nothing out of date", 0, 0, {}},
        {"two out of date and one waiting", 2, 1,
         {QStringLiteral("2 machine translations are out of date, 1 of your own waits for your ✓ — a text they were "
                         "translated from has changed. Fill says how many it would redo and touches only those; yours "
                         "are never touched.")}},
        {"one waiting", 0, 1,
         {QStringLiteral("1 of your own waits for your ✓ — a text they were translated from has changed. Nothing is "
                         "redone without you: press the ✓ if your translation still fits.")}},
        {"one out of date", 1, 0,
         {QStringLiteral("1 machine translation is out of date — a text they were translated from has changed. Fill "
                         "says how many it would redo and touches only those; yours are never touched.")}},
    };
    for (const auto &c : cases) {
        ProjectTranslations translations;
        int next = 0;
        // The entry's base text "old" differs from the present one, which is what makes it out of
        // date. The index next runs on through both loops, so with 2 and 1 the machine entries
        // take texts 0 and 1 and the manual one takes text 2.
        for (int i = 0; i < c.stale; ++i, ++next)
            translations.set(Entry{QStringLiteral("old"), QStringLiteral("alt"), Provenance::automatic}, Language::german,
                             texts[next].key);
        for (int i = 0; i < c.review; ++i, ++next)
            translations.set(Entry{QStringLiteral("old"), QStringLiteral("meins"), Provenance::manual}, Language::german,
                             texts[next].key);
        // Every other text translated and current, so nothing else is open.
        if (c.stale + c.review > 0) {
            // Storing the present base text makes an entry current. In the case with no entries
            // this is skipped, and the open count is still expected to be 0.
            for (qsizetype i = next; i < texts.size(); ++i)
                translations.set(Entry{texts[i].baseText, QStringLiteral("x"), Provenance::manual}, Language::german,
                                 texts[i].key);
        }
        workspace().translationsDocument().set(translations);
        workspace().setConsole({});
        // The save produces the warning lines, so the console is emptied just before it.
        workspace().save();
        EXPECT_EQ(translationLines(workspace(), ConsoleMessage::Kind::warning), c.lines) << c.what;
        qint64 open = 0;
        QSet<QString> tables;
        // Texts of the application have no table and are collected under an empty name, which
        // becomes std::nullopt in the query below. The set makes sure that a table with many texts
        // is asked for once; otherwise its count would be added several times.
        for (const TranslatableTexts::Text &text : texts)
            tables.insert(text.module.isApplication() ? QString() : text.module.tableName);
        for (const QString &table : tables)
            open += workspace().openTranslationCount(table.isEmpty() ? std::nullopt : std::optional<QString>(table));
        // The counts per table must add up to the stale and waiting entries together, for example
        // 2 + 1 = 3.
        EXPECT_EQ(open, c.stale + c.review) << c.what;
    }
}

// Covers a successful fill from the request to the stored entry, then a second fill that finds
// nothing to do.
TEST_F(ProjectWorkspaceTranslations, AFillIntoGermanThroughAModelFillsTheMachineEntries)
{
    const QList<TranslatableTexts::Text> texts = fillable();
    ASSERT_GE(texts.size(), 2);
    // The prefix makes each answer differ from its base text. An unchanged text would be treated
    // as an echo and not as a translation.
    answerAll([](const TranslatableTexts::Text &text) { return QStringLiteral("DE ") + text.baseText; });
    const qint64 generation = workspace().translationsGeneration();
    workspace().fillTranslations({Language::german}, std::nullopt, true, model());
    EXPECT_TRUE(fillable().isEmpty());
    const std::optional<Entry> entry = workspace().project().translations.entry(Language::german, texts.first().key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->translation, QStringLiteral("DE ") + texts.first().baseText);
    EXPECT_EQ(entry->provenance, Provenance::automatic);
    // One fill raises the generation by one, however many entries it wrote.
    EXPECT_EQ(workspace().translationsGeneration(), generation + 1);
    EXPECT_TRUE(workspace().hasUnsavedChanges());
    const QStringList information = translationLines(workspace(), ConsoleMessage::Kind::information);
    EXPECT_TRUE(information.contains(QStringLiteral("Filled %1 translations — machine-made, shown gray; typing over one "
                                                    "makes it yours.")
                                         .arg(texts.size())));
    // The language gets a single sample line with an arrow, not one line for each text or chunk.
    EXPECT_TRUE(information.filter(QRegularExpression(QStringLiteral("^Deutsch: .+ → "))).size() == 1);
    EXPECT_TRUE(bench.fakes.dialogs->requests.isEmpty());
    // The panel may never appear if the fill is quick. With no build the second term adds 1 and
    // the check passes; once a panel was built, at least one teardown is required.
    EXPECT_GE(bench.fakes.progressPanel->tearDowns + (bench.fakes.progressPanel->builds == 0 ? 1 : 0), 1);

    // Filled already: nothing to do, but still counted as a change of the translations.
    workspace().setConsole({});
    workspace().fillTranslations({Language::german}, std::nullopt, true, model());
    EXPECT_EQ(translationLines(workspace(), ConsoleMessage::Kind::information),
              QStringList{QStringLiteral("Nothing to fill — every entry is translated or yours.")});
    EXPECT_EQ(workspace().translationsGeneration(), generation + 2);
}

// What a fill that translated nothing says: the alert with the first failure, and a warning
// line for each failure.
TEST_F(ProjectWorkspaceTranslations, AFillThatTranslatesNothingSaysWhyInAnAlert)
{
    // The cases hold functions instead of ready values because the answers must be queued, and the
    // engine made, only when their turn comes. Queued all at once, the answers of one case could
    // be used up by another.
    const struct {
        const char *what;
        std::function<void(ProjectWorkspaceTranslations &)> answer;
        std::function<Engine(ProjectWorkspaceTranslations &)> engine;
        QString failureStart;
    } cases[] = {
        {"a wrong count",
         [](ProjectWorkspaceTranslations &t) { t.server.enqueue(CannedAnswer::json(chatAnswer({QStringLiteral("Eins")}))); },
         [](ProjectWorkspaceTranslations &t) { return t.model(); }, QStringLiteral("Translating into Deutsch answered 1 texts")},
        {"every answer an echo",
         [](ProjectWorkspaceTranslations &t) { t.answerAll([](const TranslatableTexts::Text &text) { return text.baseText; }); },
         [](ProjectWorkspaceTranslations &t) { return t.model(); },
         QStringLiteral("Translating into Deutsch answered every one of the")},
        {"the on-device model", [](ProjectWorkspaceTranslations &) {},
         [](ProjectWorkspaceTranslations &) { return Engine::onDeviceModel(); }, QStringLiteral("The model service answered")},
        {"the system translation service", [](ProjectWorkspaceTranslations &) {},
         [](ProjectWorkspaceTranslations &) { return Engine::systemTranslation(); }, QString()},
    };
    for (const auto &c : cases) {
        // With fewer than five texts this case is left out, so its message is not expected for a
        // very small set.
        if (QString(c.what) == QStringLiteral("every answer an echo") && fillable().size() < 5)
            continue;
        // The workspace and the fakes are shared by the cases, so earlier alerts and console lines
        // have to go before the counts below mean anything.
        bench.fakes.dialogs->requests.clear();
        workspace().setConsole({});
        c.answer(*this);
        workspace().fillTranslations({Language::german}, std::nullopt, true, c.engine(*this));
        // Exactly one alert is expected even when several chunks fail, and it must exist before
        // first() may be called on the list.
        ASSERT_EQ(bench.fakes.dialogs->requests.size(), 1) << c.what;
        const AlertRequest &alert = bench.fakes.dialogs->requests.first();
        EXPECT_EQ(alert.message, QStringLiteral("Nothing was translated.")) << c.what;
        EXPECT_EQ(alert.style, AlertRequest::Style::warning) << c.what;
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")}) << c.what;
        EXPECT_TRUE(alert.informativeText.startsWith(c.failureStart)) << c.what << alert.informativeText.toStdString();
        const QStringList warnings = translationLines(workspace(), ConsoleMessage::Kind::warning);
        ASSERT_FALSE(warnings.isEmpty()) << c.what;
        // The alert repeats the first failure word for word, so the two texts must come from the
        // same message.
        EXPECT_EQ(warnings.first(), alert.informativeText) << c.what;
        // A failed fill stores nothing, which also leaves the next case with texts to translate.
        EXPECT_FALSE(fillable().isEmpty()) << c.what;
    }
}

// Cancel takes effect between chunks: the answer that has arrived is stored and no further request
// is sent.
TEST_F(ProjectWorkspaceTranslations, CancelKeepsWhatWasTranslated)
{
    auto panel = std::make_shared<CancellingPanel>();
    // The window system is taken as a copy, so the exchanged panel only takes effect once it is
    // handed back to the workspace.
    WindowSystem windows = bench.fakes.windowSystem();
    windows.progressPanel = panel;
    workspace().setWindowSystem(windows);
    const QList<TranslatableTexts::Text> texts = fillable();
    // Six texts fill one chunk, so there must be a seventh for a second chunk that Cancel can
    // prevent.
    ASSERT_GT(texts.size(), 6);
    // The first chunk takes long enough for the dialog to show when it is done.
    QStringList first;
    for (const TranslatableTexts::Text &text : texts.mid(0, 6))
        first.append(QStringLiteral("DE ") + text.baseText);
    CannedAnswer slow = CannedAnswer::json(chatAnswer(first));
    slow.kind = CannedAnswer::Kind::trickle;
    slow.pieces = 2;
    slow.pauseMilliseconds = 250;
    // Only the first chunk has an answer. The request count below shows that the second was never
    // asked for, and with 14 texts, for example, 8 would remain to be filled.
    server.enqueue(slow);
    workspace().fillTranslations({Language::german}, std::nullopt, true, model());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(fillable().size(), texts.size() - 6);
    EXPECT_TRUE(translationLines(workspace(), ConsoleMessage::Kind::information)
                    .contains(QStringLiteral("Stopped — what was already translated is kept.")));
    EXPECT_FALSE(panel->isShown());
}

// A fill that needs a language pack is put aside and taken up again once the pack has arrived. The
// first half refuses the download, the second grants it.
TEST_F(ProjectWorkspaceTranslations, ALanguagePackThatArrivesContinuesTheFill)
{
    workspace().setResumeFillAfterDownload(ProjectWorkspace::PostponedFill{{Language::german}, std::nullopt, true});
    workspace().setPendingTranslationDownload(ProjectWorkspace::TranslationDownload{Language::english, Language::german});
    auto refused = std::make_shared<PackSession>();
    workspace().downloadLanguagePack(refused);
    // Both notes are cleared as soon as the download is requested, before the answer is known, so
    // the same fill cannot be started twice from them.
    EXPECT_FALSE(workspace().resumeFillAfterDownload());
    EXPECT_FALSE(workspace().pendingTranslationDownload());
    ASSERT_TRUE(refused->pending);
    refused->pending(BrevastolError(QStringLiteral("The user declined.")));
    EXPECT_EQ(translationLines(workspace(), ConsoleMessage::Kind::warning),
              QStringList{QStringLiteral("The language pack was not downloaded — the language stays unfilled. Fill "
                                         "Missing Translations offers it again.")});
    // After a refusal nothing may be waiting in the main loop, or the fill would run without its
    // pack.
    EXPECT_EQ(bench.fakes.mainLoop->pendingCount(), 0);

    // The first request used up the postponed fill, so it has to be set again for the second
    // session.
    workspace().setResumeFillAfterDownload(ProjectWorkspace::PostponedFill{{Language::german}, std::nullopt, true});
    auto granted = std::make_shared<PackSession>();
    workspace().downloadLanguagePack(granted);
    granted->pending(std::nullopt);
    // The callback only queues the continuation; the fill itself starts when the main loop runs.
    // The generation is therefore read in between, while it is still unchanged.
    ASSERT_EQ(bench.fakes.mainLoop->pendingCount(), 1);
    const qint64 generation = workspace().translationsGeneration();
    bench.fakes.mainLoop->runPending();
    // The continued fill ran with the system's translation service, which this system lacks.
    EXPECT_EQ(workspace().translationsGeneration(), generation + 1);
    ASSERT_EQ(bench.fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(bench.fakes.dialogs->requests.first().message, QStringLiteral("Nothing was translated."));
}

// First the summary after marking, with its singular and plural forms, then the warnings for
// single places in a script.
TEST_F(ProjectWorkspaceTranslations, MarkingReportsAndTextsBuiltWithPlus)
{
    // The two numbers are reported independently: sentences marked as information, places left
    // over as a warning. Only when both are 0 does the line about nothing to mark appear; with 0
    // and 2 there is just the warning.
    const struct {
        qint64 marked;
        qint64 plus;
        QStringList information;
        QStringList warnings;
    } cases[] = {
        {0, 0, {QStringLiteral("Nothing to mark — every sentence this script shows already travels.")}, {}},
        {1, 1, {QStringLiteral("Marked 1 sentence for translation. They appear under “Not about a table” · Translations.")},
         {QStringLiteral("1 place built with + was left for you: a text made of pieces needs language.text(\"… {name} "
                         "…\", { name: … }), and the placeholder names are yours to choose.")}},
        {3, 0, {QStringLiteral("Marked 3 sentences for translation. They appear under “Not about a table” · Translations.")},
         {}},
        {0, 2, {},
         {QStringLiteral("2 places built with + were left for you: a text made of pieces needs language.text(\"… "
                         "{name} …\", { name: … }), and the placeholder names are yours to choose.")}},
    };
    for (const auto &c : cases) {
        workspace().setConsole({});
        workspace().reportTranslationMarking(c.marked, c.plus);
        EXPECT_EQ(translationLines(workspace(), ConsoleMessage::Kind::information), c.information) << c.marked << c.plus;
        EXPECT_EQ(translationLines(workspace(), ConsoleMessage::Kind::warning), c.warnings) << c.marked << c.plus;
    }

    workspace().setConsole({});
    // The first alert stands on the script's second line and the other on its third, which fixes
    // that places count lines from 1. The second text is long enough to be shortened, so its
    // quotation ends in an ellipsis.
    const QString script = QStringLiteral("let n = 2;\nmessages.alert(\"You have \" + n);\n"
                                          "messages.alert(\"This sentence is rather long and goes on and on \" + n);\n");
    workspace().warnTextsBuiltWithPlus(script, QStringLiteral("app/notify.js"));
    const QList<ConsoleMessage> console = workspace().console();
    // Must hold before the entries are accessed by index. The plain assignment on the first line
    // yields no warning.
    ASSERT_EQ(console.size(), 2);
    EXPECT_EQ(console[0].kind, ConsoleMessage::Kind::warning);
    EXPECT_TRUE(console[0].text.endsWith(QStringLiteral("” is built with + — it needs placeholders.")));
    EXPECT_EQ(console[0].place, (ConsoleMessage::Place{QStringLiteral("app/notify.js"), 2}));
    EXPECT_EQ(console[1].place, (ConsoleMessage::Place{QStringLiteral("app/notify.js"), 3}));
    EXPECT_TRUE(console[1].text.contains(QStringLiteral("…” is built with +"))) << console[1].text.toStdString();
}

// Setting a language that is already in force must not mark the project edited; a real change
// must, and it must show both in the project's settings and in the workspace.
TEST_F(ProjectWorkspaceTranslations, ChangingTheLanguagesWritesTheSettingsAndMarksTheProjectEdited)
{
    ASSERT_FALSE(workspace().hasUnsavedChanges());
    // English is the base language since SetUp, so this call changes nothing. The check that
    // follows expects the same of French as the built language.
    workspace().changeBaseLanguage(Language::english);
    workspace().changeBuiltLanguage(Language::french);
    EXPECT_FALSE(workspace().hasUnsavedChanges());
    workspace().changeBaseLanguage(Language::dutch);
    EXPECT_EQ(workspace().project().settings.baseLanguage(), Language::dutch);
    EXPECT_EQ(workspace().baseLanguage(), Language::dutch);
    EXPECT_TRUE(workspace().hasUnsavedChanges());
    workspace().changeBuiltLanguage(Language::polish);
    EXPECT_EQ(workspace().project().settings.language(), Language::polish);
    EXPECT_EQ(workspace().builtLanguage(), Language::polish);
    // std::nullopt removes the built language from the settings again, so the stored value is
    // empty and does not fall back to Polish.
    workspace().changeBuiltLanguage(std::nullopt);
    EXPECT_EQ(workspace().project().settings.language(), std::nullopt);
}
