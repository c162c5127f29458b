/*
 * Checks how one cell of the translations grid writes to the workspace and how it shows its state.
 * A bench seeds at most one German entry and saves; the test then commits or confirms through
 * TranslationCell and reads back the stored entry, the state, the unsaved flag and the generation
 * counter. The state follows from comparing the entry's source with the text's present base text,
 * together with who wrote the entry. The last test needs no workspace, as the look depends on the
 * state alone.
 */
#include "TranslationsTestSupport.h"

#include "projecteditors/TranslationCell.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using State = ProjectTranslations::State;

// The shop written in English, saved, with one text to translate.
struct CellBench {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Made by hand instead of being collected from a form. Its base text, "Customers", is what an
    // entry's source is compared with: an entry whose source is "Clients" counts as made from an
    // older text.
    TranslatableTexts::Text text{QStringLiteral("forms/Start/title.text"), QStringLiteral("Customers"),
                                 QStringLiteral("Window title"),
                                 TranslatableTexts::Module::table(QStringLiteral("Customers"))};

    // Saves after changing the base language, so that this change does not show up later as
    // unsaved work.
    CellBench()
    {
        workspace.changeBaseLanguage(Language::english);
        workspace.save();
    }
    TranslationsDocument &translations() { return workspace.translationsDocument(); }
    std::optional<Entry> entry() const { return workspace.project().translations.entry(Language::german, text.key); }
    // Seeds the entry a case begins with, or none, and saves, so that a later unsaved change can
    // come only from the call under test. The fatal assertion leaves this function, not the test
    // that called it.
    void start(const std::optional<Entry> &entry)
    {
        if (entry)
            store(workspace, Language::german, text.key, *entry);
        workspace.save();
        ASSERT_FALSE(workspace.hasUnsavedChanges());
    }
};

TEST(TranslationCell, ACommitStoresWhatDiffersAsTheDevelopersOwn)
{
    const Entry machine{QStringLiteral("Customers"), QStringLiteral("Kunden"), Provenance::automatic};
    const Entry mine{QStringLiteral("Customers"), QStringLiteral("Kundschaft"), Provenance::manual};
    const Entry olderMine{QStringLiteral("Clients"), QStringLiteral("Klienten"), Provenance::manual};
    // Typing what is already stored writes nothing, so "Kunden" over the machine's "Kunden" stays
    // automatic and "Klienten" over its older source still needs review. Different text is stored
    // as manual with the present base text as source: "Klienten!" moves the source from "Clients"
    // to "Customers". Empty text removes an entry, while two blanks count as a translation.
    const struct {
        const char *what;
        std::optional<Entry> before;
        QString typed;
        bool stores;
        std::optional<Entry> after;
        State state;
    } cases[] = {
        {"a first translation", std::nullopt, QStringLiteral("Kunden"), true,
         Entry{QStringLiteral("Customers"), QStringLiteral("Kunden"), Provenance::manual}, State::manual},
        {"the machine's text again", machine, QStringLiteral("Kunden"), false, machine, State::automatic},
        {"over the machine's", machine, QStringLiteral("Kundinnen"), true,
         Entry{QStringLiteral("Customers"), QStringLiteral("Kundinnen"), Provenance::manual}, State::manual},
        {"cleared", mine, QString(), true, std::nullopt, State::missing},
        {"cleared where there is nothing", std::nullopt, QString(), false, std::nullopt, State::missing},
        {"blanks only", std::nullopt, QStringLiteral("  "), true,
         Entry{QStringLiteral("Customers"), QStringLiteral("  "), Provenance::manual}, State::manual},
        {"the same over an older base text", olderMine, QStringLiteral("Klienten"), false, olderMine,
         State::needsReview},
        {"one character changed over an older base text", olderMine, QStringLiteral("Klienten!"), true,
         Entry{QStringLiteral("Customers"), QStringLiteral("Klienten!"), Provenance::manual}, State::manual},
    };
    for (const auto &c : cases) {
        CellBench shop;
        shop.start(c.before);
        // Read after start, because the seeding is a store of its own; a commit that writes must
        // then add exactly one, and one that writes nothing must add none.
        const qint64 generation = shop.workspace.translationsGeneration();
        EXPECT_EQ(TranslationCell::commit(shop.translations(), Language::german, shop.text, c.typed), c.stores)
            << c.what;
        EXPECT_EQ(shop.entry(), c.after) << c.what;
        EXPECT_EQ(TranslationCell::state(shop.translations(), Language::german, shop.text), c.state) << c.what;
        EXPECT_EQ(shop.workspace.hasUnsavedChanges(), c.stores) << c.what;
        EXPECT_EQ(shop.workspace.translationsGeneration(), generation + (c.stores ? 1 : 0)) << c.what;
    }
}

// Confirming keeps the words and the manual mark and replaces only the source, which turns an
// entry needing review into an up-to-date one without retyping.
TEST(TranslationCell, TheCheckConfirmsAnOlderHandTranslation)
{
    CellBench shop;
    shop.start(Entry{QStringLiteral("Clients"), QStringLiteral("Klienten"), Provenance::manual});
    EXPECT_TRUE(
        TranslationCell::look(TranslationCell::state(shop.translations(), Language::german, shop.text)).offersConfirm);
    EXPECT_TRUE(TranslationCell::confirm(shop.translations(), Language::german, shop.text));
    EXPECT_EQ(shop.entry(), (Entry{QStringLiteral("Customers"), QStringLiteral("Klienten"), Provenance::manual}));
    EXPECT_TRUE(shop.workspace.hasUnsavedChanges());
    EXPECT_FALSE(TranslationCell::look(State::manual).offersConfirm);

    // Undo does not bring a translation back.
    shop.workspace.undo();
    // Had the undo reached the translations, the source would read "Clients" again.
    EXPECT_EQ(shop.entry()->source, QStringLiteral("Customers"));
}

TEST(TranslationCell, EachStateHasItsSymbolAndHelp)
{
    using Ink = TranslationCell::Ink;
    const struct {
        State state;
        QString symbol;
        Ink ink;
        QString help;
        bool dimmed;
        bool confirm;
    } cases[] = {
        {State::missing, QStringLiteral("circle.dotted"), Ink::tertiary,
         QStringLiteral("Nothing yet — Fill writes here, or type it."), false, false},
        {State::automatic, QStringLiteral("sparkles"), Ink::accent,
         QStringLiteral("The computer translated this. Type over it and it becomes yours — after which the machine "
                        "never touches it again."),
         true, false},
        {State::staleAutomatic, QStringLiteral("sparkles"), Ink::orange,
         QStringLiteral("The computer translated an older base text — the next fill redoes it."), true, false},
        {State::manual, QStringLiteral("pencil"), Ink::secondary,
         QStringLiteral("Yours. No machine fill touches it again."), false, false},
        {State::needsReview, QStringLiteral("exclamationmark.triangle.fill"), Ink::yellow,
         QStringLiteral("You translated an older base text — check it, then press the ✓."), false, true},
    };
    for (const auto &c : cases) {
        const TranslationCell::Look look = TranslationCell::look(c.state);
        // Compares the whole look at once, so a wrong ink or flag fails as well as a wrong symbol.
        // The extra parentheses keep the macro from splitting the braces at their commas.
        EXPECT_EQ(look, (TranslationCell::Look{c.symbol, c.ink, c.help, c.dimmed, c.confirm}))
            << c.symbol.toStdString();
    }
}

} // namespace
} // namespace brevastol::test
