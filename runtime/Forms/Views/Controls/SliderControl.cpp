/*
 * Maps a range of numbers onto the whole positions of a QSlider. Scale converts both ways: a move
 * of the knob becomes a number for the bindings, and refresh() turns the stored number into a
 * position without writing it back.
 */
#include "Forms/Views/Controls/SliderControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

constexpr int smoothPositions = 10000;

double clamped(double number, const ObjectSettings::Range &range)
{
    if (std::isnan(number))
        return range.lower;
    return std::clamp(number, range.lower, range.upper);
}

} // namespace

SliderControl::Scale::Scale(const ObjectSettings::Range &range) : range(range)
{
    const double steps = (range.upper - range.lower) / range.step;
    // The small allowance keeps a rounding error just above a whole number from adding a position.
    // Over 0 to 10 in steps of 3, 3.33 steps become 4 positions, and number() cuts the last one
    // from 12 to 10.
    if (range.step > 0 && std::isfinite(steps) && steps <= smoothPositions)
        positions = std::max(1, int(std::ceil(steps - 1e-9)));
    else {
        // The parameter hides the member, hence this->. Over 0 to 1 a step of 0.00001 would need
        // 100000 positions, so it becomes 0.0001.
        this->range.step = (range.upper - range.lower) / smoothPositions;
        positions = smoothPositions;
    }
}

double SliderControl::Scale::number(int position) const
{
    return std::min(range.lower + double(position) * range.step, range.upper);
}

int SliderControl::Scale::position(double number) const
{
    const double steps = (clamped(number, range) - range.lower) / range.step;
    return std::clamp(int(std::lround(steps)), 0, positions);
}

SliderControl::SliderControl(FormObjectView &view)
    : FormControl(view), m_scale(view.object().settings.range()), m_watch(view.bindings())
{
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, m_scale.positions);
    m_slider->setPageStep(std::max(1, m_scale.positions / 10));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_slider, 1, Qt::AlignVCenter);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { this->view().bindings().setNumberValue(m_scale.number(position)); });
}

double SliderControl::shownNumber() const
{
    return m_scale.number(m_slider->value());
}

void SliderControl::refresh()
{
    const double stored = view().bindings().numberValue();
    {
        // Unblocked, a stored 15 in a range of 0 to 10 would be overwritten with 10 merely by
        // being shown.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_scale.position(stored));
    }
    m_watch.see(stored);
}

QWidget *SliderControl::focusTarget()
{
    return m_slider;
}

} // namespace brevastol

#include "moc_SliderControl.cpp"
