/*
 * Checks the model behind the translations tab: which languages become columns, which texts become
 * rows, what the counts, placards and fill control say, and how a fill is started. Tests change
 * the workspace through its entries, draft languages or chosen language, then build or refresh a
 * model and read its answers. A refresh collects the module's texts, while the ratings of those
 * texts also follow entries stored after it. Filling goes through the main loop: the model queues
 * the work, and the test runs the queue by hand. Most expected numbers derive from the nineteen
 * texts of the bench's form.
 */
#include "TranslationsTestSupport.h"

#include "Translations/TranslationFill.h"
#include "projecteditors/TranslationCell.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Filter = TranslationEditorModel::Filter;
using Machine = TranslationEditorModel::Machine;
using Engines = TranslationEditorModel::Engines;
using FillItem = TranslationEditorModel::FillItem;

// The shop written in English, with a form of eighteen labels about Orders: nineteen texts
// of the Orders module.
struct TranslationsBench {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;

    TranslationsBench()
    {
        workspace.changeBaseLanguage(Language::english);
        addLabelForm(workspace, QStringLiteral("OrderSheet"), QStringLiteral("Orders"), 18);
    }
    // Returns a model that is ready to read: the engines are set by hand, so the result does not
    // depend on what the system offers, and the refresh collects the texts. Passing no table gives
    // the tab of the application itself instead of a module's.
    TranslationEditorModel model(std::optional<QString> table = QStringLiteral("Orders"),
                                 Engines engines = Engines{}) const
    {
        TranslationEditorModel model(workspace, std::move(table));
        model.setEngines(engines);
        model.refresh();
        return model;
    }
    QStringList keys(const QList<TranslatableTexts::Text> &texts) const
    {
        QStringList keys;
        for (const TranslatableTexts::Text &text : texts)
            keys.append(text.key);
        return keys;
    }
    // Builds the key a label's text is stored under, such as forms/OrderSheet/label3.text for 3.
    // Labels count from 1 to 18; the form's title is the nineteenth text.
    QString label(int n) const { return QStringLiteral("forms/OrderSheet/label") + QString::number(n) + ".text"; }
    // Must equal the text addLabelForm gives the label, such as "Label number 3". An entry with
    // another source would be rated as made from an older text and shift the counts below.
    QString baseOf(int n) const { return QStringLiteral("Label number ") + QString::number(n); }
};

TEST(TranslationEditorModel, AProjectWithoutLanguagesOffersOnlyAddLanguage)
{
    TranslationsBench shop;
    const TranslationEditorModel model = shop.model(std::nullopt);
    EXPECT_TRUE(model.languages().isEmpty());
    EXPECT_FALSE(model.currentLanguage());
    const std::optional<TranslationEditorModel::Placard> placard = model.placard();
    ASSERT_TRUE(placard);
    EXPECT_EQ(placard->label, QStringLiteral("No languages yet"));
    EXPECT_EQ(placard->symbol, QStringLiteral("globe"));
    EXPECT_EQ(placard->description,
              QStringLiteral("This application is written in English — the base language, set in the application "
                             "settings. Add a language once and every text in every module gets a column for it — "
                             "typed by hand, or filled by the computer."));
    EXPECT_TRUE(placard->offersAddLanguage);
    // There are nine languages in all, and the base language is left out.
    EXPECT_EQ(model.addableLanguages().size(), 8);
    EXPECT_FALSE(model.addableLanguages().contains(Language::english));
    EXPECT_EQ(model.titleText(), QStringLiteral("Translations"));
    EXPECT_EQ(shop.model().titleText(), QStringLiteral("Orders — Translations"));
    EXPECT_EQ(model.addLanguageHelp(), QStringLiteral("Added once, the column appears in every module — English is "
                                                      "the base you typed, it needs none."));
}

