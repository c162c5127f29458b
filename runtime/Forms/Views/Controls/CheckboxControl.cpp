/*
 * A click toggles the box before the bindings are asked, so a refused one has to go through
 * refresh() to put the stored value back.
 */
#include "Forms/Views/Controls/CheckboxControl.h"

#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace brevastol {

CheckboxControl::CheckboxControl(FormObjectView &view) : FormControl(view)
{
    const FormObject &object = view.object();
    m_box = new QCheckBox(object.text.value_or(object.name));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_box, 1, Qt::AlignLeading | Qt::AlignVCenter);
    connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
        if (!this->view().bindings().setValidatedBool(checked))
            refresh();
    });
}

void CheckboxControl::refresh()
{
    // setChecked() would emit toggled() for a change that came from the object and not from the
    // user.
    const QSignalBlocker quiet(m_box);
    m_box->setChecked(view().bindings().boolValue());
}

QWidget *CheckboxControl::focusTarget()
{
    return m_box;
}

} // namespace brevastol

#include "moc_CheckboxControl.cpp"
