#pragma once

namespace brevastol {

// Seconds of processor time a script may run before it is stopped, unless its application
// says otherwise: long enough for any honest event script, short enough that an endless
// loop does not freeze the application for good. Kept apart from the engine, so that
// reading settings does not need it.
inline constexpr double defaultScriptTimeLimit = 60;

} // namespace brevastol
