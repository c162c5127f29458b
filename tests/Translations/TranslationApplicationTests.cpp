/*
 * Checks how a translation table is laid over forms, menu bar and reports to give translated
 * copies. Texts are looked up under the same keys that collection assigns, so several tests
 * collect the fixture, translate what was found and compare the copies with the originals. Stored
 * values, names and ids must stay as they are, since only what is displayed may change. The
 * remaining tests set single entries by hand to pin down the fallbacks for empty, absent and blank
 * texts and for choice labels.
 */
#include "TranslationFixtures.h"

#include "Translations/ProjectTranslations.h"
#include "Translations/TranslatableTexts.h"
#include "Translations/TranslationApplication.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;

namespace {

QString appliedText(const char *text)
{
    return QString::fromUtf8(text);
}

// Fixes English as the base language, so asking for any other language goes through the tables.
TranslationApplication::Applied fixtureApplied(const ProjectTranslations &translations, Language language)
{
    return TranslationApplication::applied(fixtureForms(), fixtureMenuBar(), fixtureReports(), translations, language,
                                           Language::english);
}

// Every collected text of the fixture translated as "DE:" + its base text.
ProjectTranslations everythingInGerman()
{
    ProjectTranslations translations;
    // The base text is stored as the source, so the entries are up to date. No scripts are
    // collected because applied handles only forms, menus and reports.
    for (const auto &text : TranslatableTexts::collect(fixtureForms(), fixtureMenuBar(), fixtureReports(), {}))
        translations.applyMachine(appliedText("DE:") + text.baseText, Language::german, text.key, text.baseText);
    return translations;
}

} // namespace

TEST(TranslationApplication, BaseLanguageOrNoTableGivesTheInputsUnchanged)
{
    ProjectTranslations translations = everythingInGerman();
    // Leaves French with an empty table, while Dutch has no table at all. Both must behave like
    // the base language.
    translations.set(std::nullopt, Language::french, appliedText("anything"));
    const TranslationApplication::Applied original{fixtureForms(), fixtureMenuBar(), fixtureReports()};
    // German is the base here, so its filled table must be ignored.
    EXPECT_EQ(TranslationApplication::applied(fixtureForms(), fixtureMenuBar(), fixtureReports(), translations,
                                              Language::german, Language::german),
              original);
    EXPECT_EQ(fixtureApplied(translations, Language::french), original);
    EXPECT_EQ(fixtureApplied(translations, Language::dutch), original);
}

TEST(TranslationApplication, EveryCollectedTextIsTranslatedAndRecollectedUnderTheSameKey)
{
    const ProjectTranslations translations = everythingInGerman();
    const TranslationApplication::Applied applied = fixtureApplied(translations, Language::german);

    // Collecting the translated copies finds the same keys, each with the translation as its text.
    const QList<TranslatableTexts::Text> before =
        TranslatableTexts::collect(fixtureForms(), fixtureMenuBar(), fixtureReports(), {});
    const QList<TranslatableTexts::Text> after =
        TranslatableTexts::collect(applied.forms, applied.menuBar, applied.reports, {});
    // Indexed by key, so the size check below also catches two texts that end up under one key.
    QMap<QString, QString> translated;
    for (const auto &text : after)
        translated.insert(text.key, text.baseText);
    ASSERT_EQ(translated.size(), before.size());
    for (const auto &text : before) {
        // Choices are collected from the stored values, which stay in the base language.
        const QString expected = text.key.contains(appliedText(".choice.")) ? text.baseText : appliedText("DE:") + text.baseText;
        EXPECT_EQ(translated.value(text.key), expected) << text.key.toStdString();
    }

    // The translation goes into choiceLabels, while choices keeps the values. Both lists run in
    // parallel, so the blank second choice, which is not collected, still needs its " " label;
    // dropping it would put "DE:Paid" beside the wrong value.
    const FormObject status = *applied.forms[appliedText("Invoice")].object(appliedText("status"));
    EXPECT_EQ(status.settings.choices, fixtureForms()[appliedText("Invoice")].object(appliedText("status"))->settings.choices);
    EXPECT_EQ(status.settings.choiceLabels, (QStringList{appliedText("DE:Open"), appliedText(" "), appliedText("DE:Paid")}));
}