TEST(TranslationEditorModel, TheBaseLanguageIsNeverAColumnAndEveryOtherOneFillsTheMenu)
{
    TranslationsBench shop;
    // Entries of the base language, left from before the base language changed.
    store(shop.workspace, Language::english, shop.label(1),
          Entry{shop.baseOf(1), QStringLiteral("x"), Provenance::manual});
    store(shop.workspace, Language::french, shop.label(1),
          Entry{shop.baseOf(1), QStringLiteral("Étiquette"), Provenance::manual});
    TranslationEditorModel model = shop.model();
    // French was not added as a draft language; its stored entry alone gives it a column. The
    // English entry does not, because English is now the base.
    EXPECT_EQ(model.languages(), QList<Language>{Language::french});
    EXPECT_EQ(model.fillableCount(Language::english), 0);
    EXPECT_EQ(model.baseColumnHeader(), QStringLiteral("🇺🇸 English — you wrote"));

    // These seven and French, which still has its stored entry, make eight columns. With the base
    // language that is every language there is, so none is left to add.
    shop.workspace.setDraftTranslationLanguages({Language::german, Language::spanish, Language::italian,
                                                 Language::portuguese, Language::dutch, Language::polish,
                                                 Language::turkish});
    // The model was built before the draft languages changed, so it is refreshed before its
    // columns are read again.
    model.refresh();
    EXPECT_EQ(model.languages().size(), 8);
    EXPECT_EQ(model.languages().first(), Language::german) << "the fixed order, not the order of adding";
    EXPECT_TRUE(model.addableLanguages().isEmpty());
}

// The columns here are French and Turkish, in that order. A choice counts only while it is one of
// them: German has no column and English is the base, so both show French, as does no choice at
// all.
TEST(TranslationEditorModel, TheChosenLanguageFallsBackToTheFirstColumn)
{
    TranslationsBench shop;
    shop.workspace.setDraftTranslationLanguages({Language::turkish, Language::french});
    const struct {
        std::optional<Language> chosen;
        Language shown;
    } cases[] = {{std::nullopt, Language::french},
                 {Language::turkish, Language::turkish},
                 {Language::german, Language::french},
                 {Language::english, Language::french}};
    for (const auto &c : cases) {
        shop.workspace.setTranslationEditorLanguage(c.chosen);
        EXPECT_EQ(shop.model().currentLanguage(), c.shown);
        // Keeping the stored choice means that German would be shown again once it has a column.
        EXPECT_EQ(shop.workspace.translationEditorLanguage(), c.chosen) << "the fallback is not written";
    }
}

TEST(TranslationEditorModel, FiltersKeepRowsByTheirStateAndCountWhatWantsAttention)
{
    TranslationsBench shop;
    // label1 current machine, label2 stale machine, label3 mine, label4 mine of an older text;
    // everything else has nothing.
    store(shop.workspace, Language::german, shop.label(1),
          Entry{shop.baseOf(1), QStringLiteral("Eins"), Provenance::automatic});
    store(shop.workspace, Language::german, shop.label(2),
          Entry{QStringLiteral("old"), QStringLiteral("Zwei"), Provenance::automatic});
    store(shop.workspace, Language::german, shop.label(3),
          Entry{shop.baseOf(3), QStringLiteral("Drei"), Provenance::manual});
    store(shop.workspace, Language::german, shop.label(4),
          Entry{QStringLiteral("old"), QStringLiteral("Vier"), Provenance::manual});
    TranslationEditorModel model = shop.model();
    ASSERT_EQ(model.moduleTexts().size(), 19);
    // Taking the four answered keys out of the full list leaves fifteen and keeps the module's
    // order, which the comparison of the lists below also checks.
    QStringList missing = shop.keys(model.moduleTexts());
    for (int n = 1; n <= 4; ++n)
        missing.removeAll(shop.label(n));
    // The filters overlap: label2, a machine translation of an older text, is listed under both
    // automatic and review. label1 is up to date and appears under automatic only, label3 under
    // neither.
    const struct {
        Filter filter;
        QStringList keys;
    } cases[] = {
        {Filter::all, shop.keys(model.moduleTexts())},
        {Filter::missing, missing},
        {Filter::automatic, {shop.label(1), shop.label(2)}},
        {Filter::review, {shop.label(2), shop.label(4)}},
    };
    for (const auto &c : cases) {
        model.setFilter(c.filter);
        EXPECT_EQ(shop.keys(model.rows(Language::german)), c.keys)
            << TranslationEditorModel::title(c.filter).toStdString();
        EXPECT_EQ(model.rows(std::nullopt).size(), 19) << "without a language every text is a row";
    }
    // 15 missing, one stale machine, one of mine to review.
    EXPECT_EQ(model.attentionCount(Language::german), 17);
    // Missing and stale machine ones only: mine are never filled.
    EXPECT_EQ(model.fillableCount(Language::german), 16);
    // The number on the control must agree with what TranslationFill itself would pick from the
    // same texts, or the control would promise a different amount of work than a fill does.
    EXPECT_EQ(model.fillableCount(Language::german),
              TranslationFill::fillable(model.moduleTexts(), shop.workspace.project().translations, Language::german,
                                        Language::english)
                  .size());
}

