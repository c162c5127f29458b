// The connect window over a real start-up controller, in each of its states, offscreen:
// what it shows, what each control does, and a picture of each state when
// BREVASTOL_GRAB_FOLDER names a folder.

#include "../ClientTestSupport.h"
#include "Client/ClientBootController.h"
#include "Client/Views/ClientConnectView.h"
#include "Client/Views/ClientConnectWindow.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace brevastol;
using namespace brevastol::test;
using State = ClientBootController::State;

namespace {

const QString fingerprint = QStringLiteral("0123456789abcdef01234567");

// Gives the texts a person could read at this moment. The search goes through every nesting level,
// so labels set into list rows count too. Visibility is asked relative to the view, which leaves
// out labels on a page that is hidden inside it.
QStringList shownTexts(const QWidget &view)
{
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&view) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

class ClientConnectViewTest : public ::testing::Test {
protected:
    ClientConnectViewTest()
    {
        // The controller searches the fake network, so a test decides what is found by putting
        // adverts on it. The two short waits below let a search end well inside the limit of
        // reaches().
        environment.browsers = network->browsers();
        environment.wire = quickWire();
        environment.offerDelay = 0.1;
        environment.discoveryWait = 0.2;
    }

    // Builds the store, the controller and the window in this order, as each is given the one
    // before. Being paired means no more here than having the server's public key pinned in the
    // store. No search is started; the tests call beginSearch() themselves. A test that calls this
    // twice has to drop the window and then the controller first: assigning a new controller
    // destroys the old one while the old window still refers to it.
    void makeWindow(bool paired)
    {
        store = std::make_shared<ClientIdentityStore>(std::nullopt);
        if (paired)
            store->pin(server.pairing().publicKey());
        boot = std::make_unique<ClientBootController>(store, QStringLiteral("com.example.shop.server"), fingerprint,
                                                      QStringLiteral("Till"), [](auto) {}, [](const BrevastolError &) {},
                                                      environment);
        window = std::make_unique<ClientConnectWindow>(*boot, QStringLiteral("Shop"), [] {});
        window->show();
    }
    ClientConnectView &view() const { return *window->view(); }

    // Runs the event loop until the controller is in the wanted state or 8000 ms have gone by. A
    // false answer means the rest of the test has nothing to look at, so callers assert on it.
    bool reaches(State::Kind kind)
    {
        return processUntil([&] { return boot->state().kind == kind; }, 8000);
    }

    // Checks the fixed content size on every call, also when no folder is named and nothing is
    // saved. Pending events are handled first so that the picture shows the finished layout. The
    // name "code" becomes client-connect-code.png, and the folder has to exist, as saving does not
    // create it.
    void grab(const QString &name)
    {
        const QString target = qEnvironmentVariable("BREVASTOL_GRAB_FOLDER");
        QApplication::processEvents();
        const QPixmap picture = window->grab();
        EXPECT_EQ(view().size(), QSize(ClientConnectView::contentWidth, ClientConnectView::contentHeight));
        if (!target.isEmpty())
            picture.save(QDir(target).filePath(QStringLiteral("client-connect-") + name + QStringLiteral(".png")));
    }

    // Members are destroyed from the last to the first: the window goes before the controller it
    // refers to, and the server and the network go after both.
    LoopbackServer server;
    std::shared_ptr<FakeServiceNetwork> network = FakeServiceNetwork::make();
    ClientBootController::Environment environment;
    std::shared_ptr<ClientIdentityStore> store;
    std::unique_ptr<ClientBootController> boot;
    std::unique_ptr<ClientConnectWindow> window;
};

} // namespace

TEST_F(ClientConnectViewTest, SearchingThenAnEmptyChoiceWithTheAddressField)
{
    // Nothing was put on the network, so this search can only end with an empty choice.
    makeWindow(false);
    boot->beginSearch();
    EXPECT_EQ(view().pageName(), QStringLiteral("searching"));
    EXPECT_TRUE(shownTexts(view()).contains(QStringLiteral("Looking for the server on this network…")));
    EXPECT_TRUE(shownTexts(view()).contains(QStringLiteral("Connecting to the server")));
    grab(QStringLiteral("searching"));

    ASSERT_TRUE(reaches(State::Kind::choosing));
    EXPECT_EQ(view().pageName(), QStringLiteral("choosing"));
    // A count of 1 is no server here: the hint itself is the one row, a label set as the item's
    // widget.
    ASSERT_EQ(view().serverList()->count(), 1);
    const auto *hint = qobject_cast<QLabel *>(view().serverList()->itemWidget(view().serverList()->item(0)));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("No server found yet. It may be on another network — its address is shown "
                                           "in the server's own window."));
    grab(QStringLiteral("choosing-empty"));

    // Connect follows the text: enabled by the first character, disabled when it is gone.
    EXPECT_FALSE(view().connectButton()->isEnabled());
    QTest::keyClicks(view().addressField(), QStringLiteral("1"));
    EXPECT_TRUE(view().connectButton()->isEnabled());
    view().addressField()->clear();
    EXPECT_FALSE(view().connectButton()->isEnabled());
    // Return hands the text over as it is; one that is no address says what one looks like.
    QTest::keyClicks(view().addressField(), QStringLiteral("office.local"));
    QTest::keyClick(view().addressField(), Qt::Key_Return);
    // Read straight after the key press, without running the event loop, so the text has to be
    // judged while the key is handled.
    EXPECT_EQ(view().pageName(), QStringLiteral("failed"));
    EXPECT_TRUE(shownTexts(view()).contains(
        QStringLiteral("An address looks like “192.168.1.20:53000” — the server's window shows it.")));
    grab(QStringLiteral("failed"));

    // "Look again" searches anew, and the typed text is still there when the list returns.
    view().lookAgainButton()->click();
    EXPECT_EQ(view().pageName(), QStringLiteral("searching"));
    ASSERT_TRUE(reaches(State::Kind::choosing));
    EXPECT_EQ(view().addressField()->text(), QStringLiteral("office.local"));
}

