// The new-project sheet as the welcome window shows it: its three ways with their main
// button, an empty project and a copy of an example made and opened, and the assistant
// window handed a described project; grabs of each way, light and dark.
#include "AssistantWindowTestSupport.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Project/BrevastolProject.h"
#include "assistant/AssistantViewKit.h"
#include "assistant/AssistantWindow.h"
#include "assistant/ExampleLibrary.h"
#include "assistant/NewProjectSheet.h"
#include "assistant/ProjectAssistant.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Way = NewProjectNaming::Way;

// Launches the program and presses the same button a user would. The events are processed before
// the sheet is asked for, so that whatever the click has queued is done by then. The result may be
// null, so the tests assert it before the first use.
NewProjectSheet *openSheet(ShellProgram &shell)
{
    shell.program->launch();
    shell.program->welcomeWindow()->newProjectButton()->click();
    QCoreApplication::processEvents();
    return shell.program->welcomeWindow()->newProjectSheet();
}

// Sends key strokes instead of calling setText, because QLineEdit emits textEdited for typed
// changes alone and a program's own setText would not look like a user's edit. Selecting all first
// makes the first key replace the old text.
void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    // keyClicks with an empty string sends no key at all and would leave the old text standing, so
    // clearing the field takes a Backspace on the selection.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Finds a row by its position, so wayRows() has to keep the order of allWays(). A way missing from
// allWays() would give the index -1, which at() does not accept.
QAbstractButton *wayRow(NewProjectSheet *sheet, Way way)
{
    return sheet->wayRows().at(NewProjectNaming::allWays().indexOf(way));
}

} // namespace

