/*
 * Provides the schema, forms, event scripts and helpers for tests of a related-record field. The
 * constructor fills the form and script tables; start then lets a test change the field, opens the
 * database, prepares the runtime and saves one invoice. Until start has run there is no runtime
 * and no invoice, so the helpers that add or read records and the log must come after it. The
 * field's scripts push words into a global log array, through which a test sees which events ran
 * and in what order.
 */
#pragma once

// A running application whose invoices choose their customer through a related-record
// field, over a real database file and a real script context. Each test shapes the field
// first (start), then fills the tables it needs.

#include "ApplicationRuntimeFixture.h"
#include "Forms/FormWindows/FormInstance.h"
#include "SQLite/UUIDStorage.h"
#include "Schema/SchemaBuilder.h"

#include <QCoreApplication>
#include <functional>

namespace brevastol::test {

// Customers (name required, city, active) with their invoices; searchable products
// (title, colour); things without any text field.
inline Schema relatedRecordSchema()
{
    Schema schema;
    schema.version = 1;
    Table customer = table(QStringLiteral("Customer"), {QStringLiteral("name"), QStringLiteral("city"),
                                                        QStringLiteral("active")});
    // The positions follow the name list above: 0 is name and 2 is active. Reordering that list
    // would change the wrong fields.
    customer.fields[0].required = true;
    customer.fields[2].type = FieldType::boolean;
    Table invoice = table(QStringLiteral("Invoice"), {QStringLiteral("number")});
    Table product = table(QStringLiteral("Product"), {QStringLiteral("title"), QStringLiteral("colour")});
    product.isSearchable = true;
    Table thing = table(QStringLiteral("Thing"), {QStringLiteral("count")});
    thing.fields[0].type = FieldType::integer;
    schema.tables = {customer, invoice, product, thing};
    // Comes after the tables are set, because it finds both by name in the schema. Invoices get
    // "customer", customers get "invoices", and deleting a customer clears the link but keeps the
    // invoice.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customer"), QStringLiteral("Invoice"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), Relationship::DeleteRule::nullify, false);
    return schema;
}

class RecordFieldTest : public ApplicationRuntimeTest {
protected:
    // Only fills the tables of forms and scripts; nothing runs yet, so a test can still change
    // them before start.
    RecordFieldTest()
    {
        FormObject field = formObjectAt(QStringLiteral("customer"), FormObjectKind::recordField, {20, 20, 200, 24},
                                        Anchors(), std::nullopt, QStringLiteral("customer"));
        FormObject number = formObjectAt(QStringLiteral("number"), FormObjectKind::textField, {20, 60, 200, 24},
                                         Anchors(), std::nullopt, QStringLiteral("number"));
        // The customer field must stay first in the object list, since start and fieldObject take
        // it by position 0.
        FormDefinition invoices(QStringLiteral("Invoices"), QStringLiteral("Invoice"), WindowType::document, 480, 420,
                                true, {field, number});
        invoices.boundTable = QStringLiteral("Invoice");
        forms.insert(invoices.name, invoices);
        forms.insert(QStringLiteral("NewCustomer"),
                     form(QStringLiteral("NewCustomer"), WindowType::modal, QStringLiteral("Customer")));
        forms.insert(QStringLiteral("CustomerCard"),
                     form(QStringLiteral("CustomerCard"), WindowType::document, QStringLiteral("Customer")));
        // Writes one handler per event. The line is a JavaScript expression, so words need their
        // own quotes: 'changed' becomes log.push('changed');. Whatever is passed as more follows
        // the push.
        const auto logs = [this](const QString &file, const QString &line, const QString &more = QString()) {
            scripts.insert(QStringLiteral("forms/Invoices/") + file, QStringLiteral("log.push(%1);").arg(line) + more);
        };
        logs(QStringLiteral("customer.onChanged.js"), QStringLiteral("'changed'"));
        logs(QStringLiteral("customer.onGettingFocus.js"), QStringLiteral("'arrives'"));
        logs(QStringLiteral("customer.onLosingFocus.js"), QStringLiteral("'leaves'"));
        // Logs first and answers after, so a refused value leaves its trace too. A test refuses by
        // setting the script variable refuse to true.
        logs(QStringLiteral("customer.onValidate.js"), QStringLiteral("'validates'"),
             QStringLiteral("return !refuse;"));
    }

