/*
 * Reads a record id from a variant by comparing its exact meta type, so no variant conversion
 * takes part.
 */
#include "Data/RecordIdentity.h"

#include "Data/BrevastolRecord.h"
#include "Data/RecordReference.h"

namespace brevastol {

std::optional<QUuid> RecordIdentity::identifier(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<RecordReference>())
        return value.value<RecordReference>().id;
    if (type == QMetaType::fromType<RecordPointer>()) {
        // A null record pointer falls through and gives no id.
        if (const RecordPointer record = value.value<RecordPointer>())
            return record->id();
    }
    return std::nullopt;
}

} // namespace brevastol
