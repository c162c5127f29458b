#include "Server/Views/ServerWindow.h"

#include "Menus/MenuBar.h"
#include "Menus/Views/MenuBuilder.h"
#include "Player/Views/AboutWindowController.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/ServerStatusView.h"
#include "Support/RuntimeText.h"

#include <QLabel>
#include <QMenuBar>

namespace brevastol {

namespace {

// The server's own few menus. The layout of this desktop then moves Quit to the end of
// File and About into Help, and leaves Hide out.
MenuBar standardMenu(const QString &applicationName)
{
    using A = SystemMenuAction;
    MenuItem about = MenuItem::system(A::about);
    MenuItem hide = MenuItem::system(A::hide);
    hide.title = QStringLiteral("Hide ") + applicationName;
    MenuItem quit = MenuItem::system(A::quit);
    quit.title = QStringLiteral("Quit ") + applicationName;
    MenuBar menus;
    menus.menus = {
        {MenuBar::WellKnown::application(), applicationName, {about, MenuItem::separator(), hide, MenuItem::separator(), quit}},
        {MenuBar::WellKnown::edit(), QStringLiteral("Edit"),
         {MenuItem::system(A::cut), MenuItem::system(A::copy), MenuItem::system(A::paste), MenuItem::system(A::selectAll)}},
        {MenuBar::WellKnown::window(), QStringLiteral("Window"), {MenuItem::system(A::minimise)}},
    };
    return menus;
}

} // namespace

ServerWindow::ServerWindow(const QString &applicationName, std::function<void()> quit,
                           std::shared_ptr<ApplicationDialogs> dialogs, std::shared_ptr<SoundOutput> sounds,
                           About about, QWidget *parent)
    : QMainWindow(parent), m_about(std::move(about)), m_aboutWindow(std::make_unique<AboutWindowController>()),
      m_dialogs(std::move(dialogs)), m_sounds(std::move(sounds))
{
    // About is the only item that goes to the server rather than to the window.
    m_menus = std::make_unique<MenuBuilder>([this](const MenuItem &) { showAbout(); },
                                            [quit = std::move(quit)] {
                                                if (quit)
                                                    quit();
                                            });
    setMenuBar(m_menus->build(standardMenu(applicationName), applicationName, this));
    // Until the server is up, a word instead of an empty window.
    auto *starting = new QLabel(T(QStringLiteral("The server is starting…")), this);
    starting->setAlignment(Qt::AlignCenter);
    setCentralWidget(starting);
    resize(760, 520);
}

void ServerWindow::bind(ServerStatusSource &source)
{
    setWindowTitle(source.displayName());
    // The old view goes with its central place; the new one starts on the overview.
    m_view = new ServerStatusView(source, m_dialogs, m_sounds, this);
    setCentralWidget(m_view);
    setMinimumSize(m_view->minimumSize());
    // While the server is rebuilt, the old view must not reach for the old one.
    connect(&source, &QObject::destroyed, this, [this, view = m_view] {
        if (view && view == m_view)
            view->setEnabled(false);
    });
}

ServerWindow::~ServerWindow() = default;

ServerStatusView *ServerWindow::statusView() const
{
    return m_view.data();
}

QWidget *ServerWindow::aboutWindow() const
{
    return m_aboutWindow->window();
}

void ServerWindow::showAbout()
{
    if (!m_about)
        return;
    if (const std::optional<AboutDetails> details = m_about())
        m_aboutWindow->show(*details);
}

} // namespace brevastol

#include "moc_ServerWindow.cpp"
