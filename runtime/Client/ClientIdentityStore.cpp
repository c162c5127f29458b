/*
 * Loads or creates the client's key record and writes the record back whole after a pin, an unpin
 * or a new address. Opening settles everything in an Opened value first, which the private
 * constructor moves into the members and saves only when the identity is new. Later changes go to
 * memory before the file, so a failed write is logged and the change still counts for this run.
 */
#include "Client/ClientIdentityStore.h"

#include "Wire/KeyFile.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("client");

} // namespace

ClientIdentityStore::Opened ClientIdentityStore::open(const std::optional<QString> &directory)
{
    if (!directory)
        return Opened{Curve25519::PrivateKey::generate(), std::nullopt, std::nullopt, std::nullopt, false};
    PrivateFile::makeFolder(*directory);
    const QString file = QDir(*directory).filePath(QString::fromUtf16(fileName));
    const QFileInfo info(file);
    // exists() follows links and is false for a dangling one, so isSymLink() keeps such a link
    // from passing for a missing file.
    if (info.exists() || info.isSymLink()) {
        if (const auto object = KeyFile::readObject(file)) {
            const QJsonValue identity = object->value(QStringLiteral("identity"));
            if (auto key = identity.isString() ? Curve25519::PrivateKey::fromBase64(identity.toString()) : std::nullopt) {
                Opened opened{*std::move(key), std::nullopt, std::nullopt, file, false};
                const QJsonValue pinned = object->value(QStringLiteral("pinnedServer"));
                if (pinned.isString())
                    opened.pinnedServer = Curve25519::PublicKey::fromBase64(pinned.toString());
                const QJsonValue address = object->value(QStringLiteral("lastAddress"));
                if (address.isString())
                    opened.lastAddress = address.toString();
                return opened;
            }
        }
        // Has to come before the return below, whose isNew makes the constructor write a new file
        // under the same name.
        KeyFile::setAside(file, subsystem);
    }
    return Opened{Curve25519::PrivateKey::generate(), std::nullopt, std::nullopt, file, true};
}

ClientIdentityStore::ClientIdentityStore(const std::optional<QString> &directory)
    : ClientIdentityStore(open(directory))
{
}

ClientIdentityStore::ClientIdentityStore(Opened opened)
    : m_identity(std::move(opened.identity)), m_pinnedServer(std::move(opened.pinnedServer)),
      m_lastAddress(std::move(opened.lastAddress)), m_file(std::move(opened.file))
{
    // isNew is a plain bool that the moves above leave intact. A failure of this save reaches the
    // caller, unlike those of the later ones.
    if (opened.isNew)
        persist();
}

void ClientIdentityStore::pin(const Curve25519::PublicKey &server)
{
    m_pinnedServer = server;
    // Without this an earlier refusal would keep needsPairing() true after a successful pairing.
    m_refusedAsNotPaired = false;
    persistOrLog();
}

void ClientIdentityStore::unpin()
{
    m_pinnedServer.reset();
    persistOrLog();
}

void ClientIdentityStore::remember(const QString &address)
{
    m_lastAddress = address;
    persistOrLog();
}

void ClientIdentityStore::persist() const
{
    if (!m_file)
        return;
    QJsonObject object{{QStringLiteral("identity"), m_identity.base64()}};
    // An absent value leaves its key out, so the file rewritten by unpin() has no pinnedServer
    // entry.
    if (m_pinnedServer)
        object.insert(QStringLiteral("pinnedServer"), m_pinnedServer->base64());
    if (m_lastAddress)
        object.insert(QStringLiteral("lastAddress"), *m_lastAddress);
    KeyFile::write(*m_file, object);
}

void ClientIdentityStore::persistOrLog() const
{
    try {
        persist();
    } catch (const BrevastolError &error) {
        Logbook::shared().warning(error.description(), subsystem);
    }
}

} // namespace brevastol
