#pragma once

#include <exception>

namespace brevastol {

// A progress callback answered no. Deliberately not a BrevastolError: it is no row's
// problem, it takes back the whole import, and nothing reports it as a failure.
struct TransferCancelled : std::exception {
    const char *what() const noexcept override { return "The transfer was cancelled."; }
};

} // namespace brevastol
