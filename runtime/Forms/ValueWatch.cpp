/*
 * Dispatches `onChanged` when a shown value differs from the last one; the first only sets the
 * baseline.
 */
#include "Forms/ValueWatch.h"

#include "Forms/Model/FormEvent.h"
#include "Forms/ValueBindings.h"

namespace brevastol {

void ValueWatch::see(const QVariant &shown)
{
    const bool changed = m_hasSeen && shown != m_seen;
    // Stored before dispatching, so a handler that shows the same value again triggers no second
    // event.
    m_seen = shown;
    m_hasSeen = true;
    if (changed)
        m_bindings.dispatch(FormEvent::onChanged);
}

} // namespace brevastol
