#include "Menus/MenuDecoding.h"

#include "Support/BrevastolError.h"

namespace brevastol {

namespace {

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void mismatch(const QString &expected, const QJsonValue &found, const QString &codingPath)
{
    MenuDecoding::fail(codingPath, QStringLiteral("Expected %1 but found %2 instead.").arg(expected, typeName(found)));
}

} // namespace

void MenuDecoding::fail(const QString &codingPath, const QString &problem)
{
    const QString place = codingPath.isEmpty() ? QStringLiteral("(top level)") : codingPath;
    throw BrevastolError(QStringLiteral("The menu could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
                         {}, place + QStringLiteral(": ") + problem);
}

QString MenuDecoding::member(const QString &codingPath, const QString &key)
{
    return codingPath.isEmpty() ? key : codingPath + QLatin1Char('.') + key;
}

QString MenuDecoding::element(const QString &codingPath, qsizetype index)
{
    return codingPath + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QJsonObject MenuDecoding::object(const QJsonValue &value, const QString &codingPath)
{
    if (!value.isObject())
        mismatch(QStringLiteral("an object"), value, codingPath);
    return value.toObject();
}

QJsonValue MenuDecoding::required(const QJsonObject &object, const QString &key, const QString &codingPath)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        fail(codingPath, QStringLiteral("No value associated with key \"%1\".").arg(key));
    return it.value();
}

QString MenuDecoding::requiredString(const QJsonObject &object, const QString &key, const QString &codingPath)
{
    const QJsonValue value = required(object, key, codingPath);
    if (!value.isString())
        mismatch(QStringLiteral("a string"), value, member(codingPath, key));
    return value.toString();
}

bool MenuDecoding::requiredBool(const QJsonObject &object, const QString &key, const QString &codingPath)
{
    const QJsonValue value = required(object, key, codingPath);
    if (!value.isBool())
        mismatch(QStringLiteral("a Boolean"), value, member(codingPath, key));
    return value.toBool();
}

QJsonArray MenuDecoding::requiredArray(const QJsonObject &object, const QString &key, const QString &codingPath)
{
    const QJsonValue value = required(object, key, codingPath);
    if (!value.isArray())
        mismatch(QStringLiteral("an array"), value, member(codingPath, key));
    return value.toArray();
}

QJsonObject MenuDecoding::requiredObject(const QJsonObject &object, const QString &key, const QString &codingPath)
{
    return MenuDecoding::object(required(object, key, codingPath), member(codingPath, key));
}

} // namespace brevastol
