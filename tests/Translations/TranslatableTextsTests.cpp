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

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

namespace brevastol::TranslatableTexts {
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
    const QList<Text> expected = {
        {u("forms/About.title"), u("About this program"), u("Window title of form “About”"), application},
        {u("forms/About/note.text"), u("Made with care"), u("Text of the label “note” on form “About”"), application},
        {u("forms/Invoice.title"), u("Invoice"), u("Window title of form “Invoice”"), invoices},
        {u("forms/Invoice/customer.caption"), u("  Customer "), u("Caption of the textField “customer” on form “Invoice”"), invoices},
        {u("forms/Invoice/customer.placeholder"), u("Customer name"),
         u("Placeholder inside the textField “customer” on form “Invoice”"), invoices},
        {u("forms/Invoice/lines.column.c1.title"), u("Product"),
         u("Column title over “product.name” in the list “lines” on form “Invoice”"), invoices},
        {u("forms/Invoice/lines.emptyText"), u("No lines yet"), u("What the empty list “lines” on form “Invoice” says"), invoices},
        {u("forms/Invoice/lines.rowAction.0F8FAD5B-D9CB-469F-A165-70867728950E.title"), u("Archive"),
         u("Title of a row action under the list “lines” on form “Invoice”"), invoices},
        {u("forms/Invoice/pages.page.main.title"), u("Main"), u("Title of tab page “main” on form “Invoice”"), invoices},
        {u("forms/Invoice/save.caption"), u("Saving"), u("Caption of the button “save” on form “Invoice”"), invoices},
        {u("forms/Invoice/save.text"), u("Save"), u("Text of the button “save” on form “Invoice”"), invoices},
        {u("forms/Invoice/status.choice.0"), u("Open"), u("One of the choices in “status” on form “Invoice”"), invoices},
        {u("forms/Invoice/status.choice.2"), u("Paid"), u("One of the choices in “status” on form “Invoice”"), invoices},
        {u("menus/menu.file.title"), u("File"), u("Title of the menu “File” in the menu bar"), application},
        {u("menus/menu.file/open.title"), u("Open Invoices"), u("Menu entry in “File”"), application},
        {u("menus/menu.file/run.title"), u("Run Totals"), u("Menu entry in “File”"), application},
        {u("reports/Summary.title"), u("Invoice summary"), u("Title of report “Summary”"), invoices},
        {u("reports/Summary/heading.text"), u("Summary of invoices"), u("Text on report “Summary”"), invoices},
        {u("reports/Summary/pageNo.text"), u("Page {page}"), u("Text on report “Summary”"), invoices},
        {u("texts/It's saved"), u("It's saved"), u("Said by a script — forms/Invoice/save.js"), application},
        {u("texts/Line one\nLine two"), u("Line one\nLine two"), u("Said by a script — forms/Invoice/save.js"), application},
        {u("texts/Welcome"), u("Welcome"), u("Said by a script — app/start, forms/Invoice/save.js"), application},
    };
    const QList<Text> texts = TranslatableTexts::collect(fixtureForms(), fixtureMenuBar(), fixtureReports(), fixtureScripts());
    ASSERT_EQ(texts.size(), expected.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]) << "at " << i;
}

TEST(TranslatableTexts, SubjectTableOfAListDecidesTheModuleOfAnUnboundForm)
{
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
    const QString says = QStringLiteral("language.text('Done')");
    const QMap<QString, QString> three = {{u("b"), says}, {u("a"), says}, {u("c"), says}};
    const QMap<QString, QString> four = {{u("b"), says}, {u("a"), says}, {u("d"), says}, {u("c"), says}};
    const QMap<QString, QString> twice = {{u("b"), says}, {u("a"), says + u(";") + says}};
    const struct {
        QMap<QString, QString> scripts;
        QString context;
    } cases[] = {
        {three, u("Said by a script — a, b, c")},
        {four, u("Said by a script — a, b, c, …")},
        {twice, u("Said by a script — a, a, b")},
    };
    for (const auto &testCase : cases) {
        const QList<Text> texts = TranslatableTexts::collect({}, MenuBar{}, {}, testCase.scripts);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].context, testCase.context);
        EXPECT_EQ(texts[0].key, u("texts/Done"));
    }
}

