#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <optional>

#include "SQLite/SQLiteValue.h"

namespace brevastol {

// How a record id is kept in the database: always written as a 16-byte blob in
// network order, and read back from that blob or from its text form.
namespace UUIDStorage {

// A new random (version 4) id for a record. The bytes come from OpenSSL's generator a
// few thousand at a time: asking the processor or the kernel for each id costs a few
// microseconds, as much as writing the record's row.
QUuid newId();

SQLiteValue value(const QUuid &uuid);
// A 16-byte blob, or a text in the canonical form; anything else gives nothing.
std::optional<QUuid> uuid(const SQLiteValue &value);
// The canonical 36-character form, hexadecimal digits in either case.
std::optional<QUuid> uuidFromText(const QString &text);
// The canonical form in lower case.
QString text(const QUuid &uuid);
QByteArray data(const QUuid &uuid);
// Exactly 16 bytes, else nothing.
std::optional<QUuid> uuid(const QByteArray &bytes);

} // namespace UUIDStorage

} // namespace brevastol
