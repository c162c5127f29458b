#pragma once

#include "Forms/Application/AuxiliaryWindows.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class AboutWindowController;
class ApplicationDialogs;
class MenuBuilder;
class ServerStatusSource;
class ServerStatusView;
class SoundOutput;

// The server's one window: the status view over the running server, titled with the
// server's name. After a restore the server is rebuilt and the window shows a new view
// over the new one, keeping its place on the screen. Closing it leaves the server
// running; its menu quits.
//
// Its short standard menu, laid out as this desktop's programs lay theirs out: File with
// Quit, Edit with Cut, Copy, Paste and Select All for the focused field, Window with
// Minimise, and Help with About.
class ServerWindow : public QMainWindow {
    Q_OBJECT

public:
    // What the about window shows; none while the server has no application prepared yet.
    using About = std::function<std::optional<AboutDetails>()>;

    // `quit` ends the server the way its operator ends it.
    ServerWindow(const QString &applicationName, std::function<void()> quit, std::shared_ptr<ApplicationDialogs> dialogs,
                 std::shared_ptr<SoundOutput> sounds, About about = {}, QWidget *parent = nullptr);
    ~ServerWindow() override;

    // Shows a new status view over the source from now on.
    void bind(ServerStatusSource &source);
    ServerStatusView *statusView() const;

    // The about window, once About has been chosen with an application to show.
    QWidget *aboutWindow() const;

private:
    void showAbout();

    About m_about;
    std::unique_ptr<MenuBuilder> m_menus;
    std::unique_ptr<AboutWindowController> m_aboutWindow;
    std::shared_ptr<ApplicationDialogs> m_dialogs;
    std::shared_ptr<SoundOutput> m_sounds;
    QPointer<ServerStatusView> m_view;
};

} // namespace brevastol
