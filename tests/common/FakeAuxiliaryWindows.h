#pragma once

#include "Forms/Application/AuxiliaryWindows.h"

#include <QSet>
#include <QStringList>

namespace brevastol::test {

// The about and backup windows as states, with every call logged ("openAbout",
// "openBackups", "front about", "close backups" …). A test closes a window as the user
// would with userCloses, and chooses a backup to restore with restore.
class FakeAuxiliaryWindows : public AuxiliaryWindows {
public:
    QStringList calls;
    std::optional<AboutDetails> about;
    // The service the backup window was opened over, held as weakly as a closed window holds it.
    std::weak_ptr<BackupService> backupService;

    bool isOpen(AuxiliaryWindow window) const override { return m_open.contains(int(window)); }
    void bringToFront(AuxiliaryWindow window) override { calls.append(QStringLiteral("front ") + name(window)); }
    void close(AuxiliaryWindow window) override
    {
        calls.append(QStringLiteral("close ") + name(window));
        m_open.remove(int(window));
    }
    void openAbout(const AboutDetails &details) override
    {
        calls.append(QStringLiteral("openAbout"));
        about = details;
        m_open.insert(int(AuxiliaryWindow::about));
    }
    void openBackups(std::shared_ptr<BackupService> service, RestoreRequest restore) override
    {
        calls.append(QStringLiteral("openBackups"));
        backupService = service;
        m_restore = std::move(restore);
        m_open.insert(int(AuxiliaryWindow::backups));
    }

    void userCloses(AuxiliaryWindow window) { m_open.remove(int(window)); }
    // Chooses a backup in the backup window.
    void restore(const QString &location, const std::optional<QString> &password = std::nullopt) const
    {
        if (m_restore)
            m_restore(location, password);
    }

    static QString name(AuxiliaryWindow window)
    {
        return window == AuxiliaryWindow::about ? QStringLiteral("about") : QStringLiteral("backups");
    }

private:
    QSet<int> m_open;
    RestoreRequest m_restore;
};

} // namespace brevastol::test
