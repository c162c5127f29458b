/*
 * Runs the Application tab inside the real program, on a copy of the shop project. The tests type,
 * click and choose in the tab's widgets, then compare them with the settings in the workspace and,
 * after saving, with the project read back from its folder. Data also flows the other way: clamped
 * numbers, a failed encryption and inserted snippets have to come back into the widgets. The tab
 * must be registered before it is opened, and the changes made to process-wide state, such as
 * registry, desktop host and palette, are undone at the end.
 */
#include "SettingsTestSupport.h"
#include "FakeDesktopHost.h"

#include "Kit/LookColors.h"
#include "navigator/ApplicationIconWell.h"
#include "navigator/ProductIconWell.h"
#include "projectsettings/ProjectSettingsEditing.h"
#include "projectsettings/ProjectSettingsEditor.h"
#include "shell/EditorRegistry.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The program with a copy of the shop project open, the Application tab registered.
struct SettingsWindow : ShellProgram {
    // Initialised before the constructor's body runs, so the folder is there to be handed to
    // beforeOpening.
    QString folder = shop();
    ProjectWindow *window = nullptr;

    explicit SettingsWindow(const std::function<void(const QString &)> &beforeOpening = {})
    {
        ProjectSettingsEditor::registerIn(EditorRegistry::shared());
        // The default argument is an empty function, and calling that would throw. When one is
        // given it runs before the program starts, so it can change the project's files before
        // anything has opened them.
        if (beforeOpening)
            beforeOpening(folder);
        program->launch();
        program->welcomeWindow()->openProjectWindow(folder);
        // The window belongs to the program and is looked up by its folder; this class only keeps
        // a pointer to it.
        window = program->projectWindow(folder);
        EXPECT_TRUE(window);
        window->resize(1280, 900);
        window->show();
        QCoreApplication::processEvents();
    }
    // Takes the editor out of the registry shared by the process, so that it does not stay
    // registered for later tests.
    ~SettingsWindow() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::applicationSettings, {}); }
    ProjectWorkspace &workspace() const { return *window->workspace(); }
    ProjectSettingsEditor *open()
    {
        workspace().openTab(EditorTab::applicationSettings());
        QCoreApplication::processEvents();
        // Clears away widgets still waiting for deletion, so the search below can find only a
        // living editor.
        flushDeferredDeletes();
        return window->findChild<ProjectSettingsEditor *>();
    }
    // Saved as a picture when BREVASTOL_GRAB_DIR names a folder, to be looked at.
    static void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// Acts like a choice by the user: a new index alone does not emit activated, so the signal is sent
// by hand with the same row.
void choose(QComboBox *box, int row)
{
    box->setCurrentIndex(row);
    emit box->activated(row);
    QCoreApplication::processEvents();
}

