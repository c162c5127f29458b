/*
 * Tests the rules behind the Application tab without its widgets. The static helpers are checked
 * with tables of input and expected output; the editing object is checked by changing a project
 * through it and reading the stored settings, the workspace's effective values and the console.
 * The stored settings may leave out a value for which the workspace then reports a default, so
 * several tests look at both. Each SettingsDesk brings its own workspace, and where a test needs
 * other stored settings it passes a function that alters their JSON.
 */
#include "SettingsTestSupport.h"

#include "projectsettings/ProjectSettingsEditing.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Field = ProjectSettingsEditing::TextField;
using Language = RuntimeText::Language;

TEST(ProjectSettingsEditing, ASnippetGoesOnALineOfItsOwnAtTheEnd)
{
    // A line break is added only where the text does not already end in one: “Thanks” gets one,
    // “Thanks\n” does not, and an empty text gets none, so the snippet starts on the first line.
    // Existing breaks are kept, so “\n” stays in front.
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"", "**text**"},
        {"Thanks", "Thanks\n**text**"},
        {"Thanks\n", "Thanks\n**text**"},
        {"One\n\nTwo", "One\n\nTwo\n**text**"},
        {"\n", "\n**text**"},
    };
    for (const auto &expected : cases)
        EXPECT_EQ(ProjectSettingsEditing::withSnippet(QString::fromUtf8(expected.before), ProjectSettingsEditing::boldSnippet()),
                  QString::fromUtf8(expected.after))
            << expected.before;
    // Only the form of the link is fixed: the word title in brackets, then a web address without
    // blanks or a closing parenthesis, which would end the link early.
    const QRegularExpression link(QStringLiteral("^\\[title\\]\\(https?://[^ )]+\\)$"));
    EXPECT_TRUE(link.match(ProjectSettingsEditing::linkSnippet()).hasMatch());
}

TEST(ProjectSettingsEditing, InsertingIntoTheAboutTextStoresItAndMarksTheProjectEdited)
{
    // Without the stored text the project starts with an empty about text, so the first insertion
    // shows the case without a line break.
    SettingsDesk desk([](QJsonObject &settings) { settings.remove(QStringLiteral("aboutText")); });
    ProjectSettingsEditing editing(*desk.workspace);
    const qint64 generation = desk.workspace->settingsGeneration();
    ASSERT_FALSE(desk.workspace->hasUnsavedChanges());

    editing.insertIntoAboutText(ProjectSettingsEditing::boldSnippet());
    EXPECT_EQ(desk.settings().aboutText(), QStringLiteral("**text**"));
    editing.insertIntoAboutText(ProjectSettingsEditing::linkSnippet());
    EXPECT_EQ(desk.settings().aboutText(), QStringLiteral("**text**\n") + ProjectSettingsEditing::linkSnippet());
    // Each insertion counts as one change of the settings, so two insertions raise the generation
    // by exactly two.
    EXPECT_EQ(desk.workspace->settingsGeneration(), generation + 2);
    EXPECT_TRUE(desk.workspace->hasUnsavedChanges());
}

TEST(ProjectSettingsEditing, TheClientAndServerIdentifiersFollowTheStoredOne)
{
    // The suffixes are added to the identifier as it stands, without trimming or checking. In the
    // last case the three blanks after the dot are two from the separator and one from the
    // identifier itself.
    const struct {
        const char *identifier;
        const char *line;
    } cases[] = {
        {"com.example.shop", "com.example.shop.client  \u00B7  com.example.shop.server"},
        {"", ".client  \u00B7  .server"},
        {" odd id ", " odd id .client  \u00B7   odd id .server"},
    };
    for (const auto &expected : cases)
        EXPECT_EQ(ProjectSettingsEditing::clientServerLine(QString::fromUtf8(expected.identifier)),
                  QString::fromUtf8(expected.line))
            << expected.identifier;
}

