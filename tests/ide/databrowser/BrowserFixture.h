/*
 * Builds the project that the browser and configurator tests work on: a schema of four tables,
 * four small forms over it, and a workspace opened on the saved result. Free functions assemble
 * schema and forms as plain values; Shop writes them to disk, opens them again and gives out the
 * database session. Records added through Shop go into the session of that same workspace, so
 * models and views made from it read the same rows. Work that the code under test posts for later
 * is run by settle.
 */
#pragma once

#include "Data/DatabaseSession.h"
#include "FakeWindowSystem.h"
#include "FormModel/FormDefinition.h"
#include "Project/BrevastolProject.h"
#include "Schema/SchemaBuilder.h"
#include "TestSupport.h"
#include "databrowser/ListConfiguratorModel.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ScriptsDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

namespace brevastol::test {

// The id is made from the name alone, so note becomes f.note. Two fields of one name in different
// tables would get equal ids; the names given in shopSchema all differ.
inline Field field(const QString &name, FieldType type, bool required = false, bool unique = false)
{
    Field made;
    made.id = QStringLiteral("f.") + name;
    made.name = name;
    made.type = type;
    made.required = required;
    made.unique = unique;
    return made;
}

inline Table tableOf(const QString &name, QList<Field> fields)
{
    Table made;
    made.id = QStringLiteral("t.") + name;
    made.name = name;
    made.fields = std::move(fields);
    return made;
}

// Customers with their orders, orders with ten-field lines, and a table with nothing
// required; forms that show them through every kind of list source.
inline Schema shopSchema()
{
    Schema schema;
    // Only name and code are unique, so two customers may share a date or a rank but need
    // different names and codes. note is the one field here that may stay empty.
    schema.tables.append(tableOf(QStringLiteral("Customers"),
                                 {field(QStringLiteral("name"), FieldType::text, true, true),
                                  field(QStringLiteral("code"), FieldType::integer, true, true),
                                  field(QStringLiteral("since"), FieldType::date, true),
                                  field(QStringLiteral("at"), FieldType::time, true),
                                  field(QStringLiteral("active"), FieldType::boolean, true),
                                  field(QStringLiteral("rank"), FieldType::decimal, true),
                                  field(QStringLiteral("note"), FieldType::text)}));
    schema.tables.append(tableOf(QStringLiteral("Orders"),
                                 {field(QStringLiteral("number"), FieldType::integer),
                                  field(QStringLiteral("total"), FieldType::amount),
                                  field(QStringLiteral("label"), FieldType::text)}));
    QList<Field> lineFields;
    for (int i = 1; i <= 10; ++i)
        lineFields.append(field(QStringLiteral("field%1").arg(i), FieldType::text));
    schema.tables.append(tableOf(QStringLiteral("Lines"), lineFields));
    schema.tables.append(tableOf(QStringLiteral("Notes"), {field(QStringLiteral("text"), FieldType::text)}));
    // Runs after both tables are appended, since it refers to them by name. It gives an order its
    // customer and a customer its orders; with prevent, a customer that still has an order cannot
    // be deleted.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Relationship::DeleteRule::prevent, false);
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Orders"), QStringLiteral("Lines"), QStringLiteral("order"),
                                QStringLiteral("lines"), Relationship::DeleteRule::nullify, false);
    return schema;
}

// The two optionals choose where the rows come from: binding names a relationship of the form's
// table, listTable names a table directly, and nullopt for both leaves the list without a source.
inline FormObject listObject(const QString &name, const std::optional<QString> &binding,
                             const std::optional<QString> &listTable)
{
    ObjectSettings settings;
    settings.listTable = listTable;
    return FormObject(name, name, FormObjectKind::list, 20, 20, 400, 200, Anchors{}, std::nullopt, std::nullopt,
                      std::nullopt, binding, std::nullopt, true, true, settings);
}

