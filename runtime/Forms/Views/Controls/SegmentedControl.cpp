/*
 * Passes the choices to a soft segment bar as labels and values, and sends the segment the user
 * picks to choose(). show() replaces the two lists when the choices changed, but sets the value
 * every time.
 */
#include "Forms/Views/Controls/SegmentedControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SoftSegments.h"

#include <QHBoxLayout>

namespace brevastol {

SegmentedControl::SegmentedControl(FormObjectView &view) : ChoiceControl(view)
{
    m_segments = new SoftSegments;
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_segments);
    connect(m_segments, &SoftSegments::valueChosen, this, &SegmentedControl::choose);
}

void SegmentedControl::show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value)
{
    if (changed) {
        // Parallel lists: the label and the value at one index come from the same choice.
        QStringList labels;
        QStringList values;
        for (const SoftControl::Choice &choice : choices) {
            labels.append(choice.label);
            values.append(choice.value);
        }
        m_segments->setLabels(labels);
        m_segments->setValues(values);
    }
    m_segments->setValue(value);
}

} // namespace brevastol

#include "moc_SegmentedControl.cpp"
