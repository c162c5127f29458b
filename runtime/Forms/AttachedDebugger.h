#pragma once

#include <QString>

namespace brevastol {

// What a running application asks of the debugger attached to it.
class AttachedDebugger {
public:
    virtual ~AttachedDebugger() = default;

    // The script rewritten so that the debugger can stop in it, keeping its lines.
    virtual QString prepare(const QString &source, const QString &file) = 0;
    // Forgets the scope and place of the last stop; called after an outermost script
    // ended without an error, so that a failed script can still be looked at.
    virtual void clearLastPause() = 0;
};

} // namespace brevastol
