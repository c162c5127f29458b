#pragma once

#include "Support/DesktopHost.h"

namespace brevastol {

// The desktop of a widget application: Qt's desktop services, its clipboard and the
// alert sound. The clipboard and the openers belong to the application's thread; asked
// from another thread (a server lane, a worker) it fails as the headless host does.
// The alert sound may be asked for from any thread.
class WidgetDesktopHost final : public DesktopHost {
public:
    bool openURL(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool revealFile(const QString &path) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    void beep() override;

    // Makes a new one the process's host.
    static void install();
};

} // namespace brevastol
