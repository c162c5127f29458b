#include "Forms/Application/KeptGlobals.h"

#include "Scripting/Engine/ScriptContext.h"

#include <exception>

namespace brevastol {

KeptGlobals::KeptGlobals(ScriptContext &script, const QStringList &names) : m_script(script)
{
    for (const QString &name : names)
        m_values.append({name, script.global(name)});
}

KeptGlobals::~KeptGlobals()
{
    for (const auto &[name, value] : std::as_const(m_values)) {
        try {
            m_script.setGlobal(value, name);
        } catch (const std::exception &) {
            // A global that can no longer be set keeps what the script left in it.
        }
    }
}

} // namespace brevastol
