#pragma once

#include "Schema/JsonReader.h"

#include <QString>

namespace brevastol {

// Every failure to read "menus/menubar.json", or a record inside it, is the one menu
// sentence; where it happened and what was wrong go along as technical detail, and
// nothing partly read is ever returned.
[[noreturn]] void throwMenuUnreadable(const QString &detail);

template <typename Read>
auto readMenuPart(Read read)
{
    try {
        return read();
    } catch (const JsonReader::Failure &failure) {
        throwMenuUnreadable(failure.description);
    }
}

} // namespace brevastol
