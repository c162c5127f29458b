#pragma once

#include "Data/Backups/BackupWindowContent.h"

#include <QPointer>
#include <memory>

class QWidget;

namespace brevastol {

// Owns the one backup window of a running application. The window is made at the
// first show and kept when the user closes it, so the next show brings back the same
// list, selection and status; it is forgotten just before a restore is handed on and
// when the application stops.
class BackupWindowController {
public:
    BackupWindowController();
    ~BackupWindowController();
    BackupWindowController(const BackupWindowController &) = delete;
    BackupWindowController &operator=(const BackupWindowController &) = delete;

    // Brings the existing window to the front, or makes one titled "Backups" (660 × 540,
    // closable, not resizable, centred) over the service. Choosing a backup to restore
    // closes and forgets the window first, then calls `restore`.
    void show(std::shared_ptr<BackupService> service, BackupWindowContent::RestoreAction restore);
    // The window while one exists, shown or hidden.
    QWidget *window() const { return m_window; }
    bool isOpen() const;
    // Closes the window and forgets it.
    void close();

private:
    QPointer<QWidget> m_window;
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace brevastol
