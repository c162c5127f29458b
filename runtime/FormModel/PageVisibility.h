#pragma once

#include "FormModel/FormObject.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// Which objects the form designer shows while one tab page is being edited: objects
// on no page always, objects on a page only while that page is edited.
namespace PageVisibility {

// `editedPage` is a page reference ("tabs/page"), or nothing while no page is edited.
bool isEdited(const FormObject &object, const std::optional<QString> &editedPage);
// The objects for which isEdited holds, in their order.
QList<FormObject> edited(const QList<FormObject> &in, const std::optional<QString> &editedPage);

} // namespace PageVisibility

} // namespace brevastol
