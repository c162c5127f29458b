/*
 * Stretches a ready-made widget over the whole control with a margin-free layout; a null one
 * leaves the control empty and focusTarget null.
 */
#include "Forms/Views/Display/HostControl.h"

#include <QHBoxLayout>

namespace brevastol {

HostControl::HostControl(FormObjectView &view, QWidget *hosted) : FormControl(view), m_hosted(hosted)
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (hosted)
        box->addWidget(hosted);
}

QWidget *HostControl::focusTarget()
{
    return m_hosted;
}

} // namespace brevastol

#include "moc_HostControl.cpp"
