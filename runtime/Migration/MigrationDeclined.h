#pragma once

#include <exception>

namespace brevastol {

// Thrown when the user refuses to let a database be migrated. It carries nothing:
// the caller quits instead of showing a message.
class MigrationDeclined : public std::exception {
public:
    const char *what() const noexcept override { return "The database migration was declined."; }
};

} // namespace brevastol
