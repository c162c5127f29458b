#pragma once

#include "ScriptTooling/ScriptSignature.h"
#include "scripteditor/CompletionEngine.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QToolButton;

namespace brevastol {

// The floating list under the caret while a script is typed: the signature of the call
// being typed with its current parameter marked, the suggestions with their kind's symbol
// and a hint, and a way into the manual. A frameless tool-tip window that never takes the
// focus: the code editor keeps the keys and steers it. It only shows what it is given.
class CompletionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    static constexpr int rowHeight = 22;
    static constexpr int visibleRows = 8;
    static constexpr int listInsets = 8;
    static constexpr int signatureHeight = 23;
    static constexpr int manualRowHeight = 24;
    // The gap between the caret's line and the panel.
    static constexpr int caretGap = 4;

    // The panel's height for that many suggestions, with or without the signature line and
    // the manual row: one suggestion alone is 30, the tallest 231.
    static int heightFor(qsizetype suggestions, bool signature, bool manualRow);
    // Where the panel goes for a caret rectangle in screen coordinates: under the caret's
    // line, or above it when it would reach below the screen's available area.
    static QRect placement(const QRect &caret, int height, const QRect &available);
    static QString symbolName(CompletionEngine::Suggestion::Kind kind);
    // A snippet's title is its first line, and " …" when more follows.
    static QString title(const CompletionEngine::Suggestion &suggestion);

    // The panel belongs to the text view, and shows above its window.
    explicit CompletionPanel(QWidget *textView);

    // Fills, sizes, places and shows the panel; hides it when there is nothing to show or
    // the view is not shown. The caret rectangle is in the view's coordinates.
    void show(const QList<CompletionEngine::Suggestion> &suggestions,
              const std::optional<ScriptSignature::Signature> &signature, QWidget *view, const QRect &caret);
    void hidePanel();
    // Moves the selected row by the step, stopping at the first and last row.
    void moveSelection(int step);
    // Hands the selected suggestion's text to onAccept and hides; nothing without a row.
    void acceptSelection();
    bool hasManualLink() const;
    // The selected suggestion's manual page, else the signature's.
    std::optional<CompletionEngine::ManualLink> selectedManualLink() const;

    const QList<CompletionEngine::Suggestion> &suggestions() const { return m_suggestions; }
    int selectedRow() const;
    const std::optional<CompletionEngine::ManualLink> &signatureManual() const { return m_signatureManual; }
    QLabel *signatureLabel() const { return m_signatureLabel; }
    QWidget *manualRow() const { return m_manualRow; }

    // Receives the text of an accepted suggestion.
    std::function<void(const QString &)> onAccept;
    // Opens the manual at a page; while absent (no manual window) no manual row or book shows.
    std::function<void(const CompletionEngine::ManualLink &)> openManual;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateManualButton();
    static QString signatureText(const ScriptSignature::Signature &signature, const QPalette &palette);

    QWidget *m_signatureRow = nullptr;
    QLabel *m_signatureLabel = nullptr;
    QToolButton *m_signatureBook = nullptr;
    QWidget *m_listArea = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_manualRow = nullptr;
    QToolButton *m_manualButton = nullptr;
    QList<CompletionEngine::Suggestion> m_suggestions;
    std::optional<CompletionEngine::ManualLink> m_signatureManual;
};

} // namespace brevastol
