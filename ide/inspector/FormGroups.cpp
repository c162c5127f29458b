/*
 * Ties three group ids of the form to the functions that fill those groups' bodies. Registering an
 * id again replaces its former body, so repeating the call leaves the same three entries.
 */
#include "inspector/FormGroups.h"

#include "inspector/FormBackgroundGroup.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/FormVariablesGroup.h"
#include "inspector/FormWindowGroup.h"

namespace brevastol {

void registerFormGroups()
{
    FormObjectInspector::setGroupBody(QStringLiteral("form.window"), &FormWindowGroup::addBody);
    FormObjectInspector::setGroupBody(QStringLiteral("form.background"), &FormBackgroundGroup::addBody);
    FormObjectInspector::setGroupBody(QStringLiteral("form.variables"), &FormVariablesGroup::addBody);
}

} // namespace brevastol
