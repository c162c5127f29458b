/*
 * Runs small scripts against the global `language` object and compares what they get back with
 * fixed expectations or with the recognizer, scorer and translation driver called straight from
 * C++. Values reach a script as globals or literals, and an answer returns as a ScriptValue or as
 * a thrown error whose message is compared. Three things are shared between the script side and a
 * test: the context, the bridge pointer and the table of translated sentences. The table may
 * change after installation, and dropping the bridge turns off table lookup and translation, while
 * detection keeps working.
 */
#include "ScriptingTestSupport.h"

#include "Scripting/Intelligence/LanguageAPI.h"
#include "Scripting/Intelligence/LanguageRecognizer.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Intelligence/SentimentScorer.h"
#include "Scripting/Intelligence/TranslationDriver.h"
#include "Support/RuntimeText.h"

#include <QHash>

using namespace brevastol;
using brevastol::RuntimeText::Language;
using brevastol::test::thrownError;

namespace {

// The test framework builds a new fixture for each test, so globals, table entries and a dropped
// bridge do not carry over. The runtime language is the exception, because it lives outside the
// fixture.
class LanguageAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds its own shared pointer to the table rather than a copy of its contents.
        // Sentences inserted after installation are therefore found, and the table lives as long
        // as the lambda does. An unknown sentence gives nullopt, which the script sees as its own
        // sentence coming back.
        LanguageAPI::install(context, bridge, [texts = scriptTexts](const QString &sentence) -> std::optional<QString> {
            const auto found = texts->constFind(sentence);
            return found == texts->cend() ? std::nullopt : std::optional(*found);
        });
    }
    // A test that switches to German would otherwise leave German messages to the tests that run
    // after it in the same process.
    void TearDown() override { RuntimeText::use(Language::english); }

    ScriptContext context;
    // No test reads the number; what counts is whether the object is alive. The fixture has to
    // stay its last owner, since a test takes the bridge away by resetting this pointer.
    std::shared_ptr<int> bridge = std::make_shared<int>(0);
    // Maps a sentence exactly as the script writes it, placeholders included, to its translation.
    // It starts empty, so a test sees untranslated text until it inserts something.
    std::shared_ptr<QHash<QString, QString>> scriptTexts = std::make_shared<QHash<QString, QString>>();

    ScriptValue evaluate(const QString &script) { return context.evaluate(script, QStringLiteral("test.js")); }
    ScriptValue evaluate(const char *script) { return evaluate(QString::fromUtf8(script)); }
    // Takes the English message whatever the runtime language is, so expected texts can be written
    // once.
    QString thrownMessage(const char *script) { return thrownError([&] { evaluate(script); }).englishMessage(); }
};

} // namespace

TEST_F(LanguageAPITest, LanguageIsAFrozenObjectOfFiveHiddenFunctions)
{
    // Object.keys lists enumerable properties and getOwnPropertyNames lists hidden ones too. An
    // empty first list next to five names in the second shows that the functions exist but do not
    // turn up in a for-in loop.
    EXPECT_TRUE(evaluate("Object.isFrozen(language) && Object.keys(language).length === 0").toBool());
    EXPECT_EQ(evaluate("Object.getOwnPropertyNames(language).sort().join()").toText(),
              QStringLiteral("canTranslate,detect,sentiment,text,translate"));
    EXPECT_TRUE(evaluate("['detect', 'text', 'sentiment', 'canTranslate', 'translate']"
                         ".every((name) => typeof language[name] === 'function')").toBool());
    // Outside strict mode, writing to a frozen object does nothing and raises no error. That is
    // why this script runs through and the next one can look for the unchanged state; under 'use
    // strict' the first assignment would throw a TypeError.
    evaluate("language.detect = null; language.extra = 1;");
    EXPECT_TRUE(evaluate("typeof language.detect === 'function' && language.extra === undefined").toBool());
    EXPECT_TRUE(context.global(QStringLiteral("language")).isObject());
}