TEST(ProjectSettingsEditing, TheLogRowsStandForTheirLevelsAndTheDefaultIsNotStored)
{
    const QList<ProjectSettingsEditing::LogLevelRow> rows = ProjectSettingsEditing::logLevelRows();
    ASSERT_EQ(rows.size(), 3);
    const struct {
        const char *title;
        const char *level;
    } expected[] = {{"Errors and warnings", "warning"}, {"Also information", "info"},
                    {"Everything, including debug", "debug"}};
    for (qsizetype row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows.at(row).title, QString::fromUtf8(expected[row].title));
        EXPECT_EQ(rows.at(row).levelName, QString::fromUtf8(expected[row].level));
        // Title, level and row number have to agree in both directions, because the picker works
        // with row numbers and the settings with level names.
        EXPECT_EQ(ProjectSettingsEditing::logLevelRow(rows.at(row).levelName), row);
    }
    // A level that no row stands for falls back to row 0, the same row as the default.
    EXPECT_EQ(ProjectSettingsEditing::logLevelRow(QStringLiteral("verbose")), 0);

    // The shop project stores "info".
    SettingsDesk desk;
    ProjectSettingsEditing editing(*desk.workspace);
    editing.chooseLogLevelRow(1);
    EXPECT_FALSE(desk.workspace->hasUnsavedChanges());
    // Row 0 is the default, so choosing it removes the stored value instead of writing “warning”;
    // the workspace then supplies that name.
    editing.chooseLogLevelRow(0);
    EXPECT_EQ(desk.settings().logLevelName, std::nullopt);
    EXPECT_EQ(desk.workspace->logLevelName(), QStringLiteral("warning"));
    EXPECT_TRUE(desk.workspace->hasUnsavedChanges());
    editing.chooseLogLevelRow(2);
    EXPECT_EQ(desk.settings().logLevelName, QStringLiteral("debug"));
}

TEST(ProjectSettingsEditing, TheStepperMovesByFiveWithinOneTo4096)
{
    // Both the start and the result are held within 1 to 4096. From 4094 one step up would give
    // 4099 and stops at 4096; from 3 one step down would give -2 and stops at 1. 9000 is first
    // brought down to 4096 and then lowered by 5, which gives 4091. Zero steps still correct a
    // start of 0 to 1.
    const struct {
        qint64 from;
        int steps;
        qint64 to;
    } cases[] = {{20, 1, 25},   {20, -1, 15}, {4096, 1, 4096}, {4094, 1, 4096}, {1, -1, 1},
                 {3, -1, 1},    {1, 1, 6},    {0, 0, 1},       {9000, -1, 4091}, {20, 0, 20}};
    for (const auto &expected : cases)
        EXPECT_EQ(ProjectSettingsEditing::stepped(expected.from, expected.steps), expected.to)
            << expected.from << " " << expected.steps;
}

TEST(ProjectSettingsEditing, TheLargestFileIsClampedAndAnEqualValueChangesNothing)
{
    {
        // The shop project stores 5.
        SettingsDesk desk;
        ProjectSettingsEditing editing(*desk.workspace);
        editing.chooseLargestAttachment(5);
        EXPECT_FALSE(desk.workspace->hasUnsavedChanges());
        // Values outside the range are moved to the nearest bound and stored, not refused: 0
        // becomes 1 and 5000 becomes 4096.
        editing.chooseLargestAttachment(0);
        EXPECT_EQ(desk.settings().largestAttachmentMegabytes, 1);
        editing.chooseLargestAttachment(5000);
        EXPECT_EQ(desk.settings().largestAttachmentMegabytes, 4096);
        EXPECT_EQ(desk.workspace->largestAttachmentMegabytes(), 4096);
        EXPECT_TRUE(desk.workspace->hasUnsavedChanges());
    }
    // With nothing stored, the workspace reports its default of 20.
    SettingsDesk desk([](QJsonObject &settings) { settings.remove(QStringLiteral("largestAttachmentMegabytes")); });
    ProjectSettingsEditing editing(*desk.workspace);
    EXPECT_EQ(desk.workspace->largestAttachmentMegabytes(), 20);
    // The comparison is with the value in effect, not the stored one, so choosing 20 here stores
    // nothing and leaves the project unedited.
    editing.chooseLargestAttachment(20);
    EXPECT_EQ(desk.settings().largestAttachmentMegabytes, std::nullopt);
    EXPECT_FALSE(desk.workspace->hasUnsavedChanges());
    // One step up from the default of 20 gives 25, which differs from the value in effect and is
    // therefore stored.
    editing.chooseLargestAttachment(ProjectSettingsEditing::stepped(desk.workspace->largestAttachmentMegabytes(), 1));
    EXPECT_EQ(desk.settings().largestAttachmentMegabytes, 25);
}

