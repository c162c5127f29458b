/*
 * Checks how ids are stored, read back and generated. An id travels as a 16-byte blob in the order
 * of its written digits, or as hyphenated lower-case text, and the readers give an empty optional
 * for other shapes. The last two tests cover the generator, first across threads and then across a
 * fork.
 */
#include "SQLite/UUIDStorage.h"

#include <QSet>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace brevastol;

TEST(UUIDStorageTest, StoresSixteenBytesInNetworkOrder)
{
    const QUuid id = QUuid::fromString(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
    const SQLiteValue stored = UUIDStorage::value(id);
    ASSERT_EQ(stored.kind(), SQLiteValue::Kind::blob);
    EXPECT_EQ(stored.asBlob(), QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(UUIDStorage::uuid(stored), id);
    EXPECT_EQ(UUIDStorage::data(id), stored.asBlob());
    EXPECT_EQ(UUIDStorage::text(id), QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
}

TEST(UUIDStorageTest, ReadsTextInEitherCaseAndWritesLowerCase)
{
    const QUuid id = QUuid::createUuid();
    const QString upper = UUIDStorage::text(id).toUpper();
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::text(upper)), id);
    EXPECT_EQ(UUIDStorage::text(id), UUIDStorage::text(id).toLower());
    EXPECT_EQ(UUIDStorage::uuidFromText(UUIDStorage::text(id)), id);
}

TEST(UUIDStorageTest, RefusesEverythingElse)
{
    // Each entry breaks one rule. In the last full-length text a blank replaces a digit, so the
    // length is still 36 and a length check alone would let it through.
    const QStringList badTexts{QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"),
                               QStringLiteral("00112233445566778899aabbccddeeff"),
                               QStringLiteral("00112233-4455-6677-8899-aabbccddeeg0"),
                               QStringLiteral("00112233-4455-6677-8899_aabbccddeeff"),
                               QStringLiteral(" 0112233-4455-6677-8899-aabbccddeeff"), QString()};
    for (const QString &bad : badTexts)
        EXPECT_EQ(UUIDStorage::uuidFromText(bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::blob(QByteArray(15, 'a'))), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::blob(QByteArray(17, 'a'))), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::integer(16)), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::real(1.0)), std::nullopt);
    EXPECT_EQ(UUIDStorage::uuid(SQLiteValue::null()), std::nullopt);
    // Sixteen zero bytes have the right length, so they read as the null id and not as a failure.
    EXPECT_EQ(UUIDStorage::uuid(QByteArray(16, '\0')), QUuid());
}

TEST(UUIDStorageTest, NewIdsAreRandomVersionFourAndNeverRepeat)
{
    QSet<QUuid> seen;
    // More than one fill of the generator's store, and ids from another thread beside them.
    QList<QUuid> others;
    // The thread writes only to its own list, and the main thread reads that list after the join,
    // so no lock is needed.
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i)
            others.append(UUIDStorage::newId());
    });
    for (int i = 0; i < 1000; ++i) {
        const QUuid id = UUIDStorage::newId();
        EXPECT_EQ(id.version(), QUuid::Random);
        EXPECT_EQ(id.variant(), QUuid::DCE);
        seen.insert(id);
    }
    other.join();
    for (const QUuid &id : std::as_const(others))
        seen.insert(id);
    EXPECT_EQ(seen.size(), 2000);
}

TEST(UUIDStorageTest, AForkedChildMakesOtherIdsThanItsParent)
{
    UUIDStorage::newId(); // the parent's store is filled before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray id = UUIDStorage::data(UUIDStorage::newId());
        // _exit leaves without running the test runner's exit handlers a second time in the child;
        // a short write gives status 1.
        _exit(write(pipeEnds[1], id.constData(), id.size()) == id.size() ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking forever.
    close(pipeEnds[1]);
    char childId[16];
    const ssize_t read = ::read(pipeEnds[0], childId, sizeof childId);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(read, 16);
    // Both sides take their first id after the fork, so a store shared through copied memory would
    // show up here as equal ids.
    EXPECT_NE(UUIDStorage::uuid(QByteArray(childId, 16)), UUIDStorage::newId());
}
