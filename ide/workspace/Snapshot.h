#pragma once

#include "Forms/Model/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"

#include <QMap>
#include <QString>

namespace brevastol {

// The design documents an undo step puts back, under the label of the edit. No equality:
// every change of an undo stack is announced.
struct Snapshot {
    QString label;
    Schema schema;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> formScripts;
    QMap<QString, ReportDefinition> reports;
    MenuBar menuBar;
};

} // namespace brevastol
