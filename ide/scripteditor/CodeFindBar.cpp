/*
 * Drives a find and replace strip over the text of the editor it is given. Typing, stepping and
 * changes of the text arrive as signals; search() then reads the whole text anew into m_matches
 * and hands the editor its marks, and showCount() brings the label and the buttons into line.
 * Stepping and replacing work on that list and on the editor's own selection, which stands for the
 * current place, so no index is kept. The positions hold only until the text changes; while the
 * bar is visible, the editor's textChanged signal renews them.
 */
#include "scripteditor/CodeFindBar.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/SymbolImage.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/ScriptFind.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace brevastol {

namespace {

// An empty symbol gives a button with its title as text. With a symbol only the icon shows, so the
// title goes into the accessible name, where a screen reader still finds it.
QToolButton *barButton(const QString &title, const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    if (symbol.isEmpty()) {
        button->setText(title);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(SymbolImage::icon(symbol));
        button->setAccessibleName(title);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setToolTip(tip);
    button->setFont(LookFont::system(11).qfont());
    button->setAutoRaise(true);
    return button;
}

QLineEdit *barField(const QString &placeholder, const QString &symbol, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    field->setMinimumWidth(240);
    field->setFont(LookFont::system(12).qfont());
    field->addAction(SymbolImage::icon(symbol, LookColors::from(parent->palette()).secondaryLabel),
                     QLineEdit::LeadingPosition);
    return field;
}

} // namespace

CodeFindBar::CodeFindBar(CodeEditor &editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    // Two rows on one grid, so the replace field stands exactly under the find field and
    // its buttons under the count and the arrows.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(5);

    m_replaceToggle = barButton(QStringLiteral("Replace"), QStringLiteral("chevron.right"),
                                QStringLiteral("Show the replace field (Ctrl+H)"), this);
    m_replaceToggle->setCheckable(true);
    m_find = barField(QStringLiteral("Find"), QStringLiteral("magnifyingglass"), this);
    m_count = new QLabel(this);
    m_count->setFont(LookFont::system(11).qfont());
    // Reserves the width of a four-digit count from the start, so the row keeps its shape while
    // shorter counts come and go.
    m_count->setMinimumWidth(QFontMetrics(m_count->font()).horizontalAdvance(QStringLiteral("0000 of 0000")));
    QPalette quiet = m_count->palette();
    quiet.setColor(QPalette::WindowText, LookColors::from(palette()).secondaryLabel);
    m_count->setPalette(quiet);
    m_previous = barButton(QStringLiteral("Previous"), QStringLiteral("chevron.left"),
                           QStringLiteral("Go to the previous place (Shift+F3)"), this);
    m_next = barButton(QStringLiteral("Next"), QStringLiteral("chevron.right"),
                       QStringLiteral("Go to the next place (F3)"), this);
    auto *done = barButton(QStringLiteral("Done"), {}, QStringLiteral("Close the find bar (Escape)"), this);
    auto *steps = new QHBoxLayout;
    steps->setSpacing(6);
    steps->addWidget(m_count);
    steps->addStretch(1);
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    layout->addWidget(m_replaceToggle, 0, 0);
    layout->addWidget(m_find, 0, 1);
    layout->addLayout(steps, 0, 2);
    layout->addWidget(done, 0, 3);

    m_replace = barField(QStringLiteral("Replace with"), QStringLiteral("arrow.right"), this);
    m_replaceOne = barButton(QStringLiteral("Replace"), {}, QStringLiteral("Replace this place and go to the next"), this);
    m_replaceEvery = barButton(QStringLiteral("Replace All"), {}, QStringLiteral("Replace every place at once"), this);
    auto *replaceButtons = new QHBoxLayout;
    replaceButtons->setSpacing(6);
    replaceButtons->addWidget(m_replaceOne);
    replaceButtons->addWidget(m_replaceEvery);
    replaceButtons->addStretch(1);
    layout->addWidget(m_replace, 1, 1);
    // Spans columns 2 and 3, so the two buttons share the width of the count, the arrows and Done
    // above them.
    layout->addLayout(replaceButtons, 1, 2, 1, 2);
    layout->setColumnStretch(1, 1);
    // Hides the three replace widgets explicitly, which is the state isReplacing() reads. The
    // toggle's signal is not connected yet, so nothing calls back from here.
    setReplacing(false);

    m_find->installEventFilter(this);
    m_replace->installEventFilter(this);
    // textEdited comes only from the user's typing. Searching from m_anchor and not from the caret
    // keeps the place steady while the word grows: with the anchor at 10, "in" may select 12 to
    // 14, and "int" is looked for from 10 again, so it can still match at 12.
    connect(m_find, &QLineEdit::textEdited, this, [this] { search(m_anchor); });
    // A text set from outside (not typed) finds again without moving the selection.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        // setText() clears the modified flag and typing sets it. A typed letter raises textChanged
        // as well, so without this check it would be searched for twice.
        if (!m_find->isModified())
            search(std::nullopt);
    });
    connect(m_previous, &QToolButton::clicked, this, &CodeFindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &CodeFindBar::findNext);
    connect(m_replaceToggle, &QToolButton::toggled, this, &CodeFindBar::setReplacing);
    connect(m_replaceOne, &QToolButton::clicked, this, &CodeFindBar::replace);
    connect(m_replaceEvery, &QToolButton::clicked, this, &CodeFindBar::replaceAll);
    connect(done, &QToolButton::clicked, this, &CodeFindBar::close);
    // The places move with every change of the text, whoever made it.
    connect(&m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // A hidden bar skips this work; open() searches again when the bar comes back.
        if (isVisible())
            search(std::nullopt);
    });
    showCount();
}

