/*
 * Fills a form control with a ListTableView, resizing it along with the control.
 */
#include "Forms/Views/ListControl.h"

#include "Forms/Views/FormObjectView.h"
#include "Forms/Views/ListContainerView.h"
#include "Forms/Views/ListRecordTableView.h"
#include "Forms/Views/ListTableView.h"

namespace brevastol {

ListControl::ListControl(FormObjectView &view) : FormControl(view)
{
    m_list = new ListTableView(view.runtime(), view.instance(), view.object(), view.dispatchesEvents(), this);
}

QWidget *ListControl::focusTarget()
{
    // Focus goes to the inner table view, not to the wrapper around it.
    return m_list->container().tableView();
}

void ListControl::resizeEvent(QResizeEvent *event)
{
    FormControl::resizeEvent(event);
    m_list->setGeometry(rect());
}

} // namespace brevastol
