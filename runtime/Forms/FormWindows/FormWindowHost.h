#pragma once

#include "Forms/FormWindows/FormWindowStyle.h"

#include <QSizeF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class FormInstance;

// What a form's window tells the running application. Every callback may be empty, and
// each does nothing once the application is gone.
struct FormWindowEvents {
    // The user asks to close the window (its close button or the Close command). The
    // window stays until the application closes it with FormWindowHost::closeWindow.
    std::function<void()> closeRequested;
    // The window became (true) or stopped being (false) the active window.
    std::function<void(bool isActive)> activationChanged;
    // The window's content now has this size, in points.
    std::function<void(const QSizeF &contentSize)> resized;
};

// The windows of open forms, as the window system shows them. The running application
// decides when a window is made, shown, run modally and closed, and with which style;
// the host decides how: a sheet's parent window, centring, the platform's own flags.
// Every call comes on the main thread. A window is known by the id of its open form.
class FormWindowHost {
public:
    virtual ~FormWindowHost() = default;

    // Makes the window of an open form in the given style, hosting the form's content,
    // without showing it. False when no window can be made here; the form then stays
    // open without one.
    virtual bool createWindow(const std::shared_ptr<FormInstance> &form, const FormWindowStyle &style,
                              FormWindowEvents events) = 0;
    // Shows a made window as its form's window type says: a document window (and a
    // palette, which also floats above the others) becomes the active window in front;
    // a sheet is attached to its parent window when there is one; a modal window, and a
    // sheet without a parent, is left for runModal.
    virtual void present(const QUuid &windowId) = 0;
    // Runs the window modally in an event loop of its own and returns once stopModal has
    // been called for this same window. Scripts and timers go on running meanwhile.
    virtual void runModal(const QUuid &windowId) = 0;
    // Ends the modal run of this window only; an outer modal run goes on.
    virtual void stopModal(const QUuid &windowId) = 0;
    // Takes the window off the screen (ending a sheet first) and forgets it.
    virtual void closeWindow(const QUuid &windowId) = 0;
    // Makes the window the active window, in front of the others.
    virtual void bringToFront(const QUuid &windowId) = 0;
    // The form window the user is working in: the active window when it shows a form;
    // none when there is no active window or it shows no form (the about window).
    virtual std::optional<QUuid> activeFormWindow() const = 0;
    // Draws what scripts changed in every visible window at once, without running the
    // event loop, so that a long script can show its progress.
    virtual void redrawWithoutRunningAnything() = 0;
};

} // namespace brevastol
