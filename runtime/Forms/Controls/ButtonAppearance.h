#pragma once

#include "FormModel/Look/ObjectStyle.h"

#include <QColor>
#include <optional>

namespace brevastol {

struct ObjectSettings;

// How a form's button looks, decided by a few small rules that the running form and
// the form designer share, so that a button looks alike in both.
namespace ButtonAppearance {

enum class Emphasis : unsigned char { normal, prominent, destructive };

// Two sizes of control: a button designed 30 points high or more is the large one.
enum class ControlSize : unsigned char { regular, large };

// A style with a fill colour (any non-empty text) makes a filled button; no style makes
// a destructive one, which is only a look a button can be drawn with.
Emphasis emphasis(const ObjectStyle &style);
// The default button is always filled; otherwise the object's own look alone decides
// (its chosen style is not consulted).
Emphasis emphasis(const ObjectSettings &settings, bool isDefault);
// The colour a filled button takes; none keeps the accent colour. Text that is not a
// six-digit colour gives white.
std::optional<QColor> tint(const ObjectStyle &style);
// For a button drawn at that height: 10 from 30 points up, else 6, never more than half
// the height.
double cornerRadius(double height);
// By the designed height, not the height anchors stretch the button to.
ControlSize controlSize(double height);

} // namespace ButtonAppearance
} // namespace brevastol
