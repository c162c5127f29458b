/*
 * Keeps the open form windows in a hash by form id, with a list of the same ids in creation order
 * for walks where age matters. createWindow only registers a hidden window; present or runModal
 * shows it. runModal then blocks its caller in a nested event loop until stopModal is called for
 * that id, as closeWindow hides and unregisters a window without ending its loop. Focus changes of
 * the application become activation calls on the windows.
 */
#include "Forms/Views/FormWindows/FormWindows.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/FormWindows/FormWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QWindow>

namespace brevastol {

namespace {

// Windows that can take a sheet: shown, ordinary windows, not a sheet's own tool tips.
bool canCarrySheet(const QWidget *window)
{
    // Null gives false, so callers can pass an active window or a lookup result unchecked.
    if (!window || !window->isWindow() || !window->isVisible())
        return false;
    switch (window->windowType()) {
    case Qt::ToolTip:
    case Qt::Popup:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

} // namespace

FormWindows::FormWindows(ApplicationRuntime &runtime) : m_runtime(runtime), m_watcher(std::make_unique<QObject>())
{
    // With a plain QCoreApplication the cast gives null and no focus changes are followed. The
    // watcher is the connection's context: destroying it cuts off the lambda that captures this
    // object.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::focusWindowChanged, m_watcher.get(),
                         [this](QWindow *focused) { focusWindowChanged(focused); });
}

FormWindows::~FormWindows()
{
    // A sheet is a Qt child of the window it is attached to and may already have gone with it; its
    // QPointer is then null and the delete does nothing.
    for (const QPointer<FormWindow> &window : std::as_const(m_windows))
        delete window.data();
}

bool FormWindows::createWindow(const std::shared_ptr<FormInstance> &form, const FormWindowStyle &style,
                               FormWindowEvents events)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    auto *window = new FormWindow(form, m_runtime, style, std::move(events));
    m_windows.insert(form->id(), window);
    m_order.append(form->id());
    giveMenuBar(window);
    return true;
}

void FormWindows::setMenuBars(MenuBarMaker make)
{
    // Stored before the loop because giveMenuBar reads it. An empty maker makes each document
    // window delete its bar.
    m_makeMenuBar = std::move(make);
    for (const QUuid &id : std::as_const(m_order))
        giveMenuBar(window(id));
}

void FormWindows::giveMenuBar(FormWindow *window) const
{
    // Palettes, modal windows and sheets work for a document window and have none.
    if (!window || window->windowStyle().windowType != WindowType::document)
        return;
    window->setMenuBar(m_makeMenuBar ? m_makeMenuBar(window) : nullptr);
}

FormWindow *FormWindows::window(const QUuid &windowId) const
{
    // An unknown id yields a null QPointer, the same answer as for a window that has been
    // destroyed.
    return m_windows.value(windowId);
}

void FormWindows::present(const QUuid &windowId)
{
    FormWindow *window = this->window(windowId);
    if (!window)
        return;
    switch (window->windowStyle().windowType) {
    case WindowType::document:
    case WindowType::palette:
        window->centreOnScreen();
        window->show();
        window->raise();
        window->activateWindow();
        break;
    case WindowType::modal:
        break;
    case WindowType::sheet:
        if (QWidget *parent = sheetParent(window)) {
            window->attachAsSheet(parent);
            window->show();
            window->activateWindow();
        }
        break;
    }
}

QWidget *FormWindows::sheetParent(const QWidget *sheet) const
{
    // Three tries: the active window, the form windows oldest first, then other top-level widgets.
    // If A is active but already has a visible sheet, and B was opened after A, then A fails twice
    // and B is chosen.
    const auto usable = [&](const QWidget *candidate) {
        return candidate != sheet && canCarrySheet(candidate) && !hasSheet(candidate);
    };
    if (QWidget *active = QApplication::activeWindow(); usable(active))
        return active;
    for (const QUuid &id : m_order) {
        if (FormWindow *candidate = window(id); usable(candidate))
            return candidate;
    }
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (usable(candidate))
            return candidate;
    }
    return nullptr;
}

