/*
 * Drives software updates end to end, from the feed's answer to the window or alert the user sees.
 * In the controller tests a canned server answers the requests, the controller checks once after
 * launch and again by hand, and the skipped build lives in the user defaults, where it outlasts a
 * controller. Answers are therefore queued and defaults set before a controller is created, since
 * its launch check may use them at once. The window tests leave the controller out: they hand a
 * release and two callbacks straight to the window and count which callback runs.
 */
#include "../shell/ShellTestSupport.h"
#include "PreferencesTestSupport.h"
#include "preferences/UpdateAvailableView.h"
#include "preferences/UpdateWindow.h"
#include "shell/BrevastolCommands.h"

#include "Support/Views/WidgetDesktopHost.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Whether the release counts as newer rests with the caller: installedBuild() + 1 gets offered,
// while installedBuild() itself leads to "up to date". The other fields are fixed.
QJsonObject newerFeed(qint64 build)
{
    return {{QStringLiteral("latest"),
             QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0")},
                         {QStringLiteral("build"), double(build)},
                         {QStringLiteral("released"), QStringLiteral("2026-11-30")},
                         {QStringLiteral("headline"), QStringLiteral("Lists that keep up")},
                         {QStringLiteral("download"), QStringLiteral("https://brevastol.app/get/2.0")}}}};
}

// The program's controller asking the test's server, with a keyring service of the test's own.
struct UpdateFlow : ShellFixture {
    // A member of the fixture, so it outlives the controllers a test creates after the fixture and
    // can still take their requests.
    CannedHttpServer server;

    // Starts from the shared fixture's environment and replaces two fields. Calling it twice gives
    // two controllers the same server, which is how a restart is played.
    ApplicationController::Environment withFeed()
    {
        ApplicationController::Environment environment = ShellFixture::environment();
        environment.updateFeed = QUrl(server.address() + QStringLiteral("/updates.json"));
        environment.aiKeyService = QStringLiteral("org.brevastol.tests.ai.updateflow");
        return environment;
    }
    // The window pointer is null until an update has been shown once, so it is tested before
    // visibility is asked.
    static bool isShown(ApplicationController &controller)
    {
        return controller.updateWindow().window() && controller.updateWindow().window()->isVisible();
    }
    // An absent value converts to 0, so 0 here means that no build is being skipped.
    qint64 dismissed() const { return UserDefaults::standard()->value(UpdateCheck::dismissedBuildKey).toLongLong(); }
};

// BrevastolCommands needs scenes to be constructed, but the test only reads a command's title and
// enabled state, so empty bodies are enough.
struct NoScenes : WindowScenes {
    void openWelcome() override {}
    void dismissWelcome() override {}
    void openProjectWindow(const QString &) override {}
    void closeProjectWindow(const QString &) override {}
    void quit() override {}
    void openPreferences() override {}
    void openAbout() override {}
    void openAssistant() override {}
};

} // namespace

