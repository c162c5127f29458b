#pragma once

#include "Menus/MenuBar.h"

#include <QString>
#include <QStringList>

namespace brevastol {

// A stored menu bar is laid out the way the original platform lays out an application's
// menus: an application menu first (About, Settings, Hide, Quit) and a window menu with
// Zoom. A running application here shows the same items where this desktop's programs
// have them, and the stored bar stays as it is.
namespace DesktopMenuLayout {

// The bar as shown here. The first menu, the application menu, gives up its items: About
// goes to the end of the Help menu, Settings to the end of the Edit menu (the File menu
// without one), Quit to the end of the File menu, and every other item of it to the File
// menu just above Quit; a File or Help menu that is needed and missing is made (titled in
// the interface language). Hide, Hide Others and Show All are left out, since nothing
// here hides an application; Zoom under its standard title reads Maximize. Separators
// never lead, trail or double up, and a menu left with nothing to choose is left out.
MenuBar arranged(const MenuBar &menuBar);

// Whether a running application here has the item at all: Hide, Hide Others and Show All
// it never shows, wherever they stand. The menu bar editor leaves them out too.
bool isShownHere(const MenuItem &item);

// The titles of one menu, or of the menus of one bar, each given an access key ("&"
// before the letter that the Alt key reaches): a title that already has one keeps it,
// the others take the first free initial of a word, else the first free letter or digit,
// compared without case; a title with no free letter left has none. A doubled "&" stands
// for itself and is never a key.
QStringList withAccessKeys(const QStringList &titles);

} // namespace DesktopMenuLayout

} // namespace brevastol