bool FormWindows::hasSheet(const QWidget *window) const
{
    for (const QPointer<FormWindow> &each : m_windows) {
        if (each && each->sheetParent() == window && each->isVisible())
            return true;
    }
    return false;
}

void FormWindows::runModal(const QUuid &windowId)
{
    FormWindow *window = this->window(windowId);
    if (!window)
        return;
    // An attached sheet is already visible here and keeps the window modality that attachAsSheet
    // gave it.
    if (!window->isVisible()) {
        // A modal window, or a sheet that found no window: in front of the whole application.
        window->setWindowModality(Qt::ApplicationModal);
        window->centreOnScreen();
        window->show();
        window->raise();
        window->activateWindow();
    }
    // The run lives in this stack frame and m_runs holds only its address, so it must leave the
    // list before returning. Nothing after exec touches the window, which may have been closed
    // meanwhile.
    ModalRun run{windowId};
    QEventLoop loop;
    run.loop = &loop;
    m_runs.append(&run);
    loop.exec(QEventLoop::DialogExec);
    m_runs.removeOne(&run);
}

void FormWindows::stopModal(const QUuid &windowId)
{
    // Only this window's own loop: an inner loop running above it goes on, and the
    // outer run returns once that one has ended.
    for (ModalRun *run : std::as_const(m_runs)) {
        // The flag makes isRunningModal answer false at once, although the entry stays listed
        // until its exec returns.
        if (run->windowId == windowId && !run->isStopped) {
            run->isStopped = true;
            run->loop->quit();
        }
    }
}

bool FormWindows::isRunningModal(const QUuid &windowId) const
{
    for (const ModalRun *run : m_runs) {
        if (run->windowId == windowId && !run->isStopped)
            return true;
    }
    return false;
}

void FormWindows::closeWindow(const QUuid &windowId)
{
    // Unregistered before it is hidden: hiding can move the focus, and focusWindowChanged then no
    // longer finds this window.
    const QPointer<FormWindow> window = m_windows.take(windowId);
    m_order.removeAll(windowId);
    if (!window)
        return;
    window->closeForGood();
    // The close may come from inside the window's own event handling.
    window->deleteLater();
}

void FormWindows::bringToFront(const QUuid &windowId)
{
    if (FormWindow *window = this->window(windowId)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void FormWindows::focusWindowChanged(QWindow *focused)
{
    if (focused && (focused->type() == Qt::Popup || focused->type() == Qt::ToolTip))
        return;
    // Stays null when the focus leaves the application or goes to a window that is no form window;
    // the previous one is then told it lost activation.
    FormWindow *now = nullptr;
    for (const QPointer<FormWindow> &each : std::as_const(m_windows)) {
        if (focused && each && each->windowHandle() == focused)
            now = each;
    }
    if (now == m_active)
        return;
    const QPointer<FormWindow> before = m_active;
    // Updated before anyone is told, so a focus change nested in the first call compares against
    // the new state.
    m_active = now;
    // A script run by the first may close either window.
    if (before)
        before->tellActivation(false);
    // If that call closed the new window, m_active is null or names another one, so the comparison
    // fails and the stale pointer is not used.
    if (now && m_active == now)
        now->tellActivation(true);
}

std::optional<QUuid> FormWindows::activeFormWindow() const
{
    const QWidget *active = QApplication::activeWindow();
    if (!active)
        return std::nullopt;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.value() == active)
            return it.key();
    }
    return std::nullopt;
}

void FormWindows::redrawWithoutRunningAnything()
{
    for (const QUuid &id : std::as_const(m_order)) {
        // repaint() paints within this call, while update() would wait for an event loop to run.
        if (FormWindow *window = this->window(id); window && window->isVisible())
            window->repaint();
    }
}

} // namespace brevastol
