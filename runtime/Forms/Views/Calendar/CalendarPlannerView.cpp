/*
 * Joins one calendar controller to the container that shows it and keeps both in step with the
 * form window. The window's four signals and updateObject() all end in answerLater(), which posts
 * a task on the main loop; that task hands the current reload count to the controller. Size hints
 * and resizes pass straight through to the container.
 */
#include "Forms/Views/Calendar/CalendarPlannerView.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Calendar/CalendarController.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Views/Calendar/CalendarContainerView.h"

#include <QPointer>

namespace brevastol {

CalendarPlannerView::CalendarPlannerView(const FormObject &object, FormInstance &instance, ApplicationRuntime &runtime,
                                         bool dispatchesEvents, bool isInert, QWidget *parent)
    : QWidget(parent), m_instance(instance), m_runtime(runtime)
{
    m_controller = CalendarController::make(object, instance, runtime, dispatchesEvents);
    m_controller->isInert = isInert;
    m_container = new CalendarContainerView(m_controller, this);
    m_controller->attach(m_container);

    // The signals carry an object name, so each calendar in the window picks out its own. The name
    // is read from the controller at every signal, not captured once.
    const auto concerned = [this](const QString &changed) {
        if (changed == m_controller->object().name)
            answerLater();
    };
    connect(&instance, &FormInstance::calendarReloadRequested, this, concerned);
    connect(&instance, &FormInstance::listReloadRequested, this, concerned);
    connect(&instance, &FormInstance::calendarDateChanged, this, concerned);
    connect(&instance, &FormInstance::calendarViewChanged, this, concerned);
    // Requests made before these connections existed sent this view no signal, so one pass is
    // queued for them.
    answerLater();
}

CalendarPlannerView::~CalendarPlannerView() = default;

qint64 CalendarPlannerView::reloadCount() const
{
    const QString &name = m_controller->object().name;
    return m_instance.calendarReloadCount(name) + m_instance.listReloadCount(name);
}

void CalendarPlannerView::updateObject(const FormObject &object)
{
    m_controller->setObject(object);
    answerLater();
}

void CalendarPlannerView::answerLater()
{
    // The task may run after this view is gone, so it holds only weak references and does nothing
    // if either has expired. The count is read when the task runs, not when it is posted.
    const std::weak_ptr<CalendarController> controller = m_controller;
    const QPointer<CalendarPlannerView> self(this);
    m_runtime.windowSystem().mainLoop->post([controller, self] {
        const auto alive = controller.lock();
        if (alive && self)
            alive->answerRequests(self->reloadCount());
    });
}

QSize CalendarPlannerView::sizeHint() const
{
    return m_container->sizeHint();
}

void CalendarPlannerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the container, so it must be resized by hand.
    m_container->setGeometry(rect());
}

} // namespace brevastol

#include "moc_CalendarPlannerView.cpp"
