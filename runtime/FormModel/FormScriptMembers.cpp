/*
 * Holds the names that `form` keeps for itself, in one set built on the first call and shared by
 * reference with every later caller.
 */
#include "FormModel/FormScriptMembers.h"

namespace brevastol {

const QSet<QString> &FormScriptMembers::names()
{
    static const QSet<QString> names{QStringLiteral("record"),   QStringLiteral("name"),
                                     QStringLiteral("close"),    QStringLiteral("load"),
                                     QStringLiteral("validate"), QStringLiteral("missingFields"),
                                     QStringLiteral("variable"), QStringLiteral("brevastolDescription")};
    return names;
}

} // namespace brevastol
