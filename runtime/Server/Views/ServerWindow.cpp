#include "Server/Views/ServerWindow.h"

#include "Server/ServerStatusSource.h"
#include "Server/Views/ServerStatusView.h"
#include "Support/RuntimeText.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

namespace brevastol {

ServerWindow::ServerWindow(const QString &applicationName, std::function<void()> quit,
                           std::shared_ptr<ApplicationDialogs> dialogs, std::shared_ptr<SoundOutput> sounds,
                           QWidget *parent)
    : QMainWindow(parent), m_dialogs(std::move(dialogs)), m_sounds(std::move(sounds))
{
    QMenu *menu = menuBar()->addMenu(applicationName);
    QAction *quitAction = menu->addAction(QStringLiteral("Quit ") + applicationName);
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });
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

ServerStatusView *ServerWindow::statusView() const
{
    return m_view.data();
}

} // namespace brevastol

#include "moc_ServerWindow.cpp"
