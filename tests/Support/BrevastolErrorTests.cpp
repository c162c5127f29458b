/*
 * Pins how an error turns its English format and arguments into text: the English sentence, the
 * sentence in the current language, and a description that adds location and technical detail. The
 * current language lives outside the error objects, so a test that switches to German sets English
 * again as its last step, or later tests would read German.
 */
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "TestSupport.h"

using namespace brevastol;
using brevastol::RuntimeText::Language;

TEST(BrevastolError, FillsTheEnglishMessageAndDescribesItsLocation)
{
    BrevastolError error(QStringLiteral("There is no form called “%@”."), {QStringLiteral("Start")});
    error.setScriptFile(QStringLiteral("app/app.onStart.js"));
    error.setScriptLine(3);
    EXPECT_EQ(error.englishMessage(), QStringLiteral("There is no form called “Start”."));
    EXPECT_EQ(error.englishFormat(), QStringLiteral("There is no form called “%@”."));
    EXPECT_EQ(error.description(), QStringLiteral("There is no form called “Start”. (app/app.onStart.js:3)"));
    EXPECT_EQ(error.localizedDescription(), error.description());
    EXPECT_STREQ(error.what(), "There is no form called “Start”.");
}

TEST(BrevastolError, DescriptionShowsDetailAndNeverALineWithoutAFile)
{
    const BrevastolError lineOnly(QStringLiteral("Broken."), {}, QStringLiteral("SQLITE_ERROR (1)"), std::nullopt, 7);
    EXPECT_EQ(lineOnly.description(), QStringLiteral("Broken.\nSQLITE_ERROR (1)"));
    const BrevastolError fileOnly(QStringLiteral("Broken."), {}, std::nullopt, QStringLiteral("a.js"));
    EXPECT_EQ(fileOnly.description(), QStringLiteral("Broken. (a.js)"));
}

TEST(BrevastolError, PercentSignsWithoutArgumentsAreKept)
{
    test::TemporaryFolder folder;
    folder.writeFile(QStringLiteral("de.json"), R"({"Only 5% left %@": "Nur 5% übrig %@"})");
    // With an empty argument list the text is not formatted at all, so both the bare percent sign
    // and the placeholder survive.
    const BrevastolError error(QStringLiteral("Only 5% left %@"));
    EXPECT_EQ(error.englishMessage(), QStringLiteral("Only 5% left %@"));
    RuntimeText::use(Language::german, folder.filePath(QStringLiteral("de.json")));
    EXPECT_EQ(error.message(), QStringLiteral("Nur 5% übrig %@")) << "taken unformatted";
    RuntimeText::use(Language::english);
}

TEST(BrevastolError, MessageFollowsTheLanguageCurrentWhenItIsRead)
{
    // One error object is read in both languages, so it must keep format and arguments apart and
    // look up the sentence on each read.
    const BrevastolError error(QStringLiteral("“%@” is not a language code."), {QStringLiteral("xx")});
    EXPECT_EQ(error.message(), QStringLiteral("“xx” is not a language code."));
    RuntimeText::use(Language::german);
    EXPECT_EQ(error.message(), QStringLiteral("„xx“ ist kein Sprachcode."));
    EXPECT_EQ(error.englishMessage(), QStringLiteral("“xx” is not a language code."));
    RuntimeText::use(Language::english);
}
