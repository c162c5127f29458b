/*
 * Raises the one error that readMenuPart turns a reader failure into, with the failure's
 * description as its detail.
 */
#include "Menus/MenuDecoding.h"

#include "Support/BrevastolError.h"

namespace brevastol {

void throwMenuUnreadable(const QString &detail)
{
    throw BrevastolError(QStringLiteral("The menu could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
                         {}, detail);
}

} // namespace brevastol
