#pragma once

#include "FormModel/FormDefinition.h"
#include "Kit/LookColors.h"

#include <QList>
#include <QRectF>
#include <optional>

class QPainter;

namespace brevastol {

// A small schematic picture of a form: the window's ground and one simple mark per object
// (bars for labels, capsules for buttons, outlined fields with a caption bar, lined lists,
// tabbed strips, tinted cards), scaled to the size it is drawn at. The form generator shows
// the form it would make with it. Only box titles and tab titles are written; no styles,
// no form background. A form whose width or height is no positive finite number draws an
// empty picture.
struct FormThumbnail {
    FormDefinition form;
    // The width the caller lays the thumbnail out at; the drawing scales by the width it
    // is actually drawn at.
    double width = 240;

    // The height that keeps the form's proportions at a width; 0 for a form that has none.
    static double heightFor(const FormDefinition &form, double width);
    // The scale of a form drawn at that width; none for a form without a usable size.
    static std::optional<double> scale(const FormDefinition &form, double drawnWidth);

    // The objects that appear: those on no page and those on the first page of the first
    // tab strip, when it has pages; otherwise all of them. In the form's order.
    QList<FormObject> objectsToDraw() const;

    // --- The marks, in the drawn space
    static QRectF scaled(const FormObject &object, double scale);
    // The bar of a label.
    static QRectF labelBar(const QRectF &r);
    // The lines of a list, every 6 points from its top, clear of its bottom.
    static QList<QRectF> listRows(const QRectF &r);
    struct FieldMark {
        // Only for an object that has a caption (even an empty one).
        std::optional<QRectF> captionBar;
        QRectF field;
        bool operator==(const FieldMark &) const = default;
    };
    static FieldMark fieldMark(const FormObject &object, const QRectF &r);
    // The tab buttons of a tab strip with that many pages, and the line under them.
    static QList<QRectF> tabButtons(const QRectF &r, qsizetype pages);
    static QRectF tabUnderline(const QRectF &r);

    // Draws the thumbnail filling `target`, in the appearance given.
    void paint(QPainter &painter, const QRectF &target, const LookColors &colors) const;

    bool operator==(const FormThumbnail &) const = default;
};

} // namespace brevastol