// Two controllers run one after the other over the same defaults. The inner scope destroys the
// first before the second starts, so only what was stored carries the skip across.
TEST(UpdateFlow, ASkippedBuildStaysAwayUntilTheNextCheckByHand)
{
    UpdateFlow flow;
    const qint64 newer = UpdateCheck::installedBuild() + 1;
    flow.server.enqueue(CannedAnswer::json(newerFeed(newer)));
    {
        ApplicationController controller(flow.withFeed());
        // The check after launch finds the newer build and shows it.
        ASSERT_TRUE(waitUntil([&] { return UpdateFlow::isShown(controller); }));
        QDialog *window = controller.updateWindow().window();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Software Update"));
        EXPECT_EQ(window->size(), QSize(520, 420));
        EXPECT_EQ(controller.updateWindow().view()->release().build, newer);
        EXPECT_TRUE(controller.updateWindow().view()->downloadButton()->isDefault());

        // Skipping takes effect within the click: the window hides, the build number is stored and
        // the verdict stops offering it, all without waiting on the event loop.
        QTest::mouseClick(controller.updateWindow().view()->skipButton(), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(flow.dismissed(), newer);
        EXPECT_FALSE(controller.updates().verdict().isAvailable());
    }
    // One answer is for the launch check of the restarted controller, the other for the check by
    // hand further down.
    flow.server.enqueue(CannedAnswer::json(newerFeed(newer)));
    flow.server.enqueue(CannedAnswer::json(newerFeed(newer)));
    ApplicationController restarted(flow.withFeed());
    // The next start asks, and offers nothing and says nothing.
    ASSERT_TRUE(waitUntil([&] { return flow.server.requests().size() == 2; }));
    // The count reaches 2 (one request from each controller) when the server has the request,
    // which can be before the controller has handled the answer. Nothing signals that a window did
    // not open, so a fixed pause gives it the chance.
    QTest::qWait(200);
    EXPECT_FALSE(restarted.updateWindow().window());
    EXPECT_TRUE(flow.dialogs->requests.isEmpty());

    // By hand the skipped build counts again; meanwhile the command says it is checking.
    NoScenes scenes;
    BrevastolCommands commands(restarted, scenes, nullptr);
    // The call returns before the answer arrives, so the lines below see the checking state. The
    // skipped build is already cleared at this point, not only once the feed has answered.
    restarted.checkForUpdates();
    EXPECT_TRUE(restarted.isCheckingForUpdate());
    EXPECT_EQ(commands.title(BrevastolCommands::ID::checkForUpdates), QStringLiteral("Checking…"));
    EXPECT_FALSE(commands.isEnabled(BrevastolCommands::ID::checkForUpdates));
    EXPECT_EQ(flow.dismissed(), 0);
    ASSERT_TRUE(waitUntil([&] { return !restarted.isCheckingForUpdate(); }));
    EXPECT_EQ(commands.title(BrevastolCommands::ID::checkForUpdates), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(commands.isEnabled(BrevastolCommands::ID::checkForUpdates));
    ASSERT_TRUE(UpdateFlow::isShown(restarted));
    EXPECT_TRUE(flow.dialogs->requests.isEmpty());

    // "Later" (Escape) hides it and records nothing; the same window comes back where it was.
    QDialog *window = restarted.updateWindow().window();
    // A position chosen by the test makes it visible later whether the window was reused in place
    // or positioned afresh.
    window->move(40, 50);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(flow.dismissed(), 0);
    EXPECT_TRUE(restarted.updates().verdict().isAvailable());
    // Escape left the verdict available, so the window can return without asking again; the three
    // queued answers are already used up.
    restarted.showUpdateIfAvailable();
    EXPECT_EQ(restarted.updateWindow().window(), window);
    EXPECT_EQ(window->pos(), QPoint(40, 50));
}

// Runs each outcome through the same two checks: the one after launch must stay silent, and the
// one by hand must raise exactly one alert. Every row gets a fresh fixture, so requests and
// dialogs do not add up across rows.
TEST(UpdateFlow, ACheckByHandSaysWhatItFound)
{
    struct Case {
        const char *name;
        // No value stands for a controller with an empty feed address, for which no request is
        // awaited.
        std::optional<CannedAnswer> answer;
        QString message;
        QString informative;
    };
    // The 404 row carries a newer build in its body on purpose: a check that read the body without
    // looking at the status would offer it and open the window.
    const Case cases[] = {
        {"nothing newer", CannedAnswer::json(newerFeed(UpdateCheck::installedBuild())), QStringLiteral("Brevastol is up to date."),
         QStringLiteral("This is the newest version.")},
        {"a feed that is not there", CannedAnswer::json(newerFeed(UpdateCheck::installedBuild() + 1), 404),
         QStringLiteral("Brevastol could not look for updates."),
         QStringLiteral("The update feed could not be reached. The feed answered with the status 404.")},
        {"a feed of something else", CannedAnswer::raw(200, "<html>maintenance</html>"),
         QStringLiteral("Brevastol could not look for updates."),
         QStringLiteral("The update feed could not be reached. Its answer holds no release that can be read.")},
        {"a build without a feed", std::nullopt, QStringLiteral("Brevastol could not look for updates."),
         QStringLiteral("This build of Brevastol has no update feed to ask.")},
    };
    for (const Case &c : cases) {
        UpdateFlow flow;
        // A copy that can still be changed; the feed address has to be emptied before the
        // controller is built from it.
        ApplicationController::Environment environment = flow.withFeed();
        if (c.answer) {
            // The first answer goes to the check after launch, which fails or finds nothing silently.
            flow.server.enqueue(*c.answer);
            flow.server.enqueue(*c.answer);
        } else {
            environment.updateFeed = QUrl();
        }
        ApplicationController controller(environment);
        if (c.answer) {
            // Makes sure the launch check has taken the first answer, so that the check by hand
            // gets the second.
            ASSERT_TRUE(waitUntil([&] { return flow.server.requests().size() == 1; })) << c.name;
        }
        QTest::qWait(100);
        EXPECT_TRUE(flow.dialogs->requests.isEmpty()) << c.name;

        controller.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return !controller.isCheckingForUpdate(); })) << c.name;
        // Stops here if there is no alert, because first() on an empty list is not allowed.
        ASSERT_EQ(flow.dialogs->requests.size(), 1) << c.name;
        EXPECT_EQ(flow.dialogs->requests.first().message, c.message) << c.name;
        EXPECT_EQ(flow.dialogs->requests.first().informativeText, c.informative) << c.name;
        EXPECT_EQ(flow.dialogs->requests.first().buttons, QStringList{QStringLiteral("OK")}) << c.name;
        EXPECT_FALSE(controller.updateWindow().window()) << c.name;
    }
}

