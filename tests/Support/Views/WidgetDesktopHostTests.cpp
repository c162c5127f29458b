#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

using namespace brevastol;

namespace {

// Stands in for the File Manager and the user's chosen applications.
class FileRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class WidgetDesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open"); }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    FileRecorder recorder;
    QTemporaryDir folder;
};

} // namespace

TEST_F(WidgetDesktopHostTest, TheWidgetProgramsInstallIt)
{
    EXPECT_NE(dynamic_cast<WidgetDesktopHost *>(desktopHost().get()), nullptr);
}

TEST_F(WidgetDesktopHostTest, FilesOpenAndAreShownInTheirFolder)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("report 1.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(desktopHost()->openFile(path));
    EXPECT_TRUE(desktopHost()->revealFile(path));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(recorder.opened[1], QUrl::fromLocalFile(folder.path()));

    recorder.opened.clear();
    EXPECT_FALSE(desktopHost()->revealFile(QDir(folder.path()).filePath(QStringLiteral("missing.pdf"))));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

// The clipboard and the openers belong to the application's thread; another thread is
// refused as a program without windows is, and nothing reaches the desktop.
TEST_F(WidgetDesktopHostTest, OtherThreadsAreRefused)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QStringList messages;
    std::thread other([&messages, this] {
        const std::shared_ptr<DesktopHost> host = desktopHost();
        for (const auto &action : std::initializer_list<std::function<void()>>{
                 [&] { host->openFile(folder.path()); },
                 [&] { host->setClipboardText(QStringLiteral("lost")); },
             }) {
            try {
                action();
                messages.append(QStringLiteral("(no failure)"));
            } catch (const BrevastolError &error) {
                messages.append(error.englishMessage());
            }
        }
        host->beep();
    });
    other.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (QStringList{
        QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop."),
        QStringLiteral("The clipboard is not available here: scripts on a server or in a program without windows cannot use it."),
    }));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

#include "WidgetDesktopHostTests.moc"
