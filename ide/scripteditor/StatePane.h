#pragma once

#include "scripteditor/StatePaneState.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace brevastol {

class ProjectWorkspace;
class RunControl;
class VariableTree;

// The bottom pane's state page during a debug run: what the application and each of its
// open windows remember (application.variable, form.variable) as foldable groups, each a
// variable tree in which simple values can be changed. A beat twice a second reads the
// groups again, except while a value is being typed, without a debug run, or while a
// script runs without the debugger holding it (reading runs JavaScript in the
// application); groups are replaced only when they differ, so opened rows stay open.
class StatePane : public QWidget {
    Q_OBJECT
public:
    static constexpr int beatInterval = 500;

    StatePane(ProjectWorkspace &workspace, RunControl &run, QWidget *parent = nullptr);

    void refresh();
    const StatePaneState &state() const { return m_state; }
    const QTimer &beat() const { return m_beat; }
    bool isEditing() const { return m_isEditing; }
    // The tree of a group; none while the group is folded or has no rows.
    VariableTree *tree(const QString &scopeId) const;
    QLabel *placeholderTitle() const { return m_placeholderTitle; }
    void toggleFold(const QString &scopeId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void showPlaceholder();

    ProjectWorkspace &m_workspace;
    RunControl &m_run;
    StatePaneState m_state;
    bool m_isEditing = false;
    QTimer m_beat;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_placeholderTitle = nullptr;
    QLabel *m_placeholderMessage = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_groups = nullptr;
    // One view per group, kept while its id is shown so that its tree keeps its opened rows.
    QHash<QString, QWidget *> m_groupViews;
};

} // namespace brevastol
