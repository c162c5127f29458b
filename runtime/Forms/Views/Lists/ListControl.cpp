/*
 * Wraps a list's view in a form control: the constructor builds the list from what the object view
 * holds, resizing stretches it over the whole control, and keyboard focus goes to the inner table.
 */
#include "Forms/Views/Lists/ListControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"

namespace brevastol {

ListControl::ListControl(FormObjectView &view) : FormControl(view)
{
    m_list = new ListTableView(view.runtime(), view.instance(), view.object(), view.dispatchesEvents(), this);
}

QWidget *ListControl::focusTarget()
{
    return m_list->container().tableView();
}

void ListControl::resizeEvent(QResizeEvent *event)
{
    FormControl::resizeEvent(event);
    m_list->setGeometry(rect());
}

} // namespace brevastol

#include "moc_ListControl.cpp"
