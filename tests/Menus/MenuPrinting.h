/*
 * Lets GoogleTest print menu values readably in failures; it finds these overloads by
 * argument-dependent lookup, so they must stay in the namespace of the types they print.
 */
#pragma once

#include "Menus/MenuBar.h"
#include "Support/JsonWriter.h"

#include <ostream>

namespace brevastol {
inline void PrintTo(const MenuBar &bar, std::ostream *os) { *os << bar.jsonData().toStdString(); }
inline void PrintTo(const ApplicationMenu &menu, std::ostream *os) { *os << JsonWriter::encode(menu.toJson()).toStdString(); }
inline void PrintTo(const MenuItem &item, std::ostream *os) { *os << JsonWriter::encodeCompact(item.toJson()).toStdString(); }
inline void PrintTo(const MenuShortcut &shortcut, std::ostream *os) { *os << shortcut.displayText().toStdString(); }
} // namespace brevastol
