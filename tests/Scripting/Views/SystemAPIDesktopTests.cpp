/*
 * Runs short scripts against the system object that SystemAPI::install puts into a ScriptContext,
 * and compares their effect with what Qt itself reports about the clipboard, the opened addresses
 * and the palette. The fixture gives a test its own context and routes the web, mail and telephone
 * schemes to a recorder, so an accepted address ends up in a list instead of starting an
 * application. Clipboard, address handlers and palette belong to the whole process: teardown
 * undoes the handlers and the palette, while the clipboard keeps its content, so a test has to
 * fill it before reading it. A QApplication must exist before these tests run.
 */
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/SystemAPI.h"
#include "Scripting/SystemInformation.h"
#include "Support/Views/AlertSound.h"
#include "Support/BrevastolError.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

using namespace brevastol;

namespace {

// Stands in for the user's chosen applications: the desktop hands it the addresses
// it would otherwise pass to a browser, a mail program or a telephone.
class AddressRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival. It grows until a test clears it, so a count is meaningful only after
    // clear() or at the start of a test.
    QList<QUrl> opened;
public slots:
    // Qt finds this method by the name "open" through the meta-object, so it must stay a slot with
    // a single QUrl parameter. Renaming it means changing the string in the setUrlHandler calls
    // too.
    void open(const QUrl &url) { opened.append(url); }
};

class SystemAPIDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The API is given the shared bridge and the function that makes the sound. The bridge has
        // to stay alive for addresses to be opened, which the test of refused addresses uses by
        // releasing it.
        SystemAPI::install(context, bridge, AlertSound::play);
        for (const char *scheme : {"http", "https", "mailto", "tel", "facetime", "sms"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        // The handlers are process-wide and point at this fixture's recorder, which ends with the
        // test. This list must name the same schemes as the one in SetUp.
        for (const char *scheme : {"http", "https", "mailto", "tel", "facetime", "sms"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The palette is application-wide as well, so colours set by one test would otherwise
        // still be there in the next.
        QApplication::setPalette(QPalette());
    }

    ScriptValue evaluate(const QString &script) { return context.evaluate(script, QStringLiteral("test.js")); }
    ScriptValue evaluate(const char *script) { return evaluate(QString::fromUtf8(script)); }

    ScriptContext context;
    // A mere token: the number in it plays no part, only whether the object still exists.
    std::shared_ptr<int> bridge = std::make_shared<int>(0);
    AddressRecorder recorder;
};

} // namespace

TEST_F(SystemAPIDesktopTest, CopiedTextIsPastedBack)
{
    const char *texts[] = {"plain", "Zoë · 東京 · 🙂", "two\nlines\tand a tab", ""};
    for (const char *text : texts) {
        // Handing the text over as a global instead of splicing it into the script spares any
        // escaping of line breaks and tabs. The last case is the empty text, which must come back
        // as empty too.
        context.setGlobal(QString::fromUtf8(text), QStringLiteral("text"));
        EXPECT_TRUE(evaluate("system.copy(text)").isUndefined());
        // Looking at the clipboard directly checks copy by itself. Without this line, a copy and a
        // paste that erred in the same way would cancel each other out.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text));
        EXPECT_EQ(evaluate("system.paste()").toText(), QString::fromUtf8(text)) << text;
    }
    // A value that is not a text is converted on the way: the number 42 is pasted back as "42".
    evaluate("system.copy(42)");
    EXPECT_EQ(evaluate("system.paste()").toText(), QStringLiteral("42"));
}

TEST_F(SystemAPIDesktopTest, CopyReplacesWhateverWasOnTheClipboard)
{
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>rich</b>"));
    data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    evaluate("system.copy('plain')");
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    // Rich text and image have to be gone, not just joined by a plain text; otherwise another
    // application could still paste the old content.
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasImage());
    EXPECT_EQ(now->text(), QStringLiteral("plain"));
}

