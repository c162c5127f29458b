/*
 * Checks the filling of missing translations through a translator, a function that takes a list of
 * texts and two languages and returns the answers or an error. The first tests use a fake
 * translator to pin down which texts are sent, how they are cut into chunks, what progress is
 * reported, and what is stored, skipped or taken back. Then the prompt and the parsing of answers
 * are tested on their own. The last group runs the same fill with the model translator against a
 * local HTTP server that returns queued answers.
 */
#include "CannedHttpServer.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslationFill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using namespace std::chrono_literals;
using Language = RuntimeText::Language;
using TranslationFill::Text;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;

namespace {

const Language english = Language::english;
const Language german = Language::german;
const Language french = Language::french;

// Keys come from the position, such as forms/Main/label0.text, so equal base texts still get
// different keys. The prompt test relies on the context given here.
QList<Text> textsOf(const QStringList &baseTexts)
{
    QList<Text> texts;
    for (qsizetype i = 0; i < baseTexts.size(); ++i) {
        texts.append(Text{QStringLiteral("forms/Main/label%1.text").arg(i), baseTexts.at(i),
                          QStringLiteral("a label on the form Main"), TranslatableTexts::Module::application()});
    }
    return texts;
}

// A translator that answers with a prefix per language and keeps every call.
struct FakeTranslator {
    // One pair per call: the target language and the number of texts in the chunk.
    QList<std::pair<Language, qsizetype>> calls;
    // Receives the number of the call, counted from 1. Returning nullopt falls back to the normal
    // prefixed answer, so a test can disturb a single call. The name is legal because override is
    // a keyword only after a member function's declarator.
    std::function<std::optional<TranslationFill::TranslatorResult>(int call, const QList<Text> &)> override;

    // The returned function keeps a pointer to this object, so the fake must outlive the fill that
    // uses it.
    TranslationFill::Translator translator()
    {
        return [this](const QList<Text> &texts, Language, Language to) -> TranslationFill::TranslatorResult {
            // Recorded before the override runs; that is why the first call has number 1 and why
            // failed calls are counted as well.
            calls.append({to, texts.size()});
            if (override) {
                if (auto answer = override(int(calls.size()), texts))
                    return *answer;
            }
            // “Save” into German becomes “de: Save”, so an answer shows its language and differs
            // from its base text.
            QStringList answers;
            for (const Text &text : texts)
                answers.append(RuntimeText::rawValue(to) + QStringLiteral(": ") + text.baseText);
            return answers;
        };
    }
};

// Answers each text with itself, like a translator that did not translate.
QStringList echoes(const QList<Text> &texts)
{
    QStringList answers;
    for (const Text &text : texts)
        answers.append(text.baseText);
    return answers;
}

// The shape of a chat completion: the model's text sits in choices[0].message.content.
QJsonObject chatAnswer(const QString &content)
{
    return {{QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("message"),
                                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                 {QStringLiteral("content"), content}}}}}}};
}

} // namespace

TEST(TranslationFill, FillableTextsAreMissingOrOutdatedMachineTranslations)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print", "Close", "Open"});
    ProjectTranslations translations;
    // Up to date: the stored source equals today's base text, so it is not sent again.
    translations.set(Entry{"Save", "Sichern", Provenance::automatic}, german, texts[0].key);
    // Made by machine from “Remove”, while the text now reads “Delete”. It is outdated and may be
    // redone.
    translations.set(Entry{"Remove", "Entfernen", Provenance::automatic}, german, texts[1].key);
    translations.set(Entry{"Print", "Drucken", Provenance::manual}, german, texts[2].key);
    // Outdated as well, but typed by hand. Such entries are left for a person to look at.
    translations.set(Entry{"Shut", "Schließen", Provenance::manual}, german, texts[3].key);
    translations.set(Entry{"Open", "", Provenance::manual}, german, texts[4].key);
    QStringList keys;
    for (const Text &text : TranslationFill::fillable(texts, translations, german, english))
        keys.append(text.baseText);
    EXPECT_EQ(keys, (QStringList{"Delete", "Open"}));
    // The base language is not a target, even when it is asked for.
    EXPECT_TRUE(TranslationFill::fillable(texts, translations, english, english).isEmpty());
}

