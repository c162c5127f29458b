#pragma once

#include "FormModel/Look/FontWeight.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"

#include <QColor>
#include <QPen>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

namespace brevastol {

// The few strokes every design drawing is made of, over one painter in one appearance:
// rounded shapes filled or outlined inside their edge, dashed outlines, one-line texts
// cut with an ellipsis, and catalogue symbols at a point size. Keeps the painter's state
// as it found it.
class DesignPainting {
public:
    DesignPainting(QPainter &painter, const LookColors &colors);

    QPainter &painter() const { return m_painter; }
    const LookColors &colors() const { return m_colors; }

    static QColor faded(QColor color, double opacity);
    // A dashed pen; the lengths are points, whatever the pen's width.
    static QPen dashed(const QColor &color, double width, double on, double off);

    void fillRounded(const QRectF &rect, double radius, const QBrush &brush) const;
    // A line of the pen's width inside the rectangle's edge.
    void strokeRounded(const QRectF &rect, double radius, const QPen &pen) const;
    void fillCapsule(const QRectF &rect, const QBrush &brush) const;
    // A hairline along the rectangle (1 point thick), in the separator colour.
    void divider(const QRectF &line, double opacity = 1) const;

    // One line of text in the rectangle, cut with an ellipsis when it does not fit.
    void text(const QRectF &rect, const QString &text, const LookFont &font, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) const;
    static double textWidth(const QString &text, const LookFont &font);
    static double lineHeight(const LookFont &font);
    static double ascent(const LookFont &font);
    // A catalogue symbol of that point size centred in the rectangle.
    void symbol(const QRectF &rect, const QString &name, double pointSize, const QColor &color,
                FontWeight weight = FontWeight::regular) const;
    // A symbol stretched over the rectangle.
    void symbolFilling(const QRectF &rect, const QString &name, const QColor &color) const;

private:
    QPainter &m_painter;
    LookColors m_colors;
};

} // namespace brevastol