TEST(ProjectSettingsEditorView, ADeveloperEditsTheApplicationAndFindsItInTheProjectFolder)
{
    SettingsWindow shop;
    ProjectSettingsEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Shop"));
    EXPECT_EQ(editor->clientServerLabel()->text(), QStringLiteral("com.example.shop.client  \u00B7  com.example.shop.server"));
    EXPECT_EQ(editor->baseLanguagePicker()->currentText(), QStringLiteral("🇩🇪 Deutsch"));
    EXPECT_EQ(editor->builtLanguagePicker()->currentText(), QStringLiteral("🇫🇷 Français"));
    EXPECT_EQ(editor->logLevelPicker()->currentText(), QStringLiteral("Also information"));
    EXPECT_EQ(editor->largestFileField()->text(), QStringLiteral("5"));
    EXPECT_TRUE(editor->folderRevealButton()->isVisible());
    // The sentence names the place used on this platform, and the next check makes sure that the
    // macOS folder is not mentioned.
    EXPECT_TRUE(editor->logSentence()->text().contains(QStringLiteral("XDG state folder")));
    EXPECT_FALSE(editor->logSentence()->text().contains(QStringLiteral("Library/Logs")));
    EXPECT_EQ(editor->previewParagraphs().size(), 2);
    SettingsWindow::grab(shop.window, QStringLiteral("settings-tab"));
    SettingsWindow::grab(editor->scrollArea()->widget(), QStringLiteral("settings-tab-whole"));
    // Once the layout has settled, the icon wells have all the height they need.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    ASSERT_TRUE(editor->iconWell());
    for (const ProductIconWell *well : editor->iconWell()->wells())
        EXPECT_GE(well->height(), well->minimumSizeHint().height());

    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Corner Shop"));
    // No Return and no change of focus came before this check: the name is stored while it is
    // being typed.
    EXPECT_EQ(shop.workspace().project().settings.name, QStringLiteral("Corner Shop"));
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());

    editor->aboutField()->clear();
    EXPECT_FALSE(editor->previewRow()->isVisible());
    QTest::keyClicks(editor->aboutField(), QStringLiteral("First"));
    // “First” does not end in a line break, so the button adds one before the snippet. The result
    // has to appear in the settings and in the field alike.
    QTest::mouseClick(editor->boldButton(), Qt::LeftButton);
    EXPECT_EQ(shop.workspace().project().settings.aboutText(), QStringLiteral("First\n**text**"));
    EXPECT_EQ(editor->aboutField()->toPlainText(), QStringLiteral("First\n**text**"));
    // One line break keeps one paragraph.
    EXPECT_EQ(editor->previewParagraphs().size(), 1);
    EXPECT_TRUE(editor->previewRow()->isVisible());

    choose(editor->baseLanguagePicker(), 0);
    // The row for the computer's language means that no language is set, so the workspace reports
    // none.
    choose(editor->builtLanguagePicker(), ProjectSettingsEditor::computerLanguageRow);
    EXPECT_EQ(shop.workspace().baseLanguage(), RuntimeText::Language::english);
    EXPECT_EQ(shop.workspace().builtLanguage(), std::nullopt);

    editor->encryptionSwitch()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->encryptionSwitch()->isChecked());
    EXPECT_TRUE(editor->encryptionSentence()->text().startsWith(QStringLiteral("The database is AES-256")));
    EXPECT_TRUE(editor->databaseRevealButton()->isVisible());

    editor->largestFileField()->setFocus();
    editor->largestFileField()->selectAll();
    QTest::keyClicks(editor->largestFileField(), QStringLiteral("5000"));
    // Return commits the number: 5000 is brought down to 4096, and the field has to show the
    // corrected value instead of the typed one.
    QTest::keyClick(editor->largestFileField(), Qt::Key_Return);
    EXPECT_EQ(shop.workspace().largestAttachmentMegabytes(), 4096);
    // The field writes numbers in the user's locale, possibly with a separator for thousands, so
    // the expected text is made the same way.
    EXPECT_EQ(editor->largestFileField()->text(), QLocale().toString(4096));
    editor->largestFileDown()->click();
    // One step down is 5, so 4096 becomes 4091.
    EXPECT_EQ(shop.workspace().largestAttachmentMegabytes(), 4091);
    SettingsWindow::grab(editor->scrollArea()->widget(), QStringLiteral("settings-tab-edited"));

    shop.workspace().save();
    ASSERT_FALSE(shop.workspace().lastError());
    // Read back from the folder, so the checks cover what was saved and not the workspace's
    // memory.
    const BrevastolProject saved = BrevastolProject::open(shop.folder);
    EXPECT_EQ(saved.settings.name, QStringLiteral("Corner Shop"));
    EXPECT_EQ(saved.settings.aboutText(), QStringLiteral("First\n**text**"));
    EXPECT_EQ(saved.settings.baseLanguage(), RuntimeText::Language::english);
    EXPECT_EQ(saved.settings.language(), std::nullopt);
    EXPECT_TRUE(saved.settings.encryptsDatabase());
    EXPECT_EQ(saved.settings.largestAttachmentMegabytes, 4091);
}

TEST(ProjectSettingsEditorView, TypingANameOverAnUnreadableDatabaseReportsItOnce)
{
    // The file is damaged before the program starts, so the project window already opens on an
    // unreadable database.
    SettingsWindow shop([](const QString &folder) {
        damageDevelopmentDatabase(BrevastolProject::open(folder));
    });
    const qsizetype before = consoleErrors(shop.workspace());
    ProjectSettingsEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    // Opening the tab may add one error or none, since the failure may already have been reported
    // with the window. What counts is that typing adds no more.
    EXPECT_LE(consoleErrors(shop.workspace()), before + 1);
    const qsizetype shown = consoleErrors(shop.workspace());
    EXPECT_FALSE(editor->databaseRevealButton()->isVisible());
    EXPECT_FALSE(editor->attachmentsRevealButton()->isVisible());

    editor->nameField()->selectAll();
    const QString typed = QStringLiteral("Fifty letters typed one after another into Name!!!");
    // Keeps the text at fifty characters, so that fifty separate edits reach the settings.
    ASSERT_EQ(typed.size(), 50);
    QTest::keyClicks(editor->nameField(), typed);
    EXPECT_EQ(shop.workspace().project().settings.name, typed);
    EXPECT_EQ(consoleErrors(shop.workspace()), shown);
    SettingsWindow::grab(shop.window, QStringLiteral("settings-tab-unreadable"));
}

TEST(ProjectSettingsEditorView, AFailedEncryptionLeavesTheSwitchAsTheSettingsSay)
{
    SettingsWindow shop;
    ProjectSettingsEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    // The file becomes unreadable while the tab is open; the conversion then fails.
    shop.workspace().developmentDatabase().setSession(nullptr);
    // Session and runtime are both let go before the file is damaged, so the conversion has to
    // deal with the file and not with a database that is still open.
    shop.workspace().developmentDatabase().setEditingRuntime(nullptr);
    damageDevelopmentDatabase(shop.workspace().project());
    editor->encryptionSwitch()->click();
    QCoreApplication::processEvents();
    // The click itself has already turned the switch on, so the editor has to turn it back after
    // the failure.
    EXPECT_FALSE(editor->encryptionSwitch()->isChecked());
    EXPECT_FALSE(shop.workspace().project().settings.encryptsDatabase());
    EXPECT_TRUE(editor->encryptionSentence()->text().startsWith(QStringLiteral("The database is an ordinary SQLite file")));
}

