#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Field;
struct FieldComputation;
struct Schema;
struct Table;

// Which fields a computed field reads, in which order a table's computed fields are
// worked out, which of them read each other in a circle, and which tables hold
// aggregates that a save of another table makes stale. Pure: only the data model is read.
namespace ComputationOrder {

// The names of the table's fields that the expression mentions; empty for an aggregate.
// The text is cut into words of letters, digits and underscores without regard to
// JavaScript syntax, so names in strings and comments count too. A field whose name is
// not one such word (a blank or a hyphen in it) counts when the text holds the whole
// name with no word character on either side, as in __computed["unit price"].
QSet<QString> fieldsRead(const FieldComputation &computation, const Table &table);

// The table's computed fields in evaluation order: aggregates first, then the
// expressions layer by layer of dependency, each layer by name. Empty for a table
// without computed fields; none when some of them read each other in a circle.
std::optional<QList<Field>> order(const Table &table);

// Sorted names of the computed fields that can never be worked out: those of the
// circle and those that read them. Empty when order() finds an order.
QStringList cycle(const Table &table);

// The tables, in data model order and without repeats, that hold an aggregate over a
// relationship that leads to the table of that name.
QStringList tablesAffected(const QString &savedTable, const Schema &schema);

// Ascending by Unicode scalar values of the canonically composed forms.
bool nameLess(const QString &a, const QString &b);

} // namespace ComputationOrder

} // namespace brevastol
