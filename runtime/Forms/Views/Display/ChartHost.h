#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

class ChartView;

// The chart object: its figures (FormChartData) drawn by a chart view in the screen
// style. They are worked out again when a script shows, reloads or refreshes the chart,
// hands it figures, or the window shows another record. A double click anywhere on it
// reports onDoubleClick.
class ChartHost : public FormControl {
    Q_OBJECT
public:
    static constexpr double fontSize = 9;

    explicit ChartHost(FormObjectView &view);

    ChartView *chartView() const { return m_chart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();

    ChartView *m_chart = nullptr;
};

} // namespace brevastol