TEST_F(LanguageAPITest, DetectNamesTheLanguageOfShortPhrases)
{
    // Each language has a greeting and a plain statement, because both have to be recognised from
    // just a few words.
    const struct {
        const char *text;
        const char *code;
    } cases[] = {
        {"Guten Tag", "de"},
        {"Wo ist der Bahnhof?", "de"},
        {"Good morning, how are you?", "en"},
        {"The invoice was saved.", "en"},
        {"Bonjour tout le monde", "fr"},
        {"La facture a été enregistrée.", "fr"},
        {"Buenos días", "es"},
        {"Muchas gracias por tu ayuda", "es"},
        {"Buongiorno a tutti", "it"},
        {"La fattura è stata salvata.", "it"},
        {"Bom dia, obrigado", "pt"},
        {"A fatura foi guardada.", "pt"},
        {"Goedemorgen allemaal", "nl"},
        {"De factuur is opgeslagen.", "nl"},
        {"Dzień dobry, jak się masz?", "pl"},
        {"Faktura została zapisana.", "pl"},
        {"Günaydın, nasılsın?", "tr"},
        {"Fatura kaydedildi.", "tr"},
    };
    for (const auto &testCase : cases) {
        // The phrase goes in as a global instead of being pasted into the script, so quotes,
        // apostrophes and accented letters need no escaping.
        context.setGlobal(QString::fromUtf8(testCase.text), QStringLiteral("phrase"));
        // Comparing variants checks that the answer is a string as well as which one, so a null
        // cannot slip through after conversion to text.
        EXPECT_EQ(evaluate("language.detect(phrase)").toVariant(), QVariant(QString::fromLatin1(testCase.code)))
            << testCase.text;
    }
}

TEST_F(LanguageAPITest, DetectAnswersNullWithoutALanguage)
{
    // Empty text, digits, punctuation and a number argument hold no words to judge. Each has to
    // end in null, not in a guess and not in an exception.
    for (const char *script : {"language.detect('')", "language.detect('12345')", "language.detect('!!! ...')",
                               "language.detect(42)"})
        EXPECT_TRUE(evaluate(script).isNull()) << script;
    EXPECT_FALSE(LanguageRecognizer::dominantLanguage(QString()).has_value());
    // Russian is not among the phrases tested above, so recognition reaches beyond those nine
    // languages.
    EXPECT_EQ(LanguageRecognizer::dominantLanguage(QStringLiteral("Здравствуйте, как дела?")), QStringLiteral("ru"));
}

TEST_F(LanguageAPITest, SentimentHasTheSignOfPlainExamples)
{
    // The last example has a negative word under a negation: "not bad" has to come out above zero.
    const char *positive[] = {
        "I love this, it is really great!", "Das ist wirklich sehr gut, vielen Dank!", "C'est vraiment excellent, merci !",
        "Es muy bueno, me encanta.", "È davvero ottimo, grazie!", "É muito bom, adorei, obrigado!",
        "Het is echt geweldig, bedankt!", "To jest naprawdę świetne, dziękuję!", "Çok güzel, teşekkürler!",
        "This is not bad at all.",
    };
    // The last five turn a positive word around. The negation stands before the word in most of
    // them, with other words between in the Italian one, and after it in the Turkish one.
    const char *negative[] = {
        "This is terrible, I hate it.", "Das ist schrecklich und völlig kaputt.", "C'est horrible, je suis déçu.",
        "Es horrible, qué desastre.", "È terribile, sono deluso.", "É péssimo, que desastre.",
        "Het is vreselijk, ik ben teleurgesteld.", "To jest okropne, jestem rozczarowany.", "Berbat, çok kötü.",
        "This is not good.", "Das ist nicht gut.", "Ce n'est pas bon.", "Il film non mi è piaciuto.",
        "Bu güzel değil.",
    };
    for (const char *text : positive) {
        context.setGlobal(QString::fromUtf8(text), QStringLiteral("phrase"));
        const double score = evaluate("language.sentiment(phrase)").toNumber();
        // The sign is checked strictly and the limit inclusively: 0 would mean no opinion was
        // found, while a full 1 is allowed.
        EXPECT_GT(score, 0.0) << text;
        EXPECT_LE(score, 1.0) << text;
    }
    for (const char *text : negative) {
        context.setGlobal(QString::fromUtf8(text), QStringLiteral("phrase"));
        const double score = evaluate("language.sentiment(phrase)").toNumber();
        EXPECT_LT(score, 0.0) << text;
        EXPECT_GE(score, -1.0) << text;
    }
    // Exactly zero is expected. Text made of blanks and line breaks has no paragraph to average,
    // so a division by a count of zero would give NaN and fail this comparison.
    for (const char *neutral : {"", "The invoice number is 42.", "   \n\n  ", "12345"})
        EXPECT_EQ(SentimentScorer::score(QString::fromUtf8(neutral)), 0.0) << neutral;
    EXPECT_EQ(evaluate("language.sentiment('')").toNumber(), 0.0);
    // Both sentences are positive, so checking the sign alone would not notice an intensifier that
    // is ignored.
    EXPECT_GT(SentimentScorer::score(QStringLiteral("This is very good.")),
              SentimentScorer::score(QStringLiteral("This is good.")))
        << "an intensifier strengthens the word after it";
}

