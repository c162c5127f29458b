/*
 * Gives a test its own place for settings and its own service name for keys, and reads or writes
 * the stored preferences directly, past the window. The fixture has to exist before the code under
 * test touches its settings, because its constructor redirects them; its destructor removes the
 * providers' keys again when a session bus is announced.
 */
#pragma once

#include "EventLoopWaiting.h"
#include "CannedHttpServer.h"
#include "Support/SecretStore.h"
#include "TestSupport.h"
#include "preferences/AISettings.h"
#include "workspace/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QThread>
#include <functional>

namespace brevastol::test {

// The per-user settings in a folder of the test's own, and a keyring service of its own,
// emptied before and after, so suites running side by side never meet.
struct PreferencesFixture {
    TemporaryFolder folder;
    QString service;

    PreferencesFixture()
    {
        // QSettings::setPath leaves QSettings objects that already exist alone, so the redirect
        // has to come before the first one is made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        service = QStringLiteral("org.brevastol.tests.ai.") + QString::fromUtf8(info->test_suite_name())
            + QLatin1Char('.') + QString::fromUtf8(info->name());
        // Names of parameterised tests contain slashes: "Sizes/Window.Opens/0" ends up as
        // "Sizes.Window.Opens.0".
        service.replace(QLatin1Char('/'), QLatin1Char('.'));
    }
    ~PreferencesFixture()
    {
        if (hasKeyring())
            clearKeys();
    }

    static bool hasKeyring() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

    void clearKeys() const
    {
        for (const AISettings::Provider provider : AISettings::allProviders()) {
            try {
                SecretStore::removeItem(service, AISettings::rawValue(provider));
            } catch (const std::exception &failure) {
                // The destructor comes through here, and an exception leaving a destructor would
                // end the whole test program. Recording a failure also lets the loop go on to the
                // remaining providers.
                ADD_FAILURE() << failure.what();
            }
        }
    }
    std::optional<QString> storedKey(AISettings::Provider provider) const
    {
        return SecretStore::loadItem(service, AISettings::rawValue(provider));
    }
    static QVariant stored(const QString &key) { return UserDefaults::standard()->value(key); }
    static void store(const QString &key, const QVariant &value) { UserDefaults::standard()->setValue(key, value); }
};

} // namespace brevastol::test

// Tests that read or write keys need the session's keyring, which scripts/test.sh starts.
#define BREVASTOL_NEEDS_KEYRING()                                                                                      \
    do {                                                                                                               \
        if (!::brevastol::test::PreferencesFixture::hasKeyring())                                                      \
            GTEST_SKIP() << "no session bus: run the tests through a session with a keyring, as scripts/test.sh does"; \
    } while (false)
