#pragma once

#include "Server/ServerTransport.h"
#include "Server/Views/ServerStatusPane.h"

#include <QList>
#include <memory>
#include <optional>

class QLabel;

namespace brevastol {

class ApplicationDialogs;
class InsetGroup;

// The record locks clients hold right now, oldest first, each with a button that
// releases it by force after the operator confirmed. A lock that changed hands while the
// question was open is not released; the pane says so.
class LocksPane : public ServerStatusPane {
    Q_OBJECT
public:
    LocksPane(ServerStatusSource &source, std::shared_ptr<ApplicationDialogs> dialogs, QWidget *parent = nullptr);
    void refresh() override;

    // Asks about the lock and, on "Release", releases it.
    void confirmRelease(const ServerTransport::HeldLock &lock);
    InsetGroup *rows() const { return m_rows; }
    // What the last confirmed release that did not happen said; none otherwise.
    std::optional<QString> notice() const;

private:
    std::shared_ptr<ApplicationDialogs> m_dialogs;
    QLabel *m_notice = nullptr;
    InsetGroup *m_rows = nullptr;
    QList<ServerTransport::HeldLock> m_shownLocks;
    bool m_confirming = false;
};

} // namespace brevastol
