#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

// Everything the progress panel shows at one painting.
struct ProgressPanelState {
    QString title;
    QString detail;
    // How much is done, from 0 to 1; none shows the moving stripe of work that cannot be measured.
    std::optional<double> fraction;
    // "42%", or empty.
    QString percentText;
    // "about 10 seconds left", or empty.
    QString remainingText;
    // The cancel button's title; none: no button.
    std::optional<QString> cancelTitle;

    bool operator==(const ProgressPanelState &) const = default;
};

// The floating panel of the one progress dialog of a running application. The dialog
// decides what to show and when; the panel shows it. The work runs on the main thread
// inside the caller's own call, so the panel is painted synchronously. Main thread only.
class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;

    // Shows the state. Without a panel on screen, one is built first, sized for the
    // state's cancel button, centred and put in front without becoming the active window.
    // Then the panel gets the mouse and keyboard input that has queued up for it (so its
    // cancel button can be pressed while a script is busy), input for every other window
    // is dropped, and the panel is drawn. Without a running event loop nothing is shown.
    virtual void paint(const ProgressPanelState &state) = 0;
    // Takes the panel off the screen and forgets it, with any progress shown elsewhere
    // (a taskbar entry). Nothing when there is no panel.
    virtual void tearDown() = 0;
    // What the cancel button does; it only reports the press.
    virtual void setCancelAction(std::function<void()> action) = 0;
};

} // namespace brevastol
