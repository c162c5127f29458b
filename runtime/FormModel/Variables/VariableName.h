#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The rules a declared variable's name obeys, so that a script can reach it as
// `form.variable.name` or `application.variable.name`.
namespace VariableName {

// Names that scripts already use on the objects where variables live.
const QSet<QString> &reserved();

// What is wrong with a candidate name (trimmed first), or nothing when it is
// acceptable. `existing` holds the names already taken in the same scope.
std::optional<QString> problem(const QString &candidate, const QStringList &existing);

} // namespace VariableName

} // namespace brevastol
