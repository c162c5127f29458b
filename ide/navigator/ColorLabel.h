#pragma once

#include "Kit/LookColors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The colour a table's colour label stands for: "blue", "green", "orange", "purple", "red"
// and "teal" name the desktop's hues of those names; no label or any other text, none.
std::optional<LookColors::Hue> colorHue(const std::optional<QString> &forLabel);

// The labels the navigator offers, in its menu's order, stored in lower case as here.
QStringList colorLabels();

} // namespace brevastol
