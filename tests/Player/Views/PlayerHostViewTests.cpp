// The player's host in this process with the real widget desk over a built bundle: the
// start window carries the application's menu bar, its button runs its script, About
// shows one about window, a script's failure is reported and the application goes on,
// and Quit asks the quit script and leaves the automatic backup. With BREVASTOL_GRAB_DIR
// set, the windows are saved as pictures.

#include "../../Forms/Views/PixelTesting.h"
#include "../PlayerBundle.h"
#include "FakeApplicationDialogs.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/FormWindows/FormWindow.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Player/InstallationEncryption.h"
#include "Player/PlayerHost.h"
#include "Player/RunMessage.h"
#include "Player/Views/AboutWindowContent.h"
#include "Player/Views/PlayerDesk.h"
#include "Player/Views/WidgetAuxiliaryWindows.h"

#include <QApplication>
#include <QRegularExpression>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Runs a host on a freshly built bundle and records what it does to the outside: output texts in
// `said`, the exit status in `ended`, alerts in the requests of `dialogs`. Quitting only stores
// the status, so the test process lives on and can look at the host afterwards.
class PlayerHostView : public ::testing::Test {
protected:
    // Lays out the bundle and starts the host on it.
    // `prepare` runs once the data folder's place is set.
    void launch(const NotesOptions &options = {}, const std::function<void()> &prepare = {})
    {
        // Asks for a fixed font, so that label widths and saved pictures do not follow the
        // desktop's own setting.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        bundle = std::make_unique<PlayerBundle>(options);
        // Qt derives the user's data location from this variable on Linux. It has to be set before
        // `prepare` and the host look that location up, otherwise they would work in the real
        // user's folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(bundle->dataRoot()));
        if (prepare)
            prepare();
        PlayerHost::Desk desk = PlayerDesk::make();
        desk.dialogs = dialogs;
        desk.quit = [this](int status) { ended = status; };
        PlayerHost::Environment environment;
        environment.executableFolder = bundle->executableFolder();
        // The first argument is the program's own path, as in argv.
        environment.arguments = {bundle->executableFolder() + QStringLiteral("/Notes")};
        environment.logFolder = bundle->logFolder();
        // asOutput() gives null for a failure, so only ordinary output ends up in `said`; the
        // tests look for failures among the dialog requests.
        environment.write = [this](const RunMessage &message) {
            if (const RunMessage::Output *output = message.asOutput())
                said.append(output->text);
        };
        // Handed over here, so a test that wants its own client start has to assign it before
        // calling launch().
        environment.startAsClient = startAsClient;
        host = std::make_unique<PlayerHost>(environment, desk);
        host->launch();
    }

    // Launches and waits for the start window.
    void start(const NotesOptions &options = {}, const std::function<void()> &prepare = {})
    {
        launch(options, prepare);
        // Waiting keeps the event loop running while the application starts. If no form opens, the
        // first alert's message explains why; value(0) yields a default request when there is
        // none.
        ASSERT_TRUE(QTest::qWaitFor([this] { return host->runtime() && !host->runtime()->openForms().isEmpty(); }))
            << dialogs->requests.value(0).message.toStdString();
        // The cast is unchecked and relies on the desk from PlayerDesk::make() bringing the widget
        // windows.
        const auto windows = std::static_pointer_cast<FormWindows>(host->runtime()->windowSystem().windows);
        main = windows->window(host->runtime()->openForms().first()->id());
        ASSERT_TRUE(main);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so without this the host would outlive `said`
        // and `ended`, which its callbacks write to. It also goes while the data location is still
        // set.
        host.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // A click on the object, as its control hands it on.
    void click(const QString &objectName) const
    {
        auto *view = main->findChild<FormObjectView *>(objectName);
        ASSERT_TRUE(view);
        view->dispatch(FormEvent::onClick);
    }

    QAction *menuItem(const QString &title) const
    {
        for (QAction *top : main->menuBar()->actions()) {
            // Qt marks the access key with & and writes a real ampersand as &&. The pattern drops
            // each & that has no other behind it, so "&Quit" becomes "Quit" and "A && B" becomes
            // "A & B".
            for (QAction *entry : top->menu()->actions()) {
                // The title as shown, without its access key.
                if (QString(entry->text()).remove(QRegularExpression(QStringLiteral("&(?!&)"))) == title)
                    return entry;
            }
        }
        // The fatal assertions return without a value and so do not fit a function that returns a
        // pointer; this records the failure and lets null go back.
        ADD_FAILURE() << "no menu item " << title.toStdString();
        return nullptr;
    }

    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::unique_ptr<PlayerBundle> bundle;
    std::unique_ptr<PlayerHost> host;
    // Becomes null by itself when the window is deleted, which the host may do while the test
    // still holds it.
    QPointer<FormWindow> main;
    QStringList said;
    // Empty until the host asks to quit. EXPECT_FALSE(ended) therefore means that no quit came,
    // not that the status was 0.
    std::optional<int> ended;
    std::function<void(PlayerHost &host, const ApplicationPayload &payload)> startAsClient;
};

} // namespace

