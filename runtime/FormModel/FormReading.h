#pragma once

#include "Schema/JsonReader.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

// Every failure to read a form file, or a record inside one, is the one form
// sentence; where it happened and what was wrong go along as technical detail.
[[noreturn]] void throwFormUnreadable(const QString &detail);

template <typename Read>
auto readFormPart(Read read)
{
    try {
        return read();
    } catch (const JsonReader::Failure &failure) {
        throwFormUnreadable(failure.description);
    }
}

namespace FormCoding {

// Identifiers are written in their standard 8-4-4-4-12 form with upper-case digits.
QJsonValue uuidToJson(const QUuid &uuid);
// Reads the standard form in either letter case, nothing else (no braces, no other lengths).
QUuid readUuid(const JsonReader &reader);
std::optional<QUuid> uuidFromText(const QString &text);

// An enumeration is its raw value as a string; only the exact raw values are accepted.
template <typename Enum>
Enum readCase(const JsonReader &reader, const char *what)
{
    const QString text = reader.string();
    if (const auto value = Enum::fromRawValue(text))
        return *value;
    reader.fail(QStringLiteral("“%1” is not a %2.").arg(text, QLatin1String(what)));
}

} // namespace FormCoding

} // namespace brevastol
