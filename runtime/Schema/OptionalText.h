#pragma once

#include "Schema/TextComparison.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevastol {

inline bool sameOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// Absent optionals are left out of definition files, never written as null.
template <typename T>
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace brevastol
