#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "Translations/ProjectTranslations.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

// The design documents an undo step puts back, under the label of the edit. No equality:
// every change of an undo stack is announced.
struct Snapshot {
    // What a project-wide rename rewrites besides the design documents. Undo leaves
    // application scripts, variables and translations alone, but a rename changes them
    // together with the data model or the forms, and putting back only half of it would
    // leave scripts and translations naming what no longer exists.
    struct ApplicationState {
        QMap<QString, QString> applicationScripts;
        QList<VariableDeclaration> applicationVariables;
        ProjectTranslations translations;
    };

    // Which parts an undo step holds.
    enum class Scope { design, designAndApplication };

    QString label;
    Schema schema;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> formScripts;
    QMap<QString, ReportDefinition> reports;
    MenuBar menuBar;
    // Only in the undo step of a rename.
    std::optional<ApplicationState> applicationState;
};

} // namespace brevastol
