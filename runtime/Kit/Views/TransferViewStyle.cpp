/*
 * Builds small labels, text colours and fonts for dialogs from the widget or font passed in, and
 * keeps no state of its own.
 */
#include "Kit/Views/TransferViewStyle.h"

#include "Kit/Views/SymbolImage.h"

#include <QFontDatabase>
#include <QLabel>

namespace brevastol::TransferViewStyle {

QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The picture is made for the parent's pixel ratio at this moment, so parent must not be null.
    label->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(side, side), color, parent->devicePixelRatioF())));
    label->setFixedSize(side, side);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    // Both roles are set because widgets differ in the one they use: a label draws with
    // WindowText, an input field with Text.
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QFont captionFont(const QFont &base)
{
    QFont font = base;
    // A base of 10 points gives 8.5.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QFont monoCaptionFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(captionFont(base).pointSizeF());
    return font;
}

} // namespace brevastol::TransferViewStyle
