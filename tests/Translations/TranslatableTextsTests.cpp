/*
 * Checks how translatable texts are gathered from forms, menus, reports and scripts, and how
 * script source is scanned for sentences and placeholders. Collection gives each text a key, its
 * base text, a note on where it appears and the module it belongs to, sorted by key. The scanning
 * tests feed in small scripts to pin down which literals count, how comments are skipped and which
 * characters are kept. The last test combines collected texts with a translation store to find
 * translations whose placeholders differ from the base text.
 */
#include "TranslationFixtures.h"

#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Module = TranslatableTexts::Module;
using Text = TranslatableTexts::Text;
using Language = RuntimeText::Language;

namespace {

QString textOf(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

namespace brevastol::TranslatableTexts {
// Declared in the namespace of Text so that argument-dependent lookup finds it, both from
// GoogleTest when it prints a failed comparison and from the explicit stream in the module test.
static std::ostream &operator<<(std::ostream &out, const Text &text)
{
    return out << text.key.toStdString() << " | " << text.baseText.toStdString() << " | "
               << text.context.toStdString() << " | "
               << (text.module.isApplication() ? std::string("application") : "table " + text.module.tableName.toStdString());
}
} // namespace brevastol::TranslatableTexts

TEST(TranslatableTexts, CollectsEveryTextOfTheFixtureProjectSortedByKey)
{
    const Module invoices = Module::table(QStringLiteral("Invoices"));
    const Module application = Module::application();
    // The list is in key order, since the comparison goes index by index. Blank texts are left out
    // without renumbering: status has choice.0 and choice.2 but no choice.1. Other texts keep
    // their outer blanks, as in "  Customer ". A sentence said by two scripts, "Welcome", is one
    // text whose note names both.
    const QList<Text> expected = {
        {textOf("forms/About.title"), textOf("About this program"), textOf("Window title of form “About”"), application},
        {textOf("forms/About/note.text"), textOf("Made with care"), textOf("Text of the label “note” on form “About”"), application},
        {textOf("forms/Invoice.title"), textOf("Invoice"), textOf("Window title of form “Invoice”"), invoices},
        {textOf("forms/Invoice/customer.caption"), textOf("  Customer "), textOf("Caption of the textField “customer” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/customer.placeholder"), textOf("Customer name"),
         textOf("Placeholder inside the textField “customer” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/lines.column.c1.title"), textOf("Product"),
         textOf("Column title over “product.name” in the list “lines” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/lines.emptyText"), textOf("No lines yet"), textOf("What the empty list “lines” on form “Invoice” says"), invoices},
        {textOf("forms/Invoice/lines.rowAction.0F8FAD5B-D9CB-469F-A165-70867728950E.title"), textOf("Archive"),
         textOf("Title of a row action under the list “lines” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/pages.page.main.title"), textOf("Main"), textOf("Title of tab page “main” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/save.caption"), textOf("Saving"), textOf("Caption of the button “save” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/save.text"), textOf("Save"), textOf("Text of the button “save” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/status.choice.0"), textOf("Open"), textOf("One of the choices in “status” on form “Invoice”"), invoices},
        {textOf("forms/Invoice/status.choice.2"), textOf("Paid"), textOf("One of the choices in “status” on form “Invoice”"), invoices},
        {textOf("menus/menu.file.title"), textOf("File"), textOf("Title of the menu “File” in the menu bar"), application},
        {textOf("menus/menu.file/open.title"), textOf("Open Invoices"), textOf("Menu entry in “File”"), application},
        {textOf("menus/menu.file/run.title"), textOf("Run Totals"), textOf("Menu entry in “File”"), application},
        {textOf("reports/Summary.title"), textOf("Invoice summary"), textOf("Title of report “Summary”"), invoices},
        {textOf("reports/Summary/heading.text"), textOf("Summary of invoices"), textOf("Text on report “Summary”"), invoices},
        {textOf("reports/Summary/pageNo.text"), textOf("Page {page}"), textOf("Text on report “Summary”"), invoices},
        {textOf("texts/It's saved"), textOf("It's saved"), textOf("Said by a script — forms/Invoice/save.js"), application},
        {textOf("texts/Line one\nLine two"), textOf("Line one\nLine two"), textOf("Said by a script — forms/Invoice/save.js"), application},
        {textOf("texts/Welcome"), textOf("Welcome"), textOf("Said by a script — app/start, forms/Invoice/save.js"), application},
    };
    const QList<Text> texts = TranslatableTexts::collect(fixtureForms(), fixtureMenuBar(), fixtureReports(), fixtureScripts());
    // Must stop the test on a mismatch, because the loop indexes expected by the size of texts.
    ASSERT_EQ(texts.size(), expected.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]) << "at " << i;
}

TEST(TranslatableTexts, SubjectTableOfAListDecidesTheModuleOfAnUnboundForm)
{
    // On its own this form belongs to the application, as the fixture test shows. The added list
    // over Customers moves its title and its label along with the list's own text, which makes the
    // three texts.
    FormDefinition form = aboutForm();
    FormObject list = formObject(QStringLiteral("all"), FormObjectKind::list);
    list.settings.listTable = QStringLiteral("Customers");
    list.settings.emptyText = QStringLiteral("Nobody yet");
    form.objects.append(list);
    const QList<Text> texts = TranslatableTexts::collect({{QStringLiteral("About"), form}}, MenuBar{}, {}, {});
    ASSERT_EQ(texts.size(), 3);
    for (const Text &text : texts)
        EXPECT_EQ(text.module, Module::table(QStringLiteral("Customers"))) << text;
}

TEST(TranslatableTexts, ScriptWhereNotesNameAtMostThreeScriptsAndRepeats)
{
    // The same sentence in several scripts gives one text under "texts/Done". The map hands the
    // scripts over in name order, so b comes after a despite being inserted first. A fourth name
    // is replaced by "…", and a script that says the sentence twice is named twice.
    const QString says = QStringLiteral("language.text('Done')");
    const QMap<QString, QString> three = {{textOf("b"), says}, {textOf("a"), says}, {textOf("c"), says}};
    const QMap<QString, QString> four = {{textOf("b"), says}, {textOf("a"), says}, {textOf("d"), says}, {textOf("c"), says}};
    const QMap<QString, QString> twice = {{textOf("b"), says}, {textOf("a"), says + textOf(";") + says}};
    const struct {
        QMap<QString, QString> scripts;
        QString context;
    } cases[] = {
        {three, textOf("Said by a script — a, b, c")},
        {four, textOf("Said by a script — a, b, c, …")},
        {twice, textOf("Said by a script — a, a, b")},
    };
    for (const auto &testCase : cases) {
        const QList<Text> texts = TranslatableTexts::collect({}, MenuBar{}, {}, testCase.scripts);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].context, testCase.context);
        EXPECT_EQ(texts[0].key, textOf("texts/Done"));
    }
}

