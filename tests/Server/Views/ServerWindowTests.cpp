#include "../ServerTestSupport.h"
#include "../TransportTestClient.h"
#include "Server/PairingStore.h"
#include "Server/ServerHost.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransport.h"
#include "Server/Views/ServerDesk.h"
#include "Server/Views/ServerWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;

namespace {

class NoKeepAwake : public KeepAwake {
public:
    Token hold(const QString &) override { return std::make_shared<int>(0); }
};

QStringList labelTexts(const QWidget &window)
{
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

} // namespace

TEST(ServerWindow, ShowsTheHostAndLetsTheOperatorAllowAPairing)
{
    ServerDatabase database;
    ServerLane lane(database.session());
    const auto pairing = std::make_shared<PairingStore>(std::nullopt);
    ServerTransport transport(lane, pairing, std::nullopt);
    ServerHost::Environment environment;
    environment.ticksByItself = false;
    environment.keepAwake = std::make_shared<NoKeepAwake>();
    environment.addresses = [] {
        return QList<Reachability::Address>{{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"),
                                             QStringLiteral("eth0"), false}};
    };
    ServerHost host(QStringLiteral("Shop on Office"), transport, QStringLiteral("com.example.shop.server"),
                    QStringLiteral("1.4"), environment);
    host.report(QStringLiteral("Nothing was restored. That backup is damaged, so nothing was changed."));

    bool quit = false;
    ServerWindow window(QStringLiteral("Shop Server"), [&] { quit = true; });
    window.bind(host);
    window.show();

    const PrivateKey device = PrivateKey::generate();
    TransportTestClient newcomer(transport.port());
    const std::optional<QString> code = newcomer.beginPairing(device, QStringLiteral("Front Desk"));
    ASSERT_TRUE(code);
    ASSERT_TRUE(processUntil([&] { return host.pairingRequests().size() == 1; }));
    QApplication::processEvents();

    const QStringList texts = labelTexts(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("Shop on Office")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Clients reach this server at 192.168.1.20:") + QString::number(transport.port())
                               + QLatin1Char('.')));
    EXPECT_TRUE(texts.contains(QStringLiteral("Front Desk")));
    EXPECT_TRUE(texts.contains(host.pairingRequests().first().formattedCode()));
    EXPECT_TRUE(texts.contains(*host.message()));
    window.grab().save(QStringLiteral("/tmp/server-window.png"));

    QPushButton *allow = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Allow") && button->isVisibleTo(&window))
            allow = button;
    ASSERT_TRUE(allow);
    allow->click();
    const std::optional<Curve25519::PublicKey> serverKey = newcomer.finishPairing();
    ASSERT_TRUE(serverKey);
    EXPECT_TRUE(pairing->isAllowed(device.publicKey()));
    QApplication::processEvents();
    EXPECT_TRUE(labelTexts(window).contains(QStringLiteral("No device is asking to pair.")));
    EXPECT_FALSE(quit);
}

TEST(ServerDesk, WithoutAScreenNobodyIsAsked)
{
    ServerDesk desk;
    ASSERT_FALSE(ServerDesk::canShowWindows());
    AlertRequest question;
    question.buttons = {QStringLiteral("Disconnect Everybody and Restore"), QStringLiteral("Cancel")};
    question.escapeButton = 1;
    EXPECT_EQ(desk.runAlert(question).button, 1);
}
