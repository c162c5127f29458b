/*
 * Keeps one dialog and puts a fresh UpdateAvailableView into it at each showing. show() wraps the
 * caller's actions so that each also hides the dialog, replaces the old view, and centres the
 * dialog only when it has just been made. Both widgets are held through QPointer, which turns null
 * if they are deleted elsewhere.
 */
#include "preferences/UpdateWindow.h"

#include "preferences/UpdateAvailableView.h"
#include "shell/ProgramMark.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace brevastol {

UpdateWindow::UpdateWindow(QObject *parent) : QObject(parent) {}

UpdateWindow::~UpdateWindow()
{
    // The dialog has no parent, so nothing else owns it. The view goes with it as its child.
    delete m_window.data();
}

void UpdateWindow::show(const UpdateRelease &release, std::function<void()> skip, std::function<void()> dismiss)
{
    const QPointer<UpdateWindow> self(this);
    UpdateAvailableView::Actions actions;
    actions.later = [self] {
        if (self)
            self->hide();
    };
    actions.skip = [self, skip] {
        // The caller's action runs before the window hides, and may be empty; the window hides
        // either way.
        if (skip)
            skip();
        if (self)
            self->hide();
    };
    actions.dismiss = [self, dismiss] {
        if (dismiss)
            dismiss();
        if (self)
            self->hide();
    };

    const bool isNew = !m_window;
    if (isNew) {
        // Titled and closable only: it neither resizes nor minimizes. Escape and the
        // close box hide it, as "Later" does.
        m_window = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                            | Qt::CustomizeWindowHint);
        m_window->setWindowTitle(QStringLiteral("Software Update"));
        m_window->setWindowIcon(ProgramMark::icon());
        m_window->setModal(false);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    // A view is built for one release, so it is replaced, not refilled. Deleting it also takes it
    // out of the layout.
    delete m_view.data();
    m_view = new UpdateAvailableView(release, std::move(actions), m_window);
    m_window->layout()->addWidget(m_view);
    // A window still on screen does not show a child added later by itself.
    m_view->show();
    m_window->setFixedSize(UpdateAvailableView::contentSize);
    if (isNew) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // On an available area of 1920 × 1040 at the origin, the dialog lands at x 700, y 310.
            QRect frame(QPoint(), UpdateAvailableView::contentSize);
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    // A dialog already on screen is not brought forward by show(), hence the raise and the
    // activation.
    m_window->raise();
    m_window->activateWindow();
}

void UpdateWindow::hide()
{
    if (m_window)
        m_window->hide();
}

} // namespace brevastol

#include "moc_UpdateWindow.cpp"
