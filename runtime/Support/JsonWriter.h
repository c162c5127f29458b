#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace brevastol {

// The one writer of the system's definition files: two-space indentation, one
// member or element per line, `"key" : value`, members sorted by name, "/" not
// escaped, other text as UTF-8. Numbers that are not finite are refused.
namespace JsonWriter {

QByteArray encode(const QJsonValue &value);
QString text(const QJsonValue &value);
// Single-line form with sorted keys and no blanks, for messages and wire texts.
QByteArray encodeCompact(const QJsonValue &value);

} // namespace JsonWriter

// Writes a file so that it is either replaced whole or left as it was.
// Throws BrevastolError when the file cannot be written.
void writeFileAtomically(const QString &path, const QByteArray &contents);

} // namespace brevastol
