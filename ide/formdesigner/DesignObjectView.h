#pragma once

#include "FormModel/FormObject.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/Look/ObjectStyle.h"
#include "FormModel/Look/StyleSheet.h"
#include "Kit/LookColors.h"
#include "Schema/Schema.h"

#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace brevastol {

// The still picture of one form object as the running form will show it: its container,
// caption, effective style and sample content, for every one of the 27 kinds. Nothing is
// bound, no record is read and no script runs; the canvas lays its own marks (outlines,
// handles, the scripted corner) over it and dims hidden objects. The same drawing fills
// the canvas, the styles editor's samples and pictures in tests.
//
// Colours come from the form's appearance (colorsFor), never from the development
// environment's theme: a form with a dark background is drawn in the dark look whatever
// the desktop shows. A definition that makes no sense draws less, never fails.
struct DesignObjectView {
    FormObject object;
    // Only for the caption's required mark.
    Schema schema;
    // The project's pictures by asset name.
    QMap<QString, QByteArray> assets;
    // The page key of the page the canvas shows; only the tab strip reads it.
    std::optional<QString> editedPage;
    // The form's table; only for the caption's required mark.
    std::optional<QString> boundTable;
    StyleSheet styles;

    // The object's look: its own values, else its style's, else its kind's default style's.
    ObjectStyle effectiveStyle() const;
    // The caption line's mark: the object is required by its setting or its bound field.
    bool showsRequiredMark() const;

    // Draws the object filling `frame` (the object's rectangle in the painter's space).
    void paint(QPainter &painter, const QRectF &frame, const LookColors &colors) const;

    // The look of a form's objects: light unless its background reads as dark.
    static LookColors colorsFor(const std::optional<FormBackground> &background);

    // The small accent triangle in the top right corner of an object that has scripts.
    static constexpr double scriptedCornerSide = 11;
    static void paintScriptedCorner(QPainter &painter, const QRectF &objectFrame, const LookColors &colors);
    // What the corner says to assistive technology.
    static QString scriptedCornerLabel();

    bool operator==(const DesignObjectView &) const = default;
};

} // namespace brevastol
