#pragma once

#include "FakeWindowSystem.h"
#include "Schema/SchemaBuilder.h"
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>

namespace brevastol::test {

// The shop project in a temporary folder, grown for editing: Customers with Orders (one
// to many, a key field "customer" in Orders) and Orders with Products (many to many), a
// form bound to Customers with a field and a script, a report over Customers, and scripts
// that name the table and the form. Saved once, so the folder holds all of it.
struct Workbench {
    TemporaryFolder folder;
    QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);

    Workbench()
    {
        workspace->setWindowSystem(fakes.windowSystem());
        Schema schema = workspace->schema();
        schema.tables.append(table(QStringLiteral("t.orders"), QStringLiteral("Orders"), QStringLiteral("number")));
        schema.tables.append(table(QStringLiteral("t.products"), QStringLiteral("Products"), QStringLiteral("title")));
        SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                    QStringLiteral("orders"), Relationship::DeleteRule::prevent, false);
        SchemaBuilder::addManyToMany(schema, QStringLiteral("Orders"), QStringLiteral("Products"),
                                     QStringLiteral("products"), QStringLiteral("orders"));
        workspace->setSchema(schema);

        workspace->updateForm(QStringLiteral("Start"), [](FormDefinition &form) {
            form.boundTable = QStringLiteral("Customers");
            FormObject field;
            field.id = QStringLiteral("o.name");
            field.name = QStringLiteral("nameField");
            field.kind = FormObjectKind::textField;
            field.binding = QStringLiteral("name");
            form.objects.append(field);
        });
        QMap<QString, QString> scripts = workspace->formScripts();
        scripts.insert(QStringLiteral("forms/Start/form.onOpen.js"), QStringLiteral("log(form.nameField.value);\n"));
        workspace->setFormScripts(scripts);
        workspace->setApplicationScripts(
            {{QStringLiteral("app.onStart.js"),
              QStringLiteral("forms.open(\"Start\");\nlog(database.Customers.count());\n")}});
        workspace->withProject([](BrevastolProject &project) {
            project.addReport(QStringLiteral("Everyone"), QStringLiteral("Customers"));
            project.reports[QStringLiteral("Everyone")].bands =
                ReportDefinition::startingBands(QStringLiteral("Customers"), project.schema);
        });
        workspace->save();
        EXPECT_FALSE(workspace->lastError());
        workspace->setConsole({});
    }

    static Table table(const QString &id, const QString &name, const QString &fieldName)
    {
        Field field;
        field.id = id + QStringLiteral(".") + fieldName;
        field.name = fieldName;
        Table table;
        table.id = id;
        table.name = name;
        table.fields = {field};
        return table;
    }

    const Relationship &relationship(int index) const { return workspace->schema().relationships.at(index); }
};

// What a project folder holds of the design, as read back from it. The data model's
// version is left out: saving after an undo raises it, as it should.
struct FolderDesign {
    QList<Table> tables;
    QList<Relationship> relationships;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> formScripts;
    QMap<QString, QString> applicationScripts;
    QMap<QString, ReportDefinition> reports;
    MenuBar menuBar;

    static FolderDesign read(const QString &path)
    {
        const BrevastolProject project = BrevastolProject::open(path);
        return {project.schema.tables, project.schema.relationships, project.forms, project.formScripts,
                project.applicationScripts, project.reports, project.menuBar};
    }
    bool operator==(const FolderDesign &) const = default;
};

} // namespace brevastol::test