TEST_F(LanguageAPITest, SentimentOfSeveralParagraphsIsTheirMean)
{
    const QString first = QStringLiteral("The service was excellent and the staff friendly.");
    const QString second = QStringLiteral("The food was terrible.");
    const QString third = QStringLiteral("We paid at the desk.");
    // The neutral paragraph counts in the divisor. If the first two scored 0.6 and -0.3, the mean
    // would be 0.3 / 3 = 0.1, not 0.15 as it would be with the neutral one left out.
    const double expected = (SentimentScorer::paragraphScore(first) + SentimentScorer::paragraphScore(second)
                             + SentimentScorer::paragraphScore(third)) / 3;
    // These three checks keep the comparison meaningful: if the opinionated paragraphs scored zero
    // too, nearly any way of averaging would pass.
    EXPECT_NE(SentimentScorer::paragraphScore(first), 0.0);
    EXPECT_NE(SentimentScorer::paragraphScore(second), 0.0);
    EXPECT_EQ(SentimentScorer::paragraphScore(third), 0.0);
    // Two kinds of separator are mixed on purpose. The empty line made by "\n\n" must not count as
    // a fourth paragraph, and a single "\r\n" is enough to begin a new one.
    context.setGlobal(first + QStringLiteral("\n\n") + second + QStringLiteral("\r\n") + third, QStringLiteral("review"));
    // Allows for the last bits, since adding and dividing in another order may round differently.
    EXPECT_DOUBLE_EQ(evaluate("language.sentiment(review)").toNumber(), expected);
}

