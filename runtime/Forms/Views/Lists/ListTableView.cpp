/*
 * Owns a list's controller and the view that shows it, and brings the window's requests to the
 * controller. The instance counts reload and selection requests; a signal naming this object, or a
 * new definition, posts a call to the main loop that hands both current counters to the
 * controller.
 */
#include "Forms/Views/Lists/ListTableView.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Views/Lists/ListContainerView.h"

#include <QPointer>

namespace brevastol {

ListTableView::ListTableView(ApplicationRuntime &runtime, FormInstance &instance, const FormObject &object,
                             bool dispatchesEvents, QWidget *parent, Options options)
    : QWidget(parent), m_runtime(runtime), m_instance(instance),
      m_controller(std::make_unique<ListController>(object, instance, runtime, dispatchesEvents))
{
    // The hooks, the inert flag and the counters are set before attach(), so whatever attaching
    // starts already finds them.
    m_controller->columnsRearranged = std::move(options.columnsRearranged);
    m_controller->columnHeaderClicked = std::move(options.columnHeaderClicked);
    m_controller->isInert = options.isInert;
    // Counters already reached when the list is made are not answered again.
    m_controller->lastReloadCount = instance.listReloadCount(object.name);
    m_controller->lastSelectionRequestCount = instance.listSelectionRequestCount(object.name);
    m_container = new ListContainerView(*m_controller, this);
    m_controller->attach(m_container);

    const auto concerned = [this](const QString &name) {
        // The name is compared with the controller's present object, so it stays right after
        // setObject() brings a renamed one.
        if (name == m_controller->object().name)
            scheduleAnswer();
    };
    connect(&instance, &FormInstance::listReloadRequested, this, concerned);
    connect(&instance, &FormInstance::listSelectionRequested, this, concerned);
}

// Left to QWidget's destructor, the container would outlive m_controller, to which it holds a
// reference.
ListTableView::~ListTableView()
{
    // The view goes before the controller it shows.
    delete m_container;
}

void ListTableView::setObject(const FormObject &object)
{
    m_controller->setObject(object);
    scheduleAnswer();
}

void ListTableView::scheduleAnswer()
{
    const std::shared_ptr<MainLoop> loop = m_runtime.windowSystem().mainLoop;
    if (!loop)
        return;
    // The call may run after this view is destroyed, and then does nothing. Counters are read when
    // it runs: two requests raising one from 3 to 5 post two calls, and both pass 5.
    const QPointer<ListTableView> self(this);
    loop->post([self] {
        if (!self)
            return;
        ListController &controller = self->controller();
        const QString &name = controller.object().name;
        controller.answerRequests(self->m_instance.listReloadCount(name),
                                  self->m_instance.listSelectionRequestCount(name));
    });
}

QSize ListTableView::sizeHint() const
{
    return m_container->sizeHint();
}

void ListTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_container->setGeometry(rect());
}

} // namespace brevastol

#include "moc_ListTableView.cpp"
