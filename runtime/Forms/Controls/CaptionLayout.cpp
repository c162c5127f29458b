/*
 * Splits an object's frame into a caption rectangle and a control rectangle. of() takes the
 * position from positionOf(), which gives none unless showsCaption() holds, so the three agree on
 * whether there is a caption.
 */
#include "Forms/Controls/CaptionLayout.h"

#include "FormModel/FormObject.h"

#include <algorithm>

namespace brevastol {

bool CaptionLayout::showsCaption(const FormObject &object)
{
    return object.caption && !object.caption->isEmpty() && object.kind.takesCaption();
}

CaptionPosition CaptionLayout::positionOf(const FormObject &object)
{
    if (!showsCaption(object))
        return CaptionPosition::none;
    return object.settings.captionPosition.value_or(CaptionPosition::above);
}

CaptionLayout CaptionLayout::of(const FormObject &object, const QSizeF &size, double controlBaseline,
                                double captionBaseline)
{
    CaptionLayout layout;
    layout.position = positionOf(object);
    const double width = std::max(0.0, size.width());
    const double height = std::max(0.0, size.height());
    switch (layout.position) {
    case CaptionPosition::above: {
        layout.caption = QRectF(0, 0, width, lineHeight);
        const double top = lineHeight + gapAbove;
        // A frame lower than the caption line and gap leaves a control of height 0, not a negative
        // one.
        layout.control = QRectF(0, top, width, std::max(0.0, height - top));
        break;
    }
    case CaptionPosition::leading: {
        // With baselines 15 for the control and 11 for the caption, the caption starts at 4 and
        // the control at 0. With 5 and 11 the difference is -6, so the caption stays at 0 and the
        // control starts at 6.
        const double captionTop = controlBaseline - captionBaseline;
        const double controlTop = std::max(0.0, -captionTop);
        layout.caption = QRectF(0, std::max(0.0, captionTop), leadingWidth, lineHeight);
        const double left = leadingWidth + gapLeading;
        layout.control = QRectF(left, controlTop, std::max(0.0, width - left), std::max(0.0, height - controlTop));
        break;
    }
    case CaptionPosition::none:
        layout.control = QRectF(0, 0, width, height);
        break;
    }
    return layout;
}

} // namespace brevastol
