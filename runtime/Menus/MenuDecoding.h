#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brevastol {

// The strict reading of "menus/menubar.json" shared by its value types: every problem is
// one error naming where in the file it lies, and nothing partly read is ever returned.
namespace MenuDecoding {

// Throws the menu file's one error with `problem` at `codingPath` as its technical detail.
[[noreturn]] void fail(const QString &codingPath, const QString &problem);

QString member(const QString &codingPath, const QString &key);
QString element(const QString &codingPath, qsizetype index);

QJsonObject object(const QJsonValue &value, const QString &codingPath);
QJsonValue required(const QJsonObject &object, const QString &key, const QString &codingPath);
QString requiredString(const QJsonObject &object, const QString &key, const QString &codingPath);
bool requiredBool(const QJsonObject &object, const QString &key, const QString &codingPath);
QJsonArray requiredArray(const QJsonObject &object, const QString &key, const QString &codingPath);
QJsonObject requiredObject(const QJsonObject &object, const QString &key, const QString &codingPath);

} // namespace MenuDecoding

} // namespace brevastol
