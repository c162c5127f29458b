#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct FormDefinition;
struct FormObject;
struct Schema;

// Where a list or calendar object takes its records from: the records related to the
// window's record through a relationship its binding names, the records of the table
// its settings name, or nothing.
struct ListSource {
    enum class Kind : unsigned char { nothing, table, relationship };

    // A to-many relationship a list on a form can show: its property name from the
    // form's table and the table of the records it reaches.
    struct Relationship {
        QString property;
        QString targetTable;
        bool operator==(const Relationship &) const = default;
    };
    // What a list on one form can show.
    struct Choices {
        // Sorted by property in plain code-point order.
        QList<Relationship> relationships;
        // The visible tables, sorted the same way.
        QStringList tables;
        bool operator==(const Choices &) const = default;
    };

    Kind kind = Kind::nothing;
    // The table read: the named table, or the relationship's far side.
    QString table;
    // The relationship's property name from the form's bound table.
    QString property;

    // A relationship when the binding is set, the form has a bound table and the data
    // model knows a relationship of it under the binding's name; otherwise the table of
    // the `listTable` setting when that is set; otherwise nothing.
    static ListSource of(const FormObject &object, const FormDefinition &form, const Schema &schema);
    // The to-many relationships of the form's bound table (none without one) and every
    // visible table.
    static Choices choices(const FormDefinition &form, const Schema &schema);

    // The table of a table or relationship source; none for nothing.
    std::optional<QString> tableName() const;

    bool operator==(const ListSource &) const = default;
};

} // namespace brevastol
