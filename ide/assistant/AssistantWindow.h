#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace brevastol {

class ApplicationController;
class AssistantContent;
class EmptyStateView;
class WindowScenes;

// The window where the developer drives the project assistant: the run the controller
// holds, or "Nothing to describe" while it holds none (after a build, before the first
// run). There is one; the new-project sheet hands it a fresh run and brings it forward.
//
// A successful build drops the run from the controller and hands the new folder to it for
// a window to open; the window stays and shows its empty state. Cancel (and Escape) drops
// the run and closes the window; the close button only closes it, and a round that runs
// goes on for the next time it is shown.
class AssistantWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{860, 760};
    static constexpr QSize minimumContentSize{760, 620};

    AssistantWindow(ApplicationController &controller, WindowScenes &scenes, QWidget *parent = nullptr);

    // None while the controller holds no run.
    AssistantContent *content() const;
    EmptyStateView *emptyState() const { return m_empty; }

    // Escape: Cancel while a run is shown, closing otherwise.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();

    ApplicationController &m_controller;
    WindowScenes &m_scenes;
    EmptyStateView *m_empty = nullptr;
    QPointer<AssistantContent> m_content;
};

} // namespace brevastol
