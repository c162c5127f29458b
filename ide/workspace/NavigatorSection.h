#pragma once

namespace brevastol {

// A section of the navigator that the Navigate menu can show alone.
enum class NavigatorSection { schema, forms, reports, scripts };

} // namespace brevastol
