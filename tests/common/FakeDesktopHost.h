#pragma once

#include "Support/DesktopHost.h"

#include <QStringList>

namespace brevastol::test {

// A desktop that keeps the files it was asked to open and opens nothing, and counts
// its beeps.
class FakeDesktopHost final : public DesktopHost {
public:
    QStringList openedFiles;
    int beeps = 0;

    bool openURL(const QUrl &) override { return false; }
    bool openFile(const QString &path) override
    {
        openedFiles.append(path);
        return true;
    }
    bool revealFile(const QString &) override { return false; }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString &) override {}
    void beep() override { ++beeps; }
};

} // namespace brevastol::test
