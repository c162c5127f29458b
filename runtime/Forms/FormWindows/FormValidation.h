#pragma once

#include "FormModel/FormObject.h"
#include "FormModel/FormObjectKind.h"
#include "FormModel/FormObjectRequirement.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class FormInstance;
class FormValue;
struct Schema;

// Which objects of an open window must be filled before its record is saved, which of
// them are empty, and the sentence shown at each. Nothing here fails: unknown tables,
// unknown fields and missing states answer no.
namespace FormValidation {

// A script's word in the object's state wins either way; otherwise the design decides.
bool isRequired(const FormObject &object, const FormInstance &instance, const Schema &schema);
// Required by the object's own requirement, or by being bound to a required stored
// field of the bound table. A designed `optional` does not override the data model:
// only a script's `optional` does.
bool isRequiredByDesign(const FormObject &object, const std::optional<QString> &boundTable, const Schema &schema);
bool isRequiredByDesign(const std::optional<FormObjectRequirement> &requirement, const std::optional<QString> &binding,
                        const std::optional<QString> &boundTable, const Schema &schema);
// An object that takes input, is required, visible and enabled (by its state, else as
// designed) and whose value is empty for its kind. Whether its tab page shows plays no part.
bool isMissing(const FormObject &object, const FormInstance &instance, const Schema &schema);
// A checkbox is empty unless ticked (a yes, or a number whose whole part is not 0).
// Other kinds: nothing, null, blank text, a stored file or bytes without content.
bool isEmpty(const FormValue &value, FormObjectKind kind);
// The missing objects in the form's focus order.
QList<FormObject> missingObjects(const FormInstance &instance, const Schema &schema);
// How sentences name an object: its caption, else (when the caption is blank) its name,
// without surrounding spaces, colons and asterisks.
QString label(const FormObject &object);
// “Label” is needed. / “Label” has to be ticked. English, never translated.
QString message(const FormObject &object);

} // namespace FormValidation

} // namespace brevastol
