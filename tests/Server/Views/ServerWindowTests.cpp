/*
 * Drives the server's window, its locks pane and the alert desk through real widgets, with fakes
 * answering the alerts and taking the sounds. Two of the tests put a LiveServer behind the
 * widgets: clients on loopback change the state of the transport, the host takes it up, and the
 * test then clicks buttons and checks both what is shown and what the server holds. Host and
 * widgets catch up through the event loop or an explicit tick, so the order of ticks, event
 * processing and checks matters. The menu and desk tests need no server.
 */
#include "../ServerTestSupport.h"
#include "../TransportTestClient.h"
#include "FakeApplicationDialogs.h"
#include "FakeSoundOutput.h"
#include "Wire/PairingStore.h"
#include "Server/ServerHost.h"
#include "Server/ServerLane.h"
#include "Server/ServerPushes.h"
#include "Server/ServerTransport.h"
#include "Server/Views/InsetGroup.h"
#include "Server/Views/LocksPane.h"
#include "Server/Views/PairingPane.h"
#include "Wire/Views/ServerDesk.h"
#include "Server/Views/ServerStatusView.h"
#include "Server/Views/ServerWindow.h"
#include "Player/Views/AboutWindowContent.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

namespace {

class NoKeepAwake : public KeepAwake {
public:
    // The int only makes the token non-null; letting go of it has no effect on the machine.
    Token hold(const QString &) override { return std::make_shared<int>(0); }
};

// Alerts answered as scripted, after running what the test wants to happen while the
// question is open.
class DialogsWithAMoment : public FakeApplicationDialogs {
public:
    // May stay empty. It serves one alert, so a test sets it again for each alert that needs it.
    std::function<void()> whileAsking;

    AlertAnswer runAlert(const AlertRequest &request) override
    {
        // The exchange empties whileAsking before the call, so an alert raised from inside the
        // function would not run it a second time.
        if (whileAsking)
            std::exchange(whileAsking, {})();
        // The scripted answer comes last, so the caller receives it when the state it asked about
        // has already changed.
        return FakeApplicationDialogs::runAlert(request);
    }
};

// A real transport on loopback with its host, ticking only when told.
class LiveServer {
public:
    LiveServer()
    {
        ServerHost::Environment environment;
        // A test that depends on a tick calls host->tick() itself, as the locks test does before
        // it reads locks().
        environment.ticksByItself = false;
        environment.keepAwake = std::make_shared<NoKeepAwake>();
        // A fixed address keeps the expected text independent of the network interfaces of the
        // machine that runs the test.
        environment.addresses = [] {
            return QList<Reachability::Address>{{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"),
                                                 QStringLiteral("eth0"), false}};
        };
        // Built in the body because the environment has to be filled first; the transport already
        // exists by then, since members are initialised before the body runs.
        host = std::make_unique<ServerHost>(QStringLiteral("Shop on Office"), transport, QStringLiteral("com.example.shop.server"),
                                            QStringLiteral("1.4"), environment);
    }

    // The order of these members matters: the lane is built from the database, and the transport
    // from the lane and the pairing store. Destruction runs the other way, so the host goes while
    // the transport it was given still exists.
    ServerDatabase database;
    ServerLane lane{database.session()};
    // The transport gets this same store, so a test can look up here what a pairing has changed.
    std::shared_ptr<PairingStore> pairing = std::make_shared<PairingStore>(std::nullopt);
    ServerTransport transport{lane, pairing, std::nullopt};
    std::unique_ptr<ServerHost> host;
};

// Gives the first button with exactly this text, or null. Visibility is judged relative to the
// given widget, so hidden buttons are passed over even when the widget itself is not on screen.
QPushButton *buttonTitled(const QWidget &inside, const QString &title)
{
    for (QPushButton *button : inside.findChildren<QPushButton *>()) {
        if (button->text() == title && button->isVisibleTo(&inside))
            return button;
    }
    return nullptr;
}

// The titles of a menu's items without their access keys; separators read "-".
QStringList itemsOf(const QMenu &menu)
{
    QStringList items;
    // Every & is removed, so “&Edit” reads “Edit”.
    for (const QAction *action : menu.actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : QString(action->text()).remove(QLatin1Char('&')));
    return items;
}

// Looks through every menu below the bar and gives the first match, or null. Callers write the
// title as it is read on screen, without the access key mark.
QAction *itemTitled(const QMenuBar &bar, const QString &title)
{
    for (const QMenu *menu : bar.findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            if (QString(action->text()).remove(QLatin1Char('&')) == title)
                return action;
        }
    }
    return nullptr;
}

} // namespace

