/*
 * Builds a small shop schema and an order form in memory, along with the helpers that make their
 * fields, tables, variables and form objects. Fields, tables, relationships and form objects take
 * their name as their id, so they can refer to one another by plain strings. Those strings must
 * therefore match exactly between a relationship, its key field and its link table.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"

#include <QUuid>

namespace brevastol::test::tooling {

// Whatever is not set here keeps the default of Field; callers change the returned copy, as
// shopSchema does for email and balance.
inline Field makeField(const QString &name, FieldType type = FieldType::text)
{
    Field field;
    field.id = name;
    field.name = name;
    field.type = type;
    return field;
}

inline Table makeTable(const QString &name, QList<Field> fields)
{
    Table table;
    table.id = name;
    table.name = name;
    table.fields = std::move(fields);
    return table;
}

// Customers with their Orders (one to many) and Orders with Tags (many to many, through a
// link table that scripts cannot reach).
inline Schema shopSchema()
{
    Schema schema;
    Field email = makeField(QStringLiteral("email"));
    email.required = true;
    email.unique = true;
    Field balance = makeField(QStringLiteral("balance"), FieldType::amount);
    balance.scale = 2;
    balance.indexed = true;
    Field name = makeField(QStringLiteral("name"));
    name.note = QStringLiteral("As it appears on letters");
    Table customers = makeTable(QStringLiteral("Customers"), {name, email, balance});
    customers.isSearchable = true;
    customers.note = QStringLiteral("People who buy");

    // The key field names the relationship that manages it, and the relationship names this field
    // as its foreign key further down; renaming one side means renaming the other.
    Field customerId = makeField(QStringLiteral("customerId"), FieldType::uuid);
    customerId.managedByRelationship = QStringLiteral("CustomerOrders");
    Table orders = makeTable(QStringLiteral("Orders"),
                             {makeField(QStringLiteral("total"), FieldType::decimal),
                              makeField(QStringLiteral("status")), customerId,
                              makeField(QStringLiteral("count"), FieldType::integer)});
    Table tags = makeTable(QStringLiteral("Tags"), {makeField(QStringLiteral("label"))});
    // The link table declares no fields of its own and is tied to OrderTags through
    // managedByRelationship, just as customerId is tied to CustomerOrders.
    Table link = makeTable(QStringLiteral("OrdersTags"), {});
    link.managedByRelationship = QStringLiteral("OrderTags");
    Table log = makeTable(QStringLiteral("Log"), {makeField(QStringLiteral("line"))});

    // Table A is the "one" side and B holds the key, so a customer reaches its records as "orders"
    // and an order its owner as "customer". The kind is left at its default, while orderTags below
    // sets it.
    Relationship customerOrders;
    customerOrders.id = customerOrders.name = QStringLiteral("CustomerOrders");
    customerOrders.tableA = QStringLiteral("Customers");
    customerOrders.tableB = QStringLiteral("Orders");
    customerOrders.nameFromA = QStringLiteral("orders");
    customerOrders.nameFromB = QStringLiteral("customer");
    customerOrders.foreignKeyField = QStringLiteral("customerId");
    customerOrders.deleteRule = Relationship::DeleteRule::cascade;

    Relationship orderTags;
    orderTags.id = orderTags.name = QStringLiteral("OrderTags");
    orderTags.kind = Relationship::Kind::manyToMany;
    orderTags.tableA = QStringLiteral("Orders");
    orderTags.tableB = QStringLiteral("Tags");
    orderTags.nameFromA = QStringLiteral("tags");
    orderTags.nameFromB = QStringLiteral("orders");
    orderTags.joinTable = QStringLiteral("OrdersTags");
    orderTags.deleteRule = Relationship::DeleteRule::nullify;

    schema.tables = {customers, orders, tags, link, log};
    schema.relationships = {customerOrders, orderTags};
    return schema;
}

// The id is random, so two forms built by orderForm differ in the ids of their variables; look
// variables up by name.
inline VariableDeclaration variable(const QString &name, VariableKind kind, std::optional<QString> defaultText = {},
                                    std::optional<QString> note = {})
{
    return VariableDeclaration(QUuid::createUuid(), name, kind, std::move(defaultText), std::move(note));
}

inline FormObject formObject(const QString &name, FormObjectKind kind, std::optional<QString> binding = {})
{
    FormObject object;
    object.id = name;
    object.name = name;
    object.kind = kind;
    object.binding = std::move(binding);
    return object;
}

// An order entry window with a few objects and two declared variables.
inline FormDefinition orderForm()
{
    FormDefinition form;
    form.name = QStringLiteral("OrderEntry");
    form.title = QStringLiteral("Order");
    form.boundTable = QStringLiteral("Orders");
    form.objects = {formObject(QStringLiteral("Button1"), FormObjectKind::button),
                    formObject(QStringLiteral("Status"), FormObjectKind::popupMenu, QStringLiteral("status")),
                    formObject(QStringLiteral("Caption"), FormObjectKind::label),
                    formObject(QStringLiteral("Frame"), FormObjectKind::box)};
    // Both names are also fields of the bound Orders table. The default texts are edge cases for a
    // number: " 3 " has spaces around it and "abc" is no number at all.
    form.variables = QList<VariableDeclaration>{
        variable(QStringLiteral("count"), VariableKind::number, QStringLiteral(" 3 "), QStringLiteral("How many")),
        variable(QStringLiteral("total"), VariableKind::number, QStringLiteral("abc"))};
    return form;
}

} // namespace brevastol::test::tooling