TEST(UpdateFlow, SwitchedOffNothingIsAskedAtLaunchOrByHand)
{
    UpdateFlow flow;
    // Both values are in place before the controller exists, so the launch check already meets the
    // switched-off setting. The 99 only has to differ from 0, which is what an absent value reads
    // as.
    UserDefaults::standard()->setValue(UpdateCheck::enabledKey, false);
    UserDefaults::standard()->setValue(UpdateCheck::dismissedBuildKey, 99);
    ApplicationController controller(flow.withFeed());
    QTest::qWait(100);
    controller.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return !controller.isCheckingForUpdate(); }));
    // No answer was queued either, as neither check may reach the server.
    EXPECT_TRUE(flow.server.requests().isEmpty());
    // The skipped build is forgotten all the same; the alert says nothing was looked for,
    // rather than claiming an answer nobody gave.
    EXPECT_EQ(flow.dismissed(), 0);
    EXPECT_EQ(flow.alertMessages(), QStringList{QStringLiteral("Brevastol did not look for updates.")});
}

namespace {

// A desktop that keeps the addresses it is handed and opens nothing.
class RecordingDesktop final : public DesktopHost {
public:
    QList<QUrl> opened;
    // Reports success, so the caller goes on as if a browser had opened.
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    bool openFile(const QString &) override { return false; }
    bool revealFile(const QString &) override { return false; }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString &) override {}
    void beep() override {}
};

// Leaves the download address and the size at their defaults unless asked for, so one helper
// yields both a full release and one whose window must omit those parts.
UpdateRelease releaseWith(bool download, bool size)
{
    UpdateRelease release;
    release.version = QStringLiteral("2.0");
    release.build = 58;
    release.released = QDateTime(QDate(2026, 11, 30), QTime(0, 0), Qt::UTC);
    if (download)
        release.download = QUrl(QStringLiteral("https://brevastol.app/get/2.0"));
    if (size)
        release.sizeBytes = 48500000;
    return release;
}

} // namespace

