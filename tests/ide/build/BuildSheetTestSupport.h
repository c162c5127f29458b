/*
 * Makes a saved project for tests that need more than one table to choose from. shopProject takes
 * the notes project, appends two one-field tables and the relationship between them, adds a
 * translation for each language asked for, and saves once everything is in place.
 */
#pragma once

// The notes project with Customers and Orders beside it, for the build sheet's tests.

#include "BuildTestSupport.h"
#include "Project/StartingData.h"
#include "Schema/Relationship.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"

namespace brevastol::test {

// Both identifiers come from the name: "Orders" gives the table t.Orders with the field f.Orders,
// so a test can write t.Orders in a starting data choice.
inline Table table(const QString &name)
{
    Field text;
    text.id = QStringLiteral("f.") + name;
    text.name = QStringLiteral("name");
    Table made;
    made.id = QStringLiteral("t.") + name;
    made.name = name;
    made.fields = {text};
    return made;
}

// Notes, with Customers and Orders beside it: an order belongs to one customer.
inline BrevastolProject shopProject(const TemporaryFolder &folder, const QList<RuntimeText::Language> &translated = {})
{
    BrevastolProject project = notesProject(folder);
    project.schema.tables.append({table(QStringLiteral("Customers")), table(QStringLiteral("Orders"))});
    Relationship placed;
    placed.id = QStringLiteral("r.placed");
    placed.name = QStringLiteral("placed");
    // A relationship names its tables by name, while starting data lists them by identifier.
    placed.tableA = QStringLiteral("Customers");
    placed.tableB = QStringLiteral("Orders");
    placed.nameFromA = QStringLiteral("orders");
    placed.nameFromB = QStringLiteral("customer");
    project.schema.relationships.append(placed);
    for (RuntimeText::Language language : translated) {
        project.translations.set(ProjectTranslations::Entry{QStringLiteral("Your notes"), QStringLiteral("…"),
                                                            ProjectTranslations::Provenance::manual},
                                 language, QStringLiteral("forms/Main/title"));
    }
    // Replaces whatever choice notesProject left with the default one.
    project.settings.setStartingData(StartingData());
    project.save();
    return project;
}

} // namespace brevastol::test
