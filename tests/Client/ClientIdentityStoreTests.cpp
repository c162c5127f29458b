/*
 * Checks how a client's identity, the server key it pins and the last address it used are kept in
 * identity.json. A new store over the same folder plays the part of a new start of the client. The
 * tests compare the store's answers with the file itself: its keys, permissions, bytes and inode.
 * An unchanged inode together with unchanged bytes shows that nothing was written.
 */
#include "../Server/KeyFileTestSupport.h"
#include "Client/ClientIdentityStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using Curve25519::PrivateKey;
using Curve25519::PublicKey;
using test::contentsOf;
using test::entriesOf;
using test::inodeOf;
using test::modeOf;
using test::objectIn;

namespace {

// Gives each test a temporary folder of its own. The store's folder lies two levels inside it and
// does not exist at first, so a store has to create it unless writeFile() has done so.
class ClientIdentityStoreTest : public ::testing::Test {
protected:
    QString folder() const { return m_folder.filePath(QStringLiteral("com.example.Shop.client/Client")); }
    QString file() const { return folder() + QStringLiteral("/identity.json"); }
    // Puts a file in place before a store is opened. The QFile closes at the end of the function,
    // so the bytes are on disk when the store reads them. A failed ASSERT here leaves only this
    // function, not the test.
    void writeFile(const QByteArray &contents) const
    {
        QDir().mkpath(folder());
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    test::TemporaryFolder m_folder;
};

} // namespace

TEST_F(ClientIdentityStoreTest, AFirstStartWritesOnlyTheIdentityForTheOwner)
{
    // A umask of 0 takes no permission bits away, so the 0600 and 0700 expected below must come
    // from the store itself.
    const test::Umask permissive(0);
    const ClientIdentityStore store(folder());
    EXPECT_FALSE(store.isPaired());
    EXPECT_TRUE(store.needsPairing());
    EXPECT_FALSE(store.lastAddress());
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    // Nothing else may be left in the folder, such as a temporary file from writing.
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("identity.json")});
    const QJsonObject object = objectIn(file());
    EXPECT_EQ(object.keys(), QStringList{QStringLiteral("identity")});
    // The file holds the private key, so its public half has to match the one the store reports.
    EXPECT_EQ(PrivateKey::fromBase64(object.value(QStringLiteral("identity")).toString())->publicKey(),
              store.identity().publicKey());
}

TEST_F(ClientIdentityStoreTest, PinningRememberingAndUnpinningLastAcrossStarts)
{
    const PublicKey server = PrivateKey::generate().publicKey();
    // Set to the server's key only to have a value; the first block replaces it with the store's
    // own identity.
    PublicKey identity = server;
    {
        ClientIdentityStore store(folder());
        identity = store.identity().publicKey();
        store.pin(server);
        store.remember(QStringLiteral("  shop-server.local:50123 "));
    }
    {
        // The first store is gone by now, so what this one knows can only have come from the file.
        ClientIdentityStore store(folder());
        EXPECT_EQ(store.identity().publicKey(), identity);
        EXPECT_TRUE(store.isPaired());
        EXPECT_FALSE(store.needsPairing());
        EXPECT_EQ(store.pinnedServer(), server);
        EXPECT_EQ(store.lastAddress(), QStringLiteral("  shop-server.local:50123 ")) << "kept exactly as typed";
        // QJsonObject returns its keys sorted, hence the alphabetical order here.
        EXPECT_EQ(objectIn(file()).keys(),
                  (QStringList{QStringLiteral("identity"), QStringLiteral("lastAddress"), QStringLiteral("pinnedServer")}));
        // Replaces the address and then drops the pin; the next start must see the new address
        // without the pin.
        store.remember(QStringLiteral("10.0.0.7:4000"));
        store.unpin();
    }
    const ClientIdentityStore store(folder());
    EXPECT_FALSE(store.isPaired());
    EXPECT_EQ(store.lastAddress(), QStringLiteral("10.0.0.7:4000"));
    EXPECT_FALSE(objectIn(file()).contains(QStringLiteral("pinnedServer")));
    EXPECT_EQ(modeOf(file()), 0600u);
}

