/*
 * Exercises LockRegistry directly, with no server or network: a test takes locks with a table, a
 * record id, a connection number and a holder name, then reads the outcome back through return
 * values, holder() and held(). The connection number decides who owns a lock; the name is only
 * stored and reported. Fixture tests share a hand-moved clock that the registry asks for the time,
 * and each starts with an empty registry because GoogleTest builds a new fixture per test. The
 * last test goes without the fixture to check the registry's default clock.
 */
#include "Server/LockRegistry.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Written in lower case and containing hex letters, so the key test can tell whether the id was
// upper-cased. As text it also sorts after recordB and recordC, which the releaseAll test relies
// on.
const QUuid recordA = QUuid::fromString(QStringLiteral("6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f"));
const QUuid recordB = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000b"));
const QUuid recordC = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000c"));

// A clock the test moves by hand.
class LockRegistryTest : public ::testing::Test {
protected:
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    // The lambda captures the fixture and reads its member at each call, so assigning to now
    // changes what the registry sees from then on. Declaring now first means it is initialised
    // before the clock could be asked.
    LockRegistry registry{[this] { return now; }};
};

} // namespace

TEST_F(LockRegistryTest, KeyIsTableSlashUpperCaseUuid)
{
    EXPECT_EQ(LockRegistry::key(QStringLiteral("Orders"), recordA),
              QStringLiteral("Orders/6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F"));
    registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann"));
    // The map returned by held() must use the same text that key() builds, so callers can look up
    // an entry with either.
    EXPECT_EQ(registry.held().keys(), QStringList{QStringLiteral("Orders/6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F")});
}

TEST_F(LockRegistryTest, LockingAgainRenewsWithoutChangingTheFirstLock)
{
    const auto first = registry.lock(QStringLiteral("Orders"), recordA, 7, QStringLiteral("Ann"));
    EXPECT_EQ(first, (LockRegistry::LockResult{true, QStringLiteral("Ann")}));

    // Ten minutes pass and the name differs, so a renewal that overwrote either stored value would
    // show up below.
    now = now.addSecs(600);
    const auto again = registry.lock(QStringLiteral("Orders"), recordA, 7, QStringLiteral("Ann B."));
    EXPECT_EQ(again, (LockRegistry::LockResult{true, QStringLiteral("Ann B.")})) << "the caller's own name is reported";

    const auto held = registry.holder(QStringLiteral("Orders"), recordA);
    ASSERT_TRUE(held);
    // The clock stands at 9:10 here, so 600 seconds back gives 9:00, the time of the first lock.
    EXPECT_EQ(*held, (LockRegistry::Held{7, QStringLiteral("Ann"), now.addSecs(-600), QStringLiteral("Orders"), recordA}))
        << "name and time stay those of the first lock";
}

TEST_F(LockRegistryTest, AnotherConnectionIsRefusedAndToldTheStoredHolder)
{
    registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann"));
    const auto refused = registry.lock(QStringLiteral("Orders"), recordA, 2, QStringLiteral("Bob"));
    EXPECT_EQ(refused, (LockRegistry::LockResult{false, QStringLiteral("Ann")}));
    EXPECT_EQ(registry.holder(QStringLiteral("Orders"), recordA)->connection, 1u);
    EXPECT_EQ(registry.held().size(), 1);
}

TEST_F(LockRegistryTest, OnlyTheHolderUnlocks)
{
    registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann"));
    // Each refused unlock gets just one of connection, record and table wrong, so all three have
    // to match before a lock is removed.
    EXPECT_FALSE(registry.unlock(QStringLiteral("Orders"), recordA, 2));
    EXPECT_TRUE(registry.holder(QStringLiteral("Orders"), recordA)) << "a stranger's unlock leaves the lock";
    EXPECT_FALSE(registry.unlock(QStringLiteral("Orders"), recordB, 1)) << "no lock on that record";
    EXPECT_FALSE(registry.unlock(QStringLiteral("Invoices"), recordA, 1)) << "same id, other table";

    EXPECT_TRUE(registry.unlock(QStringLiteral("Orders"), recordA, 1));
    EXPECT_FALSE(registry.holder(QStringLiteral("Orders"), recordA));
    EXPECT_FALSE(registry.unlock(QStringLiteral("Orders"), recordA, 1)) << "already gone";

    const auto next = registry.lock(QStringLiteral("Orders"), recordA, 2, QStringLiteral("Bob"));
    EXPECT_TRUE(next.granted) << "a released record can be locked by another connection";
}

TEST_F(LockRegistryTest, ReleaseAllRemovesEveryLockOfOneConnection)
{
    registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann"));
    registry.lock(QStringLiteral("Orders"), recordB, 1, QStringLiteral("Ann"));
    registry.lock(QStringLiteral("Invoices"), recordC, 1, QStringLiteral("Ann"));
    // Bob holds the same id that Ann holds in Orders; releasing by id without looking at the
    // connection would take his lock too.
    registry.lock(QStringLiteral("Invoices"), recordA, 2, QStringLiteral("Bob"));

    auto released = registry.releaseAll(1);
    ASSERT_EQ(released.size(), 3);
    // The order of the released list is not part of the contract, so it is sorted by key first:
    // Invoices/…0C, then Orders/0000…0B, then Orders/6F1C….
    std::sort(released.begin(), released.end(), [](const auto &a, const auto &b) {
        return LockRegistry::key(a.table, a.id) < LockRegistry::key(b.table, b.id);
    });
    EXPECT_EQ(released[0].table, QStringLiteral("Invoices"));
    EXPECT_EQ(released[0].id, recordC);
    EXPECT_EQ(released[1].id, recordB);
    EXPECT_EQ(released[2].id, recordA);
    for (const auto &entry : released)
        EXPECT_FALSE(registry.holder(entry.table, entry.id));
    EXPECT_EQ(registry.holder(QStringLiteral("Invoices"), recordA)->holderName, QStringLiteral("Bob"))
        << "another connection's lock stays";

    // Releasing a connection that has nothing left, or one that never locked, yields an empty list
    // and leaves Bob's entry alone.
    EXPECT_TRUE(registry.releaseAll(1).isEmpty());
    EXPECT_TRUE(registry.releaseAll(99).isEmpty());
    EXPECT_EQ(registry.held().size(), 1);
}

TEST_F(LockRegistryTest, SameIdInTwoTablesIsTwoLocks)
{
    EXPECT_TRUE(registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann")).granted);
    EXPECT_TRUE(registry.lock(QStringLiteral("Invoices"), recordA, 2, QStringLiteral("Bob")).granted);
    EXPECT_EQ(registry.holder(QStringLiteral("Orders"), recordA)->holderName, QStringLiteral("Ann"));
    EXPECT_EQ(registry.holder(QStringLiteral("Invoices"), recordA)->holderName, QStringLiteral("Bob"));
    EXPECT_FALSE(registry.holder(QStringLiteral("orders"), recordA)) << "table names are exact";
}

TEST(LockRegistryClock, WithoutAClockLocksAreDatedNowInUtc)
{
    LockRegistry registry;
    // Taken before the lock, so the stored time must lie between this moment and a second reading
    // made after it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    registry.lock(QStringLiteral("Orders"), recordA, 1, QStringLiteral("Ann"));
    const QDateTime since = registry.holder(QStringLiteral("Orders"), recordA)->since;
    EXPECT_EQ(since.timeSpec(), Qt::UTC);
    EXPECT_GE(since, before);
    EXPECT_LE(since, QDateTime::currentDateTimeUtc());
}