TEST(NewProjectSheet, EachWayHasItsMainButtonAndItsDetails)
{
    ShellProgram shell;
    NewProjectSheet *sheet = openSheet(shell);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->size(), NewProjectSheet::fixedSize);
    EXPECT_TRUE(sheet->isModal());
    EXPECT_EQ(sheet->chosenExample(), ExampleLibrary::examples().at(0));
    // The row count is asserted before wayRow() indexes into the list; with fewer rows the clicks
    // below would reach past its end.
    ASSERT_EQ(sheet->wayRows().size(), 3);
    ASSERT_EQ(sheet->exampleRows().size(), ExampleLibrary::examples().size());

    struct Case {
        Way way;
        const char *button;
        const char *name;
        const char *detail;
    };
    // No name is typed before this table is run, so the name field shows what each way suggests by
    // itself: the example brings its own name, the other two share a general one.
    const Case cases[] = {
        {Way::example, "Choose Location…", "Harbour Supply", "A copy, with its data."},
        {Way::described, "Continue…", "My Application", "WHAT HAPPENS NEXT"},
        {Way::empty, "Choose Location…", "My Application", "WHAT YOU GET"},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(wayRow(sheet, c.way), Qt::LeftButton);
        EXPECT_EQ(sheet->naming().way, c.way);
        // Compares every row with the clicked one, which proves both that the chosen row is
        // checked and that the row chosen before has let go.
        for (QAbstractButton *row : sheet->wayRows())
            EXPECT_EQ(row->isChecked(), row == wayRow(sheet, c.way)) << c.button;
        EXPECT_EQ(sheet->mainButton()->text(), QString::fromUtf8(c.button));
        EXPECT_TRUE(sheet->mainButton()->isEnabled());
        EXPECT_TRUE(sheet->mainButton()->isDefault());
        EXPECT_EQ(sheet->nameField()->text(), QString::fromUtf8(c.name));
        // The details are asked for again after each click instead of being kept from the pass
        // before, since what they show depends on the way.
        ASSERT_TRUE(sheet->details());
        EXPECT_TRUE(sheet->details()->isVisible());
        QStringList texts;
        // findChildren goes through all levels, so labels nested in inner boxes are found too. The
        // texts are joined with line breaks and no expected detail contains one, so a match must
        // lie within a single label.
        for (const QLabel *label : sheet->details()->findChildren<QLabel *>())
            texts.append(label->text());
        EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.detail))) << texts.join('|').toStdString();
    }

    // The described way says where a description goes, as the settings say it.
    QTest::mouseClick(wayRow(sheet, Way::described), Qt::LeftButton);
    EXPECT_EQ(sheet->privacyLabel()->text(), shell.controller().ai().privacyNote());
    EXPECT_EQ(sheet->privacyLabel()->symbol(), QStringLiteral("network"));
    // The provider changes while the sheet is open and no row is clicked again: the label has to
    // follow the settings by itself, text and symbol alike.
    shell.controller().ai().setProvider(AISettings::Provider::apple);
    EXPECT_EQ(sheet->privacyLabel()->text(), shell.controller().ai().privacyNote());
    EXPECT_EQ(sheet->privacyLabel()->symbol(), QStringLiteral("lock.laptopcomputer"));

    // A blank name, a name with "/" and a wrong identifier stop the main button; the
    // caption says what an identifier looks like.
    struct Refusal {
        const char *name;
        const char *identifier;
        bool enabled;
        const char *caption;
    };
    const QString valid = QStringLiteral("Where the finished app keeps its data. Never change it after shipping.");
    const QString invalid = QStringLiteral("Reverse domain style: com.yourcompany.App");
    // The caption judges the identifier alone, so the first two rows keep the normal caption
    // although their names block the button. "com.my app" fails on its blank and "app" on having
    // one part, while "com.my-app.2" shows that a hyphen and a part made of a digit are accepted.
    const Refusal refusals[] = {
        {"   ", "com.example.App", false, "valid"},
        {"Shop/Till", "com.example.ShopTill", false, "valid"},
        {"Shop", "com.my app", false, "invalid"},
        {"Shop", "app", false, "invalid"},
        {"Shop", "com.my-app.2", true, "valid"},
    };
    for (const Refusal &r : refusals) {
        // The name goes in before the identifier because typing a name can rewrite the identifier,
        // as "Corner Shop" does in the next test. The other order could replace the identifier
        // under test.
        typeInto(sheet->nameField(), QString::fromUtf8(r.name));
        typeInto(sheet->identifierField(), QString::fromUtf8(r.identifier));
        EXPECT_EQ(sheet->mainButton()->isEnabled(), r.enabled) << r.name << " / " << r.identifier;
        const bool isValid = QByteArray(r.caption) == "valid";
        EXPECT_EQ(sheet->identifierCaption()->text(), isValid ? valid : invalid) << r.identifier;
        // Red is looked up from the sheet's own palette, so the comparison does not depend on a
        // fixed colour value.
        const QColor red = LookColors::from(sheet->palette()).hue(LookColors::Hue::red);
        EXPECT_EQ(sheet->identifierField()->palette().color(QPalette::Text) == red, !isValid) << r.identifier;
    }
}