TEST(ProjectSettingsEditing, ANameIsStoredAsTypedAndItsProblemIsShown)
{
    // The check looks past blanks at the front: three blanks count as no name, and “ .Shop” counts
    // as beginning with a dot. A blank at the end is no problem.
    const struct {
        const char *name;
        const char *problem;
    } cases[] = {
        {"   ", "The application needs a name — it becomes the name of the built application."},
        {" .Shop", "An application's name cannot begin with a dot."},
        {"Shop/Till", "An application's name cannot contain “/” or “:”."},
        {"Shop:Till", "An application's name cannot contain “/” or “:”."},
        {"Corner Shop ", nullptr},
    };
    SettingsDesk desk;
    ProjectSettingsEditing editing(*desk.workspace);
    for (const auto &expected : cases) {
        const QString name = QString::fromUtf8(expected.name);
        editing.setText(Field::name, name);
        // The name is stored even when it has a problem, with its blanks, so the field and the
        // settings do not drift apart while someone is typing.
        EXPECT_EQ(desk.settings().name, name);
        EXPECT_EQ(editing.text(Field::name), name);
        EXPECT_EQ(editing.nameProblem(),
                  expected.problem ? std::optional<QString>(QString::fromUtf8(expected.problem)) : std::nullopt)
            << expected.name;
    }
    // No undo step: undo leaves the setting as edited.
    desk.workspace->undo();
    EXPECT_EQ(desk.settings().name, QStringLiteral("Corner Shop "));
}

TEST(ProjectSettingsEditing, ChoosingTheLanguageAlreadySetChangesNothing)
{
    // The shop project is written in German and speaks French.
    SettingsDesk desk;
    ProjectSettingsEditing editing(*desk.workspace);
    editing.chooseBaseLanguage(Language::german);
    EXPECT_FALSE(desk.workspace->hasUnsavedChanges());
    editing.chooseBuiltLanguage(std::nullopt);
    EXPECT_EQ(desk.settings().language(), std::nullopt);
    EXPECT_EQ(desk.workspace->builtLanguage(), std::nullopt);
    EXPECT_TRUE(desk.workspace->hasUnsavedChanges());
    // A row shows the flag and the language's name in that language itself, whatever language the
    // project uses.
    EXPECT_EQ(ProjectSettingsEditing::languageRow(Language::turkish), QStringLiteral("🇹🇷 Türkçe"));
}

TEST(ProjectSettingsEditing, ADeveloperFindsTheChangedSettingsInTheProjectFolderAfterSaving)
{
    SettingsDesk desk;
    ProjectSettingsEditing editing(*desk.workspace);
    editing.setText(Field::name, QStringLiteral("Corner Shop"));
    editing.setText(Field::aboutText, QStringLiteral("Made in *Lyon*."));
    editing.setText(Field::version, QStringLiteral("2.0 beta"));
    editing.chooseBaseLanguage(Language::english);
    editing.chooseBuiltLanguage(Language::italian);
    editing.chooseEncryption(true);
    // Turning encryption on can fail and put the settings back, so the test makes sure it worked
    // before saving.
    ASSERT_TRUE(desk.workspace->encryptsDatabase());
    desk.workspace->save();
    ASSERT_FALSE(desk.workspace->lastError());

    // Opened afresh from the folder, so the checks read what was written to disk and not what the
    // workspace holds in memory.
    const BrevastolProject saved = BrevastolProject::open(desk.path);
    EXPECT_EQ(saved.settings.name, QStringLiteral("Corner Shop"));
    EXPECT_EQ(saved.settings.aboutText(), QStringLiteral("Made in *Lyon*."));
    EXPECT_EQ(saved.settings.version, QStringLiteral("2.0 beta"));
    EXPECT_EQ(saved.settings.baseLanguage(), Language::english);
    EXPECT_EQ(saved.settings.language(), Language::italian);
    EXPECT_TRUE(saved.settings.encryptsDatabase());
    // The salt was made when encryption was chosen, so it is compared with the one in memory,
    // which has to reach the folder unchanged.
    EXPECT_EQ(saved.settings.databaseKeySalt, desk.settings().databaseKeySalt);
}

TEST(ProjectSettingsEditing, EncryptionStoresTheSaltAndSaysSoAndAFailurePutsTheSettingsBack)
{
    {
        SettingsDesk desk;
        ProjectSettingsEditing editing(*desk.workspace);
        // A project that has not been encrypted has no salt yet, so the one found afterwards comes
        // from this choice.
        ASSERT_FALSE(desk.settings().databaseKeySalt);
        editing.chooseEncryption(true);
        EXPECT_TRUE(desk.settings().databaseKeySalt.has_value());
        EXPECT_EQ(desk.settings().databaseEncryption, true);
        EXPECT_TRUE(desk.workspace->encryptsDatabase());
        ASSERT_FALSE(desk.workspace->console().isEmpty());
        EXPECT_EQ(desk.workspace->console().last().text,
                  QStringLiteral("The data file is now encrypted — the development database as well."));
        EXPECT_TRUE(desk.workspace->hasUnsavedChanges());
    }
    SettingsDesk desk;
    // The damage comes before the choice of encryption, so the conversion meets a file it cannot
    // read.
    damageDevelopmentDatabase(desk.workspace->project());
    const ProjectSettings before = desk.settings();
    ProjectSettingsEditing editing(*desk.workspace);
    editing.chooseEncryption(true);
    // The whole settings are compared, so a salt left behind by the failed attempt would show up
    // here as well.
    EXPECT_EQ(desk.settings(), before);
    EXPECT_FALSE(desk.workspace->encryptsDatabase());
    EXPECT_FALSE(desk.workspace->hasUnsavedChanges());
    EXPECT_EQ(consoleErrors(*desk.workspace), 1);
}