TEST(ProjectSettingsEditorView, ANameProblemShowsUnderTheFieldAndTheHeaderShowsTheNameAsStored)
{
    SettingsWindow shop;
    ProjectSettingsEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->nameProblemLabel()->isVisible());
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral(" .hidden"));
    EXPECT_TRUE(editor->nameProblemLabel()->isVisible());
    EXPECT_EQ(editor->nameProblemLabel()->text(), QStringLiteral("An application's name cannot begin with a dot."));
    // The problem is only shown; the name is stored all the same, with its leading blank.
    EXPECT_EQ(shop.workspace().project().settings.name, QStringLiteral(" .hidden"));
    EXPECT_TRUE(editor->findChild<QLabel *>() != nullptr);
    // The header's label is not reached by name, so all labels are searched. The name field is a
    // line edit and no label, so it cannot satisfy this check by itself.
    bool headerShowsIt = false;
    for (const QLabel *label : editor->findChildren<QLabel *>())
        headerShowsIt = headerShowsIt || label->text() == QStringLiteral(" .hidden");
    EXPECT_TRUE(headerShowsIt);
}

TEST(ProjectSettingsEditorView, ThePreviewShowsTheParagraphsOfTheAboutText)
{
    // The row is hidden only for a text that is really empty. Three blanks keep it visible
    // although they make no paragraph. A blank line separates paragraphs; a single line break does
    // not.
    const struct {
        const char *text;
        bool shown;
        qsizetype paragraphs;
    } cases[] = {
        {"", false, 0},
        {"   ", true, 0},
        {"One line\n\nAnother", true, 2},
        {"One line\nAnother", true, 1},
        {"[Home](https://example.com) and **more**", true, 1},
    };
    SettingsWindow shop;
    ProjectSettingsEditor *editor = shop.open();
    ASSERT_TRUE(editor);
    for (const auto &expected : cases) {
        // Setting the text in code also makes the field report a change, so the new text reaches
        // the settings without any typing.
        editor->aboutField()->setPlainText(QString::fromUtf8(expected.text));
        QCoreApplication::processEvents();
        EXPECT_EQ(shop.workspace().project().settings.aboutText(), QString::fromUtf8(expected.text));
        EXPECT_EQ(editor->previewRow()->isVisible(), expected.shown) << expected.text;
        EXPECT_EQ(editor->previewParagraphs().size(), expected.paragraphs) << expected.text;
    }
    // The field still holds the last case, so its link has to appear in the preview as HTML.
    EXPECT_TRUE(editor->previewParagraphs().first()->text().contains(QStringLiteral("<a href=\"https://example.com\">")));
}

TEST(ProjectSettingsEditorView, ShowInFileManagerShowsTheProjectFolderAndTheDevelopmentDatabase)
{
    const auto desktop = std::make_shared<FakeDesktopHost>();
    // The fake host records what it is asked to show instead of opening a file manager. It is
    // installed before the window exists and taken out after the window is gone.
    installDesktopHost(desktop);
    {
        SettingsWindow shop;
        ProjectSettingsEditor *editor = shop.open();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->databaseRevealButton()->isVisible());
        editor->folderRevealButton()->click();
        editor->databaseRevealButton()->click();
        // Exactly two entries are required before they are read by position; they stand in the
        // order of the clicks.
        ASSERT_EQ(desktop->revealed.size(), 2);
        EXPECT_EQ(desktop->revealed.at(0), shop.workspace().project().url());
        EXPECT_EQ(QFileInfo(desktop->revealed.at(1)).canonicalFilePath(),
                  QFileInfo(shop.workspace().project().developmentDatabaseURL()).canonicalFilePath());

        // Where nothing can show it, the console says why.
        desktop->refuses = true;
        const qsizetype errors = consoleErrors(shop.workspace());
        editor->folderRevealButton()->click();
        EXPECT_EQ(consoleErrors(shop.workspace()), errors + 1);
    }
    installDesktopHost(nullptr);
}

TEST(ProjectSettingsEditorView, TheTabInTheDarkPalette)
{
    const QPalette before = QApplication::palette();
    // Set before the window is built, so its widgets start out dark; the inner scope closes them
    // again before the old palette returns.
    QApplication::setPalette(LookColors::dark().palette());
    {
        SettingsWindow shop;
        ProjectSettingsEditor *editor = shop.open();
        ASSERT_TRUE(editor);
        editor->nameField()->setText(QStringLiteral("/Shop"));
        // A line edit emits textEdited only for input by the user, not for setText, so the test
        // sends it for the editor to notice the name.
        emit editor->nameField()->textEdited(editor->nameField()->text());
        EXPECT_TRUE(editor->nameProblemLabel()->isVisible());
        SettingsWindow::grab(shop.window, QStringLiteral("settings-tab-dark"));
        SettingsWindow::grab(editor->scrollArea()->widget(), QStringLiteral("settings-tab-dark-whole"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