    // Shapes the field, starts the application and opens an invoice in the form.
    void start(const std::function<void(FormObject &)> &configure = {})
    {
        // An empty function leaves the field as the constructor made it. The change is made before
        // the runtime exists.
        if (configure)
            configure(forms[QStringLiteral("Invoices")].objects[0]);
        runtime = makeRuntime(DatabaseSession::open(path, relatedRecordSchema()));
        // Called between making and preparing the runtime, so an override can rely on runtime
        // being set but not yet prepared.
        prepareWindowSystem();
        runtime->prepare();
        // Both globals must exist before the first event, because the handlers use them by name.
        runtime->evaluateScript(QStringLiteral("globalThis.log = []; globalThis.refuse = false;"),
                                QStringLiteral("test.js"), false);
        // Saved without a customer, so storedCustomer starts out empty.
        invoice = runtime->session().create(QStringLiteral("Invoice"));
        invoice->setStoredValue(SQLiteValue::text(QStringLiteral("A-1")), QStringLiteral("number"));
        runtime->session().save(invoice);
    }
    // The fakes; widget tests put the real window system in place.
    virtual void prepareWindowSystem() {}

    FormObject fieldObject() const { return forms.value(QStringLiteral("Invoices")).objects.at(0); }

    // Values go in as stored SQLite values and the record is saved before it is returned. A
    // customer needs a name here, as that field is required.
    RecordPointer add(const QString &tableName, const QList<std::pair<QString, SQLiteValue>> &values)
    {
        RecordPointer record = runtime->session().create(tableName);
        for (const auto &[name, value] : values)
            record->setStoredValue(value, name);
        runtime->session().save(record);
        return record;
    }
    RecordPointer customer(const QString &name, const QString &city = QString(), bool active = true)
    {
        QList<std::pair<QString, SQLiteValue>> values{{QStringLiteral("name"), SQLiteValue::text(name)},
                                                      {QStringLiteral("active"), SQLiteValue::integer(active ? 1 : 0)}};
        // Without a city the field is left unset and not stored as empty text.
        if (!city.isEmpty())
            values.append({QStringLiteral("city"), SQLiteValue::text(city)});
        return add(QStringLiteral("Customer"), values);
    }
    // Customers "Customer 001" … in one transaction.
    void addCustomers(int count, const QString &prefix = QStringLiteral("Customer "))
    {
        runtime->session().transaction([&] {
            // Counting starts at 1, and three digits keep text order equal to number order up to
            // 999. A count of 0 adds nothing.
            for (int i = 1; i <= count; ++i)
                customer(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        });
    }
    // The invoice's stored customer, as id text; empty when none.
    QString storedCustomer() const
    {
        // Reads the invoice object held by the fixture. A stored value that yields no id gives the
        // empty string.
        const std::optional<QUuid> id = UUIDStorage::uuid(invoice->storedValue(QStringLiteral("customer")));
        return id ? id->toString(QUuid::WithoutBraces).toLower() : QString();
    }
    // Same form as storedCustomer, lower case and without braces, so the two can be compared
    // directly.
    static QString idText(const RecordPointer &record)
    {
        return record->id().toString(QUuid::WithoutBraces).toLower();
    }
    QString log()
    {
        // Qt's waiting events go first, then the fake main loop's pending work, so that handlers
        // started by either are in the text that is returned.
        QCoreApplication::processEvents();
        fakes.mainLoop->runPending();
        return evaluated(*runtime, QStringLiteral("log.join(' | ')"));
    }
    // Events still on their way are delivered first, so they are not logged later.
    void clearLog()
    {
        log();
        // Setting the length empties the same array, so handlers go on pushing into it.
        evaluated(*runtime, QStringLiteral("log.length = 0"));
    }

    // Null until start has run.
    std::unique_ptr<ApplicationRuntime> runtime;
    // Declared after the runtime, so the fixture lets go of the record before the runtime is
    // destroyed.
    RecordPointer invoice;
};

} // namespace brevastol::test