TEST(NewProjectSheet, EmptyAsksForAFolderAndOpensTheNewProject)
{
    ShellProgram shell;
    NewProjectSheet *sheet = openSheet(shell);
    ASSERT_TRUE(sheet);
    typeInto(sheet->nameField(), QStringLiteral("Corner Shop"));
    // The identifier follows the typed name with the blank dropped: "Corner Shop" becomes
    // "CornerShop" behind "com.example.".
    EXPECT_EQ(sheet->identifierField()->text(), QStringLiteral("com.example.CornerShop"));

    // A cancelled panel changes nothing.
    sheet->mainButton()->click();
    // No folder answer has been queued yet, which plays the cancelled panel. The request is still
    // recorded, so it counts as the first of the two expected further down.
    EXPECT_EQ(shell.folderRequests.size(), 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->naming().name, QStringLiteral("Corner Shop"));
    EXPECT_TRUE(shell.program->projectWindows().isEmpty());

    shell.folderAnswers.append(shell.folder.path());
    // Return in the name field has to reach the default button, so this second attempt covers the
    // keyboard path where the first one used a click.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_EQ(shell.folderRequests.size(), 2);
    EXPECT_EQ(shell.folderRequests.at(1),
              (FolderPanelRequest{QStringLiteral("Where should “Corner Shop.brevastol” be created?"),
                                  QStringLiteral("Create Here")}));
    const QString folder = shell.path(QStringLiteral("Corner Shop.brevastol"));
    ASSERT_TRUE(shell.program->projectWindow(folder));
    // Opens the folder anew from disk, so the name and identifier are checked as they were saved
    // and not as a window holds them.
    const BrevastolProject project = BrevastolProject::open(folder);
    EXPECT_EQ(project.settings.name, QStringLiteral("Corner Shop"));
    EXPECT_EQ(project.settings.bundleIdentifier, QStringLiteral("com.example.CornerShop"));
    EXPECT_FALSE(shell.controller().newProjectRequest());
    // Accepts a welcome window that is gone as well as one that is merely hidden.
    EXPECT_FALSE(shell.program->welcomeWindow() && shell.program->welcomeWindow()->isVisible());
}

TEST(NewProjectSheet, AnExampleIsCopiedUnderTheNameTyped)
{
    ShellProgram shell;
    NewProjectSheet *sheet = openSheet(shell);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(wayRow(sheet, Way::example), Qt::LeftButton);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Harbour Supply"));
    EXPECT_EQ(sheet->identifierField()->text(), QStringLiteral("com.example.HarbourSupply"));
    // The suggested name has not been edited yet, so choosing another example replaces it.
    // Afterwards the first example is chosen again, and only then is a name typed for the copy.
    QTest::mouseClick(sheet->exampleRows().at(1), Qt::LeftButton);
    EXPECT_EQ(sheet->chosenExample(), ExampleLibrary::examples().at(1));
    EXPECT_TRUE(sheet->exampleRows().at(1)->isChecked());
    EXPECT_FALSE(sheet->exampleRows().at(0)->isChecked());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Benchmark"));
    QTest::mouseClick(sheet->exampleRows().at(0), Qt::LeftButton);
    typeInto(sheet->nameField(), QStringLiteral("Harbour Copy"));
    EXPECT_EQ(sheet->identifierField()->text(), QStringLiteral("com.example.HarbourCopy"));

    // A copy where one of that name already lies: the sheet says so and stays as it was.
    const QString busy = shell.folder.filePath(QStringLiteral("busy"));
    // mkpath creates "busy" and the project folder inside it in one go, so the copy meets a folder
    // of exactly the name it would use.
    QDir().mkpath(busy + QStringLiteral("/Harbour Copy.brevastol"));
    shell.folderAnswers.append(busy);
    sheet->mainButton()->click();
    ASSERT_EQ(shell.dialogs->requests.size(), 1);
    EXPECT_EQ(shell.dialogs->requests.at(0).message, QStringLiteral("That did not work"));
    EXPECT_EQ(shell.dialogs->requests.at(0).informativeText, QStringLiteral("“Harbour Copy.brevastol” already exists here."));
    EXPECT_EQ(shell.dialogs->requests.at(0).buttons, QStringList{QStringLiteral("All right")});
    // Once the dialog has been shown the sheet holds no problem any more, and the same open sheet
    // is used for the second attempt.
    EXPECT_FALSE(sheet->problem());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->naming().name, QStringLiteral("Harbour Copy"));
    EXPECT_EQ(sheet->naming().way, Way::example);

    const QString place = shell.folder.filePath(QStringLiteral("place"));
    QDir().mkpath(place);
    shell.folderAnswers.append(place);
    sheet->mainButton()->click();
    const QString folder = QDir(place).filePath(QStringLiteral("Harbour Copy.brevastol"));
    // The alert texts are added to the failure message, so a refused copy tells its reason here.
    ASSERT_TRUE(shell.program->projectWindow(folder)) << shell.alertMessages().join('|').toStdString();
    const BrevastolProject copy = BrevastolProject::open(folder);
    // Name and identifier come from the sheet, while the tables and forms checked below must have
    // come along from the example.
    EXPECT_EQ(copy.settings.name, QStringLiteral("Harbour Copy"));
    EXPECT_EQ(copy.settings.bundleIdentifier, QStringLiteral("com.example.HarbourCopy"));
    EXPECT_FALSE(copy.schema.tables.isEmpty());
    EXPECT_FALSE(copy.forms.isEmpty());
    EXPECT_FALSE(shell.controller().newProjectRequest());
}

