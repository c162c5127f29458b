/*
 * Derives a button's look from its style and height, keeping no state. Emphasis and tint share one
 * test for a fill colour, so a style that gives a prominent button also gives it a tint.
 */
#include "Forms/Controls/ButtonAppearance.h"

#include "FormModel/Look/FormBackground.h"
#include "FormModel/ObjectSettings.h"

#include <algorithm>

namespace brevastol {

namespace {

bool hasFill(const ObjectStyle &style)
{
    return style.backgroundColor && !style.backgroundColor->isEmpty();
}

} // namespace

ButtonAppearance::Emphasis ButtonAppearance::emphasis(const ObjectStyle &style)
{
    return hasFill(style) ? Emphasis::prominent : Emphasis::normal;
}

ButtonAppearance::Emphasis ButtonAppearance::emphasis(const ObjectSettings &settings, bool isDefault)
{
    if (isDefault)
        return Emphasis::prominent;
    return emphasis(ObjectStyle(settings));
}

std::optional<QColor> ButtonAppearance::tint(const ObjectStyle &style)
{
    if (!hasFill(style))
        return std::nullopt;
    return FormBackground::color(*style.backgroundColor);
}

double ButtonAppearance::cornerRadius(double height)
{
    // The half-height limit matters only for low buttons: 40 high gives 10, 16 gives 6, and 10
    // gives 5.
    return std::min(height >= 30 ? 10.0 : 6.0, height / 2);
}

ButtonAppearance::ControlSize ButtonAppearance::controlSize(double height)
{
    return height >= 30 ? ControlSize::large : ControlSize::regular;
}

} // namespace brevastol
