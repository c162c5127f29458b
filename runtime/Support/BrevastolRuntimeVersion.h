#pragma once

#include <QString>

namespace brevastol {

// The version of the runtime that writes a database file, kept in its metadata.
struct BrevastolRuntimeVersion {
    static QString current() { return QStringLiteral("0.1.0"); }
};

} // namespace brevastol