// No host is bound here, so the menus have to work before there is a server to show.
TEST(ServerWindow, ItsMenusQuitEditMinimiseAndTellAboutTheApplication)
{
    bool quit = false;
    int asked = 0;
    // The window's function captures this by reference, so filling it later changes what the next
    // About gets.
    std::optional<AboutDetails> prepared;
    ServerWindow window(QStringLiteral("Shop Server"), [&] { quit = true; }, std::make_shared<FakeApplicationDialogs>(),
                        std::make_shared<FakeSoundOutput>(), [&] {
                            // A count of 1 after the first trigger rules out that the constructor
                            // asked as well.
                            ++asked;
                            return prepared;
                        });
    ASSERT_TRUE(window.menuBar());
    QStringList menus;
    for (const QAction *action : window.menuBar()->actions())
        menus.append(QString(action->text()).remove(QLatin1Char('&')));
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Window", "Help"}));
    QStringList items;
    // Each menu becomes one string, so a single comparison covers the titles, their order and any
    // separators.
    for (const QAction *action : window.menuBar()->actions())
        items.append(itemsOf(*action->menu()).join(QLatin1Char('|')));
    // Hide has no place on this desktop; Quit ends File and About opens Help.
    EXPECT_EQ(items, QStringList({"Quit Shop Server", "Cut|Copy|Paste|Select All", "Minimise", "About Shop Server"}));
    EXPECT_EQ(itemTitled(*window.menuBar(), QStringLiteral("Quit Shop Server"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Before the application is prepared there is nothing to tell.
    itemTitled(*window.menuBar(), QStringLiteral("About Shop Server"))->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.aboutWindow());
    prepared = AboutDetails{QStringLiteral("Shop Server"), QStringLiteral("1.4"), 12, std::nullopt, QString(), QString(), 3, {}};
    itemTitled(*window.menuBar(), QStringLiteral("About Shop Server"))->trigger();
    ASSERT_TRUE(window.aboutWindow());
    EXPECT_TRUE(window.aboutWindow()->isVisible());
    ASSERT_TRUE(window.aboutWindow()->findChild<AboutWindowContent *>());

    // The editing items work on the field that has the keyboard focus.
    auto *field = new QLineEdit(QStringLiteral("192.168.1.20:52000"), &window);
    window.setCentralWidget(field);
    window.show();
    // Keyboard focus needs an active window, and activation arrives through the event loop, hence
    // the wait before the menu item is used.
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(processUntil([&] { return field->hasFocus(); }));
    // Drops any selection that came with the focus, so the one checked below can only come from
    // Select All.
    field->deselect();
    itemTitled(*window.menuBar(), QStringLiteral("Select All"))->trigger();
    EXPECT_EQ(field->selectedText(), field->text());

    // Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
    if (const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR"); !folder.isEmpty()) {
        window.grab().save(QDir(folder).filePath(QStringLiteral("server-window-menus.png")));
        window.aboutWindow()->grab().save(QDir(folder).filePath(QStringLiteral("server-about.png")));
    }
    itemTitled(*window.menuBar(), QStringLiteral("Minimise"))->trigger();
    EXPECT_TRUE(processUntil([&] { return window.isMinimized(); }));
    // None of the items triggered so far may have called the quit function.
    EXPECT_FALSE(quit);
    itemTitled(*window.menuBar(), QStringLiteral("Quit Shop Server"))->trigger();
    EXPECT_TRUE(quit);
}

// Follows one pairing from the client's request to the key in the store, then binds the same
// window to a second host.
TEST(ServerWindow, ShowsTheHostAndLetsTheOperatorAllowAPairing)
{
    LiveServer server;
    auto sounds = std::make_shared<FakeSoundOutput>();
    // The only sound on offer, and so the name in the expected “play Funk” below.
    sounds->systemSounds = {QStringLiteral("Funk")};
    bool quit = false;
    ServerWindow window(QStringLiteral("Shop Server"), [&] { quit = true; }, std::make_shared<FakeApplicationDialogs>(),
                        sounds);
    window.bind(*server.host);
    window.show();
    // Once bound, the title is the host's name and no longer the one given to the constructor.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Shop on Office"));
    ServerStatusView *view = window.statusView();
    ASSERT_TRUE(view);
    // The port is read from the running transport because it is not fixed in the test.
    EXPECT_EQ(view->addressShown(), QStringLiteral("192.168.1.20:") + QString::number(server.transport.port()));

    const PrivateKey device = PrivateKey::generate();
    TransportTestClient newcomer(server.transport.port());
    const std::optional<QString> code = newcomer.beginPairing(device, QStringLiteral("Front Desk"));
    ASSERT_TRUE(code);
    // The request arrives through the event loop. The extra round of events afterwards lets the
    // view react before it is checked.
    ASSERT_TRUE(processUntil([&] { return server.host->pairingRequests().size() == 1; }));
    QApplication::processEvents();
    // The knock brought the pairing pane forward and sounded.
    EXPECT_EQ(view->pane(), ServerStatusFigures::Pane::pairing);
    EXPECT_EQ(sounds->calls.count(QStringLiteral("play Funk")), 1);
    auto *pane = qobject_cast<PairingPane *>(view->currentPane());
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->cards().size(), 1);

    QPushButton *allow = buttonTitled(*pane, QStringLiteral("Allow"));
    ASSERT_TRUE(allow);
    // The click comes before finishPairing(), so the operator's answer is already given when the
    // client asks for the result.
    allow->click();
    const std::optional<Curve25519::PublicKey> serverKey = newcomer.finishPairing();
    ASSERT_TRUE(serverKey);
    // Permission hangs on the device's public key, not on the name “Front Desk”.
    EXPECT_TRUE(server.pairing->isAllowed(device.publicKey()));
    QApplication::processEvents();
    EXPECT_TRUE(pane->showsEmptyState());
    EXPECT_EQ(view->pairingBadge(), 0);
    EXPECT_FALSE(quit);

    // A rebuilt server gets a new view; the old one lets go of the old host.
    LiveServer rebuilt;
    window.bind(*rebuilt.host);
    // The old view is compared by address only and not used again after the second bind.
    EXPECT_NE(window.statusView(), view);
    // The knock had brought the old view to the pairing pane; the new view does not take that
    // over.
    EXPECT_EQ(window.statusView()->pane(), ServerStatusFigures::Pane::overview);
}

// A lock can change hands between the question and the answer. The first round swaps the holder
// inside the alert and expects nothing to be released; the second confirms without a swap and
// expects the lock to go.
TEST(ServerWindow, ReleasingALockTakesItOnlyFromTheHolderTheOperatorSaw)
{
    LiveServer server;
    const QString customer = QStringLiteral("Customer");
    auto ann = pairedClient(server.transport, *server.pairing, QStringLiteral("Ann"));
    auto bo = pairedClient(server.transport, *server.pairing, QStringLiteral("Bo"));
    const QUuid record = QUuid::createUuid();
    // The saved name, Miller, is what the notice below calls the record.
    ann->request(Command::save, recordChange(customer, record, true, 0, {{QStringLiteral("name"), text(QStringLiteral("Miller"))}}));
    ann->request(Command::lock, lockPayload(customer, record, 0));
    // This host does not tick by itself, so the test ticks it before reading its locks.
    server.host->tick();
    ASSERT_EQ(server.host->locks().size(), 1);

    auto dialogs = std::make_shared<DialogsWithAMoment>();
    LocksPane pane(*server.host, dialogs);
    pane.show();
    ASSERT_EQ(pane.rows()->rowCount(), 1);

    // While the question is open, Ann lets go and Bo takes the record.
    dialogs->whileAsking = [&] {
        // The unlock goes first, because the record is Ann's until then.
        ann->request(Command::unlock, unlockPayload(customer, record));
        bo->request(Command::lock, lockPayload(customer, record, 0));
    };
    dialogs->answerWithButton(0);
    QPushButton *release = buttonTitled(pane, QStringLiteral("Release…"));
    ASSERT_TRUE(release);
    release->click();
    // The swap leads to a notice in the pane, not to a second question.
    ASSERT_EQ(dialogs->requests.size(), 1);
    // The text still names Ann because the request was put together before the swap ran inside
    // runAlert().
    EXPECT_EQ(dialogs->requests.first().informativeText,
              QStringLiteral("Ann’s unsaved changes to this record will be refused when they save."));
    ASSERT_EQ(server.host->locks().size(), 1);
    EXPECT_EQ(server.host->locks().first().holderName, QStringLiteral("Bo"));
    EXPECT_EQ(pane.notice(), QStringLiteral("“Miller” changed hands before you confirmed: Bo is editing it now, not Ann. "
                                            "Nothing was released."));

    // Confirmed for the holder it still has, the lock goes, and the clients are told.
    QApplication::processEvents();
    dialogs->answerWithButton(0);
    // Looked up afresh, so the test does not rely on the pane keeping the same button after the
    // lock changed.
    release = buttonTitled(pane, QStringLiteral("Release…"));
    ASSERT_TRUE(release);
    release->click();
    EXPECT_TRUE(server.host->locks().isEmpty());
    // The notice from the first round has to be gone as well.
    EXPECT_EQ(pane.notice(), std::nullopt);
    // Bo heard Ann take and leave the record, its own lock, and then the release.
    QList<QByteArray> heard;
    // Until five pushes have come, each gets a wait of 5000; after that 200 is enough, so the loop
    // ends soon once nothing more arrives.
    while (const std::optional<WireMessage::Opened> push = bo->nextPush(heard.size() < 5 ? 5000 : 200))
        heard.append(push->payload);
    const QByteArray released = ServerPushes::lockChangedPayload(customer, record, QString());
    // Only the last two pushes are compared, which leaves the number of earlier ones open.
    ASSERT_GE(heard.size(), 2);
    EXPECT_EQ(heard.at(heard.size() - 2), ServerPushes::lockChangedPayload(customer, record, QStringLiteral("Bo")));
    EXPECT_EQ(heard.last(), released);
}

TEST(ServerDesk, WithoutAScreenNobodyIsAsked)
{
    ServerDesk desk;
    // The expectation holds only where no window can be shown, so the test stops here otherwise
    // and never raises the question.
    ASSERT_FALSE(ServerDesk::canShowWindows());
    AlertRequest question;
    question.buttons = {QStringLiteral("Disconnect Everybody and Restore"), QStringLiteral("Cancel")};
    // An index into buttons: 1 is Cancel, so a restore does not go ahead merely because nobody
    // could be asked.
    question.escapeButton = 1;
    EXPECT_EQ(desk.runAlert(question).button, 1);
}