TEST(TranslationFill, StoresAnswersAsMachineTranslationsInChunks)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print", "Close", "Open", "New", "Find"});
    ProjectTranslations translations;
    FakeTranslator fake;
    QList<std::pair<qint64, qint64>> progress;
    // Seven texts with a chunk size of 6, for two targets; English is the base language and drops
    // out.
    const TranslationFill::Outcome outcome = TranslationFill::fill(
        translations, texts, {english, german, french}, english, 6,
        [&](qint64 done, qint64 total) {
            progress.append({done, total});
            return true;
        },
        fake.translator());
    // Each language is split as 6 + 1. Chunks do not mix languages, and German is finished before
    // French begins.
    EXPECT_EQ(fake.calls, (QList<std::pair<Language, qsizetype>>{{german, 6}, {german, 1}, {french, 6}, {french, 1}}));
    // The total is 7 texts × 2 languages = 14. One report comes before any work, then one after
    // each chunk, and the count runs on across languages.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{0, 14}, {6, 14}, {7, 14}, {13, 14}, {14, 14}}));
    EXPECT_EQ(outcome.filled, 14);
    EXPECT_TRUE(outcome.failures.isEmpty());
    ASSERT_EQ(outcome.reports.size(), 2);
    EXPECT_EQ(outcome.reports[0].language, german);
    EXPECT_EQ(outcome.reports[0].filled, 7);
    // The example is taken from the first text of the language.
    EXPECT_EQ(outcome.reports[0].example, QStringLiteral("“Save” → “de: Save”"));
    EXPECT_EQ(translations.entry(french, texts[6].key), (Entry{"Find", "fr: Find", Provenance::automatic}));
}

