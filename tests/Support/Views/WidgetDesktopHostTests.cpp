#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <functional>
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
    // setUrlHandler finds this slot by name, so renaming it means changing the string in SetUp as
    // well.
    void open(const QUrl &url) { opened.append(url); }
};

class WidgetDesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        // The desktop's answer to "which application opens folders?", from a stand-in
        // xdg-mime ahead of the real one.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("bin")));
        tools = QDir(folder.path()).filePath(QStringLiteral("bin"));
        setFolderHandler(QStringLiteral("files.desktop"));
        // PATH is kept before it is changed, because TearDown writes this copy back.
        path = qgetenv("PATH");
        qputenv("PATH", tools.toLocal8Bit() + ':' + path);
    }
    void TearDown() override
    {
        qputenv("PATH", path);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    // Writes xdg-mime anew over any earlier one, so a test can change the answer after SetUp. The
    // script prints the given name whatever it is asked, and prints nothing when the name is
    // empty. tools must be set first.
    void setFolderHandler(const QString &desktopFile)
    {
        QFile script(QDir(tools).filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n");
        if (!desktopFile.isEmpty())
            script.write("echo " + desktopFile.toUtf8() + "\n");
        script.close();
        // Without the execute permission a search of PATH would pass over the script and reach the
        // real xdg-mime.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    FileRecorder recorder;
    QTemporaryDir folder;
    QString tools;
    QByteArray path;
};

QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST_F(WidgetDesktopHostTest, TheWidgetProgramsInstallIt)
{
    EXPECT_NE(dynamic_cast<WidgetDesktopHost *>(desktopHost().get()), nullptr);
}

TEST_F(WidgetDesktopHostTest, FilesOpenAndAreShownInTheirFolder)
{
    // Hides the fixture's member of the same name, which holds the saved PATH.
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
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("missing.pdf"));
    EXPECT_EQ(failureOf([&] { desktopHost()->revealFile(missing); }),
              QStringLiteral("“") + missing + QStringLiteral("” cannot be shown: it is no longer there."));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(WidgetDesktopHostTest, WithoutAFileManagerShowingSaysSo)
{
    setFolderHandler(QString());
    EXPECT_EQ(failureOf([&] { desktopHost()->revealFile(folder.path()); }),
              QStringLiteral("“") + folder.path()
                  + QStringLiteral("” cannot be shown: there is no file manager on this computer to show it in."));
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
            // Each action has its own try, so a refusal of the first does not skip the second. An
            // exception that left the thread's function would end the whole program, which is also
            // why beep below must not throw.
            try {
                action();
                messages.append(QStringLiteral("(no failure)"));
            } catch (const BrevastolError &error) {
                messages.append(error.englishMessage());
            }
        }
        host->beep();
    });
    // messages is shared without a lock, so it may be read only once the thread has ended.
    other.join();
    // Delivers calls the other thread may have queued for this one, so that a late opening or
    // clipboard change would show up below.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, (QStringList{
        QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop."),
        QStringLiteral("The clipboard is not available here: scripts on a server or in a program without windows cannot use it."),
    }));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

#include "WidgetDesktopHostTests.moc"
