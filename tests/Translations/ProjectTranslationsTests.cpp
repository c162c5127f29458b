/*
 * Checks the store that keeps a table of entries per language, each entry holding the source text
 * it was translated from, the translation and its provenance. The state of an entry is worked out
 * on demand from the entry and the base text passed with it, so a changed base text ages an entry
 * without touching it. The tests of the store start from an empty one, write through applyHand,
 * applyMachine or set, and read the result back. Steps within a test build on each other, so their
 * order matters.
 */
#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"
#include "Translations/ProjectTranslations.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace brevastol;
using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;
using State = ProjectTranslations::State;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

Entry automatic(const char *source, const char *translation)
{
    return {u(source), u(translation), Provenance::automatic};
}

Entry manual(const char *source, const char *translation)
{
    return {u(source), u(translation), Provenance::manual};
}

} // namespace

TEST(ProjectTranslations, StatesRateEntriesAgainstTheBaseText)
{
    // An empty translation rates as missing whatever its provenance, so the machine may fill even
    // a blank manual entry. Otherwise the stored source is compared with the base text, case and
    // spacing included: the trailing blank in "Save " is enough to turn manual into needsReview. A
    // filled manual entry bars the machine even while it needs review.
    const struct {
        std::optional<Entry> entry;
        const char *baseText;
        State state;
        bool machineMayFill;
    } cases[] = {
        {std::nullopt, "Save", State::missing, true},
        {manual("Save", ""), "Save", State::missing, true},
        {automatic("Save", ""), "Save", State::missing, true},
        {automatic("Save", "Sichern"), "Save", State::automatic, true},
        {automatic("Save", "Sichern"), "Save all", State::staleAutomatic, true},
        {manual("Save", "Speichern"), "Save", State::manual, false},
        {manual("Save", "Speichern"), "Save ", State::needsReview, false},
        {manual("Save", "Speichern"), "save", State::needsReview, false},
        // Composed and decomposed accents are the same text.
        {manual("Caf\xC3\xA9", "Kaffee"), "Cafe\xCC\x81", State::manual, false},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(ProjectTranslations::state(testCase.entry, u(testCase.baseText)), testCase.state) << testCase.baseText;
        EXPECT_EQ(ProjectTranslations::machineMayFill(testCase.entry, u(testCase.baseText)), testCase.machineMayFill)
            << testCase.baseText;
    }
}

TEST(ProjectTranslations, MachineNeverOverwritesAHandTranslation)
{
    ProjectTranslations translations;
    translations.applyHand(u("Speichern"), Language::german, u("k"), u("Save"));
    // The machine's call is dropped whole. The entry keeps "Save" as its source too, and that is
    // what lets the state show needsReview against "Save all"; updating the source alone would
    // hide the change.
    translations.applyMachine(u("Sichern"), Language::german, u("k"), u("Save all"));
    EXPECT_EQ(translations.entry(Language::german, u("k")), manual("Save", "Speichern"));
    EXPECT_EQ(ProjectTranslations::state(translations.entry(Language::german, u("k")), u("Save all")), State::needsReview);

    // set writes the entry as given, without the rules of applyHand and applyMachine. An automatic
    // entry may be replaced, and its source moves along with the translation.
    translations.set(automatic("Old", "Alt"), Language::german, u("stale"));
    translations.applyMachine(u("Neu"), Language::german, u("stale"), u("New"));
    EXPECT_EQ(translations.entry(Language::german, u("stale")), automatic("New", "Neu"));

    // An empty machine result is stored with its source, while an empty hand translation is not.
    // It still rates as missing, so a later machine run may fill it.
    translations.applyMachine(u(""), Language::french, u("empty"), u("Base"));
    EXPECT_EQ(translations.entry(Language::french, u("empty")), automatic("Base", ""));
    EXPECT_EQ(ProjectTranslations::state(translations.entry(Language::french, u("empty")), u("Base")), State::missing);
}

