#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace brevastol {

class ConsoleView;
class ProjectWorkspace;
class SoftSegments;

// The pane under the editor: the workspace console and, where this build has it, the
// debugger's state page, switched in its header. The header also carries the clear
// button of the console and, while the application runs under the debugger, a small dot
// saying that its state is on the other page.
class BottomPane : public QWidget {
    Q_OBJECT
public:
    enum class Tab { console, state };
    static constexpr int headerHeight = 26;

    // `statePane` makes the state page; none: the pane has the console alone.
    BottomPane(ProjectWorkspace &workspace, std::function<QWidget *()> statePane, QWidget *parent = nullptr);

    static QString title(Tab tab);
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    // None while the state page is shown.
    ConsoleView *console() const;
    QWidget *page() const { return m_page; }
    QToolButton *clearButton() const { return m_clear; }
    bool showsRunningMarker() const;
    // None when the pane has the console alone.
    SoftSegments *segments() const { return m_segments; }

private:
    void showPage();
    void refreshHeader();

    ProjectWorkspace &m_workspace;
    std::function<QWidget *()> m_statePane;
    Tab m_tab = Tab::console;
    SoftSegments *m_segments = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_marker = nullptr;
    QToolButton *m_clear = nullptr;
    QWidget *m_page = nullptr;
};

} // namespace brevastol
