#pragma once

#include <QImage>
#include <QSizeF>

namespace brevastol {

// The soft shadow under a rounded card, made once per size and look and kept: blurring is
// far too slow to repeat on every paint while a card is dragged.
namespace CardShadow {

// A black rounded rectangle of the card's size at the opacity, blurred by the radius; the
// image reaches `radius` beyond the card on every side. Main thread only.
const QImage &image(const QSizeF &card, double cornerRadius, double radius, double opacity, qreal devicePixelRatio);

} // namespace CardShadow
} // namespace brevastol