// A refresh rates each text once per column; a translation that changes after it is not
// judged by that rating, refreshed or not.
TEST(TranslationEditorModel, ATranslationChangedSinceTheRefreshIsRatedAnew)
{
    TranslationsBench shop;
    store(shop.workspace, Language::german, shop.label(1),
          Entry{shop.baseOf(1), QStringLiteral("Eins"), Provenance::automatic});
    TranslationEditorModel model = shop.model();
    model.setFilter(Filter::missing);
    ASSERT_EQ(model.rows(Language::german).size(), 18);
    ASSERT_EQ(model.attentionCount(Language::german), 18);
    // Taken before the next store, so that the last check can tell a new rating from a new
    // collection of the texts.
    const qint64 collected = model.collections();

    // No refresh follows this store. The rows and counts must still drop from 18 to 17, because
    // label2 is no longer missing.
    store(shop.workspace, Language::german, shop.label(2),
          Entry{shop.baseOf(2), QStringLiteral("Zwei"), Provenance::manual});
    EXPECT_EQ(model.rows(Language::german).size(), 17);
    EXPECT_EQ(model.attentionCount(Language::german), 17);
    EXPECT_EQ(model.fillableCount(Language::german), 17);
    // label2 is translated as well, but by hand, so label1 stays the only machine row.
    model.setFilter(Filter::automatic);
    EXPECT_EQ(shop.keys(model.rows(Language::german)), QStringList{shop.label(1)});
    EXPECT_EQ(model.collections(), collected) << "rating anew collects nothing";
}

TEST(TranslationEditorModel, PlacardsSayWhyTheGridIsEmpty)
{
    TranslationsBench shop;
    // Answers all nineteen texts by hand from their present base text. Index 0 stands for the
    // form's title, which has its own key and wording; the others are the labels. With nothing
    // missing, automatic or outdated, each filter other than All comes out empty.
    for (int n = 0; n <= 18; ++n) {
        const QString key = n == 0 ? QStringLiteral("forms/OrderSheet.title") : shop.label(n);
        const QString base = n == 0 ? QStringLiteral("OrderSheet window") : shop.baseOf(n);
        store(shop.workspace, Language::german, key, Entry{base, QStringLiteral("übersetzt"), Provenance::manual});
    }
    TranslationEditorModel model = shop.model();
    EXPECT_FALSE(model.placard()) << "the grid shows every row under All";
    const struct {
        Filter filter;
        QString label;
    } cases[] = {{Filter::missing, QStringLiteral("Nothing missing")},
                 {Filter::automatic, QStringLiteral("Nothing machine")},
                 {Filter::review, QStringLiteral("Nothing to review")}};
    for (const auto &c : cases) {
        model.setFilter(c.filter);
        const std::optional<TranslationEditorModel::Placard> placard = model.placard();
        ASSERT_TRUE(placard);
        EXPECT_EQ(placard->label, c.label);
        EXPECT_EQ(placard->symbol, QStringLiteral("checkmark.circle"));
        EXPECT_EQ(placard->description, QStringLiteral("Every entry of this module has an answer for this filter."));
        EXPECT_FALSE(placard->offersAddLanguage);
    }
    // A module without texts.
    TranslationEditorModel products = shop.model(QStringLiteral("Products"));
    ASSERT_TRUE(products.moduleTexts().isEmpty());
    const std::optional<TranslationEditorModel::Placard> nothing = products.placard();
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->label, QStringLiteral("Nothing written here yet"));
    EXPECT_EQ(nothing->symbol, QStringLiteral("character.cursor.ibeam"));
    EXPECT_EQ(nothing->description,
              QStringLiteral("Texts appear here as soon as this module's windows, reports or menus say something."));
}

