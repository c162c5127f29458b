#pragma once

#include "Scripting/Engine/ScriptContext.h"
#include "QtPrinting.h"
#include "Support/BrevastolError.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>


namespace brevastol::test {

// Runs an operation that must fail and hands back the error it threw.
inline BrevastolError thrownError(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const BrevastolError &error) {
        return error;
    }
    ADD_FAILURE() << "no BrevastolError was thrown";
    return BrevastolError(QStringLiteral("(nothing thrown)"));
}

// A JSON value as compact text; undefined shows as "undefined".
inline QString compactJson(const QJsonValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("undefined");
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace brevastol::test
