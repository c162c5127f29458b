#pragma once

#include <QUuid>
#include <QVariant>
#include <optional>

namespace brevastol {

// Finds the record id in a value that stands for a record: a record itself or a
// RecordReference. Anything else has none, even a UUID or a text that looks like an id,
// so an id is never taken from a value that only happens to resemble one.
namespace RecordIdentity {

std::optional<QUuid> identifier(const QVariant &value);

} // namespace RecordIdentity

} // namespace brevastol