inline FormDefinition form(const QString &name, const std::optional<QString> &boundTable, QList<FormObject> objects)
{
    FormDefinition made(name, std::nullopt, WindowType::document, 620, 440, true, std::move(objects));
    made.boundTable = boundTable;
    return made;
}

// A saved project in a temporary folder and its workspace, whose development database
// opens on first need.
struct Shop {
    // The order of the members matters: make() uses folder and fakes while workspace is being
    // initialised, so both must be declared before it. They are also destroyed after it.
    TemporaryFolder folder;
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = make();
    int dismissed = 0;

    std::unique_ptr<ProjectWorkspace> make()
    {
        const QString path = folder.filePath(QStringLiteral("Shop.brevastol"));
        BrevastolProject project = BrevastolProject::create(path, QStringLiteral("Shop"), QStringLiteral("com.example.shop"));
        project.schema = shopSchema();
        project.forms.insert(QStringLiteral("CustomerCard"),
                             form(QStringLiteral("CustomerCard"), QStringLiteral("Customers"),
                                  {listObject(QStringLiteral("orders"), QStringLiteral("orders"), std::nullopt)}));
        project.forms.insert(QStringLiteral("OrderList"),
                             form(QStringLiteral("OrderList"), std::nullopt,
                                  {listObject(QStringLiteral("all"), std::nullopt, QStringLiteral("Orders"))}));
        project.forms.insert(QStringLiteral("OrderCard"), form(QStringLiteral("OrderCard"), QStringLiteral("Orders"), {}));
        project.forms.insert(QStringLiteral("Blank"),
                             form(QStringLiteral("Blank"), std::nullopt,
                                  {listObject(QStringLiteral("nothing"), std::nullopt, std::nullopt)}));
        // Has to come before open, which gets only the path and so reads the project from disk.
        project.save();
        std::unique_ptr<ProjectWorkspace> opened = ProjectWorkspace::open(path);
        opened->setWindowSystem(fakes.windowSystem());
        return opened;
    }

    std::shared_ptr<DatabaseSession> session() { return workspace->ensureSession(); }

    RecordPointer add(const QString &table, const QMap<QString, SQLiteValue> &values)
    {
        const std::shared_ptr<DatabaseSession> open = session();
        const RecordPointer record = open->create(table);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record->setStoredValue(it.value(), it.key());
        open->save(record);
        return record;
    }

    // A customer with every required field filled.
    RecordPointer addCustomer(const QString &name, qint64 code)
    {
        return add(QStringLiteral("Customers"), {{QStringLiteral("name"), SQLiteValue::text(name)},
                                                 {QStringLiteral("code"), SQLiteValue::integer(code)},
                                                 {QStringLiteral("since"), SQLiteValue::text(QStringLiteral("2026-01-02"))},
                                                 {QStringLiteral("at"), SQLiteValue::text(QStringLiteral("10:00:00"))},
                                                 {QStringLiteral("active"), SQLiteValue::integer(1)},
                                                 {QStringLiteral("rank"), SQLiteValue::real(1)}});
    }

    // The events of the moment, then the work posted for after them, a few times over.
    void settle()
    {
        // Work run in one round may post more, which the next round picks up. A chain longer than
        // four rounds is left for another call.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            fakes.mainLoop->runPending();
        }
    }

    std::unique_ptr<ListConfiguratorModel> configurator(const QString &formName, const QString &objectName)
    {
        // The callback holds this, so the Shop must outlive the model and stay where it is in
        // memory.
        return std::make_unique<ListConfiguratorModel>(
            workspace->formsDocument(), workspace->formScriptsDocument(), workspace->schemaDocument(),
            workspace->developmentDatabase(), workspace->editorTabs(), formName, objectName, [this] { ++dismissed; });
    }

    FormObject object(const QString &formName, const QString &objectName) const
    {
        // Both names must exist, as the found object is dereferenced at once. The result is a
        // copy, so call again after an edit to see it.
        return *workspace->forms().value(formName).object(objectName);
    }
};

} // namespace brevastol::test
