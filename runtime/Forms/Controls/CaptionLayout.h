#pragma once

#include "FormModel/Look/CaptionPosition.h"
#include "FormModel/FormMetrics.h"

#include <QRectF>
#include <QSizeF>

namespace brevastol {

struct FormObject;

// How an object's frame is shared between its caption line and its control. Only the
// kinds that take a caption show one, and only when it is not empty; its position is
// the object's setting, above when unset. Lengths are points within the object's frame.
struct CaptionLayout {
    // Between a caption above and its control.
    static constexpr double gapAbove = FormMetrics::captionGap;
    // Between a caption on the leading side and its control, and that caption's width.
    static constexpr double gapLeading = 8;
    static constexpr double leadingWidth = FormMetrics::leadingCaptionWidth;
    // The caption line: an 11-point text, and the required mark 3 points after it.
    static constexpr double lineHeight = FormMetrics::captionHeight;
    static constexpr double textSize = 11;
    static constexpr double markGap = 3;

    // `none` when the object shows no caption.
    CaptionPosition position = CaptionPosition::none;
    // Empty when there is no caption.
    QRectF caption;
    QRectF control;

    static bool showsCaption(const FormObject &object);
    static CaptionPosition positionOf(const FormObject &object);

    // The two rectangles in a frame of that size. A caption on the leading side stands on
    // the control's first text baseline: `controlBaseline` is that baseline's distance
    // from the control's top, `captionBaseline` the caption text's from the line's top.
    // When the caption would then rise above the frame, the control moves down instead.
    static CaptionLayout of(const FormObject &object, const QSizeF &size, double controlBaseline = 0,
                            double captionBaseline = 0);

    bool operator==(const CaptionLayout &) const = default;
};

} // namespace brevastol