TEST(TranslatableTexts, MarkedSentencesAreTheTextsTheScriptHolds)
{
    const struct {
        const char *script;
        QStringList sentences;
    } cases[] = {
        {R"(language.text('It\'s here'))", {u("It's here")}},
        {R"(language.text("Say \"hi\""))", {u("Say \"hi\"")}},
        {R"(language.text('a\\b'))", {u("a\\b")}},
        {R"(language.text('Line\nbreak'); language.text("Tab\there"))", {u("Line\nbreak"), u("Tab\there")}},
        {R"(language.text('caf\u00e9 \x41 \u{1F600}'))", {u("café A 😀")}},
        {R"(language.text(  'Spaced'  ))", {u("Spaced")}},
        {R"(language.text(' ')); language.text('')", {}},
        {"// language.text('No')\n/* language.text('Nor') */ language.text('Yes')", {u("Yes")}},
        {"language.text('Same'); language.text('Same')", {u("Same"), u("Same")}},
        {"language.text(name)", {}},
        {"language.text('not closed\n')", {}},
        {"x = '// not a comment'; language.text(' Kept untrimmed ')", {u(" Kept untrimmed ")}},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(TranslatableTexts::markedSentences(u(testCase.script)), testCase.sentences) << testCase.script;
}

TEST(TranslatableTexts, UnmarkedSentencesAreMessageLiteralsWithTheirLine)
{
    const QString script = u("messages.alert('Hey');\n"
                             "messages.alert(language.text('Marked sentence'));\n"
                             "/* a comment\n"
                             "   over two lines */\n"
                             "messages.showError( \"Could not \\\"save\\\"\" );\n"
                             "// messages.alert('In a comment')\n"
                             "messages.prompt('  Your name?  ', 'x');\n"
                             "messages.confirm('äöü');\n");
    const QList<TranslatableTexts::UnmarkedSentence> expected = {
        {u("Could not \"save\""), 5},
        {u("Your name?"), 7},
    };
    EXPECT_EQ(TranslatableTexts::unmarkedSentences(script), expected);
}

TEST(TranslatableTexts, CommentsAreBlankedPositionForPosition)
{
    const QString script = u("a = '/* no */'; // line ü\nb = \"//\"; /* block\n x */ c; /* open");
    const QString blanked = TranslatableTexts::commentsBlanked(script);
    ASSERT_EQ(blanked.size(), script.size());
    const QString expected = u("a = '/* no */'; ") + QString(9, QLatin1Char(' ')) + u("\nb = \"//\"; ") +
                             QString(14, QLatin1Char(' ')) + u(" c; ") + QString(7, QLatin1Char(' '));
    EXPECT_EQ(blanked, expected);
    EXPECT_EQ(TranslatableTexts::commentsBlanked(u("s = `a\n// b`; // c")), u("s = `a\n// b`;     "));
}

TEST(TranslatableTexts, PlaceholdersAreNamesInBraces)
{
    EXPECT_EQ(TranslatableTexts::placeholders(u("{name} owes {amount_2} {2nd} {a b} {_x} {}")),
              (QSet<QString>{u("name"), u("amount_2"), u("_x")}));
    EXPECT_TRUE(TranslatableTexts::placeholders(u("no braces")).isEmpty());
}

TEST(TranslatableTexts, PlaceholderProblemsCompareSetsPerLanguage)
{
    const QList<Text> texts = {
        {u("texts/Hello {name}, you owe {amount}"), u("Hello {name}, you owe {amount}"), u(""), Module::application()},
        {u("texts/Plain"), u("Plain"), u(""), Module::application()},
        {u("forms/F.title"), u("Title {x}"), u(""), Module::table(u("T"))},
    };
    ProjectTranslations translations;
    const auto hand = [&](Language language, const char *key, const char *text) {
        translations.applyHand(u(text), language, u(key), u(""));
    };
    hand(Language::german, "texts/Hello {name}, you owe {amount}", "{amount} schuldet {name} {name}");
    hand(Language::french, "texts/Hello {name}, you owe {amount}", "Bonjour {nom}, {amount}");
    hand(Language::turkish, "texts/Plain", "Düz {yeni}");
    hand(Language::german, "forms/F.title", "Titel");
    hand(Language::spanish, "texts/Plain", "Llano");
    translations.applyMachine(u(""), Language::dutch, u("texts/Plain"), u("Plain"));

    EXPECT_EQ(TranslatableTexts::placeholderProblems(translations, texts),
              (QStringList{u("The Français translation of “Hello {name}, you owe {amount}” does not carry the same "
                             "placeholders — {amount}, {name} expected."),
                           u("The Türkçe translation of “Plain” does not carry the same placeholders — {} expected.")}));
}
