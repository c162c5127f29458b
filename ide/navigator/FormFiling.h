#pragma once

namespace brevastol {

// Filing tables, forms and reports in the navigator's folders.
namespace FormFiling {

// Which of the three folder maps an operation addresses.
enum class Kind { table, form, report };

} // namespace FormFiling

} // namespace brevastol
