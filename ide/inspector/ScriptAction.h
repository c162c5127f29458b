#pragma once

#include <QString>

namespace brevastol {

// A row action of an object that runs a script, as the inspector lists it: its heading,
// its symbol, and its script's file inside the form's folder (also its identity).
struct ScriptAction {
    QString title;
    QString symbol;
    QString file;

    bool operator==(const ScriptAction &) const = default;
};

} // namespace brevastol
