#pragma once

#include "Forms/Lists/ListController.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class FormInstance;
class ListContainerView;

// What hosts other than a form window may add: a record table of a find or sort
// preview learns of moved and resized columns and of header clicks, and may be inert.
struct ListTableViewOptions {
    std::function<void(const QList<ListColumn> &)> columnsRearranged;
    std::function<void(const QString &)> columnHeaderClicked;
    bool isInert = false;
};

// A list object of an open window, ready to be placed: it makes the list's controller
// and its view, loads the rows, and answers the window's reload and selection requests
// for the object once the event that raised them is over, as often as they change.
// An object host makes one from the running application, the window's state and the
// list's definition, and hands it a new definition whenever the form changes.
class ListTableView : public QWidget {
    Q_OBJECT
public:
    using Options = ListTableViewOptions;

    ListTableView(ApplicationRuntime &runtime, FormInstance &instance, const FormObject &object,
                  bool dispatchesEvents = true, QWidget *parent = nullptr, Options options = {});
    ~ListTableView() override;

    ListController &controller() const { return *m_controller; }
    ListContainerView &container() const { return *m_container; }

    // The object's definition changed: it is taken at once and acted on after the current event.
    void setObject(const FormObject &object);
    // Answers the window's counters for the list after the current event.
    void scheduleAnswer();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ApplicationRuntime &m_runtime;
    FormInstance &m_instance;
    std::unique_ptr<ListController> m_controller;
    ListContainerView *m_container = nullptr;
};

} // namespace brevastol
