#pragma once

#include "Server/Views/ServerStatusPane.h"

namespace brevastol {

class BackupWindowContentView;

// The backup window's content over the server's backup service; a restore goes through
// the server, which disconnects every client first.
class BackupsPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit BackupsPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override {}

    BackupWindowContentView *content() const { return m_content; }

private:
    BackupWindowContentView *m_content = nullptr;
};

} // namespace brevastol
