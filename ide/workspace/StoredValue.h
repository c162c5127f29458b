#pragma once

#include <utility>

namespace brevastol {

// Stores the value; true when it differs from the one it replaced, so a setter announces
// only real changes.
template <typename T>
bool storeValue(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace brevastol
