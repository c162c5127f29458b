#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace brevastol {

class ServerHost;

// The server's window while it has no status window of its own: who it is, where clients
// reach it, the host's message, and every device that asks to pair with its code and the
// operator's two answers. Closing it leaves the server running; its menu quits.
class ServerWindow : public QMainWindow {
    Q_OBJECT

public:
    // `quit` ends the server the way its operator ends it.
    ServerWindow(const QString &applicationName, std::function<void()> quit, QWidget *parent = nullptr);

    // Shows the host's state from now on; a host that goes away leaves the window empty.
    void bind(ServerHost &host);
    void refresh();

private:
    void clearRequests();

    QPointer<ServerHost> m_host;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_pairingHeading = nullptr;
    QWidget *m_requests = nullptr;
    QVBoxLayout *m_requestRows = nullptr;
    QMetaObject::Connection m_changed;
    QList<quint64> m_shownRequests;
};

} // namespace brevastol
