#include "assistant/AssistantWindow.h"

#include "Kit/Views/EmptyStateView.h"
#include "assistant/AssistantContent.h"
#include "shell/ApplicationController.h"
#include "shell/ProgramMark.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace brevastol {

AssistantWindow::AssistantWindow(ApplicationController &controller, WindowScenes &scenes, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_scenes(scenes)
{
    setObjectName(QStringLiteral("assistant"));
    setWindowTitle(QStringLiteral("Describe your business"));
    setWindowIcon(ProgramMark::icon());
    // A window of its own, resizable like any other; a dialog only for its keys (Return
    // for the stage's button, Escape for Cancel).
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_empty = new EmptyStateView(this);
    m_empty->setContent(QStringLiteral("sparkles"), QStringLiteral("Nothing to describe"),
                        QStringLiteral("Start again from File ▸ New Project."));
    layout->addWidget(m_empty);

    connect(&m_controller, &ApplicationController::assistantChanged, this, &AssistantWindow::refresh);
    refresh();
}

AssistantContent *AssistantWindow::content() const
{
    return m_content;
}

void AssistantWindow::refresh()
{
    const std::shared_ptr<ProjectAssistant> &assistant = m_controller.assistant();
    if (m_content && &m_content->assistant() == assistant.get())
        return;
    // The content may be the one whose button let go of its run: it goes after this event.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content.clear();
    }
    m_empty->setVisible(!assistant);
    if (!assistant)
        return;
    m_content = new AssistantContent(
        m_controller, m_scenes, assistant,
        [this](const QString &folder) {
            m_controller.setAssistant(nullptr);
            m_controller.setAssistantResult(folder);
        },
        [this] {
            m_controller.setAssistant(nullptr);
            close();
        },
        this);
    layout()->addWidget(m_content);
}

void AssistantWindow::reject()
{
    if (m_content)
        m_content->cancel();
    else
        close();
}

void AssistantWindow::closeEvent(QCloseEvent *event)
{
    // Closing is not cancelling: the run stays with the controller.
    QWidget::closeEvent(event);
}

} // namespace brevastol

#include "moc_AssistantWindow.cpp"
