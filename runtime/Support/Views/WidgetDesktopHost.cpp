#include "Support/Views/WidgetDesktopHost.h"

#include "Support/BrevastolError.h"
#include "Support/Views/AlertSound.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace brevastol {

namespace {

// Off the application's thread the headless host's refusal is the right answer.
bool onTheApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// The file manager's own interface selects the item in its folder; asked without waiting,
// since the session may first have to start the file manager.
bool showOverDBus(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const bool present = bus.interface()->isServiceRegistered(fileManagerService).value()
        || bus.interface()->activatableServiceNames().value().contains(fileManagerService);
    if (!present)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       fileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    return bus.send(call);
}

// Whether the desktop has an application for folders. Opening a folder hands it to
// xdg-open, which reports a missing handler only on its own error output, after the
// program has been told it worked; so ask the same tools first. Without xdg-mime there
// is no asking, and the opener's own answer stands.
bool desktopOpensFolders()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return true;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool WidgetDesktopHost::openURL(const QUrl &url)
{
    if (!onTheApplicationThread())
        return HeadlessDesktopHost().openURL(url);
    return QDesktopServices::openUrl(url);
}

bool WidgetDesktopHost::openFile(const QString &path)
{
    if (!onTheApplicationThread())
        return HeadlessDesktopHost().openFile(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool WidgetDesktopHost::revealFile(const QString &path)
{
    if (!onTheApplicationThread())
        return HeadlessDesktopHost().revealFile(path);
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    if (!file.exists())
        throw BrevastolError(QStringLiteral("“%@” cannot be shown: it is no longer there."), {shown});
    if (showOverDBus(file.absoluteFilePath()))
        return true;
    // Without the file manager's interface its folder is opened instead.
    if (!desktopOpensFolders() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
        throw BrevastolError(QStringLiteral("“%@” cannot be shown: there is no file manager on this computer to show it in."),
                             {shown});
    return true;
}

QString WidgetDesktopHost::clipboardText()
{
    if (!onTheApplicationThread())
        return HeadlessDesktopHost().clipboardText();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasText() ? data->text() : QString();
}

void WidgetDesktopHost::setClipboardText(const QString &text)
{
    if (!onTheApplicationThread())
        return HeadlessDesktopHost().setClipboardText(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void WidgetDesktopHost::beep()
{
    AlertSound::play();
}

void WidgetDesktopHost::install()
{
    installDesktopHost(std::make_shared<WidgetDesktopHost>());
}

} // namespace brevastol