TEST(TranslationApplication, OnlyDisplayTextsChangeAndShapesStay)
{
    const TranslationApplication::Applied applied = fixtureApplied(everythingInGerman(), Language::german);
    const FormDefinition original = invoiceForm();
    FormDefinition form = applied.forms[appliedText("Invoice")];
    ASSERT_EQ(form.objects.size(), original.objects.size());
    // Ids, names and the order of objects must survive, as the object keys are built from the
    // names.
    for (qsizetype i = 0; i < form.objects.size(); ++i) {
        EXPECT_EQ(form.objects[i].id, original.objects[i].id);
        EXPECT_EQ(form.objects[i].name, original.objects[i].name);
    }
    EXPECT_EQ(form.title, appliedText("DE:Invoice"));
    EXPECT_EQ(form.object(appliedText("save"))->caption, appliedText("DE:Saving"));
    EXPECT_EQ(form.object(appliedText("lines"))->settings.rowActions->at(0).title, appliedText("DE:Archive"));
    // A row action without a title does not gain one, and a tab title of blanks alone stays as it
    // was.
    EXPECT_EQ(form.object(appliedText("lines"))->settings.rowActions->at(1).title, std::nullopt);
    EXPECT_EQ(form.object(appliedText("pages"))->settings.pages->at(1).title, appliedText("  "));

    const MenuBar menuBar = applied.menuBar;
    EXPECT_EQ(menuBar.menus[0].title, appliedText("DE:File"));
    EXPECT_EQ(menuBar.menus[0].items[0].title, appliedText("DE:Open Invoices"));
    // The whole item is compared, so no other field may change either. It is the system entry
    // whose title the lookup test covers.
    EXPECT_EQ(menuBar.menus[0].items[1], fixtureMenuBar().menus[0].items[1]);
    EXPECT_EQ(menuBar.menus[0].items[3].title, appliedText("DE:Run Totals"));
    EXPECT_EQ(applied.reports[appliedText("Summary")].bands[2].objects[0].text, appliedText("DE:Page {page}"));
    EXPECT_EQ(applied.reports[appliedText("Summary")].bands[1].objects[0].text, std::nullopt);
}

TEST(TranslationApplication, LookupRules)
{
    ProjectTranslations translations;
    // Uses set because applyHand would remove the empty entry instead of storing it, and because
    // source and provenance can then be chosen freely, even for outdated entries.
    const auto put = [&](const char *key, const char *source, const char *translation, Provenance provenance) {
        translations.set(Entry{appliedText(source), appliedText(translation), provenance}, Language::german, appliedText(key));
    };
    // Empty translations leave the base text; stale and to-review ones apply.
    put("forms/Invoice.title", "Invoice", "", Provenance::manual);
    put("forms/Invoice/save.text", "Old save", "Sichern", Provenance::automatic);
    put("forms/Invoice/save.caption", "Old caption", "Beschriftung", Provenance::manual);
    // A slot the object lacks stays absent.
    put("forms/Invoice/status.caption", "x", "Status", Provenance::manual);
    // Only the third choice has an entry. The labels of the others fall back to the choices
    // themselves, giving "Open", " " and "Bezahlt".
    put("forms/Invoice/status.choice.2", "Paid", "Bezahlt", Provenance::manual);
    // A blank slot still takes an entry that is in the table.
    put("forms/Invoice/blank.text", "", "Leer", Provenance::manual);
    // The two menus the system fixes never change.
    put("menus/menu.window.title", "Window", "Fenster", Provenance::manual);
    put("menus/menu.help/h1.title", "Guide", "Anleitung", Provenance::manual);
    // System entries keep their titles.
    put("menus/menu.file/about.title", "About", "Über", Provenance::manual);

    const TranslationApplication::Applied applied = fixtureApplied(translations, Language::german);
    // Reading a const QMap with [] returns a copy; binding it to a const reference keeps that copy
    // alive to the end of the test.
    const FormDefinition &form = applied.forms[appliedText("Invoice")];
    EXPECT_EQ(form.title, appliedText("Invoice"));
    EXPECT_EQ(form.object(appliedText("save"))->text, appliedText("Sichern"));
    EXPECT_EQ(form.object(appliedText("save"))->caption, appliedText("Beschriftung"));
    // The entry in the table does not create a caption where the object has none, whereas a text
    // that is present but blank is replaced.
    EXPECT_EQ(form.object(appliedText("status"))->caption, std::nullopt);
    EXPECT_EQ(form.object(appliedText("status"))->settings.choiceLabels, (QStringList{appliedText("Open"), appliedText(" "), appliedText("Bezahlt")}));
    EXPECT_EQ(form.object(appliedText("blank"))->text, appliedText("Leer"));
    // Menus are compared whole, so neither a title nor an item inside them may differ.
    EXPECT_EQ(applied.menuBar.menus[1], fixtureMenuBar().menus[1]);
    EXPECT_EQ(applied.menuBar.menus[2], fixtureMenuBar().menus[2]);
    EXPECT_EQ(applied.menuBar.menus[0].items[1].title, appliedText("About"));
}

