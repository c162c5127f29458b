#pragma once

#include "ScriptTooling/ScriptDebugger.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace brevastol {

class ProjectWorkspace;
class RunControl;
class SoftSegments;
class VariableTree;

// The strip under a script's editor while the debugger stands in that script, or holds
// the state of a script that failed: where and why it stopped, the five stepping commands
// (or, after a failure, a way to break before it next time), and the panes of variables,
// watch expressions, the run's database reads and the call stack. The pause, the chosen
// pane and the watch list live in the run control; the bar keeps only the text typed into
// the watch field.
//
// Watch values are painted from the debugger's own list, which it evaluates once at each
// stop and when the watch list changes: a watch evaluated while drawing would run its
// queries again on every redraw, and every query redraws the bar.
class DebugBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 230;
    using Step = ScriptDebugger::Step;

    DebugBar(ProjectWorkspace &workspace, RunControl &run, ScriptDebugger::Pause pause, QWidget *parent = nullptr);

    const ScriptDebugger::Pause &pause() const { return m_pause; }
    // Shows another pause of the same script.
    void setPause(ScriptDebugger::Pause pause);

    // Clears the pause first, then lets the debugger go on with the step.
    void step(Step step);
    void addWatch();
    void removeWatch(const QString &expression);
    void breakHere();
    void close();

    QLabel *headlineLabel() const { return m_headline; }
    QLabel *hitLabel() const { return m_hits; }
    QToolButton *stepButton(Step step) const;
    QPushButton *breakHereButton() const { return m_breakHere; }
    QPushButton *closeButton() const { return m_close; }
    SoftSegments *picker() const { return m_picker; }
    VariableTree *variables() const { return m_variables; }
    QLineEdit *watchField() const { return m_watchField; }
    QPushButton *watchButton() const { return m_watchButton; }
    // The expression and the value of each watch row, as painted.
    QList<std::pair<QString, QString>> watchRows() const;
    QTreeWidget *queryList() const { return m_queries; }
    QTreeWidget *stackList() const { return m_stack; }
    QStackedWidget *panes() const { return m_panes; }

private:
    void showPause();
    void showPane();
    void refreshPicker();
    void refreshQueries();
    void refreshWatches();
    QWidget *makeWatchPane();
    QWidget *makeQueriesPane();
    QWidget *makeStackPane();

    ProjectWorkspace &m_workspace;
    RunControl &m_run;
    ScriptDebugger::Pause m_pause;
    qint64 m_shownPauses = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_file = nullptr;
    QLabel *m_hits = nullptr;
    QWidget *m_stepping = nullptr;
    QList<QToolButton *> m_stepButtons;
    QWidget *m_postMortem = nullptr;
    QPushButton *m_breakHere = nullptr;
    QPushButton *m_close = nullptr;
    SoftSegments *m_picker = nullptr;
    QStackedWidget *m_panes = nullptr;
    VariableTree *m_variables = nullptr;
    QLineEdit *m_watchField = nullptr;
    QPushButton *m_watchButton = nullptr;
    QLabel *m_watchEmpty = nullptr;
    QWidget *m_watchScroll = nullptr;
    QWidget *m_watchList = nullptr;
    QVBoxLayout *m_watchRows = nullptr;
    QList<std::pair<QString, QString>> m_watchShown;
    QLabel *m_queriesEmpty = nullptr;
    QTreeWidget *m_queries = nullptr;
    QTreeWidget *m_stack = nullptr;
    QLabel *m_stackNote = nullptr;
};

} // namespace brevastol
