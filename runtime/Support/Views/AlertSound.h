#pragma once

namespace brevastol {

// The desktop's alert sound, for `system.beep()` in the windowed programs.
namespace AlertSound {

// Sounds once. Safe from any thread: away from the application's thread the sound is
// handed to it. Without a widget application nothing happens.
void play();

} // namespace AlertSound
} // namespace brevastol
