/*
 * Checks the process's access to desktop actions through desktopHost(), which hands out the
 * installed host, or a headless one when none is installed. The headless host throws for what it
 * cannot do, while a recording host shows that calls, arguments and results pass through
 * unchanged. The installed host is shared by all threads, so a test that replaces it must put the
 * headless one back.
 */
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "TestSupport.h"

#include <QScopeGuard>
#include <functional>
#include <thread>

using namespace brevastol;

namespace {

// Counts what reaches it, as a desktop would.
class RecordingDesktop final : public DesktopHost {
public:
    // Actions are kept in call order. Clipboard access is not listed here; it goes through the
    // clipboard field.
    QList<QString> calls;
    bool openURL(const QUrl &url) override { calls.append(QStringLiteral("url ") + url.toString()); return true; }
    bool openFile(const QString &path) override { calls.append(QStringLiteral("open ") + path); return true; }
    // Answers false, unlike the two methods above, so a test can tell that the host's own result
    // is returned.
    bool revealFile(const QString &path) override { calls.append(QStringLiteral("reveal ") + path); return false; }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void beep() override { calls.append(QStringLiteral("beep")); }
    QString clipboard;
};

// Runs the action and returns its English error text, or a marker when nothing was thrown. The
// marker matches no expected message, so an action that quietly succeeds fails the comparison.
// Exceptions of other types pass through.
QString failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

// Without a desktop every action says so; none answers as if it had happened.
TEST(DesktopHost, TheHeadlessHostRefusesEveryActionButTheSilentBeep)
{
    const std::shared_ptr<DesktopHost> host = desktopHost();
    // This holds only while no other test has left a host installed.
    ASSERT_NE(dynamic_cast<HeadlessDesktopHost *>(host.get()), nullptr) << "core tests run without a desktop";
    const QString cannotOpen =
        QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop.");
    const QString noClipboard = QStringLiteral(
        "The clipboard is not available here: scripts on a server or in a program without windows cannot use it.");
    // The boolean results are ignored on purpose: a headless host must throw, not answer false, so
    // that callers learn the reason.
    const struct {
        const char *action;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"openURL", [&] { host->openURL(QUrl(QStringLiteral("https://example.com"))); }, cannotOpen},
        {"openFile", [&] { host->openFile(QStringLiteral("/tmp/x.pdf")); }, cannotOpen},
        {"revealFile", [&] { host->revealFile(QStringLiteral("/tmp/x.pdf")); }, cannotOpen},
        {"clipboardText", [&] { host->clipboardText(); }, noClipboard},
        {"setClipboardText", [&] { host->setClipboardText(QStringLiteral("x")); }, noClipboard},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(failure(testCase.call), testCase.message) << testCase.action;
    // There is nothing to compare here; an exception would fail the test.
    host->beep();
}

TEST(DesktopHost, AnInstalledHostAnswersUntilTheHeadlessOneIsPutBack)
{
    auto recording = std::make_shared<RecordingDesktop>();
    installDesktopHost(recording);
    // The guard puts the headless host back even if the test ends early. Passing null means
    // exactly that, as the last check shows.
    const auto restore = qScopeGuard([] { installDesktopHost(nullptr); });

    EXPECT_TRUE(desktopHost()->openURL(QUrl(QStringLiteral("mailto:someone@example.com"))));
    EXPECT_TRUE(desktopHost()->openFile(QStringLiteral("/tmp/a b.txt")));
    EXPECT_FALSE(desktopHost()->revealFile(QStringLiteral("/tmp/missing")));
    desktopHost()->setClipboardText(QStringLiteral("Zoë"));
    EXPECT_EQ(desktopHost()->clipboardText(), QStringLiteral("Zoë"));
    desktopHost()->beep();
    // The path with a space arrives as it was given, without URL escapes, and the two clipboard
    // calls leave no entry.
    EXPECT_EQ(recording->calls, (QList<QString>{QStringLiteral("url mailto:someone@example.com"),
                                                QStringLiteral("open /tmp/a b.txt"),
                                                QStringLiteral("reveal /tmp/missing"), QStringLiteral("beep")}));

    // A caller on another thread keeps the host it took while a new one is installed.
    std::shared_ptr<DesktopHost> taken = desktopHost();
    std::thread other([] { installDesktopHost(nullptr); });
    other.join();
    EXPECT_EQ(taken.get(), recording.get());
    EXPECT_NE(dynamic_cast<HeadlessDesktopHost *>(desktopHost().get()), nullptr);
}
