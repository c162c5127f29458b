#pragma once

#include "Server/Views/ServerStatusPane.h"

#include <QStringList>

class QLabel;

namespace brevastol {

class InsetGroup;

// Who is connected right now and which devices are paired, each paired device with a
// button that removes it (ending its connection at once).
class DevicesPane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit DevicesPane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    bool showsConnectedSection() const;
    InsetGroup *connectedRows() const { return m_connected; }
    InsetGroup *deviceRows() const { return m_devices; }

private:
    QLabel *m_connectedHeading = nullptr;
    InsetGroup *m_connected = nullptr;
    InsetGroup *m_devices = nullptr;
    QStringList m_shownConnected;
    QStringList m_shownDevices;
};

} // namespace brevastol
