/*
 * Dispatches onChanged when a shown value differs from the last, which is replaced first for
 * nested calls.
 */
#include "Forms/FormWindows/ValueWatch.h"

#include "FormModel/FormEvent.h"
#include "Forms/FormWindows/ValueBindings.h"

namespace brevastol {

void ValueWatch::see(const QVariant &shown)
{
    const bool changed = m_hasSeen && shown != m_seen;
    m_seen = shown;
    m_hasSeen = true;
    if (changed)
        m_bindings.dispatch(FormEvent::onChanged);
}

} // namespace brevastol
