/*
 * Pairs a JSON value with its path in the document and throws a Failure as soon as something does
 * not fit. Moving to a member or element yields a new reader with a longer path, so an error deep
 * down can say where it happened. The typed getters check the type first, because Qt's own
 * conversions would quietly return a default for a wrong one.
 */
#include "Schema/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

namespace brevastol {

JsonReader::JsonReader(QJsonValue value, QString path) : m_value(std::move(value)), m_path(std::move(path)) {}

// Throws Failure directly, since no reader exists yet whose fail could be used. The returned root
// has an empty path, so the paths below it begin with a member name.
JsonReader JsonReader::parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw Failure{QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                          .arg(error.errorString())
                          .arg(error.offset)};
    }
    if (!document.isObject())
        throw Failure{QStringLiteral("The top level is not an object.")};
    return JsonReader(document.object());
}

void JsonReader::fail(const QString &description) const
{
    // The root has no path and gets no prefix; elsewhere the text looks like "names[1]: Expected a
    // string but found a number."
    throw Failure{m_path.isEmpty() ? description : m_path + QStringLiteral(": ") + description};
}

QString JsonReader::typeName() const
{
    switch (m_value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

void JsonReader::mismatch(const QString &expected) const
{
    fail(QStringLiteral("Expected %1 but found %2.").arg(expected, typeName()));
}

QString JsonReader::childPath(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

QString JsonReader::string() const
{
    if (!m_value.isString())
        mismatch(QStringLiteral("a string"));
    return m_value.toString();
}

bool JsonReader::boolean() const
{
    if (!m_value.isBool())
        mismatch(QStringLiteral("true or false"));
    return m_value.toBool();
}

double JsonReader::number() const
{
    if (!m_value.isDouble())
        mismatch(QStringLiteral("a number"));
    return m_value.toDouble();
}

qint64 JsonReader::integer() const
{
    if (!m_value.isDouble())
        mismatch(QStringLiteral("a whole number"));
    const QVariant variant = m_value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    // A number held as a double still passes when it is whole, so 1e3 can be read as 1000 while
    // 2.5 fails.
    const double number = m_value.toDouble();
    // 2^63 itself does not fit, hence the strict upper bound.
    if (number != std::trunc(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        fail(QStringLiteral("Expected a whole number but found %1.").arg(number));
    return static_cast<qint64>(number);
}

QList<JsonReader> JsonReader::elements() const
{
    if (!m_value.isArray())
        mismatch(QStringLiteral("an array"));
    const QJsonArray array = m_value.toArray();
    QList<JsonReader> result;
    // Null elements are kept, so positions match the document; an element's type is checked only
    // when its reader is used.
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        result.append(JsonReader(array.at(i), m_path + QStringLiteral("[%1]").arg(i)));
    return result;
}

std::optional<JsonReader> JsonReader::optionalMember(const QString &key) const
{
    if (!m_value.isObject())
        mismatch(QStringLiteral("an object"));
    const QJsonValue found = m_value.toObject().value(key);
    if (found.isUndefined() || found.isNull())
        return std::nullopt;
    return JsonReader(found, childPath(key));
}

JsonReader JsonReader::member(const QString &key) const
{
    if (!m_value.isObject())
        mismatch(QStringLiteral("an object"));
    const QJsonObject object = m_value.toObject();
    const auto it = object.constFind(key);
    // Missing and null are reported separately. The path in front is that of the enclosing object,
    // since the message itself names the key.
    if (it == object.constEnd())
        fail(QStringLiteral("The required member \"%1\" is missing.").arg(key));
    if (it->isNull())
        fail(QStringLiteral("The required member \"%1\" is null.").arg(key));
    return JsonReader(*it, childPath(key));
}

std::optional<QString> JsonReader::optionalString(const QString &key) const
{
    // Only a missing or null member reads as absent; one of another type throws.
    if (const auto found = optionalMember(key))
        return found->string();
    return std::nullopt;
}

std::optional<bool> JsonReader::optionalBoolean(const QString &key) const
{
    if (const auto found = optionalMember(key))
        return found->boolean();
    return std::nullopt;
}

QString JsonReader::singleCase(const QStringList &cases) const
{
    if (!m_value.isObject())
        mismatch(QStringLiteral("an object"));
    const QJsonObject object = m_value.toObject();
    QString found;
    int count = 0;
    for (const QString &name : cases) {
        if (object.contains(name)) {
            found = name;
            ++count;
        }
    }
    // No listed name gives 0 and two give 2, and both fail. With "text" and "number" as cases,
    // {"text": …, "note": …} counts 1 and returns "text".
    if (count != 1)
        fail(QStringLiteral("Invalid number of keys found, expected one."));
    return found;
}

JsonReader JsonReader::payload(const QString &caseName) const
{
    // Both steps use member, so a missing or null payload fails here. The key has to match the one
    // the writers of tagged variants use.
    return member(caseName).member(QStringLiteral("_0"));
}

} // namespace brevastol
