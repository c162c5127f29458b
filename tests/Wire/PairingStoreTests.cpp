/*
 * Runs PairingStore against a real temporary folder and checks what it holds in memory, what it
 * writes and what a second store reads back. The fixture gives the paths and plants file contents
 * before a store is made. Whether a write happened is judged by the file's inode: a write renames
 * a new file over the old one, so the inode changes, while an untouched file keeps it. Pairing and
 * removing write at once, but last-seen times are written later in the background or when the
 * store is destroyed, so tests either poll for them or end the store first.
 */
#include "../Server/KeyFileTestSupport.h"
#include "Wire/PairingStore.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <algorithm>
#include <thread>

using namespace brevastol;
using Curve25519::PrivateKey;
using Curve25519::PublicKey;
using test::contentsOf;
using test::entriesOf;
using test::inodeOf;
using test::modeOf;
using test::objectIn;

namespace {

// The private half is dropped at once; the store only ever needs a device's public key.
PublicKey freshKey()
{
    return PrivateKey::generate().publicKey();
}

// Polls the condition, for a bounded time.
template <typename Condition>
bool waitUntil(Condition &&condition, int milliseconds)
{
    // The condition is tried before the deadline is looked at, so it runs at least once, even with
    // a time of 0. Sleeping here runs no event loop, so whatever is waited for has to happen on
    // another thread.
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class PairingStoreTest : public ::testing::Test {
protected:
    // Two levels deep, and neither exists at first, so a store has to create the parent as well as
    // its own folder.
    QString folder() const { return m_folder.filePath(QStringLiteral("Data/Server")); }
    QString file() const { return folder() + QStringLiteral("/pairing.json"); }
    void writeFile(const QByteArray &contents) const
    {
        // Creates the folder first, since a test may plant a file before any store has run. The
        // file is closed when the function returns, so a store made afterwards reads the full
        // contents.
        QDir().mkpath(folder());
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    test::TemporaryFolder m_folder;
};

} // namespace

TEST_F(PairingStoreTest, AFirstStartWritesANewIdentityForTheOwnerOnly)
{
    // With a umask of 0 the system takes no permission bits away, so the modes below are the ones
    // the store sets itself. A stricter umask could hide a file created too open.
    const test::Umask permissive(0);
    const PairingStore store(folder());
    EXPECT_EQ(store.file(), file());
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(m_folder.filePath(QStringLiteral("Data"))), 0700u) << "missing parents are made private too";
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("pairing.json")});

    const QJsonObject object = objectIn(file());
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("devices"), QStringLiteral("identity")}));
    EXPECT_EQ(object.value(QStringLiteral("devices")).toArray(), QJsonArray());
    EXPECT_EQ(object.value(QStringLiteral("identity")).toString().size(), 44);
    // The file holds the private key; deriving its public half and comparing it with the store's
    // ties what is on disk to what is in memory.
    EXPECT_EQ(PrivateKey::fromBase64(object.value(QStringLiteral("identity")).toString())->publicKey(),
              store.publicKey());
    EXPECT_TRUE(store.devices().isEmpty());
}

