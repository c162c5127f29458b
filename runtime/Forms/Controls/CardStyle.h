#pragma once

#include "Kit/LookColors.h"
#include "FormModel/Look/ObjectStyle.h"

#include <QColor>

namespace brevastol {

// The look of a card: a tile filled with a gradient from its colour at the top left to
// that colour lightened toward white at the bottom right. The form designer draws its
// cards with the same gradient.
namespace CardStyle {

// The corner radius of a card whose style sets none.
constexpr double cornerRadius = 14;
// How far the gradient's end is blended toward white.
constexpr double lightening = 0.32;

struct Gradient {
    QColor start;
    QColor end;
    bool operator==(const Gradient &) const = default;
};

// From the style's fill colour, or the accent colour when it sets none (or an empty text).
Gradient gradient(const ObjectStyle &style, const LookColors &colors = LookColors::current());

} // namespace CardStyle
} // namespace brevastol
