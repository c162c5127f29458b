/*
 * Makes the labels, buttons and dividers of a report in one look. Text colours come from a
 * widget's palette by tone, and both kinds of heading are label() with a fixed style, tone and
 * weight, so a change there reaches them too.
 */
#include "Kit/Views/ReportViewKit.h"

#include "Kit/Views/SymbolImage.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

namespace brevastol {

QColor ReportViewKit::color(const QWidget *widget, Tone tone)
{
    // Without a widget the default palette decides.
    const LookColors colors = LookColors::from(widget ? widget->palette() : QPalette());
    switch (tone) {
    case Tone::primary: return colors.label;
    case Tone::secondary: return colors.secondaryLabel;
    case Tone::tertiary: return colors.tertiaryLabel;
    case Tone::accent: return colors.accent;
    }
    return colors.label;
}

// Sets three roles because labels read WindowText, buttons ButtonText and text fields Text.
// Working on a copy of the widget's palette keeps its other colours.
void ReportViewKit::setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel *ReportViewKit::label(const QString &text, LookFont::TextStyle style, Tone tone, FontWeight weight,
                             QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    LookFont font = LookFont::style(style);
    // Regular leaves the text style its own weight instead of forcing one.
    if (weight != FontWeight::regular)
        font = font.withWeight(weight);
    result->setFont(font.qfont());
    // A primary label keeps the inherited palette. Other tones get a fixed colour, taken from the
    // parent's palette at the time of this call.
    if (tone != Tone::primary)
        setTextColor(result, color(parent, tone));
    return result;
}

QLabel *ReportViewKit::heading(const QString &text, QWidget *parent)
{
    // The capitals are in the text itself, so the label's text() returns them too.
    return label(text.toUpper(), LookFont::TextStyle::caption2, Tone::tertiary, FontWeight::semibold, parent);
}

QLabel *ReportViewKit::subheading(const QString &text, QWidget *parent)
{
    return label(text, LookFont::TextStyle::caption, Tone::secondary, FontWeight::semibold, parent);
}

QToolButton *ReportViewKit::symbolButton(const QString &symbol, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolImage::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    // Set explicitly, so that the button does not take over a different cursor from its parent.
    button->setCursor(Qt::ArrowCursor);
    return button;
}

QFrame *ReportViewKit::divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain frame line is drawn in WindowText, so the separator colour goes there.
    palette.setColor(QPalette::WindowText, LookColors::from(palette).separator);
    line->setPalette(palette);
    return line;
}

} // namespace brevastol
