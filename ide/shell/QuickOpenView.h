#pragma once

#include "shell/QuickOpen.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace brevastol {

class ProjectWorkspace;

// The quick-open panel over the project window: a search field and the best matching
// tables, forms, reports and scripts. Up and Down move the highlight, Return or a click
// opens a row and closes the panel, Escape closes it without opening anything.
class QuickOpenView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize panelSize{620, 420};

    explicit QuickOpenView(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    QuickOpen &quickOpen() { return m_quickOpen; }
    QLineEdit *searchField() const { return m_search; }
    // The rows on show, in order; empty when nothing matches.
    QList<QWidget *> rows() const;
    // The two lines shown when nothing matches; hidden otherwise.
    QWidget *noMatch() const { return m_noMatch; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void refreshHighlight();
    void openRow(int row);
    // Handles the panel's keys wherever the focus is; true when the key was one of them.
    bool handleKey(int key);

    QuickOpen m_quickOpen;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_noMatch = nullptr;
    QLabel *m_noMatchTitle = nullptr;
};

} // namespace brevastol
