#pragma once

#include "FormModel/FormObject.h"

#include <QWidget>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class CalendarContainerView;
class CalendarController;
class FormInstance;

// Puts one calendar object into a form window: makes the object's controller once, with
// the window's state, the running application and whether events reach scripts, shows
// its container, and passes every later change of the object's definition and every
// request the window state receives for the object (a reload, a date, a view) on to
// the controller after the current event.
//
// The reload count is the window's calendar and list reload counters of the object
// added; the view follows them itself, and a host also calls updateObject().
class CalendarPlannerView : public QWidget {
    Q_OBJECT
public:
    CalendarPlannerView(const FormObject &object, FormInstance &instance, ApplicationRuntime &runtime,
                        bool dispatchesEvents, bool isInert = false, QWidget *parent = nullptr);
    ~CalendarPlannerView() override;

    CalendarController &controller() const { return *m_controller; }
    CalendarContainerView *container() const { return m_container; }
    // Hands a changed definition to the controller and answers the window's requests
    // once the current event has been handled.
    void updateObject(const FormObject &object);
    qint64 reloadCount() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void answerLater();

    FormInstance &m_instance;
    ApplicationRuntime &m_runtime;
    std::shared_ptr<CalendarController> m_controller;
    CalendarContainerView *m_container = nullptr;
};

} // namespace brevastol
