/*
 * Reads a button's role from its settings and maps that role to the key that presses it.
 */
#include "Forms/Controls/ButtonRole.h"

#include "FormModel/ObjectSettings.h"

namespace brevastol {

ButtonRole::ButtonRole(const ObjectSettings &settings)
{
    // An unset flag counts as false, and testing the default flag first settles a button that has
    // both.
    if (settings.isDefaultButton.value_or(false))
        role = Role::defaultButton;
    else if (settings.isCancelButton.value_or(false))
        role = Role::cancelButton;
}

std::optional<QKeySequence> ButtonRole::shortcut() const
{
    switch (role) {
    case Role::defaultButton: return QKeySequence(Qt::Key_Return);
    case Role::cancelButton: return QKeySequence(Qt::Key_Escape);
    case Role::none: break;
    }
    return std::nullopt;
}

} // namespace brevastol
