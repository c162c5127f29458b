/*
 * Builds a card's two gradient colours from its fill or the accent colour.
 */
#include "Forms/Controls/CardStyle.h"

#include "FormModel/Look/FormBackground.h"

namespace brevastol {

CardStyle::Gradient CardStyle::gradient(const ObjectStyle &style, const LookColors &colors)
{
    const bool hasFill = style.backgroundColor && !style.backgroundColor->isEmpty();
    const QColor start = (hasFill ? FormBackground::color(*style.backgroundColor) : colors.accent).toRgb();
    // Moves a channel by the lightening share of its distance to 1: 0.5 becomes 0.5 + 0.5 * 0.32 =
    // 0.66, and 1 stays 1. Alpha is kept as it is.
    const auto toWhite = [](float channel) { return channel + (1 - channel) * float(lightening); };
    const QColor end = QColor::fromRgbF(toWhite(start.redF()), toWhite(start.greenF()), toWhite(start.blueF()),
                                        start.alphaF());
    return {start, end};
}

} // namespace brevastol
