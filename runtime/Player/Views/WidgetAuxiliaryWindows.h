#pragma once

#include "Forms/Application/AuxiliaryWindows.h"
#include "Data/Views/BackupWindowController.h"
#include "Player/Views/AboutWindowController.h"

namespace brevastol {

// The about and backup windows of a built application, as widgets. Main thread only.
class WidgetAuxiliaryWindows final : public AuxiliaryWindows {
public:
    bool isOpen(AuxiliaryWindow window) const override;
    void bringToFront(AuxiliaryWindow window) override;
    void close(AuxiliaryWindow window) override;
    // A hidden about window comes back as it was; only a first one shows these details.
    void openAbout(const AboutDetails &details) override;
    void openBackups(std::shared_ptr<BackupService> service, RestoreRequest restore) override;

    const AboutWindowController &about() const { return m_about; }
    const BackupWindowController &backups() const { return m_backups; }

private:
    AboutWindowController m_about;
    BackupWindowController m_backups;
};

} // namespace brevastol
