/*
 * Ties a control to its object view and centres one line of the widget's font to find the default
 * baseline.
 */
#include "Forms/Views/FormWindows/FormControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QFontMetricsF>

namespace brevastol {

FormControl::FormControl(FormObjectView &view) : m_view(view) {}

double FormControl::firstBaseline() const
{
    const QFontMetricsF metrics(font());
    return (height() - metrics.height()) / 2 + metrics.ascent();
}

} // namespace brevastol

#include "moc_FormControl.cpp"
