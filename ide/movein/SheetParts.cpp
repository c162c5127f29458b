/*
 * Makes the labels, buttons and boxes of a sheet and picks their colours from a widget's palette.
 * text() and symbol() are the base; header() and symbolLabel() arrange their results in a box
 * whose layout adopts them. What is returned has no parent, so the caller must put it into a
 * layout or delete it. Colours are worked out once, at the call.
 */
#include "movein/SheetParts.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brevastol {

QWidget *SheetParts::header(const QString &title, const QString &explanation)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(3);
    QLabel *heading = text(title, LookFont::TextStyle::title2, QColor(), FontWeight::semibold);
    heading->setObjectName(QStringLiteral("title"));
    layout->addWidget(heading);
    QLabel *line = text(explanation, LookFont::TextStyle::callout, secondary(box));
    line->setWordWrap(true);
    line->setObjectName(QStringLiteral("explanation"));
    layout->addWidget(line);
    return box;
}

// Content is plain text, so a table name containing "<" is shown as typed. An invalid colour
// leaves the label's default one in place.
QLabel *SheetParts::text(const QString &content, LookFont::TextStyle style, const QColor &color, FontWeight weight)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    QFont font = LookFont::style(style).qfont();
    font.setWeight(LookFont::qtWeight(weight));
    label->setFont(font);
    if (color.isValid())
        ReportViewKit::setTextColor(label, color);
    return label;
}

QLabel *SheetParts::symbol(const QString &name, int side, const QColor &color)
{
    auto *label = new QLabel;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::image(name, QSize(side, side), color, ratio));
    // Tells Qt how dense the pixels are, so that the pixmap is laid out in points and not in
    // device pixels.
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

QWidget *SheetParts::symbolLabel(const QString &symbolName, const QString &content, LookFont::TextStyle style,
                                 const QColor &color, Qt::TextFormat format)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel *words = text(content, style, color);
    // Overrides the plain format that text() has just set.
    words->setTextFormat(format);
    words->setWordWrap(true);
    words->setObjectName(QStringLiteral("text"));
    // One text line high, so the top-aligned symbol sits beside the first line however far the
    // words wrap.
    const int side = QFontMetrics(words->font()).height();
    layout->addWidget(symbol(symbolName, side, color), 0, Qt::AlignTop);
    layout->addWidget(words, 1);
    return box;
}

QPushButton *SheetParts::button(const QString &title, bool isDefault, const QString &widestTitle)
{
    constexpr int padding = 28;
    auto *made = new QPushButton(title);
    // Push buttons in a dialog are auto-default unless told otherwise, and would then answer
    // Return when focused.
    made->setAutoDefault(false);
    made->setDefault(isDefault);
    const QString widest = widestTitle.isEmpty() ? title : widestTitle;
    // A widest title of 40 pixels gives 68 and is raised to 80; one of 130 gives 158.
    made->setMinimumWidth(std::max(80, made->fontMetrics().horizontalAdvance(widest) + padding));
    return made;
}

QColor SheetParts::secondary(const QWidget *widget)
{
    // Without a widget the default palette is used; the two functions below do the same.
    return LookColors::from(widget ? widget->palette() : QPalette()).secondaryLabel;
}

QColor SheetParts::tertiary(const QWidget *widget)
{
    return LookColors::from(widget ? widget->palette() : QPalette()).tertiaryLabel;
}

QColor SheetParts::hue(const QWidget *widget, LookColors::Hue which)
{
    return LookColors::from(widget ? widget->palette() : QPalette()).hue(which);
}

} // namespace brevastol