TEST_F(PairingStoreTest, ARestartKeepsTheIdentityAndTheDevicesWithoutWriting)
{
    const PublicKey laptop = freshKey();
    const PublicKey desk = freshKey();
    // Starts as an unrelated key, so the comparison after the restart can only pass with the value
    // taken from the first store.
    PublicKey identity = freshKey();
    {
        PairingStore store(folder());
        identity = store.publicKey();
        store.allow(laptop, QStringLiteral("Laptop"));
        store.allow(desk, QStringLiteral("Desk"));
        // The time is still waiting to be written here; the end of this block destroys the store,
        // which writes it. The inode must therefore be read after the block.
        store.sawDevice(desk);
    }
    const ino_t written = inodeOf(file());
    const PairingStore store(folder());
    EXPECT_EQ(inodeOf(file()), written) << "loading writes nothing";
    EXPECT_EQ(store.publicKey(), identity);
    const auto devices = store.devices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].key, laptop.base64());
    EXPECT_EQ(devices[0].id(), laptop.base64());
    EXPECT_EQ(devices[0].name, QStringLiteral("Laptop"));
    EXPECT_FALSE(devices[0].lastSeen);
    EXPECT_EQ(devices[1].name, QStringLiteral("Desk"));
    EXPECT_TRUE(devices[1].lastSeen);
    EXPECT_TRUE(store.isAllowed(laptop));
    EXPECT_FALSE(store.isAllowed(freshKey()));
    EXPECT_EQ(store.name(desk), QStringLiteral("Desk"));
    EXPECT_EQ(store.name(freshKey()), std::nullopt);

    // A device that never connected has no "lastSeen" key at all.
    const QJsonArray listed = objectIn(file()).value(QStringLiteral("devices")).toArray();
    EXPECT_FALSE(listed[0].toObject().contains(QStringLiteral("lastSeen")));
    EXPECT_TRUE(listed[1].toObject().value(QStringLiteral("lastSeen")).isDouble());
}

TEST_F(PairingStoreTest, TheFileIsSortedIndentedJsonWithDatesSince2001)
{
    const QString key = freshKey().base64();
    const QString identity = PrivateKey::generate().base64();
    // Any order and layout, a null lastSeen read as none.
    writeFile(QStringLiteral(R"({"devices":[{"pairedAt":0.5,"name":"Front desk","key":"%1","lastSeen":null},
                                 {"lastSeen":86400,"key":"other","name":"Old","pairedAt":-86400}],"identity":"%2"})")
                  .arg(key, identity)
                  .toUtf8());
    // Loading is lenient about the key text: "other" is no base64 key, yet the entry is listed and
    // can be removed by that same text.
    PairingStore store(folder());
    auto devices = store.devices();
    ASSERT_EQ(devices.size(), 2);
    // Dates are seconds since the start of 2001 in UTC, with fractions and negative values: 0.5 is
    // half a second past midnight on 1 January 2001, and -86400 is one day earlier, 31 December
    // 2000.
    EXPECT_EQ(devices[0].pairedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));
    EXPECT_FALSE(devices[0].lastSeen);
    EXPECT_EQ(devices[1].pairedAt, QDateTime(QDate(2000, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(devices[1].lastSeen, QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));

    // Removing an entry is what makes the store write, so the planted layout is replaced by its
    // own: keys sorted, two spaces of indent, a space before each colon, and the null lastSeen
    // left out.
    store.remove(QStringLiteral("other"));
    const QString expected = QStringLiteral("{\n"
                                            "  \"devices\" : [\n"
                                            "    {\n"
                                            "      \"key\" : \"%1\",\n"
                                            "      \"name\" : \"Front desk\",\n"
                                            "      \"pairedAt\" : 0.5\n"
                                            "    }\n"
                                            "  ],\n"
                                            "  \"identity\" : \"%2\"\n"
                                            "}")
                                 .arg(key, identity);
    EXPECT_EQ(QString::fromUtf8(contentsOf(file())).trimmed(), expected);
}

// The mend for damaged key files: the old file is kept aside, never silently replaced.
TEST_F(PairingStoreTest, AFileThatCannotBeUsedIsSetAsideAndLogged)
{
    const QString identity = PrivateKey::generate().base64();
    const QString key = freshKey().base64();
    // Each case breaks one thing. Those with a valid identity matter most: damage in the device
    // list alone is enough to give up the whole file, identity included.
    const struct {
        const char *what;
        QByteArray contents;
    } cases[] = {
        {"not JSON", "{\"identity\": "},
        {"an array", "[]"},
        {"empty", ""},
        {"no identity", QStringLiteral(R"({"devices":[]})").toUtf8()},
        {"no devices", QStringLiteral(R"({"identity":"%1"})").arg(identity).toUtf8()},
        {"devices not a list", QStringLiteral(R"({"identity":"%1","devices":{}})").arg(identity).toUtf8()},
        {"identity not base64", R"({"identity":"not base64!","devices":[]})"},
        {"identity of 31 bytes",
         QStringLiteral(R"({"identity":"%1","devices":[]})").arg(QString::fromLatin1(QByteArray(31, 'k').toBase64())).toUtf8()},
        {"identity a number", R"({"identity":42,"devices":[]})"},
        {"device without pairedAt",
         QStringLiteral(R"({"identity":"%1","devices":[{"key":"%2","name":"A"}]})").arg(identity, key).toUtf8()},
        {"device without name",
         QStringLiteral(R"({"identity":"%1","devices":[{"key":"%2","pairedAt":1}]})").arg(identity, key).toUtf8()},
        {"date as text",
         QStringLiteral(R"({"identity":"%1","devices":[{"key":"%2","name":"A","pairedAt":"today"}]})")
             .arg(identity, key)
             .toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so that exactly two entries are expected below: the
        // new file and the one set aside.
        QDir(folder()).removeRecursively();
        writeFile(c.contents);
        // Taken before the store is made, so that only entries logged by this case are counted.
        const qsizetype before = Logbook::shared().tail().size();
        const PairingStore store(folder());

        EXPECT_TRUE(store.devices().isEmpty());
        // Even a readable identity is not carried over from a damaged file; the store starts with
        // a new one.
        EXPECT_NE(store.identity().base64(), identity);
        EXPECT_EQ(modeOf(file()), 0600u);
        const QStringList entries = entriesOf(folder());
        ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(entries[0], QStringLiteral("pairing.json"));
        EXPECT_TRUE(entries[1].startsWith(QStringLiteral("pairing.json.damaged-"))) << entries[1].toStdString();
        const QString aside = folder() + QLatin1Char('/') + entries[1];
        EXPECT_EQ(contentsOf(aside), c.contents) << "the damaged file is kept as it was";

        const auto logged = test::loggedSince(before);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].level, LogLevel::error);
        EXPECT_EQ(logged[0].subsystem, QStringLiteral("server"));
        // The message names both paths, so the owner can find the old file and put it right by
        // hand.
        EXPECT_TRUE(logged[0].message.contains(file()) && logged[0].message.contains(aside))
            << logged[0].message.toStdString();
        EXPECT_FALSE(logged[0].message.contains(identity)) << "no key in the log";
    }
}