// A bad pin costs only the pin: the identity survives and the file stays as it was. The lengths 31
// and 33 lie one byte either side of a real key's 32, and the last two cases are not strings at
// all.
TEST_F(ClientIdentityStoreTest, APinThatCannotBeReadIsDroppedWithoutRewriting)
{
    const QString identity = PrivateKey::generate().base64();
    for (const QString &pinned : {QStringLiteral("\"not base64!\""),
                                  QStringLiteral("\"%1\"").arg(QString::fromLatin1(QByteArray(31, 'p').toBase64())),
                                  QStringLiteral("\"%1\"").arg(QString::fromLatin1(QByteArray(33, 'p').toBase64())),
                                  QStringLiteral("7"), QStringLiteral("null")}) {
        SCOPED_TRACE(pinned.toStdString());
        // The keys are out of alphabetical order and spaced by hand, so a rewrite by a JSON writer
        // would show up in the byte comparison below.
        const QByteArray contents =
            QStringLiteral(R"({"pinnedServer": %1, "identity": "%2", "lastAddress": null})").arg(pinned, identity).toUtf8();
        writeFile(contents);
        // Taken before the store opens, since a file replaced by renaming another over it would
        // have a new inode even with equal contents.
        const ino_t before = inodeOf(file());
        const ClientIdentityStore store(folder());
        EXPECT_EQ(store.identity().base64(), identity);
        EXPECT_FALSE(store.isPaired());
        EXPECT_FALSE(store.lastAddress()) << "null counts as missing";
        EXPECT_EQ(inodeOf(file()), before);
        EXPECT_EQ(contentsOf(file()), contents);
    }
}

// The mend for damaged key files, as on the server.
TEST_F(ClientIdentityStoreTest, AFileThatCannotBeUsedIsSetAsideAndLogged)
{
    // No content, no JSON, no object, no identity, an identity of three bytes and one that is
    // null: in each case there is no key to go on with.
    for (const QByteArray &contents : QList<QByteArray>{"", "garbage", "[1]", R"({"pinnedServer":"x"})",
                                                         R"({"identity":"AAAA"})", R"({"identity":null})"}) {
        SCOPED_TRACE(contents.toStdString());
        // Removes the files of the round before, as the count of two entries below would fail
        // otherwise.
        QDir(folder()).removeRecursively();
        writeFile(contents);
        // The logbook is shared by the whole process, so only what is added after this point
        // counts for this round.
        const qsizetype before = Logbook::shared().tail().size();
        const ClientIdentityStore store(folder());
        EXPECT_FALSE(store.isPaired());
        EXPECT_EQ(modeOf(file()), 0600u);
        const QStringList entries = entriesOf(folder());
        // Stops the test here if the count differs, because entries[1] is read next. That index
        // relies on identity.json being listed first.
        ASSERT_EQ(entries.size(), 2);
        EXPECT_TRUE(entries[1].startsWith(QStringLiteral("identity.json.damaged-")));
        EXPECT_EQ(contentsOf(folder() + QLatin1Char('/') + entries[1]), contents);
        const auto logged = test::loggedSince(before);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].level, LogLevel::error);
        EXPECT_TRUE(logged[0].message.contains(file()));
    }
}

// The mend for the not-paired refusal: the unencrypted refusal byte can come from anyone
// on the path, so it must not cost the client the server key it trusts.
TEST_F(ClientIdentityStoreTest, ANotPairedRefusalKeepsThePinUntilANewPairingSucceeds)
{
    const PublicKey server = PrivateKey::generate().publicKey();
    {
        ClientIdentityStore store(folder());
        store.pin(server);
        // Taken after the pin is written, so that any later difference comes from the refusal.
        const QByteArray written = contentsOf(file());
        const ino_t inode = inodeOf(file());

        // The refusal changes what the running store offers and nothing on disk: paired and in
        // need of pairing hold at the same time.
        store.refusedAsNotPaired();
        EXPECT_TRUE(store.isPaired());
        EXPECT_TRUE(store.needsPairing()) << "the client offers pairing";
        EXPECT_EQ(store.pinnedServer(), server) << "and still trusts only the server it paired with";
        EXPECT_EQ(inodeOf(file()), inode);
        EXPECT_EQ(contentsOf(file()), written);
    }
    {
        // The next start tries the pinned server again.
        ClientIdentityStore store(folder());
        EXPECT_EQ(store.pinnedServer(), server);
        EXPECT_FALSE(store.needsPairing());
        store.refusedAsNotPaired();
        // Only a successful new pairing replaces the old key, and it also ends the need for
        // pairing.
        const PublicKey repaired = PrivateKey::generate().publicKey();
        store.pin(repaired);
        EXPECT_FALSE(store.needsPairing());
        EXPECT_EQ(store.pinnedServer(), repaired);
    }
    // Read through a fresh store, so the old key must be gone from the file and not just from
    // memory.
    EXPECT_NE(ClientIdentityStore(folder()).pinnedServer(), server);
}

// Without a folder, pin and address live in memory only, and every call still works as it does
// with one.
TEST_F(ClientIdentityStoreTest, AStoreWithoutAFolderNeverTouchesTheDisk)
{
    ClientIdentityStore store(std::nullopt);
    EXPECT_FALSE(store.file());
    store.pin(PrivateKey::generate().publicKey());
    EXPECT_TRUE(store.isPaired());
    store.remember(QStringLiteral("host:1"));
    store.unpin();
    EXPECT_FALSE(store.isPaired());
    EXPECT_EQ(store.lastAddress(), QStringLiteral("host:1"));
    // The test's temporary folder was never handed to the store and must still be empty.
    EXPECT_TRUE(entriesOf(m_folder.path()).isEmpty());
}
