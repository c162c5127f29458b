#pragma once

#include "Scripting/Engine/ScriptEngineTypes.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace brevastol {

// The one conversion between host values and script values.
//
// Host to script (fromVariant):
//   invalid QVariant → undefined; a null pointer (QVariant::fromValue(nullptr)) or a JSON
//   null → null; bool → boolean; every integer and floating type → number; QString, QChar
//   and QUrl → string; QDateTime → Date (QDate: midnight UTC; an invalid date gives an
//   Invalid Date); QByteArray → Uint8Array; lists → arrays; QVariantMap, QVariantHash
//   and JSON objects → plain objects, one property per key; ScriptValue → itself;
//   anything else that Qt can turn into text → string, otherwise undefined.
// Script to host (toVariant):
//   undefined → invalid QVariant; null → QVariant::fromValue(nullptr); boolean → bool;
//   number → double; string → QString; Date → QDateTime in UTC (invalid for Invalid
//   Date); typed arrays and ArrayBuffer → QByteArray; arrays → QVariantList; functions
//   and symbols → undefined; BigInt → its decimal text; other objects → QVariantMap of
//   their enumerable properties, leaving out those that are undefined or functions.
// Script to JSON (toJson) follows JSON.stringify: undefined and functions leave a member
//   out and become null inside arrays, non-finite numbers become null, dates become
//   their ISO text ("2024-05-01T10:00:00.000Z") and bytes become an array of numbers.
//
// Script values that refer to themselves, or nest deeper than maximumDepth, are refused
// with a BrevastolError. When reading a value runs script that throws (a getter, a
// toString), the thrown value leaves as ScriptContext::ThrownValue, so a native function
// hands the script its own exception back unchanged.
namespace ScriptConversion {

constexpr int maximumDepth = 1000;

JSValueRef fromVariant(JSContextRef context, const QVariant &value);
JSValueRef fromJson(JSContextRef context, const QJsonValue &value);
JSValueRef fromText(JSContextRef context, const QString &text);

QVariant toVariant(JSContextRef context, JSValueRef value);
QJsonValue toJson(JSContextRef context, JSValueRef value);
// String(value); a value whose text form throws leaves as ThrownValue.
QString toText(JSContextRef context, JSValueRef value);
// Number(value), with the same rule for a throwing conversion.
double toNumber(JSContextRef context, JSValueRef value);

// A property of an object, undefined for other values; a throwing getter leaves as ThrownValue.
JSValueRef property(JSContextRef context, JSValueRef object, const QString &name);
void setProperty(JSContextRef context, JSObjectRef object, const QString &name, JSValueRef value);

} // namespace ScriptConversion
} // namespace brevastol