TEST_F(PairingStoreTest, ASecondDamagedFileDoesNotReplaceTheFirst)
{
    writeFile("first damage");
    // A store made only for its effect: the constructor sets the damaged file aside and writes a
    // new one, which the next writeFile then overwrites with the second damage.
    PairingStore(folder()).identity();
    writeFile("second damage");
    PairingStore(folder()).identity();
    QStringList entries = entriesOf(folder());
    ASSERT_EQ(entries.size(), 3);
    entries.removeOne(QStringLiteral("pairing.json"));
    QStringList kept;
    for (const QString &entry : entries)
        kept.append(QString::fromUtf8(contentsOf(folder() + QLatin1Char('/') + entry)));
    // Sorted by content, because the names given to the files set aside need not follow the order
    // of the damage.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("first damage"), QStringLiteral("second damage")}));
}

TEST_F(PairingStoreTest, AllowKeepsTheFirstNameAndDate)
{
    PairingStore store(folder());
    const PublicKey key = freshKey();
    store.allow(key, QStringLiteral("First"));
    const QDateTime pairedAt = store.devices()[0].pairedAt;
    const ino_t written = inodeOf(file());
    // A key that is already listed is left alone: no second entry, no new name or date, and no
    // write.
    store.allow(key, QStringLiteral("Second"));
    EXPECT_EQ(inodeOf(file()), written) << "nothing new, nothing written";
    ASSERT_EQ(store.devices().size(), 1);
    EXPECT_EQ(store.devices()[0].name, QStringLiteral("First"));
    EXPECT_EQ(store.devices()[0].pairedAt, pairedAt);
    EXPECT_EQ(modeOf(file()), 0600u);
}

