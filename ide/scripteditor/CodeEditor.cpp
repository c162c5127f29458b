/*
 * Turns keys, input method commits, pastes and pointer events into edits, completion and hover
 * help on top of a plain text widget. Typed or pasted text tries typePaired first where pairing
 * applies, then afterTyping queues a completion refresh or closes the panel. The edits it makes
 * itself go through a text cursor inside an edit block, so one undo takes each back. Help and
 * jumps start from the character under the pointer and use the same inputs as the colouring and
 * the completion. The error line and the found places share the widget's single list of extra
 * selections, which is rebuilt as a whole.
 */
#include "scripteditor/CodeEditor.h"

#include "Kit/LookColors.h"
#include "ScriptTooling/ScriptSignature.h"
#include "Translations/TranslationMarking.h"
#include "scripteditor/CommentToggling.h"
#include "scripteditor/CompletionPanel.h"
#include "scripteditor/HelpPanel.h"
#include "scripteditor/ScriptHighlighter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QToolTip>

#include <utility>

namespace brevastol {

CodeEditor::CodeEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setFont(ScriptHighlighter::editorFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Measured with the font set above, so the font has to come first; a tab is as wide as four
    // spaces.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Eight points at the sides, ten above and below the text.
    document()->setDocumentMargin(8);
    // The document margin applies to all four sides, so the two extra points here make the
    // vertical distance 8 + 2 = 10.
    setViewportMargins(0, 2, 0, 2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Without tracking, move events arrive only while a button is held, and resting the pointer
    // would never start the hover timer.
    viewport()->setMouseTracking(true);
    setUndoRedoEnabled(true);

    m_highlighter = new ScriptHighlighter(document());
    m_highlighter->followPalette(this);

    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(hoverDelay);
    // The point is read when the timer fires, not when it starts, so the help belongs to the last
    // place the pointer reached.
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { showHelp(m_hoverPoint); });
    // This also runs for setPlainText inside setScript: the selections are renewed then too, but
    // m_settingText holds back the signal.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateErrorLine();
        if (!m_settingText)
            emit scriptEdited();
    });
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::setInputs(Inputs inputs)
{
    if (inputs == m_inputs)
        return;
    // Compared before the move below overwrites the old inputs; a change of the record table or
    // the message alone does not recolour the script.
    const bool colouringChanged = !(inputs.colouring == m_inputs.colouring);
    m_inputs = std::move(inputs);
    if (colouringChanged) {
        // The cached variable map is checked against the text alone, while it also depends on the
        // schema, so it must be dropped by hand here.
        m_helpVariables.reset();
        m_highlighter->setInputs(m_inputs.colouring);
    }
    updateErrorLine();
}

void CodeEditor::setScript(const QString &text)
{
    // setPlainText clears the undo history, so an identical text must not reach it; the caret and
    // an open panel are left alone as well.
    if (text == toPlainText())
        return;
    const int caret = textCursor().position();
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    QTextCursor cursor(document());
    // With the caret at 120 and a new text of 80 characters, the caret lands at 80; a position
    // past the end would be refused by the cursor.
    cursor.setPosition(std::min<int>(caret, int(text.size())));
    setTextCursor(cursor);
    hideCompletion();
    dismissHover();
}

// --- Typing