TEST(TranslationFill, NothingToFillStillReportsTheEmptyProgress)
{
    const QList<Text> texts = textsOf({"Save"});
    ProjectTranslations translations;
    translations.set(Entry{"Save", "Sichern", Provenance::manual}, german, texts[0].key);
    FakeTranslator fake;
    QList<std::pair<qint64, qint64>> progress;
    const auto record = [&](qint64 done, qint64 total) {
        progress.append({done, total});
        return true;
    };
    // Two ways to have nothing to do: only the base language is asked for, or the one German text
    // already has a current translation.
    for (const QList<Language> &languages : {QList<Language>{english}, QList<Language>{german}}) {
        const TranslationFill::Outcome outcome =
            TranslationFill::fill(translations, texts, languages, english, 6, record, fake.translator());
        EXPECT_EQ(outcome.filled, 0);
        EXPECT_TRUE(outcome.reports.isEmpty());
        EXPECT_FALSE(outcome.wasCancelled);
    }
    // Each run still reports 0 of 0 once, so whoever shows the progress hears from an empty fill
    // too.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{0, 0}, {0, 0}}));
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST(TranslationFill, ACancelAtTheStartTranslatesNothing)
{
    const QList<Text> texts = textsOf({"Save", "Delete"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // The callback already refuses the first report, which comes before the first chunk, so the
    // translator must not be called at all.
    const TranslationFill::Outcome outcome = TranslationFill::fill(
        translations, texts, {german}, english, 6, [](qint64, qint64) { return false; }, fake.translator());
    EXPECT_TRUE(outcome.wasCancelled);
    EXPECT_TRUE(outcome.reports.isEmpty());
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(translations.isEmpty());
}

TEST(TranslationFill, ACancelAfterAChunkKeepsItAndReportsEveryLanguage)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // Agrees to the opening report and refuses the next one, which arrives with done = 2 after the
    // first German chunk.
    const TranslationFill::Outcome outcome = TranslationFill::fill(
        translations, texts, {german, french}, english, 2, [](qint64 done, qint64) { return done == 0; },
        fake.translator());
    EXPECT_TRUE(outcome.wasCancelled);
    EXPECT_EQ(fake.calls.size(), 1);
    // The finished chunk stays stored; a cancel does not undo work.
    EXPECT_EQ(outcome.filled, 2);
    ASSERT_EQ(outcome.reports.size(), 2);
    // French was not started but still gets a report, equal to a freshly made one.
    EXPECT_EQ(outcome.reports[1], TranslationFill::LanguageReport(french));
}

TEST(TranslationFill, AnswersThatOnlyRepeatTheirTextsAreTakenBackFromFiveOn)
{
    // The two sides of the limit: four repeated answers are accepted, five are taken as a sign
    // that nothing was translated.
    for (const qsizetype count : {4, 5}) {
        QStringList base;
        for (qsizetype i = 0; i < count; ++i)
            base.append(QStringLiteral("Text %1").arg(i));
        const QList<Text> texts = textsOf(base);
        ProjectTranslations translations;
        // An outdated machine translation, so this text is sent as well. Taking the language back
        // must restore this entry and not merely delete what the fill stored.
        translations.set(Entry{"Old", "Alt", Provenance::automatic}, german, texts[0].key);
        const ProjectTranslations before = translations;
        FakeTranslator fake;
        fake.override = [](int, const QList<Text> &chunk) { return std::optional<TranslationFill::TranslatorResult>(echoes(chunk)); };
        // With chunks of 2 the five texts arrive as 2 + 2 + 1. No chunk reaches five alone, so the
        // repeats must be counted over the whole language. The empty braces pass no progress
        // callback, which is allowed.
        const TranslationFill::Outcome outcome =
            TranslationFill::fill(translations, texts, {german}, english, 2, {}, fake.translator());
        ASSERT_EQ(outcome.reports.size(), 1);
        EXPECT_EQ(outcome.reports[0].unchanged, count);
        // An example that shows the same text on both sides would say nothing, so there is none.
        EXPECT_FALSE(outcome.reports[0].example);
        // A few short texts can truly be the same in both languages, so four repeats are stored
        // like any other answer.
        if (count == 4) {
            EXPECT_EQ(outcome.filled, 4);
            EXPECT_TRUE(outcome.failures.isEmpty());
            EXPECT_EQ(translations.entry(german, texts[3].key)->translation, QStringLiteral("Text 3"));
        } else {
            EXPECT_EQ(outcome.filled, 0);
            EXPECT_EQ(outcome.reports[0].filled, 0);
            ASSERT_EQ(outcome.failures.size(), 1);
            EXPECT_EQ(outcome.failures[0].englishMessage(),
                      QStringLiteral("Translating into Deutsch answered every one of the 5 texts with the text it was given — nothing of it was used. The language pack or the model did not really translate."));
            // Equality with the copy proves that “Alt” is back and the other four entries are
            // gone.
            EXPECT_EQ(translations, before);
        }
    }
}

TEST(TranslationFill, TakingALanguageBackKeepsHandEditsMadeMeanwhile)
{
    const QList<Text> texts = textsOf({"A", "B", "C", "D", "E", "F"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // Six texts in chunks of 3. When call 2 starts, the answers for A, B and C are already stored,
    // so the hand edit replaces an entry this same fill has made.
    fake.override = [&](int call, const QList<Text> &chunk) {
        // While the second chunk is being translated the developer types over the first text.
        if (call == 2)
            translations.applyHand(QStringLiteral("Ah"), german, texts[0].key, QStringLiteral("A"));
        return std::optional<TranslationFill::TranslatorResult>(echoes(chunk));
    };
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 3, {}, fake.translator());
    EXPECT_EQ(outcome.failures.size(), 1);
    // All six answers repeated their texts, so the language is taken back, but an entry that
    // became manual in the meantime is no longer the fill's to remove.
    EXPECT_EQ(translations.entry(german, texts[0].key), (Entry{"A", "Ah", Provenance::manual}));
    for (qsizetype i = 1; i < texts.size(); ++i)
        EXPECT_FALSE(translations.entry(german, texts[i].key)) << i;
}

TEST(TranslationFill, BlankAnswersAreSkippedAndSpacesAroundWordsKept)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // The first answer consists only of white space, including a no-break space and an em space,
    // which a test for plain blanks would miss.
    fake.override = [](int, const QList<Text> &) {
        return std::optional<TranslationFill::TranslatorResult>(
            QStringList{QStringLiteral(" \t\u00A0\u2003"), QStringLiteral(" Löschen "), QString()});
    };
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 6, {}, fake.translator());
    EXPECT_EQ(outcome.filled, 1);
    EXPECT_FALSE(translations.entry(german, texts[0].key));
    // White space decides only whether an answer is blank. An answer with words is stored as it
    // came, with the spaces at both ends.
    EXPECT_EQ(translations.entry(german, texts[1].key)->translation, QStringLiteral(" Löschen "));
    EXPECT_FALSE(translations.entry(german, texts[2].key));
}

TEST(TranslationFill, AFailedChunkStopsItsLanguageOnly)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print", "Close"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // Call 2 is the second German chunk. The other calls get the normal answer.
    fake.override = [](int call, const QList<Text> &) -> std::optional<TranslationFill::TranslatorResult> {
        if (call == 2)
            return BrevastolError(QStringLiteral("The model is asleep."));
        return std::nullopt;
    };
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german, french}, english, 2, {}, fake.translator());
    // French is still tried after the German failure, with both of its chunks.
    EXPECT_EQ(fake.calls, (QList<std::pair<Language, qsizetype>>{{german, 2}, {german, 2}, {french, 2}, {french, 2}}));
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].englishMessage(), QStringLiteral("The model is asleep."));
    EXPECT_TRUE(translations.entry(german, texts[1].key));
    EXPECT_FALSE(translations.entry(german, texts[2].key));
    // The German chunk before the failure counts and stays: 2 German + 4 French = 6.
    EXPECT_EQ(outcome.reports[0].filled, 2);
    EXPECT_EQ(outcome.reports[1].filled, 4);
    EXPECT_EQ(outcome.filled, 6);
}