TEST(TranslationEditorModel, ChipsSayHowManyEntriesStillWantAttention)
{
    TranslationsBench shop;
    shop.workspace.setDraftTranslationLanguages({Language::german});
    // Every text answered but `open` of them.
    const struct {
        int open;
        QString help;
    } cases[] = {{0, QStringLiteral("Everything in this module is translated or yours.")},
                 {1, QStringLiteral("1 entry still want attention here.")},
                 {3, QStringLiteral("3 entries still want attention here.")}};
    // Leaves the first `open` texts without an entry and answers the rest, so for 3 the loop
    // starts at index 3 and stores sixteen entries. Those left out are missing, and the count of
    // entries wanting attention equals `open`.
    for (const auto &c : cases) {
        ProjectTranslations translations;
        const TranslationEditorModel all = shop.model();
        for (qsizetype index = c.open; index < all.moduleTexts().size(); ++index) {
            const TranslatableTexts::Text &text = all.moduleTexts().at(index);
            translations.set(Entry{text.baseText, QStringLiteral("fertig"), Provenance::manual}, Language::german,
                             text.key);
        }
        // Replaces the translations as a whole, so the entries of the case before do not remain.
        shop.workspace.translationsDocument().set(translations);
        const TranslationEditorModel model = shop.model();
        EXPECT_EQ(model.attentionCount(Language::german), c.open);
        EXPECT_EQ(model.chipHelp(Language::german), c.help);
    }
}