TextRange CodeEditor::selectionRange() const
{
    const QTextCursor cursor = textCursor();
    // Without a selection both ends are the caret, which gives a range of length 0 at the caret.
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// The replaced range counts in the text before the edit, the selection in the text after it. The
// selection is therefore set last, when its positions exist.
void CodeEditor::apply(const ScriptTyping::Edit &edit)
{
    QTextCursor cursor(document());
    // An edit with no text and nothing to replace just moves the caret or selection and leaves the
    // undo history as it is.
    if (!edit.text.isEmpty() || edit.replaced.length > 0) {
        cursor.beginEditBlock();
        cursor.setPosition(int(edit.replaced.location));
        cursor.setPosition(int(edit.replaced.end()), QTextCursor::KeepAnchor);
        cursor.insertText(edit.text);
        cursor.endEditBlock();
    }
    cursor.setPosition(int(edit.selection.location));
    cursor.setPosition(int(edit.selection.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

// True means the text has been dealt with; on false nothing has changed and the caller has to do
// the ordinary insertion. A line feed is always dealt with here.
bool CodeEditor::typePaired(const QString &typed)
{
    if (typed == u"\n") {
        apply(ScriptTyping::newline(toPlainText(), selectionRange()));
        return true;
    }
    if (const std::optional<ScriptTyping::Edit> edit = ScriptTyping::paired(toPlainText(), selectionRange(), typed)) {
        apply(*edit);
        return true;
    }
    return false;
}

void CodeEditor::afterTyping(const QString &typed)
{
    if (ScriptTyping::refreshesCompletion(typed))
        scheduleRefresh();
    else
        hideCompletion();
}

void CodeEditor::scheduleRefresh()
{
    // After the insertion has been fully processed, once however fast the keys come; a
    // key that closes the panel before the refresh runs (a ";" right after a letter) takes
    // it back, so the panel does not open again over the key that closed it.
    m_refreshWanted = true;
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The queued call runs once control is back in the event loop. Having the editor as its
    // context, it is dropped if the editor is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        m_refreshPending = false;
        // A letter sets both flags and a following ";" clears the wish through hideCompletion, so
        // this call ends here. If another letter comes before it runs, the wish is set again and
        // this one call serves it.
        if (!std::exchange(m_refreshWanted, false))
            return;
        refreshCompletion();
    }, Qt::QueuedConnection);
}

void CodeEditor::keyPressEvent(QKeyEvent *event)
{
    dismissHover();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // The text is tested besides the key code, so a slash that arrives under another code counts
    // too.
    if (modifiers.testFlag(Qt::ControlModifier) && (key == Qt::Key_Slash || event->text() == u"/")) {
        toggleComment();
        return;
    }
    if (isCompletionVisible()) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Alt+Return opens the manual page of the selected suggestion. Without a link or a
            // callback it accepts the suggestion like a plain Return.
            if (modifiers.testFlag(Qt::AltModifier) && m_completion->hasManualLink() && openManual)
                openManual(*m_completion->selectedManualLink());
            else
                m_completion->acceptSelection();
            return;
        case Qt::Key_Tab: m_completion->acceptSelection(); return;
        case Qt::Key_Escape: hideCompletion(); return;
        case Qt::Key_Down: m_completion->moveSelection(1); return;
        case Qt::Key_Up: m_completion->moveSelection(-1); return;
        // Other keys go on below as ordinary typing with the panel still open; afterTyping then
        // decides whether it stays.
        default: break;
        }
    }
    const bool commandHeld = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Shift+Return comes here as well, so it makes an indented new line and not the soft line
    // break of the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !commandHeld && !modifiers.testFlag(Qt::AltModifier)) {
        typePaired(QStringLiteral("\n"));
        afterTyping(QStringLiteral("\n"));
        return;
    }
    const QString typed = event->text();
    // A character outside the basic plane arrives as two surrogates, neither printable by itself,
    // so they are let through explicitly. Control characters such as Tab and Backspace fail the
    // test and go to the base class.
    const bool printable = !typed.isEmpty() && !commandHeld &&
                           std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    if (printable) {
        if (!typePaired(typed))
            QPlainTextEdit::keyPressEvent(event);
        afterTyping(typed);
        return;
    }
    // Taken before the base class handles the key, because the deletion itself may change what is
    // shown.
    const bool visibleBefore = isCompletionVisible();
    QPlainTextEdit::keyPressEvent(event);
    // Deleting never opens the panel, but keeps an open one up to date.
    if (key == Qt::Key_Backspace && visibleBefore)
        scheduleRefresh();
}

void CodeEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    // Just a finished commit counts as typing. While a composition is still open, or when the
    // event replaces text around the caret, the base class must handle it whole, since a pairing
    // would ignore those parts.
    if (!committed.isEmpty() && event->preeditString().isEmpty() && event->replacementLength() == 0) {
        if (typePaired(committed)) {
            event->accept();
            afterTyping(committed);
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
        afterTyping(committed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CodeEditor::insertFromMimeData(const QMimeData *source)
{
    // A pasted text is taken as it is; only a lone line feed indents, as Return does.
    if (source && source->hasText()) {
        const QString text = source->text();
        // All three spellings of a line break become a single line feed, so no carriage return
        // reaches the pairing.
        if (text == u"\n" || text == u"\r\n" || text == u"\r")
            typePaired(QStringLiteral("\n"));
        else
            QPlainTextEdit::insertFromMimeData(source);
        afterTyping(text);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
    hideCompletion();
}

// --- Completion

bool CodeEditor::isCompletionVisible() const
{
    return m_completion && m_completion->isVisible();
}

CompletionPanel &CodeEditor::ensureCompletion()
{
    if (!m_completion) {
        // The editor is the parent and deletes the panel with itself; the guarded pointer below
        // covers a callback that comes when the editor is already gone.
        m_completion = new CompletionPanel(this);
        QPointer<CodeEditor> self(this);
        m_completion->onAccept = [self](const QString &text) {
            if (self)
                self->insertCompletion(text);
        };
    }
    // Handed over on each use and not just at creation, since the owner may set or replace the
    // callback after the panel was made.
    m_completion->openManual = openManual;
    return *m_completion;
}

void CodeEditor::hideCompletion()
{
    // Cleared even when no panel exists yet, otherwise a refresh already queued would create and
    // open one.
    m_refreshWanted = false;
    if (m_completion)
        m_completion->hidePanel();
}

TextRange CodeEditor::completionRange() const
{
    return ScriptTyping::completionRange(toPlainText(), selectionRange());
}

QList<CompletionEngine::Suggestion> CodeEditor::suggestions(TextRange range) const
{
    return suggestions(toPlainText(), range);
}

QList<CompletionEngine::Suggestion> CodeEditor::suggestions(const QString &text, TextRange range) const
{
    CompletionEngine engine;
    engine.schema = m_inputs.colouring.schema;
    engine.form = m_inputs.colouring.form;
    engine.recordTable = m_inputs.recordTable;
    engine.applicationVariables = m_inputs.colouring.applicationVariables;
    // The engine gets the end of the range as its position and the range's text as the part
    // already typed: a range at 10 of length 3 asks at 13 with characters 10 to 12.
    return engine.suggestions(text, range.end(), text.mid(range.location, range.length));
}

void CodeEditor::refreshCompletion()
{
    // One copy of a long script's text for the whole refresh.
    const QString text = toPlainText();
    const TextRange range = ScriptTyping::completionRange(text, selectionRange());
    // A negative location is treated as no place to complete; the check also keeps a range past
    // the end away from the engine.
    if (range.location < 0 || range.end() > text.size()) {
        hideCompletion();
        return;
    }
    const QList<CompletionEngine::Suggestion> found = suggestions(text, range);
    // The signature is looked up at the caret itself, independently of the word being completed,
    // and is passed on even when no suggestion was found.
    const std::optional<ScriptSignature::Signature> signature =
        ScriptSignature::signature(text, textCursor().position());
    ensureCompletion().show(found, signature, viewport(), caretRect());
}

void CodeEditor::insertCompletion(const QString &text)
{
    // Worked out anew at the moment of acceptance, because the text may have changed since the
    // list was shown.
    const TextRange range = completionRange();
    if (range.location < 0 || range.end() > toPlainText().size())
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.endEditBlock();
    // After the insertion the cursor stands behind the new text, so typing goes on from there.
    setTextCursor(cursor);
}

QRect CodeEditor::caretRect() const
{
    return cursorRect();
}

// --- Positions on screen

QRect CodeEditor::rect(TextRange range) const
{
    QTextCursor start(document());
    // The character count includes the final block's separator: "abc" counts 4, and 3 is the last
    // valid position. Clamping lets callers ask about ranges that reach past the text.
    start.setPosition(int(std::clamp<qsizetype>(range.location, 0, document()->characterCount() - 1)));
    QTextCursor end(document());
    end.setPosition(int(std::clamp<qsizetype>(range.end(), 0, document()->characterCount() - 1)));
    const QRect first = cursorRect(start);
    const QRect last = cursorRect(end);
    // The corners of a QRect are inclusive, hence the minus one: a glyph between 20 and 28 covers
    // 20 to 27. The maximum keeps an empty range one pixel wide instead of inverted.
    if (start.block() == end.block())
        return QRect(QPoint(first.left(), first.top()), QPoint(std::max(first.left(), last.left() - 1), first.bottom()));
    // The range ends at the start of a later line (a line with its break): up to that line.
    const int bottom = end.positionInBlock() == 0 ? last.top() - 1 : last.bottom();
    return QRect(QPoint(0, first.top()), QPoint(viewport()->width() - 1, bottom));
}

std::optional<qsizetype> CodeEditor::characterIndex(const QPoint &point) const
{
    // The nearest place between two characters is no answer of itself: the point must lie
    // on the glyph before or after it.
    const int position = cursorForPosition(point).position();
    const QString text = toPlainText();
    // A position is a gap between characters: for gap 5 the characters 5 and 4 are tried, as the
    // pointer may be on the right or left half of a glyph.
    for (const int candidate : {position, position - 1}) {
        if (candidate < 0 || candidate >= text.size() || text[candidate] == u'\n')
            continue;
        if (rect({candidate, 1}).contains(point))
            return candidate;
    }
    return std::nullopt;
}

std::optional<TextRange> CodeEditor::errorLineRange() const
{
    if (!m_inputs.colouring.errorLine)
        return std::nullopt;
    return ScriptColouring::lineRange(toPlainText(), *m_inputs.colouring.errorLine);
}

// The early return also requires that no selections are set, so that when the last error or search
// disappears the old marks still get cleared.
void CodeEditor::updateErrorLine()
{
    // Most keystrokes happen without an error line or a search: nothing to redo for them.
    if (!m_inputs.colouring.errorLine && m_found.isEmpty() && extraSelections().isEmpty())
        return;
    // setExtraSelections replaces the whole list, so error line and found places must be collected
    // together each time.
    QList<QTextEdit::ExtraSelection> selections = m_highlighter->errorLineSelections();
    if (!m_found.isEmpty()) {
        const LookColors colors = LookColors::from(palette());
        QColor tint = colors.hue(LookColors::Hue::yellow);
        // Light enough behind the script's own colours in either appearance.
        tint.setAlphaF(colors.isDark ? 0.22 : 0.35);
        const int length = document()->characterCount() - 1;
        for (const TextRange &range : std::as_const(m_found)) {
            // The ranges stay as they were handed in while the text is edited. In a text shortened
            // to 100 characters, a range ending at 104 is skipped, as the cursor could not be
            // placed there.
            if (range.end() > length)
                continue;
            QTextEdit::ExtraSelection found;
            found.cursor = QTextCursor(document());
            found.cursor.setPosition(int(range.location));
            found.cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
            found.format.setBackground(tint);
            selections.append(found);
        }
    }
    setExtraSelections(selections);
}

void CodeEditor::setFoundRanges(QList<TextRange> ranges)
{
    if (ranges == m_found)
        return;
    m_found = std::move(ranges);
    updateErrorLine();
}

// --- Hover help and jumps

HelpPanel &CodeEditor::ensureHelp()
{
    if (!m_help)
        m_help = new HelpPanel(this);
    return *m_help;
}

// The sources are tried in a fixed order: a reported problem, then the live value, then the
// general help. Nothing is returned where none of them has an answer.
std::optional<CodeEditor::Explained> CodeEditor::help(qsizetype position)
{
    const QString text = toPlainText();
    // Searched before the prose test, so a problem is explained wherever its range lies.
    for (const ScriptNameCheck::Problem &problem : m_highlighter->colouring().problems) {
        if (problem.range().contains(position))
            return Explained{ScriptHelp::Help::problem(problem.name, problem.message, problem.isWarning),
                             problem.range()};
    }
    if (ScriptHelp::isProse(text, position))
        return std::nullopt;
    const std::optional<ScriptHelp::Word> word = ScriptHelp::identifier(text, position);
    if (!word)
        return std::nullopt;
    if (liveValue) {
        // A missing value or a failed evaluation falls through to the general help below.
        if (const std::optional<QString> value = liveValue(word->text); value && !value->contains(u"⚠")) {
            ScriptHelp::Help live;
            live.title = word->text;
            live.summary = QStringLiteral("right now");
            live.facts = {{*value, QStringLiteral("equal")}};
            live.kind = ScriptHelp::Help::Kind::field;
            return Explained{live, word->range};
        }
    }
    // Building the tables reads the whole script, so they are kept for as long as the text is the
    // same.
    if (!m_helpVariables || m_helpVariablesText != text) {
        m_helpVariables = ScriptHelp::variableTables(text, m_inputs.colouring.schema);
        m_helpVariablesText = text;
    }
    const FormDefinition *form = m_inputs.colouring.form ? &*m_inputs.colouring.form : nullptr;
    const std::optional<ScriptHelp::Help> found = ScriptHelp::help(
        text, position, m_inputs.colouring.schema, form, *m_helpVariables, m_inputs.colouring.applicationVariables);
    if (!found)
        return std::nullopt;
    return Explained{*found, word->range};
}

// False tells the mouse handler that nothing was opened, and the click then places the caret as
// usual.
bool CodeEditor::jump(qsizetype position)
{
    if (!onJump)
        return false;
    const FormDefinition *form = m_inputs.colouring.form ? &*m_inputs.colouring.form : nullptr;
    const std::optional<ScriptHelp::Target> target =
        ScriptHelp::target(toPlainText(), position, m_inputs.colouring.schema, form);
    if (!target)
        return false;
    onJump(*target);
    return true;
}

void CodeEditor::showHelp(const QPoint &point)
{
    const std::optional<qsizetype> index = characterIndex(point);
    if (!index)
        return;
    const std::optional<Explained> explained = help(*index);
    if (!explained)
        return;
    // Remembered so that mouseMoveEvent can keep the card open while the pointer stays on the same
    // word.
    m_explained = explained->range;
    ensureHelp().show(explained->help, viewport(), rect(explained->range));
}

void CodeEditor::dismissHover()
{
    // Stopping the timer matters as much as hiding the card, or help already on its way would
    // appear after the key or click.
    m_hoverTimer.stop();
    m_explained.reset();
    if (m_help)
        m_help->hidePanel();
}

void CodeEditor::mousePressEvent(QMouseEvent *event)
{
    hideCompletion();
    dismissHover();
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->button() == Qt::LeftButton) {
        if (const std::optional<qsizetype> index = characterIndex(event->position().toPoint()); index && jump(*index)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void CodeEditor::mouseMoveEvent(QMouseEvent *event)
{
    // The base class comes first, so dragging a selection works whether or not a help card is
    // open.
    QPlainTextEdit::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    if (m_explained) {
        if (const std::optional<qsizetype> index = characterIndex(point); index && m_explained->contains(*index))
            return;
    }
    dismissHover();
    m_hoverPoint = point;
    // Starting a running timer begins the interval again, so the help waits for 450 ms without
    // movement.
    m_hoverTimer.start();
}

void CodeEditor::wheelEvent(QWheelEvent *event)
{
    dismissHover();
    QPlainTextEdit::wheelEvent(event);
}

void CodeEditor::focusOutEvent(QFocusEvent *event)
{
    hideCompletion();
    dismissHover();
    QPlainTextEdit::focusOutEvent(event);
}

bool CodeEditor::event(QEvent *event)
{
    // The editor's own keys win over the window's shortcuts of the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool toggles = key->modifiers().testFlag(Qt::ControlModifier) && key->key() == Qt::Key_Slash;
        const bool steers = isCompletionVisible() &&
                            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab ||
                             key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
        // Accepting the override makes Qt deliver the key as a normal key press, which
        // keyPressEvent then handles. The steering keys are claimed just while the panel is open,
        // leaving Escape and the others to the window otherwise.
        if (toggles || steers) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool CodeEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        dismissHover();
    } else if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<TextRange> line = errorLineRange();
        if (line && m_inputs.errorMessage) {
            // Events of the viewport carry its own coordinates, the same ones rect works in. The
            // area is also given to the tool tip, which disappears when the pointer leaves it.
            const QRect area = rect(*line);
            if (area.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), *m_inputs.errorMessage, viewport(), area);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// --- Menus and whole-text actions

QMenu *CodeEditor::makeContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    // Null for an empty menu, in which case insertAction appends, so the entries below work either
    // way.
    QAction *first = menu->actions().value(0);
    auto *toggle = new QAction(QStringLiteral("Toggle Comment"), menu);
    // The menu shows this as a hint while it is open; the keys themselves are handled in
    // keyPressEvent.
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+/")));
    connect(toggle, &QAction::triggered, this, &CodeEditor::toggleComment);
    auto *mark = new QAction(QStringLiteral("Mark Sentences for Translation"), menu);
    connect(mark, &QAction::triggered, this, &CodeEditor::markSentencesForTranslation);
    menu->insertAction(first, toggle);
    menu->insertAction(first, mark);
    menu->insertSeparator(first);
    return menu;
}

void CodeEditor::contextMenuEvent(QContextMenuEvent *event)
{
    hideCompletion();
    dismissHover();
    QMenu *menu = makeContextMenu(event->pos());
    menu->exec(event->globalPos());
    // The menu is made anew for each request and the caller owns it; its two added actions are its
    // children and go with it.
    delete menu;
}

void CodeEditor::toggleComment()
{
    const QString text = toPlainText();
    const TextRange selection = selectionRange();
    // A selection that ends just after a line break must not pull in the next line. In "ab\ncd"
    // with the first three characters selected, the last one is the break at 2 and only the first
    // line is toggled.
    const qsizetype last = selection.length > 0 ? selection.end() - 1 : selection.location;
    // Position 0 needs its own case, as searching back from -1 would start at the end of the text.
    // A caret at 4 in "ab\ncd" finds the break at 2, so the line starts at 3.
    const qsizetype lineStart = selection.location == 0 ? 0 : text.lastIndexOf(u'\n', selection.location - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', last);
    lineEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
    const QString block = text.mid(lineStart, lineEnd - lineStart);
    const QString toggled = CommentToggling::toggled(block);
    if (toggled == block)
        return;
    // The changed lines end up selected, so toggling again acts on the same lines.
    apply({{lineStart, lineEnd - lineStart}, toggled, {lineStart, toggled.size()}});
}

void CodeEditor::markSentencesForTranslation()
{
    const QString text = toPlainText();
    const QList<TranslationMarking::Find> finds = TranslationMarking::finds(text);
    int sentences = 0;
    int concatenations = 0;
    // The conditional yields the counter itself, so the increment goes to one of the two.
    for (const TranslationMarking::Find &find : finds)
        ++(find.kind == TranslationMarking::Find::Kind::sentence ? sentences : concatenations);
    // Concatenations are just counted; without a sentence the text and the undo history stay
    // untouched.
    if (sentences > 0) {
        const int caret = textCursor().position();
        const QString marked = TranslationMarking::marked(text, finds);
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // The whole text is replaced inside one edit block, so a single undo removes all the marks
        // together.
        cursor.select(QTextCursor::Document);
        cursor.insertText(marked);
        cursor.endEditBlock();
        cursor.setPosition(std::min<int>(caret, int(marked.size())));
        setTextCursor(cursor);
    }
    // Called even with both counts at zero, which lets the owner tell the user that nothing was
    // found.
    if (onMarkedSentences)
        onMarkedSentences(sentences, concatenations);
}

} // namespace brevastol

#include "moc_CodeEditor.cpp"
