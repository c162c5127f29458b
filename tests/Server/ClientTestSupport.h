#pragma once

// A real server in this process for the client's tests: the server's database, lane,
// pairing store and transport on a loopback port, the way the server program stacks them,
// with paired devices and an advertisement on a network in memory.

#include "FakeServiceNetwork.h"
#include "Client/ClientIdentityStore.h"
#include "Wire/PairingStore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransport.h"
#include "Client/TCPWireClient.h"
#include "ServerTestSupport.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <mutex>

namespace brevastol::test {

// The server of the tests. Its pairing requests are answered by `approve` on the lane;
// by default nobody answers.
class LoopbackServer {
public:
    explicit LoopbackServer(ServerTransport::Options options = {}) : m_options(options) { start(); }
    ~LoopbackServer() { stop(); }

    void start()
    {
        m_options.port = m_port;
        m_transport = std::make_unique<ServerTransport>(*m_lane, m_pairing, std::nullopt, m_options);
        m_port = m_transport->port();
        m_transport->setApprovePairing([this](quint64, const QString &name, const QString &code,
                                              std::function<void(bool)> answer) {
            std::function<void(const QString &, const QString &, std::function<void(bool)>)> approve;
            {
                std::lock_guard guard(m_lock);
                approve = this->approve;
                m_askedCodes.append(code);
            }
            if (approve)
                approve(name, code, std::move(answer));
        });
    }
    void stop() { m_transport.reset(); }

    quint16 port() const { return m_port; }
    ServerTransport &transport() const { return *m_transport; }
    PairingStore &pairing() const { return *m_pairing; }
    const std::shared_ptr<DatabaseSession> &session() const { return m_database.session(); }
    ServerLane &lane() const { return *m_lane; }

    NetworkEndpoint endpoint() const { return NetworkEndpoint::hostAndPort(QStringLiteral("127.0.0.1"), m_port); }
    // A device this server knows, under the name.
    Curve25519::PrivateKey pairedDevice(const QString &name = QStringLiteral("Till"))
    {
        Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
        m_pairing->allow(device.publicKey(), name);
        return device;
    }
    // The pairing codes the server showed its operator.
    QStringList askedCodes() const
    {
        std::lock_guard guard(m_lock);
        return m_askedCodes;
    }

    // The service record this server would advertise, found at its loopback port.
    ServiceBrowser::Result advertised(const QString &fingerprint, const QString &name = QStringLiteral("Shop on Desk"),
                                      std::optional<QString> keyPrint = std::nullopt) const
    {
        ServerDiscovery::Advertisement advertisement{
            QStringLiteral("com.example.shop.server"), fingerprint,
            keyPrint.value_or(ServerDiscovery::keyPrint(m_pairing->publicKey().rawRepresentation())), name,
            QStringLiteral("1.4")};
        return {FakeServiceNetwork::endpointOf(name, m_port), advertisement.txtRecord()};
    }

    // Called on the lane with the device's name, the code and the answer.
    std::function<void(const QString &, const QString &, std::function<void(bool)>)> approve;

private:
    ServerTransport::Options m_options;
    ServerDatabase m_database;
    std::unique_ptr<ServerLane> m_lane = std::make_unique<ServerLane>(m_database.session());
    std::shared_ptr<PairingStore> m_pairing = std::make_shared<PairingStore>(std::nullopt);
    std::unique_ptr<ServerTransport> m_transport;
    quint16 m_port = 0;
    mutable std::mutex m_lock;
    QStringList m_askedCodes;
};

// Short waits, so that a test of a failure does not wait out the real ones.
inline TCPWireClient::Options quickWire()
{
    TCPWireClient::Options options;
    options.readyWait = 2;
    options.helloWait = 2;
    options.requestWait = 3;
    options.pairingOfferWait = 3;
    options.pairingDecisionWait = 10;
    return options;
}

} // namespace brevastol::test
