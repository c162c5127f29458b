#include "Support/Views/WidgetDesktopHost.h"

#include "Support/Views/AlertSound.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeData>
#include <QThread>

namespace brevastol {

namespace {

// Off the application's thread the headless host's refusal is the right answer.
bool onTheApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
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
    if (!file.exists())
        return false;
    // File managers differ in how a file is selected from outside; its folder opens everywhere.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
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