TEST(TranslationFill, AWrongNumberOfAnswersUsesNothingOfTheChunk)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print", "Close"});
    ProjectTranslations translations;
    FakeTranslator fake;
    // Three answers for four texts. Nobody can tell which text was left out, so storing them by
    // position could put words under the wrong key.
    fake.override = [](int, const QList<Text> &) {
        return std::optional<TranslationFill::TranslatorResult>(QStringList{"a", "b", "c"});
    };
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 6, {}, fake.translator());
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].englishMessage(),
              QStringLiteral("Translating into Deutsch answered 3 texts for 4 — nothing of it was used."));
    EXPECT_TRUE(translations.isEmpty());
}

TEST(TranslationFill, StaleMachineEntriesAreRedoneAndEntriesAwaitingReviewLeftAlone)
{
    const QList<Text> texts = textsOf({"Save all", "Delete all"});
    ProjectTranslations translations;
    // Both entries are outdated; they differ only in provenance. The machine entry is translated
    // again and takes the new source text, the manual one keeps its old source and so stays
    // recognisable as outdated.
    translations.set(Entry{"Save", "Sichern", Provenance::automatic}, german, texts[0].key);
    translations.set(Entry{"Delete", "Löschen", Provenance::manual}, german, texts[1].key);
    FakeTranslator fake;
    TranslationFill::fill(translations, texts, {german}, english, 6, {}, fake.translator());
    EXPECT_EQ(translations.entry(german, texts[0].key), (Entry{"Save all", "de: Save all", Provenance::automatic}));
    EXPECT_EQ(translations.entry(german, texts[1].key), (Entry{"Delete", "Löschen", Provenance::manual}));
}

