#pragma once

#include <QColor>

namespace brevastol {

// The fixed colour of each kind of editor sheet, carried by its symbol tile and the bar
// under its header, so that the user recognises an editor by its colour. All opaque sRGB.
namespace EditorTint {

// Find and sort editors.
QColor search();
// List configurator.
QColor list();
// Import dialog.
QColor importing();
// Export dialog.
QColor exporting();
// Field editor of the schema designer.
QColor schema();
// Server status and client connection windows.
QColor server();
// Sample-data sheet.
QColor sample();

} // namespace EditorTint

} // namespace brevastol
