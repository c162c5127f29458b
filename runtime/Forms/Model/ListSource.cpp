/*
 * Decides where an object's records come from, trying its binding before its table setting.
 */
#include "Forms/Model/ListSource.h"

#include "Forms/Model/FormDefinition.h"
#include "Forms/Model/FormObject.h"
#include "Schema/Schema.h"

namespace brevastol {

ListSource ListSource::of(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    const QString binding = object.binding.value_or(QString());
    if (!binding.isEmpty() && form.boundTable) {
        // A binding that names no relationship of the bound table is no error: the table setting
        // gets its turn.
        if (const auto step = schema.relationshipStep(*form.boundTable, binding))
            return {Kind::relationship, step->targetTable, binding};
    }
    const QString table = object.settings.listTable.value_or(QString());
    if (!table.isEmpty())
        return {Kind::table, table, QString()};
    return {};
}

} // namespace brevastol
