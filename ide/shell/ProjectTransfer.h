#pragma once

#include "Transfer/Import/ImportProfileShelf.h"

#include <QString>

namespace brevastol {

class ProjectWorkspace;
struct ImportResult;

// What the project window's import and export sheets need of the workspace, without
// their widgets: the table they open for, the saved import set-ups kept in the project,
// and the console lines that report a finished transfer.
namespace ProjectTransfer {

// The table asked for, else the first visible table, else the empty text.
QString dialogTable(const ProjectWorkspace &workspace);
// The project's import profiles. A profile saved under the name and table of one already
// there takes its place, any other is added at the end; saving marks the project edited,
// so the profiles are written with the project.
ImportProfileShelf importProfileShelf(ProjectWorkspace &workspace);
void reportImport(ProjectWorkspace &workspace, const QString &table, const ImportResult &result);
void reportExport(ProjectWorkspace &workspace);

} // namespace ProjectTransfer

} // namespace brevastol
