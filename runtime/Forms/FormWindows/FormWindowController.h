#pragma once

#include "Forms/FormWindows/FormWindowStyle.h"

#include <QSizeF>
#include <QUuid>
#include <memory>

class QTimer;

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
struct FormDefinition;

// The running application's side of one open form window: it asks the window system to
// make, show and run the window, relays the user's close request to the application's
// close checks, and takes the window down on every way out. It belongs to the runtime,
// filed under the window's id, and holds the runtime without owning it.
class FormWindowController : public std::enable_shared_from_this<FormWindowController> {
public:
    // "form.onResized.js" runs once the window's size has stayed put this long.
    static constexpr int resizeSettleMilliseconds = 150;

    FormWindowController(std::shared_ptr<FormInstance> instance, ApplicationRuntime &runtime);
    ~FormWindowController();
    FormWindowController(const FormWindowController &) = delete;
    FormWindowController &operator=(const FormWindowController &) = delete;

    const std::shared_ptr<FormInstance> &instance() const { return m_instance; }
    static FormWindowStyle windowStyle(const FormDefinition &definition) { return FormWindowStyle::of(definition); }
    // From show until finish, when the window system made a window.
    bool hasWindow() const { return m_hasWindow; }
    bool isRunningModal() const { return m_isRunningModal; }

    // Set when the application stops: the window closes without asking anything.
    bool isForceClosing = false;
    // Set when a script closed the window: it was not the user, so closing it ends nothing.
    bool wasClosedByScript = false;

    // Makes the window in the form's style and shows it as its window type says.
    void show();
    // Makes the window the active one, in front of the others; nothing without a window.
    void bringToFront();
    // Runs the window modally; returns once the window's modal run was stopped.
    void runModal();
    // Stops the window's modal run, takes the window down and tells the runtime the form
    // has closed. Only the first call does anything: a script that closes its window from
    // inside the close checks reaches it twice.
    void finish();
    // The user asks to close the window: it closes (through finish) when the application
    // is stopping or its close checks agree. Answers whether it closed.
    bool windowShouldClose();
    // The window's content has a new size: the form follows it at once, and its resize
    // script runs once a burst of changes has settled.
    void resized(const QSizeF &contentSize);

private:
    std::shared_ptr<FormInstance> m_instance;
    ApplicationRuntime &m_runtime;
    bool m_hasWindow = false;
    bool m_isRunningModal = false;
    bool m_isFinished = false;
    std::unique_ptr<QTimer> m_resizeSettling;
};

} // namespace brevastol
