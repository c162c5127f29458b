#pragma once

#include "Transfer/Import/ImportProfileShelf.h"

#include <QString>

namespace brevastol {

class ProjectWorkspace;
struct Schema;
struct ImportResult;

// What the project window's import and export sheets need of the workspace, without
// their widgets: the table they open for, the saved import set-ups kept in the project,
// and the console lines that report a finished transfer.
namespace ProjectTransfer {

// The table asked for, else the first visible table, else the empty text; of the tables
// the development database (whose model is `database`) has, since a table of the unsaved
// data model cannot take records yet.
QString dialogTable(const ProjectWorkspace &workspace, const Schema &database);
// What the sheets say when the data model has visible tables the development database
// does not have yet; empty when it has them all.
QString missingTablesNote(const ProjectWorkspace &workspace, const Schema &database);
// The project's import profiles. A profile saved under the name and table of one already
// there takes its place, any other is added at the end; saving marks the project edited,
// so the profiles are written with the project.
ImportProfileShelf importProfileShelf(ProjectWorkspace &workspace);
void reportImport(ProjectWorkspace &workspace, const QString &table, const ImportResult &result);
void reportExport(ProjectWorkspace &workspace);

} // namespace ProjectTransfer

} // namespace brevastol
