/*
 * Keeps one host for the whole process behind an atomic shared pointer and supplies the headless
 * methods that throw. A caller of desktopHost() gets its own reference, so a later install swaps
 * the pointer without destroying a host still in use.
 */
#include "Support/DesktopHost.h"

#include "Support/BrevastolError.h"

#include <atomic>

namespace brevastol {

namespace {

std::atomic<std::shared_ptr<DesktopHost>> &installed()
{
    // Starting with a headless host means load() yields a usable object even before the first
    // install.
    static std::atomic<std::shared_ptr<DesktopHost>> host(std::make_shared<HeadlessDesktopHost>());
    return host;
}

[[noreturn]] void cannotOpen()
{
    throw BrevastolError(QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop."));
}

[[noreturn]] void noClipboard()
{
    throw BrevastolError(QStringLiteral("The clipboard is not available here: scripts on a server or in a program without windows cannot use it."));
}

} // namespace

bool HeadlessDesktopHost::openURL(const QUrl &) { cannotOpen(); }
bool HeadlessDesktopHost::openFile(const QString &) { cannotOpen(); }
bool HeadlessDesktopHost::revealFile(const QString &) { cannotOpen(); }
QString HeadlessDesktopHost::clipboardText() { noClipboard(); }
void HeadlessDesktopHost::setClipboardText(const QString &) { noClipboard(); }

std::shared_ptr<DesktopHost> desktopHost()
{
    return installed().load();
}

void installDesktopHost(std::shared_ptr<DesktopHost> host)
{
    // Null is turned into a headless host here, so callers need no null check.
    installed().store(host ? std::move(host) : std::make_shared<HeadlessDesktopHost>());
}

} // namespace brevastol
