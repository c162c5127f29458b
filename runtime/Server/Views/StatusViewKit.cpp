/*
 * Gives the status window's views one source for fonts, colours and small painted pieces. The
 * functions keep no state: colours are derived from a palette or the server tint on each call, and
 * the painting helpers restore the painter before they return.
 */
#include "Server/Views/StatusViewKit.h"

#include "Kit/EditorTint.h"
#include "Kit/Views/ReportViewKit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace brevastol {

QFont StatusViewKit::font(LookFont::TextStyle style, FontWeight weight)
{
    LookFont look = LookFont::style(style);
    // Regular means the style's own weight is left as it is, not that regular is forced on it.
    if (weight != FontWeight::regular)
        look = look.withWeight(weight);
    return look.qfont();
}

QFont StatusViewKit::monospaced(LookFont::TextStyle style, FontWeight weight)
{
    // Takes only the size from the style.
    LookFont look = LookFont::monospaced(LookFont::style(style).size, weight);
    return look.qfont();
}

QFont StatusViewKit::headingFont()
{
    QFont result = font(LookFont::TextStyle::caption2, FontWeight::semibold);
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return result;
}

LookColors StatusViewKit::colors(const QWidget *widget)
{
    // Read from the palette on each call, so a repaint follows a palette change; without a widget
    // the default palette serves.
    return LookColors::from(widget ? widget->palette() : QPalette());
}

QColor StatusViewKit::quinaryFill(const LookColors &colors)
{
    QColor fill = colors.label;
    fill.setAlphaF(colors.isDark ? 0.07f : 0.05f);
    return fill;
}

QColor StatusViewKit::tint(double opacity)
{
    QColor color = EditorTint::server();
    // Sets the alpha outright and does not multiply one already in the tint.
    color.setAlphaF(float(opacity));
    return color;
}

QColor StatusViewKit::orange(const LookColors &colors)
{
    return colors.hue(LookColors::Hue::orange);
}

QLabel *StatusViewKit::heading(const QString &text, QWidget *parent)
{
    QLabel *result = ReportViewKit::heading(text, parent);
    // Keeps a text with angle brackets literal, where QLabel would otherwise guess at rich text.
    result->setTextFormat(Qt::PlainText);
    result->setFont(headingFont());
    return result;
}

void StatusViewKit::paintCardGround(QPainter &painter, const QRectF &rect, const LookColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(quinaryFill(colors));
    painter.drawRoundedRect(rect, 9, 9);
    painter.restore();
}

QRectF StatusViewKit::paintBadge(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                                 const QColor &textColor, const QColor &fill)
{
    // The rectangle gives only the centre; the text sets the size. A text 30 wide and 14 high
    // makes a capsule of 44 by 18 with a radius of 9, which may reach beyond a smaller rectangle.
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 14, metrics.height() + 4);
    const QRectF capsule(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                         size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(capsule, Qt::AlignCenter, text);
    painter.restore();
    return capsule;
}

QVBoxLayout *StatusViewKit::scrollingColumn(QWidget *pane, int spacing)
{
    // Installs itself as the pane's layout, so the pane must not have one yet.
    auto *outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(pane);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so only vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    // Called after the column is installed, as QScrollArea requires for the content to show. It
    // also takes ownership of the content, which was made without a parent.
    scroll->setWidget(content);
    return column;
}

} // namespace brevastol
