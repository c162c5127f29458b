/*
 * Raises the one error for an unreadable data model, keeping the given description as its
 * technical detail.
 */
#include "Schema/DataModelReading.h"

#include "Support/BrevastolError.h"

namespace brevastol {

void throwDataModelUnreadable(const QString &detail)
{
    throw BrevastolError(
        QStringLiteral("The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
        {}, detail);
}

} // namespace brevastol
