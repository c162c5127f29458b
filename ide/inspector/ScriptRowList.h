#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace brevastol {

// One clickable row that stands for a script: the outline or filled braces (no code,
// code), a heading in monospaced type with an optional badge ("may refuse", "row
// action"), a wrapped line under it, and a chevron. The whole row takes the click.
class ScriptRowButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Row {
        QString heading;
        // Shown before the heading when not empty (a row action's own symbol).
        QString headingSymbol;
        QString badge;
        QString detail;
        bool hasCode = false;
        std::function<void()> open;
    };

    explicit ScriptRowButton(QWidget *parent = nullptr);
    void setRow(Row row);
    const Row &row() const { return m_row; }
    QLabel *headingLabel() const { return m_heading; }
    QLabel *badgeLabel() const { return m_badge; }
    QLabel *detailLabel() const { return m_detail; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showRow();

    Row m_row;
    QLabel *m_status = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_chevron = nullptr;
};

// The script rows of a Behavior group, one under the other, 6 points apart. `setRows`
// keeps the buttons while the number of rows stays the same.
class ScriptRowList : public QWidget {
    Q_OBJECT
public:
    explicit ScriptRowList(QWidget *parent = nullptr);
    void setRows(QList<ScriptRowButton::Row> rows);
    const QList<ScriptRowButton *> &buttons() const { return m_buttons; }

private:
    QVBoxLayout *m_layout = nullptr;
    QList<ScriptRowButton *> m_buttons;
};

} // namespace brevastol
