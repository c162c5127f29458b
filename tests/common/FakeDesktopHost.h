#pragma once

#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"

#include <QStringList>

namespace brevastol::test {

// A desktop that keeps the files it was asked to open and to show and does neither; or
// refuses to show them, as a desktop without a file manager would. It counts its beeps.
class FakeDesktopHost final : public DesktopHost {
public:
    QStringList openedFiles;
    QStringList revealed;
    bool refuses = false;
    int beeps = 0;

    bool openURL(const QUrl &) override { return false; }
    bool openFile(const QString &path) override
    {
        openedFiles.append(path);
        return true;
    }
    bool revealFile(const QString &path) override
    {
        if (refuses)
            throw BrevastolError(QStringLiteral("No file manager can show “%1”.").arg(path));
        revealed.append(path);
        return true;
    }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString &) override {}
    void beep() override { ++beeps; }
};

} // namespace brevastol::test
