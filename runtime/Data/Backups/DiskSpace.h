#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace brevastol {

// Sizes and free room for the copies that backups and encryption changes write.
namespace DiskSpace {

// The file's size in bytes, 0 when it cannot be read.
std::int64_t fileSize(const QString &path);
// The room left on the volume of the path's folder, nothing when it cannot be measured.
std::optional<std::int64_t> freeBytes(const QString &path);
// A database file and the files database beside it, together: what a copy of both needs.
std::int64_t databaseFootprint(const QString &databasePath);
// Refuses when the volume of the path's folder has less than the needed bytes plus
// a 200 MiB margin free; passes when the free room cannot be measured. Writes nothing.
void ensureRoom(std::int64_t neededBytes, const QString &path, std::optional<std::int64_t> freeBytes = std::nullopt);
// A byte count as people read file sizes ("209.7 MB").
QString byteCountText(std::int64_t bytes);

constexpr std::int64_t safetyMargin = 209715200;

} // namespace DiskSpace

} // namespace brevastol
