/*
 * Stores, loads and removes secrets through a running Secret Service and checks that a secret is
 * found by its name and application together. The fixture gives each test its own application and
 * clears what an earlier run may have left. The last test starts the test program again as a child
 * with a bus address that leads nowhere, so SetUp and the test body also run there, and
 * inUnreachableChild tells the two processes apart.
 */
#include "Support/BrevastolError.h"
#include "Support/SecretStore.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>

using namespace brevastol;

// These run against the Secret Service of the session bus that the test command
// starts (a private dbus-run-session with an unlocked gnome-keyring).

namespace {

// A session bus address where nothing listens, for the failure cases.
constexpr const char *unreachableBus = "unix:path=/nonexistent/brevastol-tests-no-bus";

// The bus address itself marks the child, as it is inherited through the environment.
bool inUnreachableChild()
{
    return qgetenv("DBUS_SESSION_BUS_ADDRESS") == unreachableBus;
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One application per test, so parallel tests never share a secret.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        application = QStringLiteral("org.brevastol.tests.") + QString::fromUtf8(info->name());
        other = application + QStringLiteral(".other");
        // The names above are already set, since the child needs them too. The removals below
        // would throw there without a keyring.
        if (inUnreachableChild())
            return;
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus: run the tests through scripts/test.sh";
        // Both spellings are cleared because names differ by case.
        for (const QString &name : {QStringLiteral("token"), QStringLiteral("Token")}) {
            SecretStore::remove(name, application);
            SecretStore::remove(name, other);
        }
    }

    // The two applications of one test; the second serves to show that equal names do not meet.
    QString application;
    QString other;
};

// Runs in a fresh child process whose session bus leads nowhere: each call must
// fail with the sentence about the missing keyring.
[[noreturn]] void callEachOperationWithoutAKeyring(const QString &application)
{
    int failures = 0;
    // Counts a call only if it throws with exactly the keyring sentence. A call that succeeds or
    // fails in another way is printed but not counted, so the exit code turns to 1.
    const auto expectFailure = [&failures](const char *operation, const std::function<void()> &call) {
        try {
            call();
            std::fprintf(stderr, "%s succeeded without a keyring\n", operation);
        } catch (const BrevastolError &error) {
            std::fprintf(stderr, "%s: %s\n", operation, error.what());
            if (error.englishFormat()
                == QStringLiteral("No keyring could be reached: the Secret Service of this session is not running."))
                ++failures;
        }
    };
    expectFailure("store", [&] { SecretStore::store(QStringLiteral("new"), QStringLiteral("token"), application); });
    expectFailure("load", [&] { SecretStore::load(QStringLiteral("token"), application); });
    expectFailure("remove", [&] { SecretStore::remove(QStringLiteral("token"), application); });
    // _Exit skips the normal shutdown, so the output that the parent matches is flushed first.
    std::fflush(stderr);
    std::_Exit(failures == 3 ? 0 : 1);
}

} // namespace

TEST_F(SecretStoreTest, StoredTextsComeBackExactly)
{
    // Covers characters of several bytes, quotes, a line break, blanks at both ends that must not
    // be trimmed, and a long value.
    const QStringList values = {
        QStringLiteral("alice"),
        QStringLiteral("Zoë · Grüße · 東京 · 🙂"),
        QStringLiteral("  spaces, \"quotes\", new\nlines and a tab\t "),
        QString(4096, QLatin1Char('k')),
    };
    // Each value goes under the same name and so replaces the one before.
    for (const QString &value : values) {
        SecretStore::store(value, QStringLiteral("token"), application);
        EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), value);
    }
}

TEST_F(SecretStoreTest, StoringAgainReplacesTheValue)
{
    SecretStore::store(QStringLiteral("first"), QStringLiteral("token"), application);
    SecretStore::store(QStringLiteral("second"), QStringLiteral("token"), application);
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), QStringLiteral("second"));
    // The old item is gone too: once removed, nothing is left behind.
    SecretStore::remove(QStringLiteral("token"), application);
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), std::nullopt);
}

TEST_F(SecretStoreTest, StoringAnEmptyTextRemovesTheSecret)
{
    SecretStore::store(QStringLiteral("remember me"), QStringLiteral("token"), application);
    // Not kept as an empty secret: load afterwards finds nothing.
    SecretStore::store(QString(), QStringLiteral("token"), application);
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), std::nullopt);
}

TEST_F(SecretStoreTest, MissingSecretsAreNoneAndRemovingThemIsHarmless)
{
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), std::nullopt);
    EXPECT_NO_THROW(SecretStore::remove(QStringLiteral("token"), application));
    // Storing an empty text where no secret exists is a removal of nothing and must not throw
    // either.
    EXPECT_NO_THROW(SecretStore::store(QString(), QStringLiteral("token"), application));
}

TEST_F(SecretStoreTest, ApplicationsAndNamesAreSeparate)
{
    SecretStore::store(QStringLiteral("lower"), QStringLiteral("token"), application);
    SecretStore::store(QStringLiteral("upper"), QStringLiteral("Token"), application);
    SecretStore::store(QStringLiteral("elsewhere"), QStringLiteral("token"), other);
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), QStringLiteral("lower"));
    EXPECT_EQ(SecretStore::load(QStringLiteral("Token"), application), QStringLiteral("upper"));
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), other), QStringLiteral("elsewhere"));
    // Only three of the four pairs were stored, and the fourth must not borrow a value from its
    // neighbours.
    EXPECT_EQ(SecretStore::load(QStringLiteral("Token"), other), std::nullopt);

    // Removes one pair; the same name elsewhere and the other spelling stay.
    SecretStore::remove(QStringLiteral("token"), application);
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), std::nullopt);
    EXPECT_EQ(SecretStore::load(QStringLiteral("Token"), application), QStringLiteral("upper"));
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), other), QStringLiteral("elsewhere"));
}

// Does without the fixture, so it is not skipped where there is no session bus.
TEST(SecretStore, ServiceIsTheApplicationFollowedBySecrets)
{
    EXPECT_EQ(SecretStore::serviceName(QStringLiteral("com.example.Shop")), QStringLiteral("com.example.Shop.secrets"));
}

// A store that fails says so and leaves the old value where it was.
TEST_F(SecretStoreTest, WithoutAKeyringEveryCallFailsAndTheOldValueStays)
{
    // Only the parent has a keyring to store into. The child passes this line too on its way to
    // the call below.
    if (!inUnreachableChild())
        SecretStore::store(QStringLiteral("old"), QStringLiteral("token"), application);

    // In this style the child runs the program anew instead of going on from a fork, so it reads
    // the changed address from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The child process starts afresh from this environment, with no bus to reach.
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachableBus);
    // The pattern is matched against the child's stderr and names only the first call; exit code 0
    // stands for all three.
    EXPECT_EXIT(callEachOperationWithoutAKeyring(application), ::testing::ExitedWithCode(0),
                "store: No keyring could be reached");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

    if (!inUnreachableChild()) {
        // Read over the restored address: neither the failed store of "new" nor the failed remove
        // touched the value.
        EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), QStringLiteral("old"));
    }
}