TEST(TranslationFill, ASecondFillOfTheSameProjectIsRefusedWhileOneRuns)
{
    const QList<Text> texts = textsOf({"Save"});
    ProjectTranslations translations;
    ProjectTranslations otherProject;
    std::optional<TranslationFill::Outcome> nested;
    std::optional<TranslationFill::Outcome> elsewhere;
    FakeTranslator fake;
    fake.override = [&](int call, const QList<Text> &) -> std::optional<TranslationFill::TranslatorResult> {
        // The inner fills use the same fake and raise its call count. Without this condition the
        // call made for the other project would start fills of its own.
        if (call == 1) {
            EXPECT_TRUE(TranslationFill::isFilling(translations));
            // Runs while the outer fill waits for its answer, the way a second command could
            // arrive in the middle of a fill.
            nested = TranslationFill::fill(translations, texts, {french}, english, 6, {}, fake.translator());
            // The guard belongs to one set of translations, so filling another set at the same
            // time must work.
            elsewhere = TranslationFill::fill(otherProject, texts, {french}, english, 6, {}, fake.translator());
        }
        return std::nullopt;
    };
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 6, {}, fake.translator());
    EXPECT_EQ(outcome.filled, 1);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->filled, 0);
    // The refusal comes back as an ordinary failure in the outcome and not as an exception.
    ASSERT_EQ(nested->failures.size(), 1);
    EXPECT_EQ(nested->failures[0].englishMessage(),
              QStringLiteral("These translations are being filled already — wait until that fill has finished."));
    EXPECT_FALSE(translations.entry(french, texts[0].key));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->filled, 1);
    // The mark must be cleared at the end, or this project could not be filled again.
    EXPECT_FALSE(TranslationFill::isFilling(translations));
}

TEST(TranslationFill, TheModelPromptNumbersTheTextsWithWhereTheyStand)
{
    QList<Text> texts = textsOf({"Save", "{count} invoices"});
    // A different context for the second text shows that each text carries its own.
    texts[1].context = QStringLiteral("a column heading of the list invoices");
    // Pins the whole prompt. Numbering starts at 1, and the requested form, a bare JSON array with
    // one string per text in the same order, is what the parsing tested below expects. Change the
    // two together.
    EXPECT_EQ(TranslationFill::modelPrompt(texts, english, german),
              QStringLiteral("Translate these 2 user-interface texts from English into Deutsch. Each one says where it appears — use that to pick the right word, the way somebody translating the application itself would.\n\n"
                             "1. Save\n   (where it stands: a label on the form Main)\n"
                             "2. {count} invoices\n   (where it stands: a column heading of the list invoices)\n\n"
                             "Answer with a JSON array of exactly 2 strings, in the same order, and nothing else: no markdown fence, no commentary, no keys.\n\n"
                             "Translate each text **whole**. Do not shorten it, do not summarise it, do not drop a part after a dash — a caption that says two things must still say two things. If a text already contains a placeholder in braces, such as {number}, keep it exactly as it stands; never add one that was not there."));
}

