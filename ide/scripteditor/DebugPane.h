#pragma once

namespace brevastol {

// Which pane of the debug area shows.
enum class DebugPane { variables, watch, queries, stack };

} // namespace brevastol
