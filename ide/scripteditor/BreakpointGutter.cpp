/*
 * Draws a strip of line numbers along the editor's left edge, with a tint or marker where the
 * rules ask for one, and turns mouse presses on it into requests. A press is mapped to a line by
 * its height, the rules decide what the click means there, and a callback carries the request out.
 * The strip sets no breakpoint itself; its picture changes when setRules hands in different rules.
 * Painting and hit testing both walk the editor's text blocks and share viewportOffset, so numbers
 * and clicks agree.
 */
#include "scripteditor/BreakpointGutter.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Support/DesktopHost.h"
#include "scripteditor/CodeEditor.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

namespace brevastol {

// The strip is a child of the editor, not of its viewport, so the viewport's left margin has to
// make room or the strip would cover the text. The other three margins are kept. No layout manages
// the strip: the event filter follows the editor's size, and updateRequest, which also comes with
// scrolling, repaints it.
BreakpointGutter::BreakpointGutter(CodeEditor *editor) : QWidget(editor), m_editor(editor)
{
    setCursor(Qt::PointingHandCursor);
    const QMargins margins = editor->viewportMargins();
    editor->setViewportMargins(gutterWidth, margins.top(), margins.right(), margins.bottom());
    editor->installEventFilter(this);
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    place();
}

void BreakpointGutter::setRules(BreakpointGutterRules rules)
{
    if (rules == m_rules)
        return;
    m_rules = std::move(rules);
    update();
}

void BreakpointGutter::place()
{
    // The contents rectangle leaves out the editor's frame. An editor narrower than the gutter
    // gets a strip no wider than itself.
    const QRect area = m_editor->contentsRect();
    setGeometry(area.left(), area.top(), std::min(gutterWidth, area.width()), area.height());
}

bool BreakpointGutter::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event goes on to the editor, which still has to lay itself out for the new
    // size.
    if (watched == m_editor && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

int BreakpointGutter::viewportOffset() const
{
    // Both tops are in the editor's coordinates. With the viewport at 5 and the strip at 1 the
    // result is 4, so text at viewport height 20 stands at 24 in the strip. Add it to go from
    // viewport to strip, subtract it to go back.
    return m_editor->viewport()->geometry().top() - geometry().top();
}

std::optional<QRect> BreakpointGutter::lineRect(int line) const
{
    // Lines count from 1, blocks from 0. A line past the end, a hidden one or one without layout
    // gives no rectangle. A wrapped line gives only its first visual row, where its number is
    // drawn; a line scrolled out of view still gives one, outside the strip.
    const QTextBlock block = m_editor->document()->findBlockByNumber(line - 1);
    if (!block.isValid() || !block.isVisible() || !block.layout() || block.layout()->lineCount() == 0)
        return std::nullopt;
    const QRectF bounds = m_editor->blockBoundingGeometry(block).translated(m_editor->contentOffset());
    const QTextLine first = block.layout()->lineAt(0);
    const int top = qRound(bounds.top() + first.y()) + viewportOffset();
    return QRect(0, top, width(), qRound(first.height()));
}

std::optional<int> BreakpointGutter::lineAt(int y) const
{
    QTextDocument *document = m_editor->document();
    const int viewportY = y - viewportOffset();
    QTextBlock block = m_editor->firstVisibleBlock();
    for (; block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF bounds = m_editor->blockBoundingGeometry(block).translated(m_editor->contentOffset());
        // Only the bottom edge is tested, since blocks come in order from the top: a point above
        // the first visible block counts as that block, and a wrapped line answers over its whole
        // height.
        if (viewportY < bounds.bottom())
            return block.blockNumber() + 1;
    }
    // Below the text: the line that holds its last character.
    if (document->isEmpty())
        return 1;
    QTextBlock end = document->lastBlock();
    if (end.length() <= 1 && end.previous().isValid())
        end = end.previous();
    return end.blockNumber() + 1;
}

void BreakpointGutter::click(int line, BreakpointGutterRules::Click click)
{
    using Request = BreakpointGutterRules::Request;
    // Callbacks are optional, and an unset one drops its request; a refusal beeps either way.
    switch (m_rules.request(line, click)) {
    case Request::none: return;
    case Request::toggle:
        if (onToggle)
            onToggle(line);
        return;
    case Request::condition:
        if (onCondition)
            onCondition(line);
        return;
    case Request::refuse:
        desktopHost()->beep();
        if (onRefuse)
            onRefuse(line);
        return;
    }
}

void BreakpointGutter::mousePressEvent(QMouseEvent *event)
{
    using Click = BreakpointGutterRules::Click;
    const std::optional<int> line = lineAt(qRound(event->position().y()));
    if (!line)
        return;
    // Alt counts only with the left button. Other buttons do nothing but are accepted too, so the
    // press doesn't travel on to the editor.
    if (event->button() == Qt::LeftButton)
        click(*line, event->modifiers().testFlag(Qt::AltModifier) ? Click::withAlt : Click::plain);
    else if (event->button() == Qt::RightButton)
        click(*line, Click::secondary);
    event->accept();
}

void BreakpointGutter::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button's press has asked for a condition already; left to travel on to
    // the editor, the menu request that follows it would open the text's menu over the
    // condition sheet.
    event->accept();
}

void BreakpointGutter::paintEvent(QPaintEvent *event)
{
    using Rules = BreakpointGutterRules;
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.fillRect(event->rect() & rect(), colors.controlBackground);
    QColor separator = colors.separator;
    separator.setAlphaF(separator.alphaF() * 0.6);
    painter.setPen(QPen(separator, 1));
    // Half a pixel in centres the line on the last column: at a width of 40 it runs at 39.5. The
    // tints below stop one pixel short to leave it uncovered.
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));

    QFont font = LookFont::system(10).qfont();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font);
    const int offset = viewportOffset();
    for (QTextBlock block = m_editor->firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible() || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QRectF bounds = m_editor->blockBoundingGeometry(block).translated(m_editor->contentOffset());
        const QTextLine first = block.layout()->lineAt(0);
        const double top = bounds.top() + first.y() + offset;
        const double height = first.height();
        // Blocks run downwards, so the first one below the strip ends the walk, and the cost
        // follows what is visible, not the document's length. A wrapped line whose first row has
        // scrolled off the top is skipped, but the rows after it may still show.
        if (top > rect().bottom())
            break;
        if (top + height < 0)
            continue;
        const int line = block.blockNumber() + 1;
        const Rules::Look look = m_rules.look(line);
        // Tint, marker and number are painted in this order, each over the last; otherwise a
        // filled marker would hide its number.
        if (look.tint != Rules::Tint::none) {
            QColor tint = colors.hue(look.tint == Rules::Tint::paused ? LookColors::Hue::yellow : LookColors::Hue::red);
            tint.setAlphaF(look.tint == Rules::Tint::paused ? 0.35 : 0.18);
            painter.fillRect(QRectF(0, top, width() - 1, height), tint);
        }
        if (look.marker != Rules::Marker::none) {
            QPainterPath tag;
            // The tag is 14 high and centred on the row: a row 20 high at 100 puts it at 103. It
            // ends 5 pixels before the right edge, the number 8, so the digits stay inside it.
            tag.addRoundedRect(QRectF(3, top + (height - 14) / 2, width() - 8, 14), 3, 3);
            if (look.marker == Rules::Marker::hollow) {
                QColor pale = colors.accent;
                pale.setAlphaF(0.22);
                painter.fillPath(tag, pale);
                painter.strokePath(tag, QPen(colors.accent, 1.5));
            } else {
                painter.fillPath(tag, colors.accent);
            }
        }
        QColor number;
        switch (look.number) {
        case Rules::NumberColour::accent: number = colors.accent; break;
        case Rules::NumberColour::white: number = Qt::white; break;
        case Rules::NumberColour::secondary: number = colors.secondaryLabel; break;
        case Rules::NumberColour::tertiary: number = colors.tertiaryLabel; break;
        }
        painter.setPen(number);
        const QString text = QString::number(line);
        const double x = width() - metrics.horizontalAdvance(text) - 8;
        // drawText wants the baseline, not the top. For a row 18 high at 0 and a font 12 high with
        // an ascent of 10, that is 3 + 10 = 13.
        const double y = top + (height - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, y), text);
    }
}

} // namespace brevastol

#include "moc_BreakpointGutter.cpp"
