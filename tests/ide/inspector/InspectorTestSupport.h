#pragma once

// The shop project's Start form laid out for the designer (a button with an onClick
// script, a box and a text field), with the per-user settings in the test's own folder.

#include "../formdesigner/FormDesignerTestSupport.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorSettings.h"

#include "Kit/LookColors.h"

#include <QApplication>
#include <QSettings>

namespace brevastol::test {

// The form the benches inspect.
inline const QString start = QStringLiteral("Start");

// Test programs run side by side: each test keeps its settings in a folder of its own.
struct PrivateSettings {
    TemporaryFolder settingsFolder;
    PrivateSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           settingsFolder.filePath(QStringLiteral("settings")));
    }
};

// The desktop turned dark for as long as it lives, the way the program sees it: the
// application's palette changes and every widget follows.
struct DarkDesktop {
    QPalette before = QApplication::palette();
    DarkDesktop() { QApplication::setPalette(LookColors::dark().palette()); }
    ~DarkDesktop() { QApplication::setPalette(before); }
};

struct InspectorBench : PrivateSettings, DesignerBench {
    FormObjectInspectorModel model{*workspace, QStringLiteral("Start")};

    explicit InspectorBench(const QList<FormObject> &objects = startObjects()) : DesignerBench(objects) {}

    void setScript(const QString &file, const QString &text)
    {
        QMap<QString, QString> scripts = workspace->formScripts();
        scripts.insert(QStringLiteral("forms/Start/") + file, text);
        workspace->setFormScripts(scripts);
    }
};

// A stored field of the data model, required or not.
inline Field schemaField(const QString &name, bool required = false)
{
    Field made;
    made.id = name;
    made.name = name;
    made.required = required;
    return made;
}

// Pets belong to an owner: from pets, "owner" leads to one owner.
inline Schema petsAndOwners()
{
    Schema schema;
    Table pets;
    pets.id = QStringLiteral("P");
    pets.name = QStringLiteral("pets");
    pets.fields = {schemaField(QStringLiteral("a"), true), schemaField(QStringLiteral("b"))};
    Field key = schemaField(QStringLiteral("ownerID"));
    key.managedByRelationship = QStringLiteral("ownership");
    pets.fields.append(key);
    Table owners;
    owners.id = QStringLiteral("O");
    owners.name = QStringLiteral("owners");
    owners.fields = {schemaField(QStringLiteral("name"))};
    Relationship ownership;
    ownership.id = QStringLiteral("R");
    ownership.name = QStringLiteral("ownership");
    ownership.tableA = QStringLiteral("owners");
    ownership.tableB = QStringLiteral("pets");
    ownership.nameFromA = QStringLiteral("pets");
    ownership.nameFromB = QStringLiteral("owner");
    ownership.foreignKeyField = QStringLiteral("ownerID");
    schema.tables = {pets, owners};
    schema.relationships = {ownership};
    return schema;
}

} // namespace brevastol::test