bool CodeFindBar::isReplacing() const
{
    // isHidden() asks for the field's own state. isVisible() would also be false whenever the bar
    // around it is hidden, whatever the state of the replace row.
    return !m_replace->isHidden();
}

void CodeFindBar::open(bool replacing)
{
    const QTextCursor cursor = m_editor.textCursor();
    const QString selected = cursor.selectedText();
    // A selection within one line is what the developer wants to find (the cursor gives a
    // paragraph separator for a line break).
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) && !selected.contains(u'\n'))
        m_find->setText(selected);
    // The start of the selection and not the caret, so that typing on can find the selected place
    // itself again.
    m_anchor = cursor.selectionStart();
    // Checking the button reaches setReplacing() through its toggled signal. Opening without
    // `replacing` leaves a replace row that is already shown as it is.
    if (replacing)
        m_replaceToggle->setChecked(true);
    show();
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
    // Needed even after the setText() above: that raises no signal when the text stays the same,
    // and changes made to the script while the bar was hidden have not been followed.
    search(std::nullopt);
}

void CodeFindBar::close()
{
    hide();
    m_editor.setFoundRanges({});
    m_editor.setFocus(Qt::OtherFocusReason);
}

void CodeFindBar::setReplacing(bool on)
{
    m_replace->setVisible(on);
    m_replaceOne->setVisible(on);
    m_replaceEvery->setVisible(on);
    m_replaceToggle->setIcon(SymbolImage::icon(on ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right")));
    // The toggle's signal leads back into this method. By then the button already has the state
    // asked for, so the check ends the round.
    if (m_replaceToggle->isChecked() != on)
        m_replaceToggle->setChecked(on);
}

void CodeFindBar::search(std::optional<qsizetype> from)
{
    m_replaced.reset();
    m_matches = ScriptFind::matches(m_editor.toPlainText(), m_find->text());
    m_editor.setFoundRanges(m_matches.mid(0, mostMarked));
    if (from) {
        if (const std::optional<qsizetype> index = ScriptFind::next(m_matches, *from, false))
            select(m_matches.at(*index));
    }
    showCount();
}

void CodeFindBar::findNext()
{
    go(false);
}

void CodeFindBar::findPrevious()
{
    go(true);
}

void CodeFindBar::go(bool backwards)
{
    // With nothing to look for, a step opens the bar and puts the focus in its field instead.
    if (m_find->text().isEmpty()) {
        open();
        return;
    }
    m_replaced.reset();
    const QTextCursor cursor = m_editor.textCursor();
    // Starts from the far edge of the selection: with 10 to 13 selected, a step forward looks from
    // 13, so the place at 10 is not simply found again, and a step back looks from 10.
    const qsizetype from = backwards ? cursor.selectionStart() : cursor.selectionEnd();
    if (const std::optional<qsizetype> index = ScriptFind::next(m_matches, from, backwards)) {
        select(m_matches.at(*index));
        // Typing on in the field now searches from the place stepped to, no longer from where the
        // bar was opened.
        m_anchor = m_matches.at(*index).location;
    }
    showCount();
}

void CodeFindBar::select(TextRange range)
{
    QTextCursor cursor(m_editor.document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
    m_editor.ensureCursorVisible();
}

// Replaces only when the selection fits a found place exactly; otherwise this is a plain step, so
// the first press may just select a place. insertText() swaps the selected text and raises
// textChanged, which renews m_matches in a visible bar before go() reads it. The caret then stands
// behind the inserted text, so replacing "a" with "aa" moves on past the new letters.
void CodeFindBar::replace()
{
    const QTextCursor selection = m_editor.textCursor();
    const TextRange selected{selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()};
    if (ScriptFind::indexOf(m_matches, selected)) {
        QTextCursor cursor = m_editor.textCursor();
        cursor.insertText(m_replace->text());
        m_editor.setTextCursor(cursor);
    }
    go(false);
}

int CodeFindBar::replaceAll()
{
    // A copy of the list, because the edit raises textChanged and search() then writes m_matches
    // anew.
    const QList<TextRange> places = m_matches;
    if (places.isEmpty())
        return 0;
    // One edit block, last place first, so the earlier places stay where they were found.
    QTextCursor cursor(m_editor.document());
    cursor.beginEditBlock();
    // With "a" at 0 and 5 replaced by "bcd", 5 goes first; in the other order the second place
    // would have moved to 7.
    for (qsizetype index = places.size() - 1; index >= 0; --index) {
        cursor.setPosition(int(places.at(index).location));
        cursor.setPosition(int(places.at(index).end()), QTextCursor::KeepAnchor);
        cursor.insertText(m_replace->text());
    }
    cursor.endEditBlock();
    // Has to follow endEditBlock(): the textChanged raised there runs search(), which resets
    // m_replaced and would wipe the message.
    m_replaced = int(places.size());
    showCount();
    return int(places.size());
}

void CodeFindBar::showCount()
{
    if (m_replaced) {
        m_count->setText(QStringLiteral("Replaced ") + QString::number(*m_replaced));
    } else {
        const QTextCursor cursor = m_editor.textCursor();
        const TextRange selected{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
        m_count->setText(ScriptFind::countText(m_find->text(), m_matches.size(), ScriptFind::indexOf(m_matches, selected)));
    }
    const bool any = !m_matches.isEmpty();
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
    m_replaceOne->setEnabled(any);
    m_replaceEvery->setEnabled(any);
}

// Returning true ends the key's way here, so neither the field nor a window around the bar acts on
// it as well. In the replace field Enter replaces with or without Shift; in the find field Shift
// turns the step round.
bool CodeFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_find || watched == m_replace)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_replace)
                replace();
            else if (key->modifiers().testFlag(Qt::ShiftModifier))
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CodeFindBar::paintEvent(QPaintEvent *)
{
    // On the material of the header above it, with the divider's line under it.
    QPainter painter(this);
    painter.fillRect(rect(), EditorShell::material(palette()));
    painter.fillRect(QRect(0, height() - 1, width(), 1), LookColors::from(palette()).separator);
}

} // namespace brevastol

#include "moc_CodeFindBar.cpp"
