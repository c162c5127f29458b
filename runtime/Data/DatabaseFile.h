#pragma once

#include <QString>
#include <optional>

namespace brevastol {

class DatabaseSession;

// Where a session's rows lie, for views that show or reveal the file and never touch it.
namespace DatabaseFile {

// The path of the open file (":memory:" for one held in memory); none when the rows are
// kept on another computer.
std::optional<QString> path(const DatabaseSession &session);

} // namespace DatabaseFile

} // namespace brevastol
