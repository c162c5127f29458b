#pragma once

#include <QString>

namespace brevastol {

// Instance names of DNS-SD services: one DNS label, at most 63 bytes of UTF-8.
namespace ServiceName {

constexpr int byteLimit = 63;

// The name cut after its last whole character within the limit.
QString fitted(const QString &name);
// The name to try after a collision, as every service on the network renames itself:
// "Office" becomes "Office #2", "Office #2" becomes "Office #3"; a name at the limit is
// shortened to make room.
QString alternative(const QString &name);

} // namespace ServiceName

} // namespace brevastol
