#pragma once

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;
class QVBoxLayout;
class QWidget;

namespace brevastol {

// The small common pieces of the server's status window: its fonts, its faint fills and
// tint, the rounded ground of its cards and the capsule badges of its lists.
namespace StatusViewKit {

QFont font(LookFont::TextStyle style, FontWeight weight = FontWeight::regular);
QFont monospaced(LookFont::TextStyle style, FontWeight weight = FontWeight::regular);
// Caption 2, semibold, letters spaced by half a point: the small headings in capitals.
QFont headingFont();

LookColors colors(const QWidget *widget);
// The faintest fill, under cards.
QColor quinaryFill(const LookColors &colors);
QColor tint(double opacity = 1);
QColor orange(const LookColors &colors);

// A heading in capitals with its letters spaced: "SLOWEST QUERIES".
QLabel *heading(const QString &text, QWidget *parent = nullptr);

// Fills the pane with a vertical scroll view whose content is a column inset 16 points
// on every side; answers the column (its parent widget is the content).
QVBoxLayout *scrollingColumn(QWidget *pane, int spacing);

// The rounded ground of a card.
void paintCardGround(QPainter &painter, const QRectF &rect, const LookColors &colors);
// A text on a capsule, centred in the rectangle: the time badges of the activity lists.
// Answers the capsule's rectangle.
QRectF paintBadge(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &textColor,
                  const QColor &fill);

} // namespace StatusViewKit

} // namespace brevastol
