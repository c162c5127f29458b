/*
 * Maps each variable kind to its stored raw value, its display title and its empty starting value,
 * with one switch for each mapping. fromRawValue has no table of its own: it walks allCases and
 * compares raw values, so a kind left out of that list is not found. A new kind therefore needs a
 * place in allCases and in each switch.
 */
#include "FormModel/Variables/VariableKind.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>
#include <QVariantList>
#include <QVariantMap>

namespace brevastol {

QList<VariableKind> VariableKind::allCases()
{
    return {text, number, yesNo, date, list, object};
}

std::optional<VariableKind> VariableKind::fromRawValue(const QString &rawValue)
{
    for (const VariableKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString VariableKind::rawValue() const
{
    switch (m_case) {
    case text: return QStringLiteral("text");
    case number: return QStringLiteral("number");
    case yesNo: return QStringLiteral("yesNo");
    case date: return QStringLiteral("date");
    case list: return QStringLiteral("list");
    case object: return QStringLiteral("object");
    }
    return {};
}

QString VariableKind::displayName() const
{
    switch (m_case) {
    case text: return QStringLiteral("Text");
    case number: return QStringLiteral("Number");
    case yesNo: return QStringLiteral("Yes/No");
    case date: return QStringLiteral("Date");
    case list: return QStringLiteral("List");
    case object: return QStringLiteral("Object");
    }
    return {};
}

QVariant VariableKind::emptyDefault() const
{
    switch (m_case) {
    case text: return QString();
    case number: return 0.0;
    case yesNo: return false;
    // A variant holding nullptr is script null, unlike the invalid QVariant returned after the
    // switch.
    case date: return QVariant::fromValue(nullptr);
    case list: return QVariantList();
    case object: return QVariantMap();
    }
    return {};
}

VariableKind VariableKind::read(const JsonReader &reader)
{
    return FormCoding::readCase<VariableKind>(reader, "variable kind");
}

size_t qHash(VariableKind value, size_t seed)
{
    // The leading :: reaches Qt's overload for int, which this namespace's own qHash would
    // otherwise hide.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
