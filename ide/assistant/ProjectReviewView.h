#pragma once

#include "assistant/ProjectReview.h"
#include "Kit/Views/ReportViewKit.h"
#include "shell/EditorRegistry.h"

#include <QMessageBox>
#include <QPointer>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace brevastol {

class EmptyStateView;
class ProjectWorkspace;
class ReviewTabDelegate;
class ReviewTabRows;

// The "To do" tab: the review's findings by weight, each leading to the script line or the
// tab it is about, and a model's opinion on which to do first in a card above them. It keeps
// nothing but its own view state and changes nothing in the project.
//
// The review runs when the tab comes on screen, whenever the project's unsaved-changes flag
// flips once it has run, and on "Check Again".
class ProjectReviewView : public EditorPage {
    Q_OBJECT
public:
    ProjectReviewView(ProjectWorkspace &workspace, AISettings &ai, QWidget *parent = nullptr);

    static void registerIn(EditorRegistry &registry);

    void showTab(const EditorTab &tab) override;

    void runReview();
    void askForAdvice();
    // The place wins over the tab; a finding with neither leads nowhere.
    void jump(const ProjectReview::Finding &finding);
    void dismissAdvice();

    const QList<ProjectReview::Finding> &findings() const { return m_findings; }
    bool hasLooked() const { return m_hasLooked; }
    const std::optional<QString> &advice() const { return m_advice; }
    bool isThinking() const { return m_isThinking; }
    const std::optional<QString> &problem() const { return m_problem; }
    QString summary() const;

    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *adviceButton() const { return m_adviceButton; }
    QPushButton *checkAgainButton() const { return m_checkAgain; }
    QListView *list() const { return m_list; }
    ReviewTabRows *rows() const { return m_rows; }
    EmptyStateView *emptyState() const { return m_empty; }
    QWidget *adviceCard() const { return m_card; }
    QLabel *adviceText() const { return m_adviceText; }
    // The failure alert while it is shown.
    QMessageBox *alert() const { return m_alert; }
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeCard();
    QLabel *tonedLabel(const QString &text, LookFont::TextStyle style, ReportViewKit::Tone tone, FontWeight weight,
                       QWidget *parent);
    // The colours taken from the palette, again whenever it changes (the desktop turning dark).
    void applyPalette();
    void refresh();
    void setProblem(const std::optional<QString> &problem);

    ProjectWorkspace &m_workspace;
    AISettings &m_ai;
    QList<ProjectReview::Finding> m_findings;
    bool m_hasLooked = false;
    std::optional<QString> m_advice;
    bool m_isThinking = false;
    std::optional<QString> m_problem;

    std::vector<std::pair<QPointer<QLabel>, ReportViewKit::Tone>> m_toned;
    QLabel *m_tile = nullptr;
    QFrame *m_divider = nullptr;
    QLabel *m_cardSymbol = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_adviceButton = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QStackedWidget *m_body = nullptr;
    EmptyStateView *m_empty = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_card = nullptr;
    QLabel *m_adviceText = nullptr;
    QListView *m_list = nullptr;
    ReviewTabRows *m_rows = nullptr;
    ReviewTabDelegate *m_delegate = nullptr;
    QPointer<QMessageBox> m_alert;
};

} // namespace brevastol
