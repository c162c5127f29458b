#pragma once

#include "workspace/EditorTab.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace brevastol {

class ProjectWorkspace;

// The small window-modal sheet in which the breakpoint on one line gets a condition and a
// number of hits to skip, or is removed. It reads the breakpoint once when made and stores
// only on Done; the workspace keeps, saves and hands the breakpoints to the debugger.
class BreakpointConditionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 430;

    BreakpointConditionSheet(ProjectWorkspace &workspace, EditorTab tab, int line, QWidget *parent = nullptr);

    int line() const { return m_line; }
    QLineEdit *conditionField() const { return m_condition; }
    QLineEdit *skipField() const { return m_skip; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *doneButton() const { return m_done; }

    // Stores the condition (spaces and tabs trimmed) and the skip count (at least 0; a text
    // that reads as no whole number keeps the one the sheet opened with), then closes.
    void finish();
    // Removes the line's breakpoint and closes. Offered only where there is one: the
    // workspace's operation toggles and would set one on a bare line.
    void removeBreakpoint();

private:
    ProjectWorkspace &m_workspace;
    EditorTab m_tab;
    int m_line;
    int m_skipCount = 0;
    QLineEdit *m_condition = nullptr;
    QLineEdit *m_skip = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace brevastol