// The form of the control depends on the engines and the provider together. With neither it is a
// disabled button, and with the system translation alone a button that starts at once. As soon as
// a model is among the choices it becomes a menu, even if that model is the only one.
TEST(TranslationEditorModel, TheFillControlTakesItsFormFromWhatCanTranslate)
{
    TranslationsBench shop;
    // German: seven of mine, twelve to fill. French: nothing, nineteen to fill.
    for (int n = 1; n <= 7; ++n)
        store(shop.workspace, Language::german, shop.label(n),
              Entry{shop.baseOf(n), QStringLiteral("Meins"), Provenance::manual});
    // Only French needs adding as a draft, since German has a column through its seven stored
    // entries.
    shop.workspace.setDraftTranslationLanguages({Language::french});
    shop.workspace.setTranslationEditorLanguage(Language::german);
    const QList<Language> both{Language::german, Language::french};
    // Leaves the item's kind at its default, which is therefore the kind an ordinary menu action
    // must have to compare equal.
    const auto action = [](const QString &title, const QString &symbol, QList<Language> languages, Machine machine) {
        FillItem item;
        item.title = title;
        item.symbol = symbol;
        item.languages = std::move(languages);
        item.machine = machine;
        return item;
    };
    FillItem divider;
    divider.kind = FillItem::Kind::divider;
    // The 31 in the title is the work of both columns together, twelve texts for German and
    // nineteen for French, while the control's own label counts German alone. Its items name both
    // languages, so one choice fills them all.
    const auto every = [&](QList<FillItem> items) {
        FillItem submenu;
        submenu.kind = FillItem::Kind::submenu;
        submenu.title = QStringLiteral("Every language (31)");
        submenu.languages = both;
        submenu.items = std::move(items);
        return submenu;
    };
    const FillItem systemOne =
        action(QStringLiteral("With the system translation — fast, no context"),
               QStringLiteral("character.book.closed"), {Language::german}, Machine::systemTranslation);
    const FillItem deviceOne =
        action(QStringLiteral("With the on-device model — knows where each text stands, stays on "
                              "this computer"),
               QStringLiteral("lock.laptopcomputer"), {Language::german}, Machine::onDeviceModel);
    // The two engine flags are the system translation and then the on-device model. Dividers stand
    // only between groups that exist: the local machines, the remote provider and the submenu.
    // With a provider alone there is thus no divider at the top. The submenu repeats the same
    // machines in the same order, with shorter titles and without dividers.
    const struct {
        const char *what;
        Engines engines;
        AISettings::Provider provider;
        bool isMenu;
        bool isEnabled;
        std::optional<Machine> buttonMachine;
        QList<FillItem> items;
    } cases[] = {
        {"nothing here and the on-device provider", {}, AISettings::Provider::apple, false, false, std::nullopt, {}},
        {"the system translation alone",
         {true, false},
         AISettings::Provider::apple,
         false,
         true,
         Machine::systemTranslation,
         {}},
        {"a provider here",
         {},
         AISettings::Provider::anthropic,
         true,
         true,
         std::nullopt,
         {action(QStringLiteral("With Anthropic — your texts are sent there"), QStringLiteral("sparkles"),
                 {Language::german}, Machine::provider),
          divider,
          every({action(QStringLiteral("With Anthropic"), QStringLiteral("sparkles"), both, Machine::provider)})}},
        {"everything on a system that has it all",
         {true, true},
         AISettings::Provider::custom,
         true,
         true,
         std::nullopt,
         {systemOne, deviceOne, divider,
          action(QStringLiteral("With Anything OpenAI-compatible — your texts are sent there"),
                 QStringLiteral("sparkles"), {Language::german}, Machine::provider),
          divider,
          every({action(QStringLiteral("With the system translation"), QStringLiteral("character.book.closed"), both,
                        Machine::systemTranslation),
                 action(QStringLiteral("With the on-device model"), QStringLiteral("lock.laptopcomputer"), both,
                        Machine::onDeviceModel),
                 action(QStringLiteral("With Anything OpenAI-compatible"), QStringLiteral("sparkles"), both,
                        Machine::provider)})}},
        {"the on-device model chosen and there",
         {false, true},
         AISettings::Provider::apple,
         true,
         true,
         std::nullopt,
         {deviceOne, divider,
          every({action(QStringLiteral("With the on-device model"), QStringLiteral("lock.laptopcomputer"), both,
                        Machine::onDeviceModel)})}},
    };
    for (const auto &c : cases) {
        TranslationEditorModel model = shop.model(QStringLiteral("Orders"), c.engines);
        // The provider is set after the model's refresh, so the control has to take it up without
        // another one.
        model.setProvider(c.provider);
        const TranslationEditorModel::FillControl control = model.fillControl(Language::german);
        EXPECT_EQ(control.label, QStringLiteral("Fill 🇩🇪 Deutsch (12)")) << c.what;
        EXPECT_EQ(control.isMenu, c.isMenu) << c.what;
        EXPECT_EQ(control.isEnabled, c.isEnabled) << c.what;
        EXPECT_EQ(control.buttonMachine, c.buttonMachine) << c.what;
        EXPECT_EQ(control.items, c.items) << c.what;
    }
    // This model has no engines and keeps its default provider, which is not enough to fill with,
    // so the help says where to choose one.
    TranslationEditorModel model = shop.model();
    EXPECT_EQ(model.fillControl(Language::german).help,
              QStringLiteral("No translator is available on this computer — choose a model provider in the AI settings "
                             "to fill."));
}

TEST(TranslationEditorModel, NothingToFillDisablesTheControlAndDropsTheNumber)
{
    TranslationsBench shop;
    const TranslationEditorModel all = shop.model();
    ProjectTranslations translations;
    // Machine translations of the present base text need no redoing, so all nineteen entries leave
    // nothing to fill. The label then drops the number instead of showing a zero.
    for (const TranslatableTexts::Text &text : all.moduleTexts())
        translations.set(Entry{text.baseText, QStringLiteral("x"), Provenance::automatic}, Language::german, text.key);
    shop.workspace.translationsDocument().set(translations);
    TranslationEditorModel model = shop.model();
    model.setProvider(AISettings::Provider::openai);
    const TranslationEditorModel::FillControl control = model.fillControl(Language::german);
    EXPECT_EQ(control.label, QStringLiteral("Fill 🇩🇪 Deutsch"));
    // A provider is chosen, so it is the lack of work, not of a translator, that disables the
    // control. Its menu item is still built.
    EXPECT_FALSE(control.isEnabled);
    EXPECT_EQ(control.items.size(), 1) << "a single column offers no submenu for every language";
}

