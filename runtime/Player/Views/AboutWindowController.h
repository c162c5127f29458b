#pragma once

#include "Forms/Application/AuxiliaryWindows.h"

#include <QPointer>

class QWidget;

namespace brevastol {

// Owns the one about window of a running application. The window is made at the first
// show, centred; closing it only hides it, so the next show brings back the same window,
// where it was, with what it showed when it was made. It goes with the controller.
class AboutWindowController {
public:
    AboutWindowController();
    ~AboutWindowController();
    AboutWindowController(const AboutWindowController &) = delete;
    AboutWindowController &operator=(const AboutWindowController &) = delete;

    // Brings the window to the front, making it first when there is none. The details
    // are used only when it is made.
    void show(const AboutDetails &details);
    // The window while one exists, shown or hidden.
    QWidget *window() const { return m_window; }
    bool isOpen() const;
    // Hides the window; it stays for the next show.
    void close();

private:
    QPointer<QWidget> m_window;
};

} // namespace brevastol
