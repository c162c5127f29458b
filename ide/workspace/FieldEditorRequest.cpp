/*
 * Hashes a request over the same three members that its equality compares, so equal requests hash
 * alike.
 */
#include "workspace/FieldEditorRequest.h"

#include <QHashFunctions>

namespace brevastol {

size_t qHash(const FieldEditorRequest &request, size_t seed)
{
    return qHashMulti(seed, request.tableID, request.fieldID, request.isNew);
}

} // namespace brevastol
