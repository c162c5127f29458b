#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace brevastol {

// What the runtime asks of the desktop it runs on: opening addresses and files with
// the user's chosen applications, showing a file in the file manager, the clipboard's
// plain text and the alert sound. The windowed programs install the widget
// implementation at start-up; until then, and in a server or any program without
// windows, the headless one answers: every action fails with a BrevastolError that
// says so (the alert sound is silent), so nothing ever pretends to have happened.
//
// An implementation decides for itself which threads it serves; the widget one serves
// its application's thread and refuses the others like the headless one.
class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    // Hands an address to the desktop's handler for its scheme; false when none took it.
    virtual bool openURL(const QUrl &url) = 0;
    // Opens a file on this computer with the application chosen for it; false when none took it.
    virtual bool openFile(const QString &path) = 0;
    // Shows the file in the File Manager. Where that cannot be done (no such file, no
    // file manager) it fails with a BrevastolError whose sentence the caller shows.
    virtual bool revealFile(const QString &path) = 0;
    // The clipboard's plain text, the empty text when it holds none.
    virtual QString clipboardText() = 0;
    // Replaces whatever the clipboard holds by plain text.
    virtual void setClipboardText(const QString &text) = 0;
    virtual void beep() = 0;

protected:
    DesktopHost() = default;
};

// The host of a process without a desktop.
class HeadlessDesktopHost final : public DesktopHost {
public:
    bool openURL(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool revealFile(const QString &path) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    void beep() override {}
};

// The installed host, else the headless one. Safe from any thread; the host stays
// alive while a caller holds it, also when another is installed meanwhile.
std::shared_ptr<DesktopHost> desktopHost();
// Installs the process's host; none puts the headless one back.
void installDesktopHost(std::shared_ptr<DesktopHost> host);

} // namespace brevastol
