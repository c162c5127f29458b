#pragma once

#include "assistant/Plan.h"
#include "FormModel/FormBuilder.h"
#include "FormModel/FormDefinition.h"
#include "Schema/Schema.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class BrevastolProject;

// Turns a finished plan into a new project folder in one call: the data model with its
// relationships, a generated window per planned window, a "Start" window that leads to
// the lists, a list report per planned report, the planned form scripts that pass four
// tests, two application scripts and the settings. What it cannot use it leaves out
// with one English sentence per item; only a folder that is already there and a plan
// without tables stop it before anything is written.
//
// The project assistant runs the data model, relationship and window steps on their own,
// in memory, so that the model writing scripts sees the objects that will really exist.
// Main thread; nothing is kept between calls.
namespace PlanBuilder {

struct Built {
    // The new project folder.
    QString url;
    // In the order relationships, reports, scripts.
    QStringList complaints;

    bool operator==(const Built &) const = default;
};

// The colour of every generated header.
inline constexpr auto accentColor = "#2F6BFF";

Built build(const Plan &plan, const QString &name, const QString &bundleIdentifier, const QString &parentFolder);

// The planned tables placed on the canvas, without relationships.
Schema schema(const Plan &plan);
// Each refusal is skipped with its message; the next relationship meets the data model as it
// then is.
QStringList addRelationships(const Plan &plan, Schema &schema);
// One entry per window that could be generated, in plan order.
QList<FormBuilder::GeneratedForms> generatedForms(const Plan &plan, const Schema &schema);
// `entryForms`: table name to the first sheet window planned for it.
FormBuilder::Recipe recipe(const PlannedWindow &window, const QStringList &fields,
                           const QMap<QString, QString> &entryForms);
void addGeneratedForms(const Plan &plan, const Schema &schema, BrevastolProject &project);

struct StartWindow {
    FormDefinition form;
    // Script text by project path.
    QMap<QString, QString> scripts;

    bool operator==(const StartWindow &) const = default;
};
// The window the application opens first: the project's name, the plan's summary and a
// button for every list window that was generated.
StartWindow startWindow(const QString &named, const Plan &plan, const BrevastolProject &project);
bool isListedOnStart(const PlannedWindow &window, const BrevastolProject &project);

QStringList addReports(const Plan &plan, const Schema &schema, BrevastolProject &project);
QStringList addScripts(const Plan &plan, const Schema &schema, BrevastolProject &project);

// "app.onStart.js" and "app.onQuit.js".
QMap<QString, QString> applicationScripts();

} // namespace PlanBuilder

} // namespace brevastol
