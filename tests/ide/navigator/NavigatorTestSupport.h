#pragma once

// The workspace tests' fixture projects serve here too.
#undef BREVASTOL_TEST_DATA_DIR
#define BREVASTOL_TEST_DATA_DIR BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data"
#include "../workspace/WorkspaceWorkbench.h"
#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "navigator/NavigatorNode.h"
#include "navigator/NavigatorTree.h"

#include <QStringList>

namespace brevastol::test {

// The titles of the rows of a list, in order.
inline QStringList titles(const QList<NavigatorNode> &nodes)
{
    QStringList list;
    for (const NavigatorNode &node : nodes)
        list.append(node.title);
    return list;
}

inline QStringList tableNames(const QList<Table> &tables)
{
    QStringList names;
    for (const Table &table : tables)
        names.append(table.name);
    return names;
}

// A form of that name about the table (none: about no table), added straight to the design.
inline void putForm(ProjectWorkspace &workspace, const QString &name, const std::optional<QString> &table,
                    WindowType windowType = WindowType::document)
{
    QMap<QString, FormDefinition> forms = workspace.forms();
    FormDefinition form = forms.value(QStringLiteral("Start"));
    form.name = name;
    form.objects.clear();
    form.boundTable = table;
    form.windowType = windowType;
    forms.insert(name, form);
    workspace.setForms(forms);
}

inline void putReport(ProjectWorkspace &workspace, const QString &name, const QString &table)
{
    QMap<QString, ReportDefinition> reports = workspace.reports();
    ReportDefinition report = reports.value(QStringLiteral("Everyone"));
    report.name = name;
    report.table = table;
    reports.insert(name, report);
    workspace.setReports(reports);
}

} // namespace brevastol::test
