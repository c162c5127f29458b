#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

// Yes and no as other programs write them, in English and German.
namespace BooleanParsing {

const QSet<QString> &yes();
// Holds the empty text: an empty cell is no.
const QSet<QString> &no();

std::optional<bool> parse(const QString &text);

} // namespace BooleanParsing

} // namespace brevastol
