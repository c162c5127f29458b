#pragma once

namespace brevastol {

// Registers the bodies of the object panel's groups of value, choice and list objects:
// Number, Password, Search, Progress, Range, Choices, List and Record picker.
void registerValueGroups();

} // namespace brevastol
