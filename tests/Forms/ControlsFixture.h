/*
 * Sets up a four-table shop schema and an application runtime over a database session, so control
 * tests start from real saved records. openRuntime puts a new runtime in the shared pointer, and
 * colour does so by itself when none exists yet. session() only dereferences that pointer, so one
 * of the two has to run before it is used.
 */
#pragma once

// A running application over a small paint shop for the choice and display controls:
// colours with a name, a whole-number code and a weight; gauges whose only field is a
// number; orders whose lines carry amounts. Windows are made by the tests.

#include "ApplicationRuntimeFixture.h"
#include "../Data/ShopDatabase.h"

#include "Forms/FormWindows/FormInstance.h"
#include "SQLite/SQLiteValue.h"

namespace brevastol::test {

inline Schema paintSchema()
{
    Schema schema;
    schema.version = 1;
    schema.tables = {
        makeTable(QStringLiteral("Colour"),
                  {makeField(QStringLiteral("name")), makeField(QStringLiteral("code"), FieldType::integer),
                   makeField(QStringLiteral("weight"), FieldType::decimal)}),
        makeTable(QStringLiteral("Gauge"), {makeField(QStringLiteral("level"), FieldType::integer)}),
        makeTable(QStringLiteral("Order"),
                  {makeField(QStringLiteral("title")), makeField(QStringLiteral("colour")),
                   makeField(QStringLiteral("size"), FieldType::decimal), makeField(QStringLiteral("tab")),
                   makeField(QStringLiteral("picture"), FieldType::image),
                   makeField(QStringLiteral("attachment"), FieldType::file)}),
        makeTable(QStringLiteral("Line"),
                  {makeField(QStringLiteral("product")), makeField(QStringLiteral("amount"), FieldType::decimal),
                   referenceField(QStringLiteral("orderId"), QStringLiteral("Line.order"))}),
    };
    // Line.order is the name the orderId field above refers to, so both must change together. From
    // an order its lines are reached as "lines", which is how a binding such as lines.amount
    // begins.
    schema.relationships = {oneToMany(QStringLiteral("Line.order"), QStringLiteral("Order"), QStringLiteral("Line"),
                                      QStringLiteral("lines"), QStringLiteral("order"), QStringLiteral("orderId"))};
    return schema;
}

class ControlsTest : public ApplicationRuntimeTest {
protected:
    void openRuntime()
    {
        runtime = makeRuntime(DatabaseSession::open(path, paintSchema()));
    }

    // Needs a runtime: before openRuntime or colour has run the pointer is null.
    DatabaseSession &session() const { return runtime->session(); }

    RecordPointer colour(const QString &name, std::optional<SQLiteValue> code = std::nullopt,
                         std::optional<SQLiteValue> weight = std::nullopt)
    {
        if (!runtime)
            openRuntime();
        RecordPointer record = session().create(QStringLiteral("Colour"));
        record->setStoredValue(SQLiteValue::text(name), QStringLiteral("name"));
        // A column left out is not touched at all, which differs from storing a null passed in by
        // the caller.
        if (code)
            record->setStoredValue(*code, QStringLiteral("code"));
        if (weight)
            record->setStoredValue(*weight, QStringLiteral("weight"));
        session().save(record);
        return record;
    }

    // The English sentences of the errors reported since the last call.
    QStringList reported()
    {
        QStringList messages;
        for (const BrevastolError &error : std::as_const(handedOn))
            messages.append(error.englishMessage());
        // Errors are held in the fixture until read here, so a test that skips this call sees them
        // in its next one.
        handedOn.clear();
        return messages;
    }

    static QString idText(const RecordPointer &record) { return record->id().toString(QUuid::WithoutBraces).toLower(); }

    // Null until openRuntime runs, which is what colour checks.
    std::unique_ptr<ApplicationRuntime> runtime;
};

} // namespace brevastol::test
