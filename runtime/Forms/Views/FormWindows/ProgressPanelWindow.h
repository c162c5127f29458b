#pragma once

#include "Forms/Application/ProgressPanel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace brevastol {

// The floating progress panel of a running application: a title, a percentage, a bar
// (a moving stripe while nothing can be measured), a detail line, an estimate of the
// time left and an optional cancel button, 460 points wide. It never becomes the active
// window. While the work runs on the main thread, each paint hands the panel the input
// that queued up for it and drops the input meant for every other window. The taskbar
// shows no progress here. Main thread only.
class ProgressPanelWindow : public ProgressPanel {
public:
    ProgressPanelWindow();
    ~ProgressPanelWindow() override;
    ProgressPanelWindow(const ProgressPanelWindow &) = delete;
    ProgressPanelWindow &operator=(const ProgressPanelWindow &) = delete;

    void paint(const ProgressPanelState &state) override;
    void tearDown() override;
    void setCancelAction(std::function<void()> action) override;

    // The panel while it is up; null otherwise.
    QWidget *panel() const { return m_panel.data(); }

    static constexpr int panelWidth = 460;
    // With and without a cancel button.
    static constexpr int heightWithButton = 152;
    static constexpr int heightWithoutButton = 116;

private:
    class Panel;
    void build(bool withButton, const QString &cancelTitle);
    void pumpInput();

    QPointer<QWidget> m_panel;
    Panel *shown() const;
    std::function<void()> m_cancel;
};

} // namespace brevastol
