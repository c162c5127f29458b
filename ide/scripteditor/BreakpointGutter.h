#pragma once

#include "scripteditor/BreakpointGutterRules.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace brevastol {

class CodeEditor;

// The margin at the left of a script's text: it numbers the visible lines, shows the
// breakpoints (a solid tag, or a hollow one with a condition), the paused line and the
// line of the last error, and turns clicks into breakpoint requests. It lives inside the
// code editor, beside its viewport, and redraws whenever the editor scrolls, resizes or
// changes its text; what it shows and what the requests do are its owner's.
//
// Many window managers take Alt+click for moving windows, so the right button is the
// sure way to a condition; Alt+click still works where it reaches the program.
class BreakpointGutter : public QWidget {
    Q_OBJECT
public:
    static constexpr int gutterWidth = 46;

    explicit BreakpointGutter(CodeEditor *editor);

    const BreakpointGutterRules &rules() const { return m_rules; }
    // Redraws only when something shown changed.
    void setRules(BreakpointGutterRules rules);

    std::function<void(int)> onToggle;
    std::function<void(int)> onRefuse;
    std::function<void(int)> onCondition;

    // The line beside a height of the gutter; below the text, the line of its last
    // character. None without an editor.
    std::optional<int> lineAt(int y) const;
    // The top of a line in the gutter's coordinates and the height of its first row.
    std::optional<QRect> lineRect(int line) const;
    // Carries out what a click on the line asks for, beep included.
    void click(int line, BreakpointGutterRules::Click click);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // From the gutter's coordinates to the viewport's.
    int viewportOffset() const;

    CodeEditor *m_editor;
    BreakpointGutterRules m_rules;
};

} // namespace brevastol