TEST(ProjectTranslations, HandTranslationsAndReviews)
{
    ProjectTranslations translations;
    // With nothing to remove, an empty hand translation does not even create the language's table.
    translations.applyHand(u(""), Language::polish, u("k"), u("Base"));
    EXPECT_TRUE(translations.entries().isEmpty());

    translations.confirmReviewed(Language::polish, u("k"), u("Base"));
    EXPECT_TRUE(translations.entries().isEmpty());

    translations.applyMachine(u("Baza"), Language::polish, u("k"), u("Old base"));
    // Confirming keeps the translation "Baza", takes the current base text as the new source and
    // turns the automatic entry into a manual one, which the machine may no longer overwrite.
    translations.confirmReviewed(Language::polish, u("k"), u("Base"));
    EXPECT_EQ(translations.entry(Language::polish, u("k")), manual("Base", "Baza"));

    // Clearing a text by hand removes the entry but leaves its table behind. isEmpty therefore has
    // to look for entries, not for tables.
    translations.applyHand(u(""), Language::polish, u("k"), u("Base"));
    EXPECT_EQ(translations.entry(Language::polish, u("k")), std::nullopt);
    EXPECT_TRUE(translations.entries().contains(Language::polish));
    EXPECT_TRUE(translations.isEmpty());
}

TEST(ProjectTranslations, EmptyTablesCountAsNoTable)
{
    ProjectTranslations translations;
    // Unlike applyHand with an empty text, set without an entry does create the table. languages
    // still skips it.
    translations.set(std::nullopt, Language::italian, u("k"));
    EXPECT_TRUE(translations.entries().contains(Language::italian));
    EXPECT_TRUE(translations.languages().isEmpty());
    EXPECT_TRUE(translations.isEmpty());

    // Turkish goes in first and German comes out first, so the order of languages does not follow
    // insertion.
    translations.set(manual("a", "b"), Language::turkish, u("k"));
    translations.set(manual("a", "b"), Language::german, u("k"));
    EXPECT_EQ(translations.languages(), (QList<Language>{Language::german, Language::turkish}));
    translations.removeLanguage(Language::german);
    EXPECT_EQ(translations.languages(), QList<Language>{Language::turkish});
}

TEST(ProjectTranslations, ScriptTextsAreTheTranslatedSentencesWithoutTheirPrefix)
{
    ProjectTranslations translations;
    // Only filled entries under "texts/" reach scripts, with that prefix cut off and line breaks
    // in the key kept. The empty "Gone" is left out, and so are the form title and the English
    // table.
    translations.set(manual("Saved", "Gespeichert"), Language::german, u("texts/Saved"));
    translations.set(automatic("Gone", ""), Language::german, u("texts/Gone"));
    translations.set(automatic("Old", "Veraltet"), Language::german, u("texts/Line\nbreak"));
    translations.set(manual("Title", "Titel"), Language::german, u("forms/F.title"));
    translations.set(manual("Saved", "Saved"), Language::english, u("texts/Saved"));

    const QHash<QString, QString> expected = {{u("Saved"), u("Gespeichert")}, {u("Line\nbreak"), u("Veraltet")}};
    EXPECT_EQ(translations.scriptTexts(Language::german, Language::english), expected);
    // Asking for the base language gives nothing even though the German table is filled.
    EXPECT_TRUE(translations.scriptTexts(Language::german, Language::german).isEmpty());
    EXPECT_TRUE(translations.scriptTexts(Language::french, Language::english).isEmpty());
}

