#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace brevastol {

class NavigatorTree;

// The row in which a new form, report or script gets its name in place: the name field,
// "Create it" and "Leave it". Return confirms whatever the name (a blank one only ends the
// naming), Escape leaves. What is typed goes into the tree's new item and nowhere else.
class NamingRow : public QWidget {
    Q_OBJECT
public:
    NamingRow(NavigatorTree &tree, const QString &symbol, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *commitButton() const { return m_commit; }
    QToolButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshCommit();

    NavigatorTree &m_tree;
    QLineEdit *m_field = nullptr;
    QToolButton *m_commit = nullptr;
    QToolButton *m_cancel = nullptr;
};

} // namespace brevastol