// The name exists for providers that texts are sent to, and it is what the menu titles are built
// with. The on-device provider has none, which keeps it out of the remote part of the menu.
TEST(TranslationEditorModel, ProvidersAreNamedAndTheOnDeviceOneIsNot)
{
    const struct {
        AISettings::Provider provider;
        std::optional<QString> name;
    } cases[] = {{AISettings::Provider::anthropic, QStringLiteral("Anthropic")},
                 {AISettings::Provider::openai, QStringLiteral("OpenAI")},
                 {AISettings::Provider::custom, QStringLiteral("Anything OpenAI-compatible")},
                 {AISettings::Provider::apple, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(TranslationEditorModel::remoteProviderName(c.provider), c.name);
}

// Neither the system translation service nor the on-device model exists on this system, so
// a fill is a model provider's or nobody's: the menu holds the provider alone.
TEST(TranslationEditorModel, OnThisSystemOnlyAModelProviderFills)
{
    // Goes through all languages, the base language itself included, so that no pair can turn an
    // engine on unnoticed.
    for (const Language language : RuntimeText::allCases())
        EXPECT_EQ(Engines::onThisSystem(Language::english, language), Engines{})
            << RuntimeText::rawValue(language).toStdString();

    TranslationsBench shop;
    shop.workspace.setDraftTranslationLanguages({Language::german});
    // Built directly and not through the bench, whose helper would set the engines by hand; here
    // the model has to use what it finds on this system.
    TranslationEditorModel model(shop.workspace, QStringLiteral("Orders"));
    model.setProvider(AISettings::Provider::openai);
    model.refresh();
    const TranslationEditorModel::FillControl control = model.fillControl(Language::german);
    ASSERT_TRUE(control.isMenu);
    // German is the only column, so neither a divider nor a submenu joins the provider's item. The
    // size is asserted before first is called on the list.
    ASSERT_EQ(control.items.size(), 1);
    EXPECT_EQ(control.items.first().machine, Machine::provider);
    EXPECT_EQ(control.items.first().title, QStringLiteral("With OpenAI — your texts are sent there"));
}

// Takes the last part between slashes and puts a spaced middle dot in place of each dot. Empty
// parts are skipped, so "forms//x.y/" gives "x · y" despite its closing slash. A key without
// slashes is used whole, and "//", which has no part left to show, comes back unchanged. A dot at
// the end is still spread, leaving "Saved · ".
TEST(TranslationEditorModel, WhereTextsShowTheKeysLastPartWithDotsSpread)
{
    const struct {
        QString key;
        QString shown;
    } cases[] = {{QStringLiteral("forms/Orders/total.text"), QStringLiteral("total · text")},
                 {QStringLiteral("menus.file.title"), QStringLiteral("menus · file · title")},
                 {QStringLiteral("texts/Saved."), QStringLiteral("Saved · ")},
                 {QStringLiteral("forms//x.y/"), QStringLiteral("x · y")},
                 {QStringLiteral("//"), QStringLiteral("//")}};
    for (const auto &c : cases)
        EXPECT_EQ(TranslationEditorModel::whereText(c.key), c.shown) << c.key.toStdString();
}

TEST(TranslationEditorModel, ModulesKeepToTheirOwnTexts)
{
    TranslationsBench shop;
    addLabelForm(shop.workspace, QStringLiteral("Loose"), QString(), 1);
    // Makes sure the form is bound to no table at all, whatever addLabelForm made of the empty
    // name.
    shop.workspace.updateForm(QStringLiteral("Loose"), [](FormDefinition &form) { form.boundTable.reset(); });
    const TranslationEditorModel application = shop.model(std::nullopt);
    const TranslationEditorModel orders = shop.model();
    // Without any texts the loop below would pass without checking anything.
    ASSERT_FALSE(application.moduleTexts().isEmpty());
    for (const TranslatableTexts::Text &text : application.moduleTexts())
        EXPECT_TRUE(text.module.isApplication()) << text.key.toStdString();
    for (const TranslatableTexts::Text &text : orders.moduleTexts())
        EXPECT_EQ(text.module.tableName, QStringLiteral("Orders")) << text.key.toStdString();
    EXPECT_TRUE(shop.keys(application.moduleTexts()).contains(QStringLiteral("forms/Loose/label1.text")))
        << "a form about no table belongs to the application";
}

TEST(TranslationEditorModel, AddingALanguageMakesItTheColumnEverywhereWithoutASystemFill)
{
    TranslationsBench shop;
    TranslationEditorModel model = shop.model();
    model.addLanguage(Language::german);
    // Adding a language writes both the draft languages and the chosen column to the workspace,
    // not to the model. That is why a model built later for another tab shows German too.
    EXPECT_EQ(shop.workspace.draftTranslationLanguages(), std::set<Language>{Language::german});
    EXPECT_EQ(shop.workspace.translationEditorLanguage(), Language::german);
    EXPECT_EQ(shop.bench.fakes.mainLoop->pendingCount(), 0) << "this system has no translation service";
    EXPECT_EQ(shop.model(std::nullopt).currentLanguage(), Language::german) << "the application's tab too";

    // Where the system translates, the new language is filled in every module.
    TranslationEditorModel translating = shop.model(QStringLiteral("Orders"), Engines{true, false});
    translating.addLanguage(Language::french);
    EXPECT_EQ(shop.bench.fakes.mainLoop->pendingCount(), 1);
}

// Follows a fill from the control to the stored entries. Scheduling only queues the work; running
// the main loop sends the texts to a local server, whose prepared answers become automatic
// translations.
TEST(TranslationEditorModel, AFillRunsOnALaterPassThroughTheLoopbackModel)
{
    // The limit is set through a static function and would outlast this test, so the last line
    // sets it again.
    IntelligenceTransport::setTransferTimeLimit(std::chrono::seconds(10));
    TranslationsBench shop;
    // Declared before the model, because the provider source given to the model holds a reference
    // to the server and must not outlive it.
    CannedHttpServer server;
    TranslationEditorModel model = shop.model();
    model.setProvider(AISettings::Provider::custom);
    model.setProviderSource([&server] { return loopbackModel(server); });
    model.addLanguage(Language::german);
    model.refresh();
    const QList<TranslatableTexts::Text> texts = model.moduleTexts();
    // Prepares one answer for each batch of six texts, in the order of the module. Nineteen texts
    // give starts of 0, 6, 12 and 18, so four answers with six, six, six and one string; mid stops
    // at the end of the list by itself.
    for (qsizetype start = 0; start < texts.size(); start += 6) {
        QStringList strings;
        for (const TranslatableTexts::Text &text : texts.mid(start, 6))
            strings.append(QStringLiteral("DE ") + text.baseText);
        server.enqueue(CannedAnswer::json(chatAnswer(strings)));
    }
    const TranslationEditorModel::FillControl control = model.fillControl(Language::german);
    ASSERT_TRUE(control.isMenu);
    // The first item is the action for German alone, so its languages and machine are handed over
    // just as the menu would give them.
    model.scheduleFill(control.items.first().languages, control.items.first().machine, false);
    EXPECT_TRUE(shop.workspace.project().translations.isEmpty()) << "the control returns before the fill";
    // The whole fill is a single piece of queued work, although it takes several requests to the
    // server.
    EXPECT_EQ(shop.bench.fakes.mainLoop->runPending(), 1);
    // The refresh comes before the count, which has to be zero now that every text has a current
    // machine translation.
    model.refresh();
    EXPECT_EQ(model.fillableCount(Language::german), 0);
    EXPECT_EQ(TranslationCell::state(shop.workspace.translationsDocument(), Language::german, texts.first()),
              ProjectTranslations::State::automatic);
    // Only this module was filled.
    EXPECT_GT(shop.model(std::nullopt).fillableCount(Language::german), 0);
    IntelligenceTransport::setTransferTimeLimit(std::chrono::seconds(120));
}

} // namespace
} // namespace brevastol::test
