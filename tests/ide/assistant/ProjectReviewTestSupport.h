/*
 * Builds small projects and their parts for the review tests, and prints a finding readably when a
 * comparison fails. A test starts from finishedProject(), which gives no findings, and adds
 * variables, objects, forms, menu items or texts from the short builders, which fill in the
 * arguments that a test seldom cares about. Table fixtures come from the included schema header.
 */
#pragma once

#include "SchemaFixtures.h"
#include "TestSupport.h"
#include "assistant/ProjectReview.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "FormModel/FormObjectKind.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "FormModel/Variables/VariableName.h"
#include "Menus/MenuBar.h"
#include "Menus/MenuItem.h"
#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "FormModel/Look/StyleSheet.h"
#include "Translations/ProjectTranslations.h"

#include <QUuid>

#include <ostream>

namespace brevastol {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProjectReview. The id covers weight, place name and message; fix, script place and tab are added
// because two findings can differ in those alone.
inline void PrintTo(const ProjectReview::Finding &finding, std::ostream *out)
{
    *out << finding.id().toStdString() << " | fix: " << finding.fix.value_or(QStringLiteral("-")).toStdString()
         << " | place: "
         << (finding.place ? (finding.place->scriptFile + QLatin1Char(':') + QString::number(finding.place->line))
                                 .toStdString()
                           : std::string("-"))
         << " | tab: " << (finding.tab ? finding.tab->id().toStdString() : std::string("-"));
}

} // namespace brevastol

namespace brevastol::test {

// A project with nothing left to do: a proper identifier, name and copyright, and nothing
// else at all.
inline BrevastolProject finishedProject()
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Shop");
    settings.bundleIdentifier = QStringLiteral("org.brevastol.shop");
    settings.version = QStringLiteral("1.0");
    settings.copyright = QStringLiteral("© 2026 Anna Berg");
    return BrevastolProject(QStringLiteral("/nowhere/Shop.brevastol"), settings, Schema(), {}, {}, {}, {}, {}, {},
                            MenuBar(), StyleSheet::empty(), QString());
}

// A fresh id per call keeps two variables of the same name distinct, as the tests for double
// declarations need.
inline VariableDeclaration variable(const QString &name, VariableKind kind = VariableKind::text,
                                    std::optional<QString> defaultText = std::nullopt)
{
    return VariableDeclaration(QUuid::createUuid(), name, kind, std::move(defaultText));
}

// Objects made with the default rectangle lie exactly on top of each other; pass a position where
// overlap matters.
inline FormObject object(const QString &name, FormObjectKind kind, const QString &binding = {}, double x = 20,
                         double y = 20, double width = 120, double height = 24)
{
    // An empty binding becomes no binding at all, not a binding to an empty name.
    return FormObject(name, name, kind, x, y, width, height, Anchors(true, true, false, false), std::nullopt,
                      std::nullopt, std::nullopt, binding.isEmpty() ? std::nullopt : std::optional<QString>(binding));
}

inline FormDefinition form(const QString &name, const std::optional<QString> &boundTable = std::nullopt,
                           const QList<FormObject> &objects = {})
{
    FormDefinition definition(name, std::nullopt, WindowType::document, 600, 400, true, objects);
    definition.boundTable = boundTable;
    return definition;
}

// Starts from a separator and overwrites it. The title doubles as the id, so items with equal
// titles share one.
inline MenuItem menuItem(const QString &title, MenuItemKind kind)
{
    MenuItem item = MenuItem::separator();
    item.id = title;
    item.title = title;
    item.kind = std::move(kind);
    return item;
}

inline TranslatableTexts::Text text(const QString &key, const QString &baseText)
{
    TranslatableTexts::Text text;
    text.key = key;
    text.baseText = baseText;
    return text;
}

} // namespace brevastol::test
