#pragma once

#include "Forms/FormWindows/FormWindowHost.h"
#include "Forms/FormWindows/FormWindowStyle.h"

#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
class FormRenderer;

// The window of one open form: a top-level widget in the form's window style whose
// content is the form's renderer. It never closes on its own: its close button asks the
// running application, which closes it through its window host. Size changes are passed
// on as they happen; activation is told by the window host, which sees both windows of
// a change.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(std::shared_ptr<FormInstance> form, ApplicationRuntime &runtime, const FormWindowStyle &style,
               FormWindowEvents events);
    ~FormWindow() override;

    const FormWindowStyle &windowStyle() const { return m_style; }
    FormInstance &form() const;
    FormRenderer *renderer() const { return m_renderer; }

    // The platform's flags for a window style: every form window has a title bar; the
    // buttons follow the style; a palette is a tool window kept above the others; a
    // modal window and a sheet are dialogs.
    static Qt::WindowFlags flags(const FormWindowStyle &style);

    // Places the window in the middle of its screen's free area.
    void centreOnScreen();
    // Makes the window a dialog kept in front of `parent`, which it blocks while shown.
    void attachAsSheet(QWidget *parent);
    // The window this one is a sheet of; none for every other window.
    QWidget *sheetParent() const { return m_sheetParent; }

    // Puts the menu bar above the form, replacing the one it had; none removes it. The
    // window grows by the bar's height, so the form keeps its size.
    void setMenuBar(QMenuBar *menuBar);
    QMenuBar *menuBar() const { return m_menuBar; }

    // Takes the window off the screen for good, without asking anybody.
    void closeForGood();
    // The window became or stopped being the active one; the running application hears
    // of each change once, and of none while the window is closing.
    void tellActivation(bool isActive);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<FormInstance> m_form;
    FormWindowStyle m_style;
    FormWindowEvents m_events;
    FormRenderer *m_renderer = nullptr;
    QPointer<QWidget> m_sheetParent;
    bool m_isClosing = false;
    // What the application was last told, so it hears of each change once.
    bool m_toldActive = false;
    QSize m_reportedSize;
    QPointer<QMenuBar> m_menuBar;
    int m_menuBarHeight = 0;
};

} // namespace brevastol
