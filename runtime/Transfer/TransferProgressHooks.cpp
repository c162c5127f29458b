/*
 * Builds the progress dialog's option map afresh on each call, looking up the cancel title then.
 */
#include "Transfer/TransferProgressHooks.h"

#include "Support/RuntimeText.h"

namespace brevastol {

QVariantMap TransferProgressHooks::cancellableOptions()
{
    return {{QStringLiteral("cancelTitle"), T(QStringLiteral("Cancel"))}, {QStringLiteral("showAfter"), 0.3}};
}

} // namespace brevastol