TEST_F(PlayerHostView, TheStartWindowCarriesTheMenusAndItsButtonRunsItsScript)
{
    start();
    ASSERT_TRUE(main->menuBar());
    QStringList menus;
    for (QAction *top : main->menuBar()->actions())
        menus.append(top->text());
    // Laid out as this desktop's programs are, each menu with an access key.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Window"),
                                  QStringLiteral("&Help")}));
    QStringList file;
    for (QAction *entry : main->menuBar()->actions().first()->menu()->actions())
        file.append(entry->isSeparator() ? QStringLiteral("—") : entry->text());
    EXPECT_EQ(file.last(), QStringLiteral("&Quit"));
    QStringList help;
    for (QAction *entry : main->menuBar()->actions().last()->menu()->actions())
        help.append(entry->text());
    EXPECT_EQ(help, QStringList{QStringLiteral("&About Notes")});
    for (QAction *top : main->menuBar()->actions()) {
        // The menus are never opened here, so each is brought to the size of its entries before
        // its picture is taken.
        top->menu()->adjustSize();
        keepForLooking(top->menu()->grab().toImage(), QStringLiteral("player-menu-") + top->text().remove(QLatin1Char('&')));
    }
    // The form keeps its own size below the menu bar.
    EXPECT_EQ(main->height(), 220 + main->menuBar()->height());
    keepForLooking(main->grab().toImage(), QStringLiteral("player-main-window"));

    click(QStringLiteral("add"));
    // The application starts with two notes and the button's script adds one, hence 3.
    ASSERT_TRUE(QTest::qWaitFor([this] { return said.contains(QStringLiteral("Notes: 3")); }));
    EXPECT_EQ(dialogs->requests.size(), 0);
}

