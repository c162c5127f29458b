#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace brevastol {

// What the server's pairing file and the client's identity file have in common: JSON
// objects with sorted keys and indentation, holding a private key, written only through
// a file that is the owner's alone from its first byte, and never written over while
// they hold something that could not be read.
namespace KeyFile {

// The file's object; none when there is no file or it holds no JSON object.
std::optional<QJsonObject> readObject(const QString &path);

// Moves a file that could not be used aside (PrivateFile::setAside) and logs an error
// that names both places, under the subsystem given. Passes on the error of the move.
void setAside(const QString &path, const QString &subsystem);

void write(const QString &path, const QJsonObject &object);

// Seconds, with fraction, since 1 January 2001 00:00:00 UTC.
double toJson(const QDateTime &date);
// None for anything that is not a finite number.
std::optional<QDateTime> dateFromJson(const QJsonValue &json);

} // namespace KeyFile

} // namespace brevastol
