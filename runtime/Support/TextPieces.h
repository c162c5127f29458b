#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace brevastol {

// The user-perceived characters of a text: a letter with a combining accent, or an
// emoji built of several code points, is one character.
QStringList graphemes(const QString &text);

// Whether a value holds one of the numeric types (booleans excluded), as values coming
// from scripts, stored rows and parsed cells do.
bool isNumericVariant(const QVariant &value);

} // namespace brevastol