TEST_F(PairingStoreTest, RemoveWritesAlsoWhenNothingWasListedAndSawDeviceOnlyForKnownDevices)
{
    PairingStore store(folder());
    const PublicKey kept = freshKey();
    const PublicKey removed = freshKey();
    store.allow(removed, QStringLiteral("A"));
    store.allow(kept, QStringLiteral("B"));
    store.allow(freshKey(), QStringLiteral("C"));

    ino_t written = inodeOf(file());
    // An unknown key removes nothing but still writes, unlike allow with a known key. Callers
    // cannot take a changed file as proof that a device was removed.
    store.remove(QStringLiteral("no such key"));
    EXPECT_NE(inodeOf(file()), written) << "the file is rewritten";
    EXPECT_EQ(store.devices().size(), 3);

    store.remove(removed.base64());
    const auto devices = store.devices();
    ASSERT_EQ(devices.size(), 2);
    // The others keep their order and move up: with A gone, B is at index 0 and C at index 1,
    // which the checks below rely on.
    EXPECT_EQ(devices[0].name, QStringLiteral("B"));
    EXPECT_EQ(devices[1].name, QStringLiteral("C"));
    EXPECT_EQ(PairingStore(folder()).devices().size(), 2);

    // Read again after the removal, so that the change waited for below can only come from
    // sawDevice.
    written = inodeOf(file());
    store.sawDevice(removed);
    EXPECT_EQ(store.devices().size(), 2) << "an unknown device changes nothing";
    EXPECT_FALSE(store.devices()[0].lastSeen);
    store.sawDevice(kept);
    // Memory has the new time at once, while the file follows later; hence the wait before the
    // file is read.
    EXPECT_TRUE(store.devices()[0].lastSeen);
    EXPECT_LE(qAbs(store.devices()[0].lastSeen->secsTo(QDateTime::currentDateTimeUtc())), 5);
    ASSERT_TRUE(waitUntil([&] { return inodeOf(file()) != written; }, 10000));
    const QJsonArray listed = objectIn(file()).value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].toObject().value(QStringLiteral("lastSeen")).isDouble());
    EXPECT_FALSE(listed[1].toObject().contains(QStringLiteral("lastSeen")));
}

TEST_F(PairingStoreTest, LastSeenTimesAreWrittenTogetherAfterTheCrowd)
{
    // Held by pointer so that the test can destroy the store at a chosen moment and look at the
    // file afterwards.
    auto store = std::make_unique<PairingStore>(folder());
    QList<PublicKey> keys;
    for (int i = 0; i < 200; ++i) {
        keys.append(freshKey());
        store->allow(keys.last(), QStringLiteral("Desk ") + QString::number(i));
    }
    // Each allow has written by now, so this is the inode of the file with all 200 devices and no
    // times yet.
    const ino_t paired = inodeOf(file());
    for (const PublicKey &key : keys)
        store->sawDevice(key);
    EXPECT_EQ(inodeOf(file()), paired) << "greeting writes nothing itself";
    // The first write after the greetings must already hold all 200 times; with one write for each
    // device, the count below would come out smaller.
    ASSERT_TRUE(waitUntil([&] { return inodeOf(file()) != paired; }, 10000));
    const auto lastSeenCount = [&] {
        const QJsonArray listed = objectIn(file()).value(QStringLiteral("devices")).toArray();
        return std::count_if(listed.begin(), listed.end(), [](const QJsonValue &device) {
            return device.toObject().value(QStringLiteral("lastSeen")).isDouble();
        });
    };
    EXPECT_EQ(lastSeenCount(), 200) << "one write carries the whole crowd";

    // A time that still waits when the store goes is written as it goes.
    store->remove(keys.takeFirst().base64());
    // The first device is gone from the store and from the list of keys, so keys.first() is now
    // the device at index 0. The removal has written, so the next change of inode belongs to the
    // waiting time.
    const ino_t removed = inodeOf(file());
    store->sawDevice(keys.first());
    store.reset();
    // This is the check that shows the write on destruction: the device had a time from the
    // earlier round already. 199 times remain because one of the 200 devices was removed.
    EXPECT_NE(inodeOf(file()), removed);
    EXPECT_EQ(PairingStore(folder()).devices()[0].lastSeen.has_value(), true);
    EXPECT_EQ(lastSeenCount(), 199);
}