TEST(TranslationFill, ModelAnswersAreReadOnlyAsAnArrayOfTheRightSize)
{
    const auto read = [](const char *answer, qint64 expecting) {
        return TranslationFill::translations(QString::fromUtf8(answer), expecting, german);
    };
    // An error turns into the list “failed”, so a comparison with the expected answers fails with
    // a readable value and does not throw.
    const auto strings = [](const TranslationFill::TranslatorResult &result) {
        return std::holds_alternative<QStringList>(result) ? std::get<QStringList>(result) : QStringList{"failed"};
    };
    // A success gives an empty string here, which matches none of the expected messages.
    const auto failure = [](const TranslationFill::TranslatorResult &result) {
        return std::holds_alternative<BrevastolError>(result) ? std::get<BrevastolError>(result).englishMessage() : QString();
    };
    EXPECT_EQ(strings(read("[\"Sichern\", \"Löschen\"]", 2)), (QStringList{"Sichern", "Löschen"}));
    // Models often wrap JSON in a Markdown fence; the fence and the spaces around it are ignored.
    EXPECT_EQ(strings(read("  ```json\n[\"Sichern\", \"Löschen\"]\n```  ", 2)), (QStringList{"Sichern", "Löschen"}));
    // Words before and after the array are ignored too.
    EXPECT_EQ(strings(read("Here you are: [\"Sichern\"] — enjoy.", 1)), QStringList{"Sichern"});
    EXPECT_EQ(failure(read("[\"a\", \"b\", \"c\"]", 4)),
              QStringLiteral("Translating into Deutsch answered 3 texts for 4 — nothing of it was used."));
    // The array inside the object is found, but its only element is a number. That leaves 0
    // strings where 1 was expected.
    EXPECT_EQ(failure(read("{\"a\": [1]}", 1)),
              QStringLiteral("Translating into Deutsch answered 0 texts for 1 — nothing of it was used."));
    // The number is not counted, which leaves 2 strings for 3 texts. Because the count no longer
    // fits, “c” cannot slip into the second place.
    EXPECT_EQ(failure(read("[\"a\", 2, \"c\"]", 3)),
              QStringLiteral("Translating into Deutsch answered 2 texts for 3 — nothing of it was used."));
    const QString notJSON = QStringLiteral("The model was asked for JSON and answered with something else.");
    // Brackets in the wrong order, an array that does not close, an object without an array, an
    // empty fence and an empty answer all end in the same message.
    for (const char *answer : {"Sichern, Löschen", "] [", "[\"unclosed]", "{\"a\": 1}", "```\n```", ""})
        EXPECT_EQ(failure(read(answer, 1)), notJSON) << answer;
}

TEST(TranslationFill, TheSystemServiceIsUnsupportedHereAndFillsNothing)
{
    EXPECT_EQ(TranslationFill::availability(english, german), QStringLiteral("unsupported"));
    const QList<Text> texts = textsOf({"Save"});
    ProjectTranslations translations;
    // The fill still calls the translator; its error then becomes the failure of the language.
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 6, {}, TranslationFill::systemTranslator());
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures[0].englishMessage(), QStringLiteral("The system cannot translate en→de."));
    EXPECT_TRUE(translations.isEmpty());
}

TEST(TranslationFill, TheOnDeviceModelSaysItIsNotHere)
{
    // Calls the translator directly, without a fill, to see the error it returns.
    const TranslationFill::TranslatorResult result = TranslationFill::modelTranslator(IntelligenceProvider::apple())(
        textsOf({"Save"}), english, german);
    ASSERT_TRUE(std::holds_alternative<BrevastolError>(result));
    EXPECT_EQ(std::get<BrevastolError>(result).englishMessage(),
              QStringLiteral("The model service answered The on-device model is not available on this computer."));
}

// Each test gets a new fixture and with it a new server, so queued answers and recorded requests
// do not pass from one test to the next.
class TranslationFillModelTest : public ::testing::Test {
protected:
    // The limit is shared by the whole process. A short one keeps a stuck request from holding up
    // the test run, and TearDown has to set the longer one again for the tests that follow.
    void SetUp() override { IntelligenceTransport::setTransferTimeLimit(10s); }
    void TearDown() override { IntelligenceTransport::setTransferTimeLimit(120s); }

    IntelligenceProvider provider() const
    {
        // The last test looks for this key in the error message, so the two must stay the same.
        return IntelligenceProvider::openAICompatible(server.address() + QStringLiteral("/v1"), QStringLiteral("sk-test"),
                                                      QStringLiteral("gpt-test"));
    }

    CannedHttpServer server;
};

