#pragma once

#include "ScriptTooling/TextRange.h"

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace brevastol {

class CodeEditor;

// The find bar over a script's text: finds as the developer types, marks every place
// found, steps to the next or previous one (around the end of the text), and replaces
// one place or all of them, each replacement one step of the editor's undo. It changes
// the text only through the editor's cursor, so the editor hands every change on as
// an edit of its own.
class CodeFindBar : public QWidget {
    Q_OBJECT

public:
    // At most this many places are painted; all of them are counted and reached.
    static constexpr int mostMarked = 2000;

    explicit CodeFindBar(CodeEditor &editor, QWidget *parent = nullptr);

    // Shows the bar with the focus in its field, taking a selection within one line as
    // the text to find; with `replacing`, the replace row too.
    void open(bool replacing = false);
    // Hides the bar, takes the marks away and gives the focus back to the text, where
    // the place found stays selected.
    void close();
    void findNext();
    void findPrevious();
    // Replaces the selected place found, then goes to the next one.
    void replace();
    // Replaces every place found in one step; how many.
    int replaceAll();

    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QLabel *countLabel() const { return m_count; }
    bool isReplacing() const;
    const QList<TextRange> &matches() const { return m_matches; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Finds again in the current text; `from` moves the selection to the first place at
    // or after it, none leaves the selection alone.
    void search(std::optional<qsizetype> from);
    void go(bool backwards);
    void select(TextRange range);
    void showCount();
    void setReplacing(bool on);

    CodeEditor &m_editor;
    QLineEdit *m_find = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_replaceToggle = nullptr;
    QLineEdit *m_replace = nullptr;
    QToolButton *m_replaceOne = nullptr;
    QToolButton *m_replaceEvery = nullptr;
    QList<TextRange> m_matches;
    // Where the typing in the field began: each letter finds again from there.
    qsizetype m_anchor = 0;
    std::optional<int> m_replaced;
};

} // namespace brevastol
