#pragma once

#include "Schema/JsonReader.h"

#include <QString>

namespace brevastol {

// Every failure to read part of a data model document is reported with the one
// data model sentence; the reader's own description goes along as technical detail.
[[noreturn]] void throwDataModelUnreadable(const QString &detail);

template <typename Read>
auto readDataModelPart(Read read)
{
    try {
        return read();
    } catch (const JsonReader::Failure &failure) {
        throwDataModelUnreadable(failure.description);
    }
}

} // namespace brevastol
