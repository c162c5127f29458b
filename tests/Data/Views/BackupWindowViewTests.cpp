// The backup window on the offscreen platform: its texts, states and rows as the user
// sees them. With BREVASTOL_GRAB_FOLDER set, each state is also saved as a picture there.

#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Data/Views/BackupWindowContentView.h"
#include "Data/Views/BackupWindowController.h"
#include "SchemaFixtures.h"
#include "TestSupport.h"
#include "ViewGrabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Drives the backup window over a BackupService whose session is opened in a temporary folder, and
// checks the texts, symbols, visibility and stored settings of its named child widgets. The
// fixture puts its own members in place of the service's clock and password store and of the
// view's prompts and postponed work, so a test sets those members beforehand and reads them
// afterwards. Postponed work waits in a queue until the test drains it, which lets the busy state
// be seen in between. The last test does without the fixture and follows the controller's window
// through closing, showing again and a restore.
QDateTime at(const char *isoText)
{
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toUTC();
}

// The lambdas given to the service and the view capture this, so they see the members' values at
// the moment of each call. A view is a local of its test and is therefore gone before the fixture
// is.
class BackupWindowViewTest : public ::testing::Test {
protected:
    BackupWindowViewTest()
    {
        // The expected texts are US English, so the default locale is fixed before the service or
        // a view exists.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Schema schema;
        schema.version = 1;
        schema.tables = {table(QStringLiteral("Item"), {QStringLiteral("name")})};
        // SQLite creates a missing database file but not a missing folder, so the folder has to
        // exist before the session opens.
        QDir().mkpath(folder.filePath(QStringLiteral("data")));
        session = DatabaseSession::open(folder.filePath(QStringLiteral("data/app.sqlite")), schema);
        BackupService::Environment environment;
        environment.standardFolder = folder.filePath(QStringLiteral("home/user/.local/share/com.example.Window/Backups"));
        // Read anew at each call: assigning to clock moves the service's time, even after the
        // service has been built.
        environment.now = [this] { return clock; };
        environment.timeZone = QTimeZone::utc();
        // In this order: read, store and remove the password. An empty optional means that no own
        // password is set.
        environment.passwords = {[this] { return stored; }, [this](const QString &password) { stored = password; },
                                 [this] { stored.reset(); }};
        service = std::make_shared<BackupService>(session, QStringLiteral("com.example.Window"), QStringLiteral("3.1"),
                                                  environment);
    }
    // The default locale belongs to the whole process; without this, tests that run later would
    // inherit US English. It goes to the system's locale, not to one remembered from before.
    ~BackupWindowViewTest() override { QLocale::setDefault(QLocale::system()); }

    // Showing the view matters because isVisible() is false for every child of a window that is
    // not shown. Events are processed once so that pending show and layout events are done before
    // the test looks.
    std::unique_ptr<BackupWindowContentView> makeView()
    {
        auto view = std::make_unique<BackupWindowContentView>(
            service, [this](const QString &package, const std::optional<QString> &) { restored.append(package); });
        // Keeps postponed work instead of running it; nothing in the queue happens until
        // runQueued() is called.
        view->content().prompts.later = [this](std::function<void()> work) { queued.append(std::move(work)); };
        // This answer and the next come at once, so no dialog waits for a user.
        view->content().prompts.confirmRestore = [](const DatabaseBackup::Info &) { return true; };
        view->content().prompts.askForPassword = [] { return std::optional(QStringLiteral("typed")); };
        view->resize(660, 540);
        view->show();
        QApplication::processEvents();
        return view;
    }