TEST_F(PlayerHostView, TheApplicationShowsItsOwnNameAndIcon)
{
    NotesOptions options;
    options.icon = true;
    start(options);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Notes"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Notes"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), notesIdentifier);
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Samples the middle of the 16 by 16 picture. The conversion drops the alpha channel, so that
    // the pixel compares equal to plain red.
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_RGB32).pixelColor(8, 8),
              QColor(Qt::red));
    // Equal cache keys mean that the window shares the application's icon itself, not one that
    // merely looks alike.
    EXPECT_EQ(main->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(PlayerHostView, AboutShowsOneWindowWithTheApplicationsDetails)
{
    start();
    menuItem(QStringLiteral("About Notes"))->trigger();
    // Unlike a static cast, this gives null if the desk brought another kind of auxiliary windows,
    // and the assertion below then ends the test.
    const auto *auxiliary =
        dynamic_cast<const WidgetAuxiliaryWindows *>(host->runtime()->windowSystem().auxiliaryWindows.get());
    ASSERT_TRUE(auxiliary);
    ASSERT_TRUE(QTest::qWaitFor([auxiliary] { return auxiliary->about().isOpen(); }));
    QWidget *about = auxiliary->about().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    auto *content = about->findChild<AboutWindowContent *>();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->width(), AboutWindowContent::contentWidth);
    ASSERT_EQ(content->paragraphLabels().size(), 2);
    EXPECT_TRUE(content->paragraphLabels().at(0)->text().contains(QStringLiteral("<i>short</i>")));
    QStringList texts;
    for (const QLabel *label : content->findChildren<QLabel *>())
        texts.append(label->text());
    for (const QString &expected : {QStringLiteral("Notes"), QStringLiteral("Version 1.2  ·  Build 34"),
                                    QStringLiteral("Data model"), QStringLiteral("Version 1"),
                                    QStringLiteral("© 2025 Example Ltd.")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    // Every text fits its label.
    for (const QLabel *label : content->findChildren<QLabel *>()) {
        // Wrapped and rich text may well be narrower than its size hint; a plain single line
        // narrower than that would be cut off.
        if (label->textFormat() == Qt::PlainText && !label->wordWrap())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    keepForLooking(about->grab().toImage(), QStringLiteral("player-about-window"));

    // Closing hides it; About brings back the same window where it was.
    about->close();
    // Moved while hidden, so a window that was built or placed anew on the second About would show
    // up at another position. The position is read back, and the comparison uses what the window
    // itself reports.
    about->move(about->pos() + QPoint(30, 20));
    const QPoint moved = about->pos();
    menuItem(QStringLiteral("About Notes"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([auxiliary] { return auxiliary->about().isOpen(); }));
    EXPECT_EQ(auxiliary->about().window(), about);
    EXPECT_EQ(about->pos(), moved);
}

TEST_F(PlayerHostView, AScriptFailureIsReportedAndTheApplicationGoesOn)
{
    NotesOptions options;
    // The unknown function is called on the script's second line, which is the line the alert has
    // to name. The log call before it still runs.
    options.scripts.button = QStringLiteral("log(\"clicked\");\nnoSuchFunction();");
    start(options);
    click(QStringLiteral("add"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs->requests.isEmpty(); }));
    const AlertRequest &alert = dialogs->requests.first();
    // A failing event script is only a warning, with OK as its one button; the critical style
    // belongs to failures that end the application.
    EXPECT_EQ(alert.style, AlertRequest::Style::warning);
    EXPECT_EQ(alert.informativeText, QStringLiteral("forms/Main/add.onClick.js, line 2"));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(ended);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(PlayerHostView, QuitAsksTheQuitScriptAndLeavesTheAutomaticBackup)
{
    NotesOptions options;
    // The first time the script refuses; the window stays, so the refusal holds.
    options.scripts.quit = QStringLiteral("log(\"Quitting.\");\nconst first = !globalThis.asked;\n"
                                          "globalThis.asked = true;\nreturn !first;");
    start(options);
    menuItem(QStringLiteral("Quit"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return said.count(QStringLiteral("Quitting.")) == 1; }));
    // The script logs before it returns its answer, and a refusal announces nothing. The pause
    // gives a wrongly started quit time to show itself before its absence is checked.
    settle(100);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(host->runtime());

    menuItem(QStringLiteral("Quit"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended.has_value(); }));
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(said.count(QStringLiteral("Quitting.")), 2);
    // The runtime is already gone when the status arrives.
    EXPECT_FALSE(host->runtime());
    // A backup package is a folder, hence the filter for directories.
    QDirIterator packages(bundle->dataFolder() + QStringLiteral("/Backups"), {QStringLiteral("*.brevastolbackup")},
                          QDir::Dirs);
    EXPECT_TRUE(packages.hasNext());
}

TEST_F(PlayerHostView, AFatalFailureShowsACriticalAlertOfferingTheDataFolder)
{
    NotesOptions options;
    // Replaces the start script with one that runs without error but opens no form, which is a
    // fatal failure of its own.
    options.scripts.start = QStringLiteral("log(\"No window.\");");
    // launch() and not start(), which would wait for a window that never comes.
    launch(options);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended.has_value(); }));
    EXPECT_EQ(*ended, PlayerHost::failedStatus);
    ASSERT_EQ(dialogs->requests.size(), 1);
    const AlertRequest &alert = dialogs->requests.first();
    EXPECT_EQ(alert.style, AlertRequest::Style::critical);
    EXPECT_EQ(alert.message,
              QStringLiteral("This application did not open a window. Its start-up script has to call forms.open(…)."));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Quit"), QStringLiteral("Show Data in File Manager")}));
    EXPECT_FALSE(host->runtime());
}

