#include "Support/BrevastolError.h"
#include "Support/Check.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>
#include <thread>

using namespace brevastol;

namespace {

// Checks throw for the length of one test, as they do in the shipped programs.
class ThrowingChecks {
public:
    ThrowingChecks() : m_aborting(Check::abortsOnFailure()) { Check::setAbortOnFailure(false); }
    ~ThrowingChecks() { Check::setAbortOnFailure(m_aborting); }

private:
    bool m_aborting;
};

std::optional<BrevastolError> failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(Check, AHeldInvariantCostsOneLookAtTheCondition)
{
    int looks = 0;
    BREVASTOL_CHECK(++looks == 1, "the condition is read once");
    EXPECT_EQ(looks, 1);
    BREVASTOL_CHECK_MAIN_THREAD();
}

TEST(Check, ABrokenInvariantIsLoggedAndThrownAsAnInternalError)
{
    const ThrowingChecks throwing;
    const std::optional<BrevastolError> error = failureOf([] { BREVASTOL_CHECK(1 + 1 == 3, "the sums are off"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->englishMessage(), QStringLiteral("Internal error: the sums are off"));
    EXPECT_EQ(error->englishFormat(), QStringLiteral("Internal error: %@"));
    ASSERT_TRUE(error->technicalDetail());
    EXPECT_TRUE(error->technicalDetail()->contains(QStringLiteral("CheckTests.cpp:"))) << error->technicalDetail()->toStdString();
    const QList<Logbook::Entry> logged = Logbook::shared().tail();
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last().level, LogLevel::error);
    EXPECT_TRUE(logged.last().message.startsWith(QStringLiteral("Internal error: the sums are off ("))) << logged.last().message.toStdString();

    // The sentence around the invariant is an interface text in every language.
    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(error->message(), QStringLiteral("Interner Fehler: the sums are off"));
    RuntimeText::use(RuntimeText::Language::english);
}

TEST(Check, AMainThreadFunctionCalledElsewhereIsRefused)
{
    const ThrowingChecks throwing;
    std::optional<BrevastolError> error;
    std::thread([&] { error = failureOf([] { BREVASTOL_CHECK_MAIN_THREAD(); }); }).join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->englishMessage(), QStringLiteral("Internal error: a main-thread function was called on another thread"));
}

// The test programs run with checks that abort: a broken invariant cannot hide behind a
// caught error.
TEST(CheckDeathTest, TestProgramsAbortOnABrokenInvariant)
{
    ASSERT_TRUE(Check::abortsOnFailure());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(BREVASTOL_CHECK(false, "never so"), "Internal error: never so");
}

// Every test program has a home and XDG folders of its own, so no test reaches the data
// of the user who runs it, whether started from the test script, from ctest or by hand.
TEST(TestProgram, HasAHomeAndDataFoldersOfItsOwn)
{
    const QString home = QDir::homePath();
    EXPECT_TRUE(QDir(home).dirName().startsWith(QStringLiteral("brevastol-test-"))) << home.toStdString();
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        EXPECT_TRUE(folder.startsWith(home + QLatin1Char('/'))) << folder.toStdString();
    }
    const std::optional<QString> logs = Logbook::defaultFolder(QStringLiteral("com.example.Stock"));
    ASSERT_TRUE(logs);
    EXPECT_TRUE(logs->startsWith(home + QLatin1Char('/'))) << logs->toStdString();
}