TEST_F(SystemAPIDesktopTest, PastingAnImageWithoutTextGivesTheEmptyText)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_EQ(evaluate("system.paste()").toText(), QString());
    // Asking for the type inside the script tells an empty text from undefined or null, whose
    // typeof is 'undefined' and 'object'.
    EXPECT_TRUE(evaluate("typeof system.paste() === 'string'").toBool());
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(evaluate("system.paste()").toText(), QString());
}

TEST_F(SystemAPIDesktopTest, AcceptedAddressesAreHandedToTheDesktop)
{
    const struct {
        const char *address;
        const char *opened;
    } cases[] = {
        {"  mailto:someone@example.com \t", "mailto:someone@example.com"},
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"HTTPS://Example.com/Path", "https://example.com/Path"},
        {"Http://example.com", "http://example.com"},
        {"tel:+41441234567", "tel:+41441234567"},
        {"sms:+41441234567", "sms:+41441234567"},
        {"facetime:someone@example.com", "facetime:someone@example.com"},
    };
    for (const auto &testCase : cases) {
        recorder.opened.clear();
        context.setGlobal(QString::fromUtf8(testCase.address), QStringLiteral("address"));
        EXPECT_TRUE(evaluate("system.openURL(address)").toBool()) << testCase.address;
        // The address has to be there as soon as the script returns, as no events are processed in
        // between. The assertion also guards front(), which needs a non-empty list.
        ASSERT_EQ(recorder.opened.size(), 1) << testCase.address;
        EXPECT_EQ(recorder.opened.front().toString(), QString::fromUtf8(testCase.opened));
    }
}

TEST_F(SystemAPIDesktopTest, RefusedAddressesNeverReachTheDesktop)
{
    // The fixture does not cover this scheme. With the handler in place, a file address that
    // slipped through would show up in the recorder instead of being opened on the machine running
    // the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const char *refused[] = {"file:///etc/passwd", "example.com", "javascript:alert(1)"};
    for (const char *address : refused) {
        context.setGlobal(QString::fromUtf8(address), QStringLiteral("address"));
        EXPECT_THROW(evaluate("system.openURL(address)"), BrevastolError) << address;
    }
    // Undone here because TearDown does not know of this scheme. The expectations above do not end
    // the test early, so this line is reached even when one of them fails.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(recorder.opened.isEmpty());

    // With the bridge gone, even an acceptable address is not opened, and the script gets false
    // rather than an exception.
    bridge.reset();
    EXPECT_FALSE(evaluate("system.openURL('https://example.com')").toBool());
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(SystemAPIDesktopTest, AppearanceFollowsThePalette)
{
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    EXPECT_EQ(evaluate("system.appearance").toText(), QStringLiteral("light"));

    QPalette dark;
    // The reverse of the light palette: a window of 0x1E behind a text of 0xDD, where the light
    // one has 0xEC behind black.
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
    QApplication::setPalette(dark);
    EXPECT_EQ(evaluate("system.appearance").toText(), QStringLiteral("dark"));
    EXPECT_EQ(evaluate("system.information().appearance").toText(), QStringLiteral("dark"));
    // The palette belongs to the application's thread; asked from another one, the
    // answer is the plain default and nothing stops.
    QString elsewhere;
    // Asked while the dark palette is still set, so "light" cannot have come from the palette. The
    // join makes sure the text is written before it is read.
    std::thread other([&elsewhere] { elsewhere = SystemInformation::appearance(); });
    other.join();
    EXPECT_EQ(elsewhere, QStringLiteral("light"));

    // Going back to light shows that the answer follows the present palette and is not kept from
    // an earlier question.
    QApplication::setPalette(light);
    EXPECT_EQ(evaluate("system.appearance").toText(), QStringLiteral("light"));
}

TEST_F(SystemAPIDesktopTest, BeepSoundsTheDesktopAlert)
{
    EXPECT_TRUE(evaluate("system.beep()").isUndefined());
    // From another thread the sound is handed to the application's thread.
    std::thread other([] { AlertSound::play(); });
    other.join();
    // Runs what the other thread has queued for this one; without it the handed-over sound would
    // not be played within this test.
    QCoreApplication::processEvents();
}

#include "SystemAPIDesktopTests.moc"
