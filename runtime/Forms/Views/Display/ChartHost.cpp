/*
 * Keeps a chart view filled with the object's figures. The window's signals lead to recompute,
 * which works out the whole data anew and hands it over, and the constructor calls it once for the
 * first picture.
 */
#include "Forms/Views/Display/ChartHost.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Controls/FormChartData.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Reports/Views/ChartView.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace brevastol {

ChartHost::ChartHost(FormObjectView &view) : FormControl(view)
{
    m_chart = new ChartView;
    m_chart->setFontSize(fontSize);
    m_chart->setStyle(ChartRenderer::Style::screen);
    // The chart view covers the whole control and gets the mouse events first, so double clicks
    // are caught by a filter.
    m_chart->installEventFilter(this);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_chart);

    FormInstance *window = &view.instance();
    const QString name = view.object().name;
    // The first two signals below carry a name, and those for other objects are passed over; a
    // record change has no such test and goes straight to recompute.
    const auto ifMine = [this, name](const QString &changed) {
        if (changed == name)
            recompute();
    };
    connect(window, &FormInstance::listReloadRequested, this, ifMine);
    connect(window, &FormInstance::chartSeriesChanged, this, ifMine);
    connect(window, &FormInstance::recordChanged, this, &ChartHost::recompute);
    recompute();
}

void ChartHost::recompute()
{
    m_chart->setChart(FormChartData::chartData(view().object(), view().instance(), view().runtime().session()));
}

bool ChartHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        view().dispatch(FormEvent::onDoubleClick);
        // True ends the event here, so the chart view does not handle the double click as well.
        return true;
    }
    return FormControl::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_ChartHost.cpp"