TEST_F(PlayerHostView, ARestoreWritesUnderTheKeyTheLiveDatabaseWasOpenedWith)
{
    NotesOptions options;
    options.encryption = true;
    // This installation chose to keep its data in clear, whatever the build says.
    start(options, [] { InstallationEncryption::set(false, notesIdentifier); });
    // Checks the premise: although the options ask for encryption, the stored choice won and the
    // live file is plain.
    ASSERT_EQ(DatabaseEncryption::state(bundle->databasePath()), DatabaseEncryption::State::plain);
    // Kept apart from the dated packages, so that the safety copy the restore makes first
    // cannot take its name.
    const QString package =
        host->runtime()->backups().backUp(bundle->folder().filePath(QStringLiteral("Kept.brevastolbackup"))).url;
    click(QStringLiteral("add"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return said.contains(QStringLiteral("Notes: 3")); }));

    // Emptied so that nothing said at the first start can satisfy the wait below or enter the
    // exact comparison after it.
    said.clear();
    host->runtime()->restoreHandler(package, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return said.contains(QStringLiteral("Started with 2 notes.")); }))
        << said.join(QLatin1Char('|')).toStdString() << " / " << dialogs->requests.value(0).message.toStdString()
        << " / " << dialogs->requests.value(0).informativeText.toStdString();
    EXPECT_TRUE(dialogs->requests.isEmpty()) << dialogs->requests.value(0).message.toStdString();
    // Nothing had to be converted after the restore: it came back in clear.
    EXPECT_EQ(said, QStringList{QStringLiteral("Started with 2 notes.")});
    EXPECT_EQ(DatabaseEncryption::state(bundle->databasePath()), DatabaseEncryption::State::plain);
    EXPECT_EQ(PlayerBundle::notes(bundle->databasePath()).size(), 2);
    EXPECT_FALSE(ended);
}

TEST_F(PlayerHostView, ClosingTheLastWindowQuits)
{
    start();
    main->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ended.has_value(); }));
    EXPECT_EQ(*ended, 0);
    // Closing the last window goes through the quit script as well, just as the menu's Quit does.
    EXPECT_TRUE(said.contains(QStringLiteral("Quitting.")));
}

TEST_F(PlayerHostView, OnlyTheProductKindClientHandsOverToTheClientStart)
{
    QStringList handedOver;
    startAsClient = [&handedOver](PlayerHost &, const ApplicationPayload &payload) {
        handedOver.append(payload.settings.name);
    };
    NotesOptions options;
    options.productKind = QStringLiteral("client");
    // No waiting is needed, because the hand-over takes place within launch().
    launch(options);
    EXPECT_EQ(handedOver, QStringList{QStringLiteral("Notes")});
    // Once the start is handed over, the host holds neither a runtime nor a data folder of its
    // own, and it does not quit either.
    EXPECT_FALSE(host->runtime());
    EXPECT_FALSE(host->dataFolder());
    EXPECT_FALSE(ended);

    // Another case of the word is a single-user application.
    handedOver.clear();
    // The product kind is compared with regard to case, so "Client" takes the ordinary way, and
    // start() can wait for its window.
    options.productKind = QStringLiteral("Client");
    start(options);
    EXPECT_TRUE(handedOver.isEmpty());
}
