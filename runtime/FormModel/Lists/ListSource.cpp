/*
 * Finds the table a list object reads and gathers what a form's lists can be pointed at. Both jobs
 * resolve a property name with Schema::relationshipStep(), starting from the form's bound table,
 * so a form without one gets no relationships and reads at most a named table. The first source
 * that resolves wins, in the order binding, listTable setting, nothing.
 */
#include "FormModel/Lists/ListSource.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "Schema/Schema.h"
#include "Support/StableMergeSort.h"

#include <vector>

namespace brevastol {

ListSource ListSource::of(const FormObject &object, const FormDefinition &form, const Schema &schema)
{
    const QString binding = object.binding.value_or(QString());
    if (!binding.isEmpty() && form.boundTable) {
        // A binding that resolves to no step is no error: control falls through to the listTable
        // setting. Unlike choices(), this does not look at isToOne.
        if (const auto step = schema.relationshipStep(*form.boundTable, binding))
            return {Kind::relationship, step->targetTable, binding};
    }
    const QString table = object.settings.listTable.value_or(QString());
    if (!table.isEmpty())
        return {Kind::table, table, QString()};
    return {};
}

ListSource::Choices ListSource::choices(const FormDefinition &form, const Schema &schema)
{
    Choices result;
    if (form.boundTable) {
        std::vector<Relationship> offered;
        for (const brevastol::Relationship &relationship : schema.relationshipsInvolving(*form.boundTable)) {
            // The bound table may stand on either side, so both names are tried and those that
            // resolve to a to-many step are kept. One relationship can therefore give two choices,
            // one or none.
            for (const QString &property : {relationship.nameFromA, relationship.nameFromB}) {
                const auto step = schema.relationshipStep(*form.boundTable, property);
                if (step && !step->isToOne)
                    offered.push_back({property, step->targetTable});
            }
        }
        stableMergeSort(offered, [](const Relationship &a, const Relationship &b) { return a.property < b.property; });
        result.relationships = QList<Relationship>(offered.begin(), offered.end());
    }
    for (const Table &table : schema.visibleTables())
        result.tables.append(table.name);
    std::sort(result.tables.begin(), result.tables.end());
    return result;
}

std::optional<QString> ListSource::tableName() const
{
    if (kind == Kind::nothing)
        return std::nullopt;
    return table;
}

} // namespace brevastol
