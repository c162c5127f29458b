/*
 * Derives a radio group's direction from its object's settings; an unset one means a column.
 */
#include "Forms/Controls/RadioLayout.h"

#include "FormModel/ObjectSettings.h"

namespace brevastol {

RadioLayout::RadioLayout(const ObjectSettings &settings) : isHorizontal(settings.isHorizontal.value_or(false)) {}

} // namespace brevastol