TEST(UpdateWindow, DownloadHandsTheAddressToTheDesktopThenDismisses)
{
    // The test keeps its own share of the desktop, so it can read the recorded addresses after
    // handing it over.
    const auto desktop = std::make_shared<RecordingDesktop>();
    installDesktopHost(desktop);
    UpdateWindow updateWindow;
    // Separate counters tell the two callbacks apart: the second argument of show() runs on a
    // skip, the third on a dismissal.
    int skips = 0;
    int dismissals = 0;
    updateWindow.show(releaseWith(true, true), [&skips] { ++skips; }, [&dismissals] { ++dismissals; });
    QDialog *window = updateWindow.window();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const auto *size = window->findChild<QLabel *>(QStringLiteral("sizeText"));
    ASSERT_TRUE(size);
    // Formatted with the current locale instead of a literal, as the decimal sign varies. In SI
    // units 48500000 bytes come to 48.5 MB with one decimal.
    EXPECT_EQ(size->text(), QLocale().formattedDataSize(48500000, 1, QLocale::DataSizeSIFormat));

    // Return presses the default button, Download….
    updateWindow.view()->downloadButton()->setFocus();
    QTest::keyClick(updateWindow.view()->downloadButton(), Qt::Key_Return);
    EXPECT_EQ(desktop->opened, QList<QUrl>{QUrl(QStringLiteral("https://brevastol.app/get/2.0"))});
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(skips, 0);
    EXPECT_FALSE(window->isVisible());

    // Only what the release has: no download button, no size.
    updateWindow.show(releaseWith(false, false), [&skips] { ++skips; }, [&dismissals] { ++dismissals; });
    // The dialog is kept while its content is replaced. findChild searches the whole tree, so a
    // size label left over from the first release would be found below.
    EXPECT_EQ(updateWindow.window(), window);
    EXPECT_FALSE(updateWindow.view()->downloadButton());
    EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("sizeText")));
    // Later hides the window without running either callback: the one dismissal still counted is
    // from the download above.
    QTest::mouseClick(updateWindow.view()->laterButton(), Qt::LeftButton);
    EXPECT_EQ(skips, 0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(window->isVisible());
    // The desktop host is global, so the recorder is replaced here; otherwise tests that run later
    // would still hand their addresses to it.
    WidgetDesktopHost::install();
}

TEST(UpdateWindow, ShowsEveryPartOfARichReleaseInOrder)
{
    UpdateRelease release = releaseWith(true, true);
    release.headline = QStringLiteral("Lists that keep up with a hundred thousand records");
    release.summary = QStringLiteral("This release makes the list object page through large tables without a pause, and "
                                     "brings the report editor's guides to the form designer.");
    release.highlights = {QStringLiteral("Lists page through large tables without a pause."),
                          QStringLiteral("Guides in the form designer, as in the report editor."),
                          QStringLiteral("A long highlight that has to wrap onto a second line because it says rather more "
                                         "than the others do about what changed in this release."),
                          QStringLiteral("Faster start-up."), QStringLiteral("Fixes in the import of delimited text.")};
    release.notes = QUrl(QStringLiteral("https://brevastol.app/notes/2.0"));
    UpdateWindow updateWindow;
    updateWindow.show(release, [] {}, [] {});
    QDialog *window = updateWindow.window();
    QStringList texts;
    // findChildren lists siblings in the order they were added to their parent, so the texts
    // follow the order in which the view was built, not measured positions.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Brevastol 2.0 is out")));
    EXPECT_TRUE(texts.contains(release.headline));
    EXPECT_TRUE(texts.contains(release.summary));
    // Starting at -1 lets a highlight at index 0 pass. It also catches a missing one: indexOf then
    // gives -1, which is never greater than previous.
    qsizetype previous = -1;
    for (const QString &highlight : release.highlights) {
        const qsizetype at = texts.indexOf(highlight);
        EXPECT_GT(at, previous) << highlight.toStdString();
        previous = at;
    }
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("notesLink")));
    // With the variable unset or empty no picture is written, and the expectations are the same
    // either way.
    const QByteArray folder = qgetenv("BREVASTOL_GRAB_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("update-window.png")));
    }
    // Shown again while still on screen, the window shows the new release.
    updateWindow.show(releaseWith(false, false), [] {}, [] {});
    // The view is asked for again because show() may have replaced it. In Qt a child added to a
    // parent already on screen stays hidden until it is shown itself, which this line would catch.
    EXPECT_TRUE(updateWindow.view()->isVisible());
    EXPECT_FALSE(window->findChild<QPushButton *>(QStringLiteral("notesLink")));
    if (!folder.isEmpty())
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("update-window-minimal.png")));
}
