#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

#include <QList>
#include <QPointF>

namespace brevastol {

// The sparkline: a thin line through the object's numbers with a dot on the last one,
// or a dash when there are fewer than two. The line keeps half a dot clear of the
// frame's edges, so neither the line nor the dot is cut.
class SparklineControl : public FormControl {
    Q_OBJECT
public:
    explicit SparklineControl(FormObjectView &view);

    QList<double> values() const;
    // Where the points are drawn in the control.
    QList<QPointF> drawnPoints() const;
    QColor lineColor() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
