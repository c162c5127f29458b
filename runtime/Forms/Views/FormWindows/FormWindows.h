#pragma once

#include "Forms/FormWindows/FormWindowHost.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>

class QEventLoop;
class QMenuBar;
class QObject;
class QWidget;
class QWindow;

namespace brevastol {

class ApplicationRuntime;
class FormWindow;

// The window host of a running application with widgets: one FormWindow per open form.
// Document windows and palettes come to the front when shown; a modal window, and a
// sheet that finds no window to attach to, shows when its modal run starts. A sheet is
// a dialog that blocks only the window it belongs to: the active window, else the oldest
// shown window that has no sheet yet.
//
// A change of the active window is told to the window that lost it first, then to the
// one that gained it. Menus and popups of a window's own leave it active.
//
// Each modal run has an event loop of its own, and stopping it ends that loop alone:
// when an outer modal window is closed while an inner one runs, the outer run ends as
// soon as the inner one has. Must not outlive the running application it serves.
class FormWindows final : public FormWindowHost {
public:
    explicit FormWindows(ApplicationRuntime &runtime);
    ~FormWindows() override;
    FormWindows(const FormWindows &) = delete;
    FormWindows &operator=(const FormWindows &) = delete;

    bool createWindow(const std::shared_ptr<FormInstance> &form, const FormWindowStyle &style,
                      FormWindowEvents events) override;
    void present(const QUuid &windowId) override;
    void runModal(const QUuid &windowId) override;
    void stopModal(const QUuid &windowId) override;
    void closeWindow(const QUuid &windowId) override;
    void bringToFront(const QUuid &windowId) override;
    std::optional<QUuid> activeFormWindow() const override;
    void redrawWithoutRunningAnything() override;

    // Gives every document window the menu bar `make` builds for it: the open ones now,
    // later ones as they are made. None takes the menu bars away.
    using MenuBarMaker = std::function<QMenuBar *(QWidget *window)>;
    void setMenuBars(MenuBarMaker make);

    // The window of an open form; none once it has closed.
    FormWindow *window(const QUuid &windowId) const;
    // Whether a modal run of that window is going on.
    bool isRunningModal(const QUuid &windowId) const;

private:
    struct ModalRun {
        QUuid windowId;
        QEventLoop *loop = nullptr;
        bool isStopped = false;
    };

    // The window a new sheet belongs to, or none.
    QWidget *sheetParent(const QWidget *sheet) const;
    void focusWindowChanged(QWindow *focused);
    bool hasSheet(const QWidget *window) const;
    void giveMenuBar(FormWindow *window) const;

    ApplicationRuntime &m_runtime;
    QHash<QUuid, QPointer<FormWindow>> m_windows;
    // Oldest first.
    QList<QUuid> m_order;
    QList<ModalRun *> m_runs;
    QPointer<FormWindow> m_active;
    MenuBarMaker m_makeMenuBar;
    // Holds the connection to the application's focus changes.
    std::unique_ptr<QObject> m_watcher;
};

} // namespace brevastol