TEST_F(LanguageAPITest, TextIsLookedUpAndFilledIn)
{
    // With an empty table the sentence is its own translation, so a script works before anything
    // has been translated.
    EXPECT_EQ(evaluate("language.text('Saved!')").toText(), QStringLiteral("Saved!"));
    scriptTexts->insert(QStringLiteral("Saved!"), QStringLiteral("Gespeichert!"));
    scriptTexts->insert(QStringLiteral("Invoice {number} saved"), QStringLiteral("Rechnung {number} gespeichert"));
    EXPECT_EQ(evaluate("language.text('Saved!')").toText(), QStringLiteral("Gespeichert!"));

    // Lookup comes before filling: the key still contains {number}, and the value is put into the
    // translated sentence. A name without a value stays visible in braces, as {customer} does, and
    // null in place of the values acts like leaving them out. A sentence that is not in the table
    // is filled in its original wording. In the sixth case the number 7 becomes the text "7",
    // which has no braces, so the value under that name is not used.
    const struct {
        const char *script;
        const char *expected;
    } cases[] = {
        {"language.text('Invoice {number} saved', { number: 42 })", "Rechnung 42 gespeichert"},
        {"language.text('Invoice {number} of {customer}', { number: 1.5 })", "Invoice 1.5 of {customer}"},
        {"language.text('{a}, {a} and {b}', { a: 'x', b: true })", "x, x and true"},
        {"language.text('Invoice {number} saved')", "Rechnung {number} gespeichert"},
        {"language.text('Invoice {number} saved', null)", "Rechnung {number} gespeichert"},
        {"language.text(7, { 7: 'no' })", "7"},
        {"language.text('{7}', { 7: 'seven' })", "seven"},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(evaluate(testCase.script).toText(), QString::fromUtf8(testCase.expected)) << testCase.script;
    // Two placeholders without anything between them are both replaced, so filling in one must not
    // swallow the start of the next.
    EXPECT_EQ(LanguageAPI::fillPlaceholders(QStringLiteral("{n}{n}"), {{QStringLiteral("n"), QStringLiteral("1")}}),
              QStringLiteral("11"));
}

TEST_F(LanguageAPITest, WithoutTheBridgeTextStaysAndTranslationAnswersNull)
{
    // The translation is put in the table deliberately: without the bridge it must not be used,
    // and the answer below is the English sentence with its number filled in.
    scriptTexts->insert(QStringLiteral("Invoice {number} saved"), QStringLiteral("Rechnung {number} gespeichert"));
    bridge.reset();
    EXPECT_EQ(evaluate("language.text('Invoice {number} saved', { number: 42 })").toText(),
              QStringLiteral("Invoice 42 saved"));
    // Null says that nobody can answer, which a script can tell apart from the text "unsupported"
    // it gets while the bridge is alive.
    EXPECT_TRUE(evaluate("language.canTranslate('de', 'en')").isNull());
    EXPECT_TRUE(evaluate("language.translate('Guten Tag', { from: 'de', to: 'en' })").isNull());
    // A list argument gives a plain null as well, not a list of nulls, and the missing source
    // language raises no error.
    EXPECT_TRUE(evaluate("language.translate(['Guten Tag'], { to: 'en' })").isNull());
    // Detection needs nothing from the bridge, so it goes on answering.
    EXPECT_EQ(evaluate("language.detect('Guten Tag')").toText(), QStringLiteral("de"));
}

TEST_F(LanguageAPITest, EveryPairIsUnsupportedHere)
{
    EXPECT_EQ(evaluate("language.canTranslate('de', 'en')").toText(), QStringLiteral("unsupported"));
    EXPECT_EQ(TranslationDriver::status(QStringLiteral("en"), QStringLiteral("fr")), TranslationDriver::Status::unsupported);
    // The same message is expected whether the script names the source language or leaves it to be
    // recognised.
    const QString cannot = QStringLiteral("The system cannot translate de→en.");
    EXPECT_EQ(thrownMessage("language.translate('Guten Tag', { from: 'de', to: 'en' })"), cannot);
    // An empty list is refused too when the pair is unsupported, so a script learns about the pair
    // even when it has nothing to translate.
    EXPECT_EQ(thrownMessage("language.translate([], { from: 'de', to: 'en' })"), cannot);
    EXPECT_EQ(thrownMessage("language.translate(['Wo ist der Bahnhof?', 'Guten Tag'], { to: 'en' })"), cannot)
        << "the source is recognised from the texts";
    // A null source counts as not given. The "fr" in the message can come only from the text
    // itself.
    EXPECT_EQ(thrownMessage("language.translate('Bonjour tout le monde', { from: null, to: 'de' })"),
              QStringLiteral("The system cannot translate fr→de."));

    RuntimeText::use(Language::german);
    // message() follows the runtime language, while englishMessage() used above does not, so this
    // is the check that reaches the German wording.
    EXPECT_EQ(thrownError([&] { evaluate("language.translate('Guten Tag', { from: 'de', to: 'en' })"); }).message(),
              QStringLiteral("Das System kann nicht de→en übersetzen."));
}

TEST_F(LanguageAPITest, TranslateWithoutARecognisableSourceSaysSo)
{
    const QString tooShort = QStringLiteral("The text is too short to recognize its language — say it explicitly: language.translate(text, { from: \"de\", to: \"en\" }).");
    // Without a source, an empty list and a text of digits fail at recognition, before the pair
    // matters. Compare the empty list with an explicit source, which gets as far as the
    // unsupported pair.
    EXPECT_EQ(thrownMessage("language.translate([], { to: 'en' })"), tooShort);
    EXPECT_EQ(thrownMessage("language.translate('123', { to: 'en' })"), tooShort);
    // Called from C++, the driver hands its error back as one alternative of the result and does
    // not throw; scripts see the same message as an exception.
    const TranslationDriver::Result result = TranslationDriver::translate({}, std::nullopt, QStringLiteral("en"));
    // Has to stop the test on failure, because std::get on the other alternative would throw
    // std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<BrevastolError>(result));
    EXPECT_EQ(std::get<BrevastolError>(result).englishMessage(), tooShort);
}

TEST_F(LanguageAPITest, TranslateWithoutATargetThrowsBeforeAnythingNativeRuns)
{
    // Swaps the native entry point for a stub that counts its calls. This works because
    // `language.translate` looks the name up when it is called, as the count of 1 at the end
    // confirms.
    evaluate("var nativeCalls = 0; __translateMany = function () { nativeCalls += 1; return ['x']; };");
    const QString needsTarget = QStringLiteral("language.translate needs the target language: translate(text, { to: \"en\" }).");
    // The target can be missing in four ways: no options, null options, options with only a
    // source, and empty options. The null case matters because reading a property of null would
    // otherwise raise a TypeError with another message.
    for (const char *script : {"language.translate('Guten Tag')", "language.translate('Guten Tag', null)",
                               "language.translate('Guten Tag', { from: 'de' })", "language.translate(['a'], {})"})
        EXPECT_EQ(thrownMessage(script), needsTarget) << script;
    EXPECT_EQ(evaluate("nativeCalls").toNumber(), 0.0);
    // With a target the prelude hands over a list and gives back one text for one text.
    EXPECT_EQ(evaluate("language.translate('Guten Tag', { to: 'en' })").toText(), QStringLiteral("x"));
    // One native call for one text, and the stub's list ['x'] reached the script as plain 'x'.
    EXPECT_EQ(evaluate("nativeCalls").toNumber(), 1.0);
}
