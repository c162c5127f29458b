/*
 * Asks the session's store for a local connection and passes on its path, or none without one.
 */
#include "Data/DatabaseFile.h"

#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"

namespace brevastol {

std::optional<QString> DatabaseFile::path(const DatabaseSession &session)
{
    if (SQLiteConnection *local = session.store().localConnection())
        return local->path();
    return std::nullopt;
}

} // namespace brevastol
