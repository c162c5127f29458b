#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

namespace brevastol {

class ApplicationDialogs;
class ServerStatusSource;
class ServerStatusView;
class SoundOutput;

// The server's one window: the status view over the running server, titled with the
// server's name. After a restore the server is rebuilt and the window shows a new view
// over the new one, keeping its place on the screen. Closing it leaves the server
// running; its menu quits.
class ServerWindow : public QMainWindow {
    Q_OBJECT

public:
    // `quit` ends the server the way its operator ends it.
    ServerWindow(const QString &applicationName, std::function<void()> quit, std::shared_ptr<ApplicationDialogs> dialogs,
                 std::shared_ptr<SoundOutput> sounds, QWidget *parent = nullptr);

    // Shows a new status view over the source from now on.
    void bind(ServerStatusSource &source);
    ServerStatusView *statusView() const;

private:
    std::shared_ptr<ApplicationDialogs> m_dialogs;
    std::shared_ptr<SoundOutput> m_sounds;
    QPointer<ServerStatusView> m_view;
};

} // namespace brevastol
