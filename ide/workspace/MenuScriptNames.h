#pragma once

#include "Menus/MenuBar.h"

#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

// How a menu item's script is named and found, for the workspace and the menu editors alike.
namespace MenuScriptNames {

// What scripts call the item by ("menu.‹name›"), and the stem of its script file: the
// title's letters, marks and digits in order ("item" when there are none), the first one
// lower-cased.
QString scriptName(const QString &title);
// A script file name for an item of that title that no script under "menus/" bears yet:
// "‹name›.onSelect.js", else with 2, 3, … before ".onSelect.js". Without "menus/".
QString freeFileName(const QString &title, const QMap<QString, QString> &formScripts);
// The script file the item with that id runs, else the one it ran before it was switched
// to a form.
std::optional<QString> fileOfItem(const QString &itemID, const MenuBar &menuBar,
                                  const QMap<QString, QString> &previousScriptFiles);

} // namespace MenuScriptNames

} // namespace brevastol
