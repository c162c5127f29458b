/*
 * Builds the fixed-size window around the connect view, gives it a menu bar, and leads both ways
 * out, the Quit command and closing the window, to the one callback given to the constructor. The
 * editing commands find their target when they are triggered, through the application's keyboard
 * focus, so the menus need no knowledge of the view's fields. The window does not look at the
 * controller itself; it hands it on to the view.
 */
#include "Client/Views/ClientConnectWindow.h"

#include "Client/Views/ClientConnectView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>

#include <functional>

namespace brevastol {

namespace {

// The editing commands go to the text field that has the keyboard.
void addEditing(QMenu *menu, const QString &title, const QKeySequence &keys,
                std::function<void(QLineEdit &)> command)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(keys);
    // The menu is the context of the connection, so the stored command goes when the menu does.
    // With the focus on anything but a line edit the cast gives null and the command does nothing.
    QObject::connect(action, &QAction::triggered, menu, [command] {
        if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            command(*field);
    });
}

} // namespace

ClientConnectWindow::ClientConnectWindow(ClientBootController &controller, const QString &applicationName,
                                         std::function<void()> quit, QWidget *parent)
    : QMainWindow(parent), m_quit(std::move(quit))
{
    setWindowTitle(applicationName);
    // Set before the window is first shown: changing a window flag on a visible widget hides it.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    installMenus(applicationName);
    m_view = new ClientConnectView(controller, applicationName, this);
    setCentralWidget(m_view);
    // Not resizable: the content has one size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ClientConnectWindow::installMenus(const QString &applicationName)
{
    // Laid out as this desktop's programs are: Quit ends File, About stands in Help. The
    // titles are the application's own and are not translated.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *quitAction = file->addAction(QStringLiteral("&Quit"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, [this] {
        // Calling an empty std::function throws, so a window built without a callback ignores
        // Quit.
        if (m_quit)
            m_quit();
    });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addEditing(edit, QStringLiteral("Cu&t"), QKeySequence::Cut, [](QLineEdit &field) { field.cut(); });
    addEditing(edit, QStringLiteral("&Copy"), QKeySequence::Copy, [](QLineEdit &field) { field.copy(); });
    addEditing(edit, QStringLiteral("&Paste"), QKeySequence::Paste, [](QLineEdit &field) { field.paste(); });
    addEditing(edit, QStringLiteral("Select &All"), QKeySequence::SelectAll, [](QLineEdit &field) { field.selectAll(); });

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    QAction *minimise = window->addAction(QStringLiteral("&Minimise"));
    minimise->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimise, &QAction::triggered, this, &QWidget::showMinimized);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    // A single ampersand in a menu title marks the access key, so one in the name is doubled:
    // "Fish & Chips" is passed as "Fish && Chips". The replacement works on a copy because it
    // changes the string in place.
    QAction *about = help->addAction(QStringLiteral("&About ") + QString(applicationName).replace(QLatin1Char('&'), QStringLiteral("&&")));
    connect(about, &QAction::triggered, this, [this, applicationName] {
        QMessageBox::about(this, QStringLiteral("About ") + applicationName, applicationName);
    });
}

void ClientConnectWindow::closeEvent(QCloseEvent *event)
{
    // Without a connection the application has nothing else to show.
    event->accept();
    // Hiding the window sends no close event, so a caller can take it off the screen without
    // ending the application.
    if (m_quit)
        m_quit();
}

} // namespace brevastol

#include "moc_ClientConnectWindow.cpp"
