#pragma once

#include "assistant/ProjectAssistant.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brevastol {

class ApplicationController;
class WindowScenes;

namespace AssistantViewKit {
class SymbolLabel;
}

// Three dots for the three rounds, filled up to the round the stage is in; the tooltip
// names that round.
class RoundTicks : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotSide = 9;
    static constexpr int dotSpacing = 7;

    explicit RoundTicks(QWidget *parent = nullptr);

    void setStage(const ProjectAssistant::Stage &stage);
    int round() const { return m_round; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_round = 0;
};

// One run of the assistant in its window: the header with the round ticks, the stage's
// view under the readiness notice, and the footer with the transcript, "Start again",
// "Cancel" and the stage's one primary button. Its only state of its own is the failure
// of a build, shown in an alert; everything else is the assistant's.
class AssistantContent : public QWidget {
    Q_OBJECT
public:
    // `onCreated` gets the folder of a project that was built; `onCancel` is Cancel.
    AssistantContent(ApplicationController &controller, WindowScenes &scenes, std::shared_ptr<ProjectAssistant> assistant,
                     std::function<void(const QString &)> onCreated, std::function<void()> onCancel,
                     QWidget *parent = nullptr);

    ProjectAssistant &assistant() const { return *m_assistant; }

    // The primary button's action for the stage shown.
    void goOn();
    // Asks for a folder and builds the plan there; a failure is shown in the alert.
    void chooseLocation();
    void cancel();

    RoundTicks *ticks() const { return m_ticks; }
    // Shown while the settings are not ready.
    QWidget *notice() const { return m_notice; }
    QLabel *noticeText() const { return m_noticeText; }
    QPushButton *settingsLink() const { return m_settingsLink; }
    // The view of the stage shown.
    QWidget *stageView() const { return m_stageView; }
    QLabel *failureText() const { return m_failure; }
    QPushButton *transcriptLink() const { return m_transcriptLink; }
    QPushButton *startAgainButton() const { return m_startAgain; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *primaryButton() const { return m_primary; }
    // The failure of the last build while its alert is shown.
    const std::optional<QString> &problem() const { return m_problem; }

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void refreshNotice();
    void refreshStage();
    void refreshFooter();
    void showProblem(const QString &problem);
    void revealTranscript();

    ApplicationController &m_controller;
    WindowScenes &m_scenes;
    std::shared_ptr<ProjectAssistant> m_assistant;
    std::function<void(const QString &)> m_onCreated;
    std::function<void()> m_onCancel;
    std::optional<QString> m_problem;
    // Which view the stage area shows, so that the description form is not built again
    // under the developer's typing when a refused start only changes the stage's text.
    QString m_shownView;

    RoundTicks *m_ticks = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QPushButton *m_settingsLink = nullptr;
    QVBoxLayout *m_stageHolder = nullptr;
    QWidget *m_stageView = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_transcriptLink = nullptr;
    QPushButton *m_startAgain = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_primary = nullptr;
};

} // namespace brevastol