TEST(NewProjectSheet, DescribeItHandsTheNameToTheAssistantWindow)
{
    ShellProgram shell;
    NewProjectSheet *sheet = openSheet(shell);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(wayRow(sheet, Way::described), Qt::LeftButton);
    typeInto(sheet->nameField(), QStringLiteral("Workshop"));
    typeInto(sheet->identifierField(), QStringLiteral("de.werkstatt.Auftrag"));
    EXPECT_EQ(sheet->mainButton()->text(), QStringLiteral("Continue…"));
    sheet->mainButton()->click();
    // This way asks for no folder at this point; the main button passes on only the name and the
    // identifier.
    EXPECT_TRUE(shell.folderRequests.isEmpty());
    EXPECT_FALSE(shell.controller().newProjectRequest());
    EXPECT_EQ(shell.controller().assistantRequest().name, QStringLiteral("Workshop"));
    EXPECT_EQ(shell.controller().assistantRequest().bundleIdentifier, QStringLiteral("de.werkstatt.Auftrag"));
    ASSERT_TRUE(shell.controller().assistant());
    EXPECT_EQ(shell.controller().assistant()->stage(), ProjectAssistant::Stage::describing());
    EXPECT_TRUE(shell.controller().assistant()->description().isEmpty());
    // Compares addresses, not values: the assistant must work on the controller's own settings
    // object, so that a later change of provider reaches it.
    EXPECT_EQ(&shell.controller().assistant()->settings(), &shell.controller().ai());
    ASSERT_TRUE(shell.program->assistantWindow());
    EXPECT_TRUE(shell.program->assistantWindow()->isVisible());
    EXPECT_TRUE(shell.program->assistantWindow()->content());
    // The welcome window stays, for the project the assistant builds.
    EXPECT_TRUE(shell.program->welcomeWindow()->isVisible());
}

TEST(NewProjectSheet, GrabsOfEachWayLightAndDark)
{
    for (const bool dark : {false, true}) {
        // The appearance is set before the program is created, and both live for one pass of the
        // loop, so the dark pass starts with new windows.
        Appearance appearance(dark);
        ShellProgram shell;
        NewProjectSheet *sheet = openSheet(shell);
        ASSERT_TRUE(sheet);
        grabLook(shell.program->welcomeWindow(), QStringLiteral("welcome"), dark);
        for (const Way way : NewProjectNaming::allWays()) {
            QTest::mouseClick(wayRow(sheet, way), Qt::LeftButton);
            grabLook(sheet, QStringLiteral("new-project-") + NewProjectNaming::rawValue(way), dark);
        }
        // The way chosen last in the loop above is still selected here, so this grab shows its
        // page with the identifier refused.
        typeInto(sheet->identifierField(), QStringLiteral("com.my app"));
        grabLook(sheet, QStringLiteral("new-project-invalid"), dark);
        const auto tiles = sheet->findChildren<EditorSymbolTile *>();
        // findChildren also returns hidden widgets, so the count covers the whole sheet and not
        // just the visible page: a tile for each example and one more.
        EXPECT_EQ(tiles.size(), 1 + ExampleLibrary::examples().size());
    }
}
