#pragma once

#include "Support/Check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace brevastol::test {

// What every test program does in its main before anything else runs, however it is
// started (scripts/test.sh, ctest in the build folder, the program by hand): it gets a home
// and XDG folders of its own, so no test ever reads or writes the user's data (settings,
// presets, saved orders, log files) and a second run starts as clean as the first; the
// folders go when the program ends. The runtime folder stays when it is set: the session
// bus and the keyring's secret service live there and are found through
// DBUS_SESSION_BUS_ADDRESS, whatever HOME says. Broken invariants abort the test.
class TestProcess {
public:
    TestProcess()
    {
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/brevastol-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("cannot create the test's private home");
            std::exit(1);
        }
        m_home = pattern;
        ::setenv("HOME", m_home.c_str(), 1);
        for (const auto &[variable, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                               std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"}})
            ::setenv(variable, makeFolder(folder).c_str(), 1);
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            ::setenv("XDG_RUNTIME_DIR", makeFolder("run").c_str(), 1);
        Check::setAbortOnFailure(true);
    }

    ~TestProcess()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    // RUN_ALL_TESTS's result, except that a run whose every test was skipped ends with 77,
    // which ctest reports as skipped rather than passed.
    static int exitCode(int result)
    {
        const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
        if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
            return skippedExitCode;
        return result;
    }

    static constexpr int skippedExitCode = 77;

private:
    std::string makeFolder(const char *name) const
    {
        const std::string path = m_home + "/" + name;
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        return path;
    }

    std::string m_home;
};

} // namespace brevastol::test
