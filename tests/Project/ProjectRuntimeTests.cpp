/*
 * Turns a small one-table project in a temporary folder into a runtime through makeRuntime and
 * checks what the runtime carries over from it. A test first changes the scripts, settings or
 * assets of the fixture's project and then asks for a runtime, so the change has to come before
 * the call. The checks cover the merged scripts, the application's identity, the folders for user
 * data, the choice of icon and the time limit on scripts. The time limit is also tried for real,
 * by running an endless loop through the runtime's bridge.
 */
#include "Data/Presets/SearchStore.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Support/BrevastolVersion.h"
#include "ProjectFixtures.h"
#include "Reports/ReportStore.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Encodes a 4 by 4 red picture in memory, which gives the icon test bytes that really decode as an
// image without a file on disk.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it must be filled before it is saved.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProjectRuntimeTest : public ::testing::Test {
protected:
    ProjectRuntimeTest()
        : project(BrevastolProject::create(folder.filePath(QStringLiteral("Shop.brevastol")), QStringLiteral("Shop"),
                                           QStringLiteral("com.example.ProjectRuntime")))
    {
        project.schema.version = 1;
        project.schema.tables = {projectTable(QStringLiteral("Item"), {projectField(QStringLiteral("Name"))})};
    }

    // The folder must stay declared before the project: members are built in this order, and the
    // project's initialiser already asks the folder for a path. Destruction runs the other way
    // round, so the folder outlives the project.
    TemporaryFolder folder;
    BrevastolProject project;
};

} // namespace

TEST_F(ProjectRuntimeTest, TheRuntimeRunsTheProjectOverItsDevelopmentDatabase)
{
    // Both maps hold a script for the start of the application: here under the full path
    // app/app.onStart.js, below as app.onStart.js without the folder.
    project.formScripts = {{QStringLiteral("forms/Main/form.onOpen.js"), QStringLiteral("log('open')")},
                           {QStringLiteral("app/app.onStart.js"), QStringLiteral("log('replaced')")}};
    project.applicationScripts = {{QStringLiteral("app.onStart.js"), QStringLiteral("log('start')")}};
    project.settings.name = QStringLiteral("Shop Manager");
    project.settings.version = QStringLiteral("2.5");
    project.settings.buildNumber = 25;
    project.settings.copyright = QStringLiteral("© Shop");
    project.settings.setAboutText(QStringLiteral("Keeps the shop."));
    project.settings.setVariables({VariableDeclaration(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text)});

    const std::unique_ptr<ApplicationRuntime> runtime = project.makeRuntime();
    // Three scripts go in and two come out. The application script is filed under "app/" and so
    // meets the form script of the same path, and its text, log('start'), wins.
    EXPECT_EQ(runtime->scripts(),
              (QMap<QString, QString>{{QStringLiteral("forms/Main/form.onOpen.js"), QStringLiteral("log('open')")},
                                      {QStringLiteral("app/app.onStart.js"), QStringLiteral("log('start')")}}));
    EXPECT_EQ(runtime->forms(), project.forms);
    EXPECT_EQ(runtime->session().schema(), project.schema);
    EXPECT_EQ(runtime->applicationName(), QStringLiteral("Shop Manager"));
    EXPECT_EQ(runtime->applicationVersion(), QStringLiteral("2.5"));
    EXPECT_EQ(runtime->applicationBuild(), 25);
    EXPECT_EQ(runtime->applicationCopyright(), QStringLiteral("© Shop"));
    EXPECT_EQ(runtime->builtWithBrevastol(), brevastolVersionOfThisProgram());
    EXPECT_EQ(runtime->bridge().applicationName, QStringLiteral("Shop Manager"));
    EXPECT_EQ(runtime->bridge().applicationBuild, 25);
    EXPECT_EQ(runtime->bridge().applicationIdentifier, QStringLiteral("com.example.ProjectRuntime"));
    EXPECT_EQ(runtime->applicationAboutText, QStringLiteral("Keeps the shop."));
    EXPECT_EQ(runtime->applicationVariables.size(), 1);
    // A runtime made straight from a project carries no build time, and without an icon file in
    // the settings its image stays null.
    EXPECT_FALSE(runtime->applicationBuiltAt);
    EXPECT_TRUE(runtime->iconImage.isNull());
    // What users save as reports and searches belongs to two subfolders of the project's
    // development folder.
    const QDir development(project.developmentFolderURL());
    EXPECT_EQ(runtime->reports().userFolder(), development.filePath(QStringLiteral("UserReports")));
    EXPECT_EQ(runtime->searches().userFolder(), development.filePath(QStringLiteral("UserSearches")));
    // It is not started.
    EXPECT_FALSE(runtime->isPrepared());
    // The database file exists even though the runtime is not prepared yet, so making the runtime
    // is enough to create it.
    EXPECT_TRUE(QFileInfo::exists(project.developmentDatabaseURL()));
}

TEST_F(ProjectRuntimeTest, TheIconIsThePictureAssetTheSettingsName)
{
    // The text asset separates two failures: missing.png names no asset at all, while notes.txt is
    // found but does not decode as a picture. Both must end in a null image, not in an exception.
    project.assets = {{QStringLiteral("icon.png"), pngBytes()}, {QStringLiteral("notes.txt"), "not a picture"}};
    const struct {
        std::optional<QString> iconFile;
        bool hasIcon;
    } cases[] = {
        {std::nullopt, false},
        {QStringLiteral("icon.png"), true},
        {QStringLiteral("missing.png"), false},
        {QStringLiteral("notes.txt"), false},
    };
    for (const auto &each : cases) {
        project.settings.iconFile = each.iconFile;
        EXPECT_EQ(!project.makeRuntime()->iconImage.isNull(), each.hasIcon)
            << each.iconFile.value_or(QStringLiteral("(none)")).toStdString();
    }
}

// No script runs for ever by default: an endless loop in an event script is stopped with
// a sentence saying why. The application's settings may give another limit, or none.
TEST_F(ProjectRuntimeTest, AnEndlessScriptIsStoppedAtTheApplicationsTimeLimit)
{
    // With nothing in the settings the limit is 60 seconds, and a stored 0 arrives at the script
    // context as no limit at all.
    EXPECT_EQ(project.makeRuntime()->script().timeLimit(), std::optional<double>(60));
    project.settings.scriptTimeLimitSeconds = 0;
    EXPECT_EQ(project.makeRuntime()->script().timeLimit(), std::nullopt);

    // A fifth of a second keeps the test short. The limit is set before makeRuntime, because the
    // runtime is expected to take it from the settings.
    project.settings.scriptTimeLimitSeconds = 0.2;
    const std::unique_ptr<ApplicationRuntime> runtime = project.makeRuntime();
    try {
        runtime->bridge().run(QStringLiteral("for (;;) {}"), QStringLiteral("forms/Main/button.onClick.js"));
        // Reached only if run returns normally from the loop, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "the loop ran on";
    } catch (const BrevastolError &error) {
        // The sentence repeats the path given to run and the limit in seconds, so a user can tell
        // which script was stopped.
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The script “forms/Main/button.onClick.js” was stopped because it "
                                                         "ran longer than its time limit of 0.2 seconds."));
    }
    // Stopping one script must leave the same runtime usable: the next one still evaluates 6 * 7
    // to 42.
    EXPECT_EQ(runtime->bridge().run(QStringLiteral("6 * 7"), QStringLiteral("app/next.js")).toText(), QStringLiteral("42"));
}
