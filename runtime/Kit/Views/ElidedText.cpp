/*
 * Breaks a text into at most a set number of lines and draws them centred in height. The drawing,
 * the height and the elision test all go through linesFor, which lays the text out afresh for a
 * given width, so they agree and no cached lines can go stale. Changes that can alter the height
 * call updateGeometry as well as update; alignment and colour only repaint.
 */
#include "Kit/Views/ElidedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace brevastol {

ElidedText::ElidedText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedText::setMaximumLines(int lines)
{
    // At least one: with a limit of 0 the test in linesFor would never match and every line would
    // be let through.
    m_maximumLines = std::max(1, lines);
    updateGeometry();
    update();
}

void ElidedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ElidedText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QStringList ElidedText::linesFor(int width) const
{
    const QFontMetricsF metrics(font());
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // Line breaks of the text itself count; the last line that fits takes the rest.
    QTextLayout layout(QString(m_text).replace(QLatin1Char('\n'), QChar::LineSeparator), font());
    // A word longer than the line is broken where the line ends, rather than cut off.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, the first line passes (0 + 1 is not 2) and the second (1 + 1) takes
        // all the remaining text, its breaks turned into spaces, and is cut to the width.
        if (lines.size() + 1 == m_maximumLines) {
            // Line breaks were swapped one character for one, so positions in the layout hold in
            // m_text too.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedText::shownLines() const
{
    return linesFor(width());
}

bool ElidedText::isElided() const
{
    const QStringList lines = shownLines();
    return !lines.isEmpty() && lines.last().endsWith(QChar(0x2026));
}

double ElidedText::firstBaseline() const
{
    const QFontMetricsF metrics(font());
    const int lines = std::max<qsizetype>(1, shownLines().size());
    // The same centring as in paintEvent, with an empty text counted as one line.
    const double top = (height() - lines * metrics.lineSpacing()) / 2;
    return top + metrics.ascent();
}

int ElidedText::heightForLines(int lines) const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that the last line is not clipped: two lines of 15.3 need 31.
    return int(std::ceil(std::max(1, lines) * metrics.lineSpacing()));
}

QSize ElidedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int oneLine = int(std::ceil(metrics.horizontalAdvance(m_text.simplified())));
    // The text's own breaks still count here, so a two-line text with a limit of 2 asks for two
    // lines' height.
    return {oneLine, heightForWidth(oneLine)};
}

QSize ElidedText::minimumSizeHint() const
{
    // No width of its own, so a layout may squeeze the text until it elides.
    return {0, heightForLines(1)};
}

int ElidedText::heightForWidth(int width) const
{
    // An empty text or a width of 0 gives no lines, yet keeps one line's height.
    return heightForLines(int(std::max<qsizetype>(1, linesFor(width).size())));
}

void ElidedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                                   QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QStringList lines = shownLines();
    double y = (height() - lines.size() * metrics.lineSpacing()) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()), int(m_alignment | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

void ElidedText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace brevastol

#include "moc_ElidedText.cpp"
