#pragma once

#include "Support/BrevastolError.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace brevastol::test {

// "00 01 0C" → those three bytes (fromHex skips the blanks).
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The English sentence a reader refuses with, or a note that it did not refuse.
template <typename Read>
QString refusal(Read &&read)
{
    try {
        read();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(accepted)");
}

inline const QString endsInValue = QStringLiteral("The connection sent a message that ends in the middle of a value.");
inline const QString endsTooEarly = QStringLiteral("The connection sent a message that ends too early.");
inline const QString endsInName = QStringLiteral("The connection sent a message that ends inside a name.");

} // namespace brevastol::test
