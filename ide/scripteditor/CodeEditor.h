#pragma once

#include "ScriptTooling/ScriptHelp.h"
#include "ScriptTooling/TextRange.h"
#include "scripteditor/CompletionEngine.h"
#include "scripteditor/ScriptColouring.h"
#include "scripteditor/ScriptTyping.h"

#include <QPlainTextEdit>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <optional>

class QMenu;

namespace brevastol {

class CompletionPanel;
class HelpPanel;
class ScriptHighlighter;

// The text of a script tab: plain monospaced text with the script's colouring, new lines
// that keep the indentation, bracket and quote pairs, completion while typing, a help card
// for the word under the resting pointer, a jump on Ctrl+click, comment toggling with
// Ctrl+/, marking of sentences for translation, and the error line's message as a tool
// tip. It knows nothing of files or tabs: what it shows comes in through setInputs and
// setScript, and what it does outside itself goes out through its callbacks (an absent
// callback ignores the action).
//
// Qt asks no one before a change of the text, so the pairing and the indentation are
// decided where the keys, input methods and pastes arrive, and made through a text cursor,
// so that undo holds them.
class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
    // The margin beside the text follows its blocks as the editor lays them out.
    friend class BreakpointGutter;

public:
    struct Inputs {
        ScriptColouring::Inputs colouring;
        // The table whose record a table script works on.
        std::optional<QString> recordTable;
        std::optional<QString> errorMessage;

        bool operator==(const Inputs &) const = default;
    };
    // What a help card explains.
    struct Explained {
        ScriptHelp::Help help;
        TextRange range;
    };

    static constexpr int hoverDelay = 450;

    explicit CodeEditor(QWidget *parent = nullptr);
    ~CodeEditor() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }
    // Replaces the whole text from outside (another script, undo, a rename): the caret
    // stays at its place or the new end, whichever is smaller. Not announced as an edit.
    void setScript(const QString &text);

    // The value of a name while the script is paused; "⚠" in it marks a failed evaluation.
    std::function<std::optional<QString>(const QString &)> liveValue;
    std::function<void(const ScriptHelp::Target &)> onJump;
    // Sentences marked, texts built with +.
    std::function<void(int, int)> onMarkedSentences;
    // Opens the manual at a page; absent while the program has no manual window.
    std::function<void(const CompletionEngine::ManualLink &)> openManual;

    // --- What the keys, the pointer and the menus use, reachable for the tests

    TextRange selectionRange() const;
    TextRange completionRange() const;
    QList<CompletionEngine::Suggestion> suggestions(TextRange range) const;
    QList<CompletionEngine::Suggestion> suggestions(const QString &text, TextRange range) const;
    std::optional<Explained> help(qsizetype position);
    bool jump(qsizetype position);
    // The character whose glyph lies under the point (viewport coordinates); nothing
    // beyond a line's end or below the last line.
    std::optional<qsizetype> characterIndex(const QPoint &point) const;
    // The rectangle of a range in viewport coordinates; a range over several lines spans
    // the whole width.
    QRect rect(TextRange range) const;
    QRect caretRect() const;
    // The error line's range, when it lies within the text.
    std::optional<TextRange> errorLineRange() const;
    // The places the find bar found, painted behind the text until the next call.
    void setFoundRanges(QList<TextRange> ranges);
    const QList<TextRange> &foundRanges() const { return m_found; }

    void refreshCompletion();
    void insertCompletion(const QString &text);
    void toggleComment();
    void markSentencesForTranslation();
    void showHelp(const QPoint &point);
    void dismissHover();
    // The standard menu with the script's own entries first.
    QMenu *makeContextMenu(const QPoint &position);

    // Made on first use; null until then.
    CompletionPanel *completionPanel() const { return m_completion; }
    HelpPanel *helpPanel() const { return m_help; }
    bool isCompletionVisible() const;
    ScriptHighlighter &highlighter() const { return *m_highlighter; }

signals:
    // The developer changed the text (not setScript).
    void scriptEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    CompletionPanel &ensureCompletion();
    HelpPanel &ensureHelp();
    void hideCompletion();
    void apply(const ScriptTyping::Edit &edit);
    // Typing the text: a pairing of its own, or the ordinary insertion; then the panel.
    bool typePaired(const QString &typed);
    void afterTyping(const QString &typed);
    void scheduleRefresh();
    void updateErrorLine();

    Inputs m_inputs;
    ScriptHighlighter *m_highlighter = nullptr;
    CompletionPanel *m_completion = nullptr;
    HelpPanel *m_help = nullptr;
    QTimer m_hoverTimer;
    QPoint m_hoverPoint;
    std::optional<TextRange> m_explained;
    QList<TextRange> m_found;
    bool m_settingText = false;
    bool m_refreshPending = false;
    bool m_refreshWanted = false;
    // The variable map of hover help, for the text it was made from.
    std::optional<ScriptHelp::VariableMap> m_helpVariables;
    QString m_helpVariablesText;
};

} // namespace brevastol