TEST(ProjectSettingsEditing, AnUnreadableDatabaseIsTriedOnceUntilEncryptionOrTheDataModelChanges)
{
    SettingsDesk desk;
    damageDevelopmentDatabase(desk.workspace->project());
    ProjectSettingsEditing editing(*desk.workspace);
    // Showing the tab makes the first attempt to open the database, and its failure is the one
    // error counted below.
    editing.setShown(true);
    EXPECT_EQ(consoleErrors(*desk.workspace), 1);
    EXPECT_EQ(editing.databaseFile(), std::nullopt);
    // Every round changes a setting and hides and shows the tab, either of which could lead to a
    // new attempt. The name starts out empty, since repeating it zero times gives no text.
    for (int letter = 0; letter < 20; ++letter) {
        editing.setText(Field::name, QStringLiteral("Shop").repeated(letter));
        editing.setShown(false);
        editing.setShown(true);
    }
    EXPECT_EQ(consoleErrors(*desk.workspace), 1);

    // A changed data model may open where the old one did not: tried once more.
    Schema schema = desk.workspace->schema();
    schema.version += 1;
    desk.workspace->setSchema(schema);
    // The number of errors after the change is recorded instead of fixed: it has to grow, and then
    // stay put while other settings are edited.
    const qsizetype afterChange = consoleErrors(*desk.workspace);
    EXPECT_GT(afterChange, 1);
    for (int letter = 0; letter < 20; ++letter)
        editing.setText(Field::copyright, QStringLiteral("©").repeated(letter));
    EXPECT_EQ(consoleErrors(*desk.workspace), afterChange);

    // Once the file is readable, an explicit try opens it and the file is there to show.
    QFile::remove(desk.workspace->project().developmentDatabaseURL());
    editing.openDevelopmentDatabase();
    ASSERT_TRUE(editing.databaseFile());
    // Canonical paths resolve symbolic links, so two spellings of one file compare equal.
    EXPECT_EQ(QFileInfo(*editing.databaseFile()).canonicalFilePath(),
              QFileInfo(desk.workspace->project().developmentDatabaseURL()).canonicalFilePath());
    EXPECT_EQ(editing.attachmentsFile(), std::nullopt);
    EXPECT_EQ(consoleErrors(*desk.workspace), afterChange);
}

TEST(ProjectSettingsEditing, ADatabaseHeldInMemoryHasNoFileToShow)
{
    SettingsDesk desk;
    // The session is put in place before the tab is shown, so there is already an open database
    // and no attempt on the project's file is needed.
    desk.workspace->developmentDatabase().setSession(
        DatabaseSession::open(QStringLiteral(":memory:"), desk.workspace->schema()));
    ProjectSettingsEditing editing(*desk.workspace);
    editing.setShown(true);
    EXPECT_EQ(editing.databaseFile(), std::nullopt);
    EXPECT_EQ(editing.attachmentsFile(), std::nullopt);
    EXPECT_EQ(consoleErrors(*desk.workspace), 0);
}

TEST(ProjectSettingsEditing, TheDataUpdateReplaysFromOneVersionBehindButNeverBelowOne)
{
    SettingsDesk desk;
    ProjectSettingsEditing editing(*desk.workspace);
    editing.runDataUpdateAgain();
    // The lower bound matters for a data model at version 1, where one less would be 0: the replay
    // then starts at 1. From version 3 it would start at 2.
    const qint64 expected = std::max<qint64>(desk.workspace->schema().version - 1, 1);
    ASSERT_FALSE(desk.workspace->console().isEmpty());
    EXPECT_EQ(desk.workspace->console().last().text,
              QStringLiteral("Data update replayed as if the data stood at version %1.").arg(expected));
    EXPECT_TRUE(editing.databaseFile().has_value());
}

} // namespace
} // namespace brevastol::test
