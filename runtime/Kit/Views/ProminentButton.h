#pragma once

class QPushButton;

namespace brevastol {

// The button that carries a window's main action, filled with the accent colour and
// lettered in the colour drawn on it: the desktop's suggested action.
namespace ProminentButton {

// Colours the button from its palette's appearance as it is now.
void apply(QPushButton *button);

} // namespace ProminentButton

} // namespace brevastol