TEST(TranslatableTexts, MarkedSentencesAreTheTextsTheScriptHolds)
{
    // Escapes are decoded, and blanks inside the quotes are kept, but a sentence of blanks alone
    // is skipped. Repeats stay in the list, in source order. An argument that is not a literal
    // gives nothing, nor does one broken by a real line break; the raw strings hold the escape \n
    // instead, which is allowed. Two slashes inside a string do not start a comment.
    const struct {
        const char *script;
        QStringList sentences;
    } cases[] = {
        {R"(language.text('It\'s here'))", {textOf("It's here")}},
        {R"(language.text("Say \"hi\""))", {textOf("Say \"hi\"")}},
        {R"(language.text('a\\b'))", {textOf("a\\b")}},
        {R"(language.text('Line\nbreak'); language.text("Tab\there"))", {textOf("Line\nbreak"), textOf("Tab\there")}},
        {R"(language.text('caf\u00e9 \x41 \u{1F600}'))", {textOf("café A 😀")}},
        {R"(language.text(  'Spaced'  ))", {textOf("Spaced")}},
        {R"(language.text(' ')); language.text('')", {}},
        {"// language.text('No')\n/* language.text('Nor') */ language.text('Yes')", {textOf("Yes")}},
        {"language.text('Same'); language.text('Same')", {textOf("Same"), textOf("Same")}},
        {"language.text(name)", {}},
        {"language.text('not closed\n')", {}},
        {"x = '// not a comment'; language.text(' Kept untrimmed ')", {textOf(" Kept untrimmed ")}},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(TranslatableTexts::markedSentences(textOf(testCase.script)), testCase.sentences) << testCase.script;
}