TEST_F(PairingStoreTest, AStoreWithoutAFolderNeverTouchesTheDisk)
{
    const QStringList before = entriesOf(m_folder.path());
    // Without a folder, pairing works the same but lives only in memory, so the identity and the
    // devices end with the store.
    PairingStore store(std::nullopt);
    EXPECT_FALSE(store.file());
    const PublicKey key = freshKey();
    store.allow(key, QStringLiteral("Memory"));
    store.sawDevice(key);
    EXPECT_TRUE(store.isAllowed(key));
    EXPECT_TRUE(store.devices()[0].lastSeen);
    store.remove(key.base64());
    EXPECT_FALSE(store.isAllowed(key));
    EXPECT_EQ(entriesOf(m_folder.path()), before);
    EXPECT_NE(PairingStore(std::nullopt).publicKey(), store.publicKey()) << "each gets a fresh identity";
}

TEST_F(PairingStoreTest, AWriteThatFailsLaterKeepsTheChangeForThisRun)
{
    PairingStore store(folder());
    // A folder where the file was: nothing can be renamed over it.
    QFile::remove(file());
    // The store is made first, while its file can still be written. Renaming a file over a folder
    // fails, so the write in allow cannot finish.
    QDir().mkpath(file() + QStringLiteral("/blocked"));
    const qsizetype before = Logbook::shared().tail().size();
    const PublicKey key = freshKey();
    store.allow(key, QStringLiteral("Held in memory"));
    EXPECT_TRUE(store.isAllowed(key));
    const auto logged = test::loggedSince(before);
    ASSERT_EQ(logged.size(), 1);
    // Only a warning, since the device stays usable for this run; a damaged file at the start is
    // logged as an error.
    EXPECT_EQ(logged[0].level, LogLevel::warning);
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("pairing.json")}) << "no temporary file is left";

    QDir(file()).removeRecursively();
    // A write carries the whole state and not just the change that caused it, so the time of this
    // greeting also brings the device that could not be saved before.
    store.sawDevice(key);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file()).isFile(); }, 10000));
    EXPECT_EQ(PairingStore(folder()).name(key), QStringLiteral("Held in memory")) << "the next write catches up";
}

TEST_F(PairingStoreTest, AFolderThatCannotBeMadeFailsTheStart)
{
    // A plain file stands where the parent folder should be, so the path below it cannot be
    // created. This fails the constructor, whereas a failed write later on is only logged.
    m_folder.writeFile(QStringLiteral("Data"), "a file, not a folder");
    try {
        PairingStore store(folder());
        ADD_FAILURE() << "a store was made";
    } catch (const BrevastolError &error) {
        // The format is compared before the path is filled in, so the check does not depend on the
        // temporary folder's name.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The folder “%@” could not be created."));
    }
}

TEST_F(PairingStoreTest, ThreadsPairingAtOnceLoseNoDevice)
{
    PairingStore store(folder());
    constexpr int threads = 4;
    constexpr int each = 10;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied, because the loop changes it while the threads run; the store is shared on
        // purpose.
        workers.emplace_back([&store, t] {
            for (int i = 0; i < each; ++i) {
                const PublicKey key = freshKey();
                store.allow(key, QStringLiteral("%1-%2").arg(t).arg(i));
                // The answers do not matter: the calls make readers run alongside the writers of
                // the other threads.
                store.isAllowed(key);
                store.devices();
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    // 4 threads with 10 devices each make 40, in memory and again in the file. A write that
    // carried an older list and landed last would leave fewer in the file.
    EXPECT_EQ(store.devices().size(), threads * each);
    EXPECT_EQ(PairingStore(folder()).devices().size(), threads * each);
}