    // Finds a descendant at any depth by object name and type. EXPECT is used because gtest's
    // ASSERT macros need a function that returns void.
    template <typename Widget>
    static Widget *part(QWidget &view, const char *name)
    {
        Widget *found = view.findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QString text(QWidget &view, const char *name) { return part<QLabel>(view, name)->text(); }
    // The symbol is read from a property of the widget; one that was never set gives an empty
    // string.
    static QString symbol(QWidget &view, const char *name)
    {
        return part<QWidget>(view, name)->property("symbol").toString();
    }
    // The index counts hidden buttons too, so it equals the row number as long as each row has one
    // button and they are found in row order.
    static QStringList visibleRestoreButtons(QWidget &view)
    {
        QStringList rows;
        const QList<QPushButton *> buttons = view.findChildren<QPushButton *>(QStringLiteral("restoreButton"));
        for (int index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index)->isVisible())
                rows.append(QString::number(index));
        }
        return rows;
    }

    // Saves what the user sees, when a folder for pictures is given.
    static void grab(QWidget &view, const QString &name)
    {
        // Pending layout and paint events come first, so that the picture shows the state just
        // set.
        QApplication::processEvents();
        saveGrab(view, name);
    }

    // Runs the work in the order it was queued. Each piece is taken out before it is called and
    // the list is checked again afterwards, so work that queues more work is also carried through.
    void runQueued()
    {
        while (!queued.isEmpty())
            queued.takeFirst()();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the fixture lets go of the service and the
    // session before the folder.
    TemporaryFolder folder;
    std::shared_ptr<DatabaseSession> session;
    std::shared_ptr<BackupService> service;
    QDateTime clock = at("2025-06-10T12:00:00.000Z");
    std::optional<QString> stored;
    QStringList restored;
    QList<std::function<void()>> queued;
};

} // namespace

TEST_F(BackupWindowViewTest, WithoutBackupsTheWindowSaysSoAndOffersOne)
{
    auto view = makeView();
    EXPECT_EQ(text(*view, "headline"), QStringLiteral("No backup yet"));
    EXPECT_EQ(text(*view, "detail"), QStringLiteral("One is made automatically once something has changed."));
    EXPECT_EQ(symbol(*view, "headlineSymbol"), QStringLiteral("clock.badge.questionmark"));
    // The empty state and the list take turns: with no backups the first is visible and the second
    // hidden.
    EXPECT_TRUE(part<QWidget>(*view, "emptyState")->isVisible());
    EXPECT_FALSE(part<QListWidget>(*view, "backupList")->isVisible());
    EXPECT_FALSE(part<QWidget>(*view, "status")->isVisible());
    EXPECT_EQ(text(*view, "folderName"), QStringLiteral("Backups"));
    EXPECT_EQ(text(*view, "passwordTitle"), QStringLiteral("Copies are protected by the application's own key"));
    EXPECT_EQ(part<QPushButton>(*view, "passwordButton")->text(), QStringLiteral("Set…"));
    EXPECT_FALSE(part<QPushButton>(*view, "removePassword")->isVisible());
    EXPECT_EQ(symbol(*view, "passwordSymbol"), QStringLiteral("lock.open"));
    EXPECT_TRUE(part<QCheckBox>(*view, "automatic")->isChecked());
    EXPECT_EQ(part<QLineEdit>(*view, "keep")->text(), QStringLiteral("10"));
    grab(*view, QStringLiteral("backups-empty"));

    // Switching automatic backups off is stored at once and changes the detail.
    part<QCheckBox>(*view, "automatic")->setChecked(false);
    EXPECT_FALSE(service->settings().isAutomatic);
    EXPECT_EQ(text(*view, "detail"), QStringLiteral("Automatic backups are switched off."));
}

TEST_F(BackupWindowViewTest, BackingUpShowsItsWorkThenTheNewRow)
{
    auto view = makeView();
    auto *button = part<QPushButton>(*view, "backUpNow");
    button->click();
    // click() returns with the backup still in the queue, which is why the disabled button can be
    // observed before runQueued() finishes the job.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty()) << "a spinning indicator in place of the title";
    grab(*view, QStringLiteral("backups-working"));
    runQueued();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Back up now"));
    // The Item table exists but was never filled, hence a copy of 0 records.
    EXPECT_EQ(text(*view, "statusText"), QStringLiteral("0 records copied."));
    EXPECT_TRUE(part<QWidget>(*view, "status")->isVisible());
    EXPECT_EQ(text(*view, "headline"), QStringLiteral("Last backed up just now"));
    EXPECT_EQ(symbol(*view, "headlineSymbol"), QStringLiteral("checkmark.shield.fill"));
    EXPECT_EQ(part<QListWidget>(*view, "backupList")->count(), 1);
    EXPECT_TRUE(part<QListWidget>(*view, "backupList")->isVisible());
}

