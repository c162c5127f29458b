#pragma once

#include <QString>

namespace brevastol {

struct FormDefinition;
struct FormObject;
struct Schema;

// Where a list or calendar object takes its records from: the records related to the
// window's record through a relationship its binding names, the records of the table
// its settings name, or nothing.
struct ListSource {
    enum class Kind : unsigned char { nothing, table, relationship };

    Kind kind = Kind::nothing;
    // The table read: the named table, or the relationship's far side.
    QString table;
    // The relationship's property name from the form's bound table.
    QString property;

    // A relationship when the binding is set, the form has a bound table and the data
    // model knows a relationship of it under the binding's name; otherwise the table of
    // the `listTable` setting when that is set; otherwise nothing.
    static ListSource of(const FormObject &object, const FormDefinition &form, const Schema &schema);

    bool operator==(const ListSource &) const = default;
};

} // namespace brevastol