TEST_F(TranslationFillModelTest, SendsChunksToTheModelAndStoresItsAnswers)
{
    const QList<Text> texts = textsOf({"Save", "Delete", "Print"});
    // Answers are handed out in the order they are queued. Three texts in chunks of 2 make two
    // requests, so the second answer holds one string. The first is fenced, to take that path
    // through the whole fill.
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("```json\n[\"Sichern\", \"Löschen\"]\n```"))));
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("[\"Drucken\"]"))));
    ProjectTranslations translations;
    const TranslationFill::Outcome outcome =
        TranslationFill::fill(translations, texts, {german}, english, 2, {}, TranslationFill::modelTranslator(provider()));
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_EQ(outcome.filled, 3);
    EXPECT_EQ(translations.entry(german, texts[0].key), (Entry{"Save", "Sichern", Provenance::automatic}));
    EXPECT_EQ(translations.entry(german, texts[2].key), (Entry{"Print", "Drucken", Provenance::automatic}));

    const QList<ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject body = requests[0].json();
    EXPECT_EQ(body.value(QStringLiteral("temperature")).toDouble(), 0.2);
    // The messages are joined into one string, so the checks do not depend on which message
    // carries which sentence.
    const QString sent = QString::fromUtf8(QJsonDocument(body.value(QStringLiteral("messages")).toArray()).toJson());
    EXPECT_TRUE(sent.contains(QStringLiteral("You translate the user interface of a database application.")));
    EXPECT_TRUE(sent.contains(QStringLiteral("Translate these 2 user-interface texts from English into Deutsch.")));
    // Numbering starts again in every request: “Print” is the third text, but the first of its
    // chunk.
    EXPECT_TRUE(QString::fromUtf8(requests[1].body).contains(QStringLiteral("1. Print")));
}

TEST_F(TranslationFillModelTest, AMalformedAnswerChangesNothing)
{
    const QList<Text> texts = textsOf({"Save", "Delete"});
    // Contains the right words but no array, so it must be refused.
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("Sure! Sichern and Löschen."))));
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("[\"Enregistrer\"]"))));
    ProjectTranslations translations;
    // An entry in a language that is not being filled. It gives the comparison at the end
    // something to lose.
    translations.set(Entry{"Save", "Speichern", Provenance::manual}, Language::italian, texts[0].key);
    const ProjectTranslations before = translations;
    const TranslationFill::Outcome outcome = TranslationFill::fill(translations, texts, {german, french}, english, 6, {},
                                                                   TranslationFill::modelTranslator(provider()));
    // One failure per language: the German one does not keep French from being tried.
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_EQ(outcome.failures[0].englishMessage(), QStringLiteral("The model was asked for JSON and answered with something else."));
    EXPECT_EQ(outcome.failures[1].englishMessage(),
              QStringLiteral("Translating into Français answered 1 texts for 2 — nothing of it was used."));
    EXPECT_EQ(outcome.filled, 0);
    EXPECT_EQ(translations, before);
}

TEST_F(TranslationFillModelTest, AServiceFailureOrSilenceFailsTheChunk)
{
    // The service answers with status 503 and an error object in place of a completion.
    server.enqueue(CannedAnswer::json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("overloaded")}}}}, 503));
    const TranslationFill::TranslatorResult refused =
        TranslationFill::modelTranslator(provider())(textsOf({"Save"}), english, german);
    ASSERT_TRUE(std::holds_alternative<BrevastolError>(refused));
    // Error messages can end up on screen or in a log, so the access key must not appear in them.
    EXPECT_FALSE(std::get<BrevastolError>(refused).message().contains(QStringLiteral("sk-test")));

    // The answer itself is valid and only comes too slowly: two pieces with a pause of 400 ms,
    // against the limit of 200 ms passed below. Keep the pause well above the limit, or the result
    // will depend on the speed of the machine.
    CannedAnswer late = CannedAnswer::json(chatAnswer(QStringLiteral("[\"Sichern\"]")));
    late.kind = CannedAnswer::Kind::trickle;
    late.pauseMilliseconds = 400;
    late.pieces = 2;
    server.enqueue(late);
    const TranslationFill::TranslatorResult silent =
        TranslationFill::modelTranslator(provider(), 200ms)(textsOf({"Save"}), english, german);
    // Running out of time must come back as an error value like any other failure, so a fill can
    // treat it as a failed chunk.
    ASSERT_TRUE(std::holds_alternative<BrevastolError>(silent));
    EXPECT_EQ(std::get<BrevastolError>(silent).englishMessage(),
              QStringLiteral("Translating en→de produced no answer within thirty seconds."));
}
