/*
 * Builds the sample data that the completion tests run on and turns results into something they
 * can compare and print. shopSchema makes the tables and their links, orderForm a form bound to
 * one of those tables, and shopEngine puts both into a CompletionEngine together with an
 * application variable. suggestAtEnd asks the engine as if the caret stood at the end of a text,
 * and texts reduces the answer to plain strings. The stream operators at the end let a failed
 * comparison print a path type or a step readably.
 */
#pragma once

#include "FormModel/FormDefinition.h"
#include "QtPrinting.h"
#include "SchemaFixtures.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "scripteditor/CompletionEngine.h"

#include <QStringList>
#include <QUuid>
#include <ostream>

namespace brevastol::test {

// A small shop: customers with their orders, orders with products (through a link table
// that scripts never see), branches, and a table of daily totals.
inline Schema shopSchema()
{
    Schema schema;
    Table customers = table(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("city")});
    // Index 1 is city, the second name passed to table above; the index must follow if the names
    // are reordered.
    customers.fields[1].note = QStringLiteral("where they live");
    Table orders = table(QStringLiteral("Orders"), {QStringLiteral("number"), QStringLiteral("total")});
    orders.fields[0].type = FieldType::integer;
    orders.fields[1].type = FieldType::amount;
    schema.tables = {customers, orders, table(QStringLiteral("Products"), {QStringLiteral("title")}),
                     table(QStringLiteral("Branches"), {QStringLiteral("town")}),
                     table(QStringLiteral("DailyTotals"), {QStringLiteral("day")})};
    // The link is named from both sides: an order reaches its customer through customer, a
    // customer its orders through orders. Paths such as
    // database.Customers.first().orders[0].customer rest on these two names.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"),
                                QStringLiteral("customer"), QStringLiteral("orders"),
                                Relationship::DeleteRule::nullify, false);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Orders"), QStringLiteral("Products"),
                                 QStringLiteral("products"), QStringLiteral("orders"));
    return schema;
}

// Every call makes a new id, so two declarations with the same name and kind still differ in their
// ids.
inline VariableDeclaration variable(const QString &name, VariableKind kind, std::optional<QString> note = std::nullopt)
{
    return VariableDeclaration(QUuid::createUuid(), name, kind, std::nullopt, std::move(note));
}

// The order form: bound to Orders, with a field, a choice, a list, a timer and a calendar.
inline FormDefinition orderForm()
{
    FormDefinition form(QStringLiteral("Order"), std::nullopt, WindowType::document, 600, 400, true);
    form.boundTable = QStringLiteral("Orders");
    // The id is derived from the name, as in o.status, so it stays the same from run to run; names
    // must therefore differ within the form. The objects share one position and size, since
    // completion is asked about names and kinds here, not layout.
    const auto object = [](const QString &name, FormObjectKind kind) {
        return FormObject(QStringLiteral("o.") + name, name, kind, 20, 20, 200, 24, Anchors());
    };
    FormObject status = object(QStringLiteral("status"), FormObjectKind::popupMenu);
    status.settings.choices = QStringList{QStringLiteral("Open"), QStringLiteral("Paid")};
    form.objects = {object(QStringLiteral("numberField"), FormObjectKind::numberField), status,
                    object(QStringLiteral("lines"), FormObjectKind::list),
                    object(QStringLiteral("ticker"), FormObjectKind::timer),
                    object(QStringLiteral("planner"), FormObjectKind::calendar)};
    form.variables = QList<VariableDeclaration>{variable(QStringLiteral("shown"), VariableKind::number),
                                                variable(QStringLiteral("filter"), VariableKind::text,
                                                         QStringLiteral("what the list shows")),
                                                variable(QStringLiteral("seen"), VariableKind::yesNo)};
    return form;
}

inline CompletionEngine shopEngine(bool withForm = true)
{
    CompletionEngine engine;
    engine.schema = shopSchema();
    // Without a form the engine's form member keeps its default, which lets a test check that
    // form.record then has no type.
    if (withForm)
        engine.form = orderForm();
    engine.applicationVariables = {variable(QStringLiteral("signedIn"), VariableKind::yesNo)};
    return engine;
}

inline QStringList texts(const QList<CompletionEngine::Suggestion> &suggestions)
{
    QStringList result;
    for (const auto &suggestion : suggestions)
        result.append(suggestion.text);
    return result;
}

// Suggestions at the end of a text, with the word being typed taken from its end.
inline QList<CompletionEngine::Suggestion> suggestAtEnd(const CompletionEngine &engine, const QString &text)
{
    // Walks back over letters, digits, underscores and dollar signs. For "database.Cu" start stops
    // at 9, behind the dot, and the word is "Cu"; for a text ending in a dot the word is empty.
    qsizetype start = text.size();
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == QLatin1Char('_')
                         || text[start - 1] == QLatin1Char('$')))
        --start;
    return engine.suggestions(text, text.size(), text.mid(start));
}

} // namespace brevastol::test

namespace brevastol {

// Declared in the namespace of CompletionEngine rather than in test, so that GoogleTest finds it
// by argument-dependent lookup.
inline std::ostream &operator<<(std::ostream &out, const CompletionEngine::PathType &type)
{
    // Indexed by the number of the kind, so the order here has to match the order of the
    // enumerators, and a new kind needs its own entry.
    static const char *kinds[] = {"table", "record", "records"};
    return out << kinds[int(type.kind)] << "(" << type.table.toStdString() << ")";
}

inline std::ostream &operator<<(std::ostream &out, const CompletionEngine::Step &step)
{
    return out << step.name.toStdString() << (step.isIndexed ? "[]" : "");
}

} // namespace brevastol
