/*
 * Filters a form's objects for the page being edited, leaving the given list as it is.
 */
#include "FormModel/PageVisibility.h"

namespace brevastol {

bool PageVisibility::isEdited(const FormObject &object, const std::optional<QString> &editedPage)
{
    // The first two tests also guard the dereferences in the third.
    return !editedPage || !object.page || *object.page == *editedPage;
}

QList<FormObject> PageVisibility::edited(const QList<FormObject> &in, const std::optional<QString> &editedPage)
{
    QList<FormObject> shown;
    for (const FormObject &object : in) {
        if (isEdited(object, editedPage))
            shown.append(object);
    }
    return shown;
}

} // namespace brevastol