TEST_F(BackupWindowViewTest, RowsShowTheNewestAndRestoreOnlyTheSelectedOne)
{
    // Four copies at 08:30 UTC on 1, 3, 5 and 7 June 2025. The second one, index 1, is given the
    // password "elsewhere"; the others get none.
    for (int index = 0; index < 4; ++index) {
        clock = at("2025-06-01T08:30:00.000Z").addDays(index * 2);
        service->backUp(std::nullopt, index == 1 ? std::optional(QStringLiteral("elsewhere")) : std::nullopt);
    }
    // A damaged package is listed as what the file system knows of it.
    QDir().mkpath(service->standardFolder() + QStringLiteral("/damaged.brevastolbackup"));
    QFile damaged(service->standardFolder() + QStringLiteral("/damaged.brevastolbackup/data.sqlite"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // write() stops before the terminating null, so the file holds 15 bytes: the text that opens a
    // SQLite header, without the 16th byte and all that would follow.
    damaged.write("SQLite format 3");
    damaged.close();
    // Set after the four copies were made, so it cannot have protected them; the password title
    // and buttons below reflect it.
    service->setOwnPassword(QStringLiteral("own"));
    // Packages carry the moment they were really written.
    clock = QDateTime::currentDateTimeUtc();

    auto view = makeView();
    auto *list = part<QListWidget>(*view, "backupList");
    // The four copies and the damaged package, which is counted as a row as well.
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(view->findChildren<QLabel *>(QStringLiteral("newestBadge")).size(), 1);
    EXPECT_EQ(text(*view, "headline"), QStringLiteral("Last backed up just now"));
    EXPECT_EQ(text(*view, "passwordTitle"), QStringLiteral("Copies are protected by your password"));
    EXPECT_TRUE(part<QPushButton>(*view, "removePassword")->isVisible());
    EXPECT_EQ(part<QPushButton>(*view, "passwordButton")->text(), QStringLiteral("Change…"));
    EXPECT_TRUE(visibleRestoreButtons(*view).isEmpty());
    // The rows' second lines: records or protection, size, version when known.
    QStringList facts;
    for (const QLabel *label : list->findChildren<QLabel *>(QStringLiteral("rowFact")))
        facts.append(label->text());
    EXPECT_TRUE(facts.contains(QStringLiteral("Password protected")));
    EXPECT_TRUE(facts.contains(QStringLiteral("Version 3.1")));
    grab(*view, QStringLiteral("backups-rows"));

    // Rows count from zero, so this is the third. Selecting another row below must also hide this
    // row's button again.
    list->setCurrentRow(2);
    EXPECT_EQ(visibleRestoreButtons(*view), QStringList{QStringLiteral("2")});
    grab(*view, QStringLiteral("backups-selected"));
    list->setCurrentRow(0);
    EXPECT_EQ(visibleRestoreButtons(*view), QStringList{QStringLiteral("0")});
    // The first button belongs to row 0, the selected one. The fixture confirms at once, so the
    // restore callback has run when click() returns.
    view->findChildren<QPushButton *>(QStringLiteral("restoreButton")).first()->click();
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored.first(), service->list().first().url);
}

TEST_F(BackupWindowViewTest, AProblemTakesTheStatusLineAndAFallbackTheHeadline)
{
    BackupService::Settings settings;
    // A fallback reason decides the headline even though there is no backup here, where "No backup
    // yet" would otherwise stand.
    settings.lastFallbackReason = QStringLiteral("The folder “/media/usb/Backups” could not be created.");
    settings.keep = 3;
    service->setSettings(settings);
    auto view = makeView();
    // Both texts are set to show that the problem wins over the message. They are plain
    // assignments, so refresh() is needed to bring them to the widgets.
    view->content().message = QStringLiteral("New copies use the application's own key again.");
    view->content().problem = QStringLiteral("The two passwords are not the same — nothing was changed.");
    view->refresh();
    EXPECT_EQ(text(*view, "statusText"), QStringLiteral("The two passwords are not the same — nothing was changed."));
    EXPECT_EQ(text(*view, "headline"), QStringLiteral("The last copies are on this computer"));
    EXPECT_EQ(symbol(*view, "headlineSymbol"), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(part<QLineEdit>(*view, "keep")->text(), QStringLiteral("3"));
    grab(*view, QStringLiteral("backups-problem"));

    // A number typed into the field is stored once committed; other text is put back.
    auto *keep = part<QLineEdit>(*view, "keep");
    // 0 is raised to 1 rather than refused, since a refusal would leave the 3 set above. setText()
    // does not emit editingFinished, so the test emits it.
    keep->setText(QStringLiteral("0"));
    emit keep->editingFinished();
    EXPECT_EQ(service->settings().keep, 1);
    keep->setText(QStringLiteral("lots"));
    emit keep->editingFinished();
    EXPECT_EQ(service->settings().keep, 1);
    EXPECT_EQ(keep->text(), QStringLiteral("1"));
}

TEST(BackupWindowControllerTest, OneWindowUntilARestoreForgetsIt)
{
    TemporaryFolder folder;
    Schema schema;
    schema.version = 1;
    auto session = DatabaseSession::open(folder.filePath(QStringLiteral("app.sqlite")), schema);
    BackupService::Environment environment;
    environment.standardFolder = folder.filePath(QStringLiteral("Backups"));
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.timeZone = QTimeZone::utc();
    auto service = std::make_shared<BackupService>(session, QStringLiteral("com.example.Window"), QString(), environment);

    BackupWindowController controller;
    QStringList restored;
    // Writes the package and the password into one string, with "-" for no password, so a single
    // comparison covers both arguments.
    const auto restore = [&restored](const QString &package, const std::optional<QString> &password) {
        restored.append(package + QLatin1Char(' ') + password.value_or(QStringLiteral("-")));
    };
    controller.show(service, restore);
    QWidget *first = controller.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Backups"));
    EXPECT_EQ(first->size(), QSize(660, 540));
    // Equal minimum and maximum sizes are how Qt pins a window to one size.
    EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "not resizable";
    EXPECT_TRUE(first->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Closing only hides it; the next show brings back the same window.
    first->close();
    EXPECT_FALSE(controller.isOpen());
    controller.show(service, restore);
    EXPECT_EQ(controller.window(), first);
    EXPECT_TRUE(controller.isOpen());

    // A restore closes and forgets the window before it is handed on.
    auto *view = first->findChild<BackupWindowContentView *>();
    ASSERT_TRUE(view);
    DatabaseBackup::Info chosen;
    chosen.url = folder.filePath(QStringLiteral("Backups/one.brevastolbackup"));
    // The selection is the url of an entry in backups, so the two are set together before
    // restoreSelected() is called.
    view->content().backups = {chosen};
    view->content().selection = chosen.url;
    view->content().prompts.confirmRestore = [](const DatabaseBackup::Info &) { return true; };
    view->content().restoreSelected();
    EXPECT_EQ(restored, QStringList{chosen.url + QStringLiteral(" -")});
    // The window is forgotten, so first and view must not be used from here on; the test asks the
    // controller again.
    EXPECT_FALSE(controller.window());
    QApplication::processEvents();
    controller.show(service, restore);
    EXPECT_TRUE(controller.window());
    EXPECT_NE(controller.window(), nullptr);
    // Unlike closing the widget itself, which kept the window for the next show, closing through
    // the controller also forgets it.
    controller.close();
    EXPECT_FALSE(controller.window());
}

} // namespace brevastol::test
