#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

class ListTableView;

// A list object inside its frame: the list's own view, filling the control. The list
// reads the window's state itself (its reload and selection counters), so the object
// view has nothing to pass on.
class ListControl : public FormControl {
    Q_OBJECT
public:
    explicit ListControl(FormObjectView &view);

    ListTableView *list() const { return m_list; }
    QWidget *focusTarget() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ListTableView *m_list = nullptr;
};

} // namespace brevastol
