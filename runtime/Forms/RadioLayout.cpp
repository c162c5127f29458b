/*
 * Takes the horizontal flag from the object's settings, false when unset.
 */
#include "Forms/RadioLayout.h"

#include "Forms/Model/ObjectSettings.h"

namespace brevastol {

RadioLayout::RadioLayout(const ObjectSettings &settings) : isHorizontal(settings.isHorizontal.value_or(false)) {}

} // namespace brevastol
