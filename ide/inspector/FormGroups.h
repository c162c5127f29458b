#pragma once

namespace brevastol {

// Registers the bodies of the form's Window, Background and Variables groups with the
// form object panel; once, where the program starts (and in tests).
void registerFormGroups();

} // namespace brevastol