TEST(TranslationApplication, ChoiceLabelsFollowTheChoices)
{
    FormDefinition form = aboutForm();
    FormObject defined = formObject(appliedText("defined"), FormObjectKind::segmented);
    // Labels are rebuilt from the choices, not from the labels already defined. "Sure" gives way
    // to "Yes", the untranslated choice, "Nope" to the translation "Nein", and "Extra" goes
    // because there is no third choice.
    defined.settings.choices = QStringList{appliedText("Yes"), appliedText("No")};
    defined.settings.choiceLabels = QStringList{appliedText("Sure"), appliedText("Nope"), appliedText("Extra")};
    FormObject empty = formObject(appliedText("empty"), FormObjectKind::popupMenu);
    // An empty list of choices gives an empty list of labels, while absent choices give absent
    // labels. The stray label is lost in both cases.
    empty.settings.choices = QStringList{};
    empty.settings.choiceLabels = QStringList{appliedText("Stray")};
    FormObject none = formObject(appliedText("none"), FormObjectKind::popupMenu);
    none.settings.choiceLabels = QStringList{appliedText("Stray")};
    form.objects = {defined, empty, none};
    const QMap<QString, FormDefinition> forms = {{appliedText("About"), form}};

    ProjectTranslations translations;
    // Choice keys count from zero, so choice.1 is "No". It is the only entry in the table, but it
    // is enough to have the labels of all three objects rebuilt.
    translations.applyHand(appliedText("Nein"), Language::german, appliedText("forms/About/defined.choice.1"), appliedText("No"));

    const auto applied = TranslationApplication::applied(forms, MenuBar{}, {}, translations, Language::german,
                                                         Language::english);
    const FormDefinition &result = applied.forms[appliedText("About")];
    EXPECT_EQ(result.object(appliedText("defined"))->settings.choiceLabels, (QStringList{appliedText("Yes"), appliedText("Nein")}));
    EXPECT_EQ(result.object(appliedText("defined"))->settings.choices, (QStringList{appliedText("Yes"), appliedText("No")}));
    EXPECT_EQ(result.object(appliedText("empty"))->settings.choiceLabels, QStringList{});
    EXPECT_EQ(result.object(appliedText("none"))->settings.choiceLabels, std::nullopt);

    // In the base language the labels stay as defined.
    const auto base = TranslationApplication::applied(forms, MenuBar{}, {}, translations, Language::english,
                                                      Language::english);
    EXPECT_EQ(base.forms[appliedText("About")].object(appliedText("defined"))->settings.choiceLabels, defined.settings.choiceLabels);
}
