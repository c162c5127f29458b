/*
 * Follows script sentences from the source text through collection, translation and lookup to the
 * running script. The collector reads the literals itself while the script engine evaluates them,
 * and the lookup succeeds only if both arrive at the same characters. The run helper supplies the
 * translations as a hash, and its result is the value of the script's last expression.
 */
#include "TranslationFixtures.h"

#include "Scripting/Intelligence/LanguageAPI.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptValue.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"
#include "Translations/TranslationMarking.h"

#include <gtest/gtest.h>

using namespace brevastol;
using Language = RuntimeText::Language;

namespace {

QString sentenceText(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs a script in a context whose language.text knows the given sentences.
QString run(const QString &script, const QHash<QString, QString> &scriptTexts)
{
    ScriptContext context;
    auto bridge = std::make_shared<int>(0);
    // The hash is captured by value, so the callback does not depend on the caller's copy.
    // Returning nullopt for an unknown sentence makes language.text fall back to the sentence
    // itself.
    LanguageAPI::install(context, bridge, [scriptTexts](const QString &sentence) -> std::optional<QString> {
        const auto found = scriptTexts.constFind(sentence);
        return found == scriptTexts.cend() ? std::nullopt : std::optional(*found);
    });
    return context.evaluate(script, QStringLiteral("test.js")).toText();
}

} // namespace

// A sentence is collected, translated and looked up by the very text the running script passes.
TEST(ScriptSentenceRoundTrip, CollectedSentencesAreFoundWhenTheScriptRuns)
{
    const char *scripts[] = {
        R"(language.text('Plain'))",
        R"(language.text('Line one\nLine two'))",
        R"(language.text("Tab\there and a \"quote\""))",
        R"(language.text('It\'s caf\u00e9 \x41\\'))",
        R"(language.text('Hello {name}', { name: 'Ada' }))",
    };
    for (const char *source : scripts) {
        const QString script = sentenceText(source);
        const QList<TranslatableTexts::Text> texts = TranslatableTexts::collect({}, MenuBar{}, {}, {{sentenceText("app/main"), script}});
        ASSERT_EQ(texts.size(), 1) << source;
        ProjectTranslations translations;
        translations.applyHand(sentenceText("«") + texts[0].baseText + sentenceText("»"), Language::german, texts[0].key, texts[0].baseText);

        // Running without translations gives the expected core of the result. For the last script
        // that is "Hello Ada", so the translated run must give "«Hello Ada»": the lookup uses the
        // sentence with {name}, and the value is filled in afterwards.
        const QString untranslated = run(script, {});
        const QString translated = run(script, translations.scriptTexts(Language::german, Language::english));
        EXPECT_EQ(translated, sentenceText("«") + untranslated + sentenceText("»")) << source;
    }
}

TEST(ScriptSentenceRoundTrip, MarkedLiteralsAreCollectedAndTranslatedAtRunTime)
{
    // The script brings its own messages object, which records what alert receives; join then
    // makes that the script's value.
    const QString script = sentenceText("var shown = [];\n"
                             "var messages = { alert: function (t) { shown.push(t); } };\n"
                             "messages.alert('Saved\\nall records');\n"
                             "shown.join('|')");
    const QString marked = TranslationMarking::marked(script, TranslationMarking::finds(script));
    // If marking changed nothing, the rest of the test would have no marked sentence to follow.
    ASSERT_NE(marked, script);
    const QList<TranslatableTexts::Text> texts = TranslatableTexts::collect({}, MenuBar{}, {}, {{sentenceText("app/main"), marked}});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].baseText, sentenceText("Saved\nall records"));
    EXPECT_EQ(TranslationMarking::finds(script).at(0).text, texts[0].baseText);

    ProjectTranslations translations;
    translations.applyHand(sentenceText("Alles\ngespeichert"), Language::german, texts[0].key, texts[0].baseText);
    EXPECT_EQ(run(marked, translations.scriptTexts(Language::german, Language::english)), sentenceText("Alles\ngespeichert"));
}
