#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace brevastol {

// The small type and colour habits the transfer dialogs share.
namespace TransferViewStyle {

// A symbol of the catalogue as a fixed square picture.
QLabel *symbolLabel(const QString &symbol, const QColor &color, int side, QWidget *parent);
void setTextColor(QWidget *widget, const QColor &color);
// Smaller than the widget's text, for notes, counts and headings.
QFont captionFont(const QFont &base);
// Monospaced at the caption size, for values as a file spells them.
QFont monoCaptionFont(const QFont &base);

} // namespace TransferViewStyle

} // namespace brevastol