TEST(ProjectTranslations, RenamesMoveOnlyTheKeysOfThatName)
{
    ProjectTranslations translations;
    // The key doubles as source and translation, so after a rename the source still tells which
    // key an entry came from.
    const auto put = [&](const char *key) { translations.set(manual(key, key), Language::german, u(key)); };
    // "Invoices" and "totalSum" begin with the names being renamed, and the report shares the
    // form's name. A plain prefix match would move them wrongly.
    for (const char *key : {"forms/Invoice.title", "forms/Invoice/total.text", "forms/Invoices.title",
                            "forms/Invoices/total.text", "forms/Bill/total.text", "forms/Bill/other.text",
                            "reports/Invoice.title", "forms/Invoice/totalSum.text"})
        put(key);

    // Eight keys become seven, because "forms/Invoice/total.text" lands on the existing
    // "forms/Bill/total.text". Entries of Bill without a counterpart, such as "other.text",
    // survive.
    translations.renameForm(u("Invoice"), u("Bill"));
    QStringList keys = translations.entries()[Language::german].keys();
    EXPECT_EQ(keys, (QStringList{u("forms/Bill.title"), u("forms/Bill/other.text"), u("forms/Bill/total.text"),
                                 u("forms/Bill/totalSum.text"), u("forms/Invoices.title"),
                                 u("forms/Invoices/total.text"), u("reports/Invoice.title")}));
    // The moved entry replaced the one already under the new key.
    EXPECT_EQ(translations.entry(Language::german, u("forms/Bill/total.text"))->source, u("forms/Invoice/total.text"));

    translations.renameFormObject(u("Bill"), u("total"), u("sum"));
    EXPECT_TRUE(translations.entry(Language::german, u("forms/Bill/sum.text")));
    EXPECT_TRUE(translations.entry(Language::german, u("forms/Bill/totalSum.text")));

    translations.renameReport(u("Invoice"), u("Statement"));
    EXPECT_TRUE(translations.entry(Language::german, u("reports/Statement.title")));
    EXPECT_FALSE(translations.entry(Language::german, u("reports/Invoice.title")));
}

TEST(ProjectTranslations, DropKeysKeepsOnlyTheGivenKeysAndTheTables)
{
    ProjectTranslations translations;
    translations.set(manual("a", "b"), Language::german, u("keep"));
    translations.set(manual("a", "b"), Language::german, u("drop"));
    translations.set(manual("a", "b"), Language::french, u("drop"));
    // The argument lists the keys to keep, not those to drop. French loses its only entry but
    // keeps its table.
    translations.dropKeys({u("keep")});
    EXPECT_EQ(translations.entries()[Language::german].keys(), QStringList{u("keep")});
    EXPECT_TRUE(translations.entries()[Language::french].isEmpty());
    EXPECT_EQ(translations.languages(), QList<Language>{Language::german});

    // An empty set keeps no key at all, yet both tables remain.
    translations.dropKeys({});
    EXPECT_EQ(translations.entries().size(), 2);
    EXPECT_TRUE(translations.isEmpty());
}

TEST(ProjectTranslations, EntriesReadStrictly)
{
    const Entry entry = manual("Save", "Speichern");
    EXPECT_EQ(Entry::fromJson(entry.toJson()), entry);
    EXPECT_EQ(Entry::fromJson(QJsonDocument::fromJson(
                                  R"({"source":"a","translation":"b","provenance":"automatic","extra":1})")
                                  .object()),
              automatic("a", "b"));

    // Each object breaks one rule: provenance absent, in the wrong case or unknown, translation
    // not a string, source absent or null.
    const char *bad[] = {
        R"({"source":"a","translation":"b"})",
        R"({"source":"a","translation":"b","provenance":"Manual"})",
        R"({"source":"a","translation":"b","provenance":"human"})",
        R"({"source":"a","translation":2,"provenance":"manual"})",
        R"({"translation":"b","provenance":"manual"})",
        R"({"source":null,"translation":"b","provenance":"manual"})",
    };
    for (const char *json : bad) {
        // The message and detail are checked as well, which EXPECT_THROW alone would not do.
        // Reaching ADD_FAILURE means the bad object was accepted.
        try {
            Entry::fromJson(QJsonDocument::fromJson(json).object());
            ADD_FAILURE() << json;
        } catch (const BrevastolError &error) {
            EXPECT_TRUE(error.englishMessage().startsWith(u("This translation could not be read"))) << json;
            EXPECT_TRUE(error.technicalDetail().has_value());
        }
    }
    EXPECT_THROW(Entry::fromJson(QJsonValue(u("text"))), BrevastolError);
}