TEST(TranslatableTexts, UnmarkedSentencesAreMessageLiteralsWithTheirLine)
{
    // The call on the second line passes language.text instead of a literal, so it is not
    // reported, and neither is the second argument of prompt. 'Hey' and 'äöü', three characters
    // each, are left out as well.
    const QString script = textOf("messages.alert('Hey');\n"
                             "messages.alert(language.text('Marked sentence'));\n"
                             "/* a comment\n"
                             "   over two lines */\n"
                             "messages.showError( \"Could not \\\"save\\\"\" );\n"
                             "// messages.alert('In a comment')\n"
                             "messages.prompt('  Your name?  ', 'x');\n"
                             "messages.confirm('äöü');\n");
    const QList<TranslatableTexts::UnmarkedSentence> expected = {
        {textOf("Could not \"save\""), 5},
        {textOf("Your name?"), 7},
    };
    EXPECT_EQ(TranslatableTexts::unmarkedSentences(script), expected);
}

TEST(TranslatableTexts, CommentsAreBlankedPositionForPosition)
{
    // Each comment character becomes one blank, so a position found in the blanked copy is valid
    // in the script too. An unclosed block comment is blanked to the end.
    const QString script = textOf("a = '/* no */'; // line ü\nb = \"//\"; /* block\n x */ c; /* open");
    const QString blanked = TranslatableTexts::commentsBlanked(script);
    ASSERT_EQ(blanked.size(), script.size());
    // The line comment takes 9 characters and its line break stays. The block comment takes 14,
    // counting the line break inside it, which is blanked as well. Lines counted in the blanked
    // copy would therefore come out too low after such a comment.
    const QString expected = textOf("a = '/* no */'; ") + QString(9, QLatin1Char(' ')) + textOf("\nb = \"//\"; ") +
                             QString(14, QLatin1Char(' ')) + textOf(" c; ") + QString(7, QLatin1Char(' '));
    EXPECT_EQ(blanked, expected);
    // In a template literal the slashes are text even at the start of a new line; only the 4
    // characters of the real comment are blanked.
    EXPECT_EQ(TranslatableTexts::commentsBlanked(textOf("s = `a\n// b`; // c")), textOf("s = `a\n// b`;     "));
}

TEST(TranslatableTexts, PlaceholdersAreNamesInBraces)
{
    // A name may start with a letter or underscore and go on with digits. "{2nd}", "{a b}" and
    // "{}" therefore stay ordinary text.
    EXPECT_EQ(TranslatableTexts::placeholders(textOf("{name} owes {amount_2} {2nd} {a b} {_x} {}")),
              (QSet<QString>{textOf("name"), textOf("amount_2"), textOf("_x")}));
    EXPECT_TRUE(TranslatableTexts::placeholders(textOf("no braces")).isEmpty());
}

TEST(TranslatableTexts, PlaceholderProblemsCompareSetsPerLanguage)
{
    const QList<Text> texts = {
        {textOf("texts/Hello {name}, you owe {amount}"), textOf("Hello {name}, you owe {amount}"), textOf(""), Module::application()},
        {textOf("texts/Plain"), textOf("Plain"), textOf(""), Module::application()},
        {textOf("forms/F.title"), textOf("Title {x}"), textOf(""), Module::table(textOf("T"))},
    };
    ProjectTranslations translations;
    const auto hand = [&](Language language, const char *key, const char *text) {
        // The source is stored empty, so these entries would rate as needsReview against their
        // base texts. The placeholder check looks at the translations regardless.
        translations.applyHand(textOf(text), language, textOf(key), textOf(""));
    };
    // Order and repetition do not matter, because sets are compared: both sides hold amount and
    // name.
    hand(Language::german, "texts/Hello {name}, you owe {amount}", "{amount} schuldet {name} {name}");
    hand(Language::french, "texts/Hello {name}, you owe {amount}", "Bonjour {nom}, {amount}");
    hand(Language::turkish, "texts/Plain", "Düz {yeni}");
    // This translation lacks {x} and is still not reported, because its key is not that of a
    // script sentence.
    hand(Language::german, "forms/F.title", "Titel");
    hand(Language::spanish, "texts/Plain", "Llano");
    // An empty translation is passed over, not reported as lacking something.
    translations.applyMachine(textOf(""), Language::dutch, textOf("texts/Plain"), textOf("Plain"));

    // Expected names are listed in sorted order, amount before name, although the sentence has
    // them the other way round. Turkish adds a placeholder where none belongs, so the expected set
    // is shown as "{}".
    EXPECT_EQ(TranslatableTexts::placeholderProblems(translations, texts),
              (QStringList{textOf("The Français translation of “Hello {name}, you owe {amount}” does not carry the same "
                             "placeholders — {amount}, {name} expected."),
                           textOf("The Türkçe translation of “Plain” does not carry the same placeholders — {} expected.")}));
}
