#pragma once

#include "Scripting/Engine/ScriptValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace brevastol {

class ScriptContext;

// Script globals that a script run replaces and hands back when it ends, however it
// ends, so that the script it interrupted goes on with its own `form` and `event`.
class KeptGlobals {
public:
    KeptGlobals(ScriptContext &script, const QStringList &names);
    ~KeptGlobals();
    KeptGlobals(const KeptGlobals &) = delete;
    KeptGlobals &operator=(const KeptGlobals &) = delete;

private:
    ScriptContext &m_script;
    QList<std::pair<QString, ScriptValue>> m_values;
};

} // namespace brevastol