TEST_F(ClientConnectViewTest, OtherBuildsSayWhyAndOfferTheUpdateOnlyToAPairedDevice)
{
    // Two of this build, so that a paired device chooses too, and one of another build.
    network->putForeign(server.advertised(fingerprint, QStringLiteral("Shop on Desk")));
    network->putForeign(server.advertised(fingerprint, QStringLiteral("Shop in Kitchen")));
    network->putForeign(server.advertised(QStringLiteral("ffffffffffffffffffffffff"), QStringLiteral("Shop on Attic")));
    // The adverts stay on the network for both rounds; only the pinned key differs between them.
    for (const bool paired : {false, true}) {
        makeWindow(paired);
        boot->beginSearch();
        // Waits for the number of servers and not for the state, since a choice showing fewer than
        // three would fail the row checks below.
        ASSERT_TRUE(processUntil([&] { return boot->state().servers.size() == 3; }, 8000));
        EXPECT_EQ(boot->state().kind, State::Kind::choosing);
        ASSERT_EQ(view().serverList()->count(), 3);
        const QStringList texts = shownTexts(view());
        EXPECT_TRUE(texts.contains(QStringLiteral("Different build (server version 1.4) — update this application to match.")));
        const QList<QPushButton *> updates = view().serverList()->findChildren<QPushButton *>();
        // Of the three rows only the one with the other fingerprint may carry a button, and only
        // in the paired round.
        EXPECT_EQ(updates.size(), paired ? 1 : 0) << "paired: " << paired;
        if (paired) {
            EXPECT_EQ(updates.first()->text(), QStringLiteral("Update from this server…"));
            grab(QStringLiteral("choosing"));
        }
        // The other build's row does nothing when clicked.
        const QList<ServerDiscovery::Found> &found = boot->state().servers;
        // Adverts may be found in any order, so the row is looked up. Rows follow the order of the
        // found servers: an index of 2 in the list is item 2 in the view.
        const auto other = std::find_if(found.cbegin(), found.cend(), [&](const ServerDiscovery::Found &server) {
            return !server.matches(fingerprint);
        });
        ASSERT_NE(other, found.cend());
        QListWidgetItem *otherRow = view().serverList()->item(int(other - found.cbegin()));
        EXPECT_EQ(otherRow->flags(), Qt::NoItemFlags);
        // Item views take mouse events on their viewport, so the click goes there and not to the
        // list widget.
        QTest::mouseClick(view().serverList()->viewport(), Qt::LeftButton, {},
                          view().serverList()->visualItemRect(otherRow).center());
        EXPECT_EQ(boot->state().kind, State::Kind::choosing);
        // The window refers to the controller and therefore goes first; the next round then builds
        // both anew.
        window.reset();
        boot.reset();
    }
}

TEST_F(ClientConnectViewTest, TheCodeSheetAsksForTheUsersWordAndEscapeCancels)
{
    // Never calls the function it is handed, so the server's answer stays open and the code
    // remains on screen for the checks below.
    server.approve = [](const QString &, const QString &, std::function<void(bool)>) {};
    network->putForeign(server.advertised(fingerprint, QStringLiteral("Shop on Desk")));
    makeWindow(false);
    boot->beginSearch();
    ASSERT_TRUE(reaches(State::Kind::choosing));
    const QListWidgetItem *desk = view().serverList()->item(0);
    QTest::mouseClick(view().serverList()->viewport(), Qt::LeftButton, {},
                      view().serverList()->visualItemRect(desk).center());
    EXPECT_EQ(view().pageName(), QStringLiteral("connecting"));
    EXPECT_TRUE(shownTexts(view()).contains(QStringLiteral("Connecting to “Shop on Desk”…")));
    grab(QStringLiteral("connecting"));

    ASSERT_TRUE(reaches(State::Kind::showingCode));
    const QString code = boot->state().text;
    // The code is shown in two groups: 04127759 would read 0412 7759.
    EXPECT_TRUE(shownTexts(view()).contains(code.left(4) + QLatin1Char(' ') + code.mid(4)));
    EXPECT_TRUE(view().confirmButton()->isVisible());
    grab(QStringLiteral("code"));
    view().confirmButton()->click();
    EXPECT_TRUE(boot->state().codeConfirmed);
    // Confirming is this side's half only. The button goes and the text turns to waiting, because
    // the server has not answered yet.
    EXPECT_FALSE(view().confirmButton()->isVisible());
    EXPECT_TRUE(shownTexts(view()).contains(QStringLiteral("Waiting for the server — allow it there if it shows the same code.")));
    grab(QStringLiteral("code-confirmed"));

    view().cancelButton()->setFocus();
    QTest::keyClick(view().cancelButton(), Qt::Key_Escape);
    EXPECT_EQ(view().pageName(), QStringLiteral("choosing"));
    ASSERT_TRUE(reaches(State::Kind::failed));
    EXPECT_TRUE(shownTexts(view()).contains(QStringLiteral("The connection to the server was lost.")));
}
