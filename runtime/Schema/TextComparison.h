#pragma once

#include <QString>

namespace brevastol {

// Names of tables, fields and relationships are compared exactly: case matters
// and nothing is trimmed, but two spellings of the same Unicode text (composed
// or decomposed accents) are the same name.
bool sameText(const QString &a, const QString &b);

} // namespace brevastol
