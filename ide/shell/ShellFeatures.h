#pragma once

namespace brevastol {

// The neighbouring features the shell can reach in this build. A command, button or page
// that leads to a feature still missing is left out of the windows rather than offered
// and then doing nothing; each switch is turned on by the change that brings its feature.
namespace ShellFeatures {

// Running the project as a test application.
inline constexpr bool testRuns = true;
// Debugging the application and its scripts from the window, with the debug bar.
inline constexpr bool debugging = true;
// Test and release builds with their build sheet.
inline constexpr bool builds = true;
// The manual window.
inline constexpr bool manual = true;
// The about window, the preferences window, the update check and the diagnostics report.
inline constexpr bool about = true;
inline constexpr bool preferences = true;
inline constexpr bool updateCheck = true;
inline constexpr bool diagnostics = true;
// The project navigator, whose sections the Navigate menu shows one at a time.
inline constexpr bool navigator = true;
// Editors with an inspector column beside them (the schema inspector, the form designer's).
inline constexpr bool inspectors = true;
// The move-in sheet, the sample-data sheet and the project review.
inline constexpr bool moveIn = true;
inline constexpr bool sampleData = true;
inline constexpr bool review = false;

} // namespace ShellFeatures

} // namespace brevastol
