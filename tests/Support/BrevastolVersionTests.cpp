/*
 * Checks how a version and a build number are joined into one display text, and where the two come
 * from: a bundle's property list or the running program. Most cases are tables of input and
 * expected text, with the row's name or input printed on failure. Absent, unusable or damaged
 * input gives a shorter or empty text, not an error.
 */
#include "Support/BrevastolVersion.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(BrevastolVersion, FromVersionAndBuild)
{
    // The build is put in parentheses unless it is empty or equal to the version. Equality is
    // exact: "2.1 " with its trailing space differs from "2.1", so it is shown.
    const struct {
        const char *version;
        const char *build;
        const char *expected;
    } cases[] = {
        {"2.1", "57", "2.1 (57)"},
        {"2.1", "2.1", "2.1"},
        {"2.1", "", "2.1"},
        {"", "57", "(57)"},
        {"", "", ""},
        {"2.1", "2.1 ", "2.1 (2.1 )"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brevastolVersion(QString::fromUtf8(c.version), QString::fromUtf8(c.build)),
                  QString::fromUtf8(c.expected))
            << c.version << " / " << c.build;
}

namespace {

// Wraps the given keys and values in a complete property list, so a table row holds only the
// entries that matter to it.
QByteArray plist(const QByteArray &entries)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)" + entries + "\n</dict>\n</plist>\n";
}

} // namespace

TEST(BrevastolVersion, FromABundlesPropertyList)
{
    test::TemporaryFolder folder;
    // A value that is not a string counts as absent, so "NotText" keeps just its build. "Damaged"
    // yields nothing even though its version stands before the point where the XML breaks off.
    const struct {
        const char *name;
        QByteArray contents;
        const char *expected;
    } cases[] = {
        {"Both", plist("<key>CFBundleShortVersionString</key><string>2.1</string>\n"
                       "<key>CFBundleVersion</key><string>57</string>"), "2.1 (57)"},
        {"Same", plist("<key>CFBundleVersion</key><string>2.1</string>"
                       "<key>CFBundleShortVersionString</key><string>2.1</string>"), "2.1"},
        {"Neither", plist("<key>CFBundleName</key><string>Demo</string>"), ""},
        {"OnlyBuild", plist("<key>CFBundleVersion</key><string>57</string>"), "(57)"},
        {"NotText", plist("<key>CFBundleShortVersionString</key><integer>2</integer>"
                          "<key>CFBundleVersion</key><string>57</string>"), "(57)"},
        // Values of nested dictionaries are not the bundle's own.
        {"Nested", plist("<key>Other</key><dict><key>CFBundleVersion</key><string>9</string></dict>"
                         "<key>CFBundleShortVersionString</key><string>1.0</string>"), "1.0"},
        {"Damaged", "<plist><dict><key>CFBundleShortVersionString</key><string>2.1</string>", ""},
        {"Empty", QByteArray(), ""},
    };
    for (const auto &c : cases) {
        const QString bundle = QString::fromUtf8(c.name) + QStringLiteral(".app");
        folder.writeFile(bundle + QStringLiteral("/Contents/Info.plist"), c.contents);
        // The function gets the bundle folder and finds Contents/Info.plist in it by itself.
        EXPECT_EQ(brevastolVersionInBundle(folder.filePath(bundle)), QString::fromUtf8(c.expected)) << c.name;
    }
    EXPECT_EQ(brevastolVersionInBundle(folder.filePath(QStringLiteral("Missing.app"))), QString());
}

TEST(BrevastolVersion, OfThisProgramComesFromTheBuild)
{
    // The test program does not run from inside a bundle folder.
    const QString saved = QCoreApplication::applicationVersion();
    // An empty application version makes the built-in BREVASTOL_VERSION show through; a set one
    // wins over it, as 3.4 does below.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(brevastolVersionOfThisProgram(), QStringLiteral(BREVASTOL_VERSION));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.4"));
    EXPECT_EQ(brevastolVersionOfThisProgram(), QStringLiteral("3.4"));
    // The application version is global to the process. The checks above do not end the test when
    // they fail, so this line still puts it back.
    QCoreApplication::setApplicationVersion(saved);
}
