#pragma once

namespace brevastol {

// Registers the bodies of the Picture, Timer, Chart and Calendar groups with the form
// object inspector.
void registerKindSettingsGroups();

} // namespace brevastol
