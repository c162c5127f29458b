#pragma once

#include <QMainWindow>
#include <functional>

namespace brevastol {

class ClientBootController;
class ClientConnectView;

// The only window of a client application while it has no connection to its server:
// titled with the application's name, of a fixed size, over the connect view, with the
// small menu bar of the connect phase (about, quit, the editing commands, minimise).
// Closing it ends the application, which has nothing else to show yet.
class ClientConnectWindow : public QMainWindow {
    Q_OBJECT

public:
    ClientConnectWindow(ClientBootController &controller, const QString &applicationName, std::function<void()> quit,
                        QWidget *parent = nullptr);

    ClientConnectView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void installMenus(const QString &applicationName);

    ClientConnectView *m_view = nullptr;
    std::function<void()> m_quit;
};

} // namespace brevastol
