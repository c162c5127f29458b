/*
 * Supplies the dot colour of each inspector group family by looking up one hue in the current
 * LookColors.
 */
#include "inspector/InspectorAccent.h"

#include "Kit/LookColors.h"

namespace brevastol {

namespace {

QColor made(LookColors::Hue hue)
{
    return LookColors::current().hue(hue);
}

} // namespace

QColor InspectorAccent::window()
{
    // The local static runs made() on the first call only, so a later change of
    // LookColors::current() does not reach this colour. The functions below work the same way.
    static const QColor colour = made(LookColors::Hue::blue);
    return colour;
}

QColor InspectorAccent::content()
{
    static const QColor colour = made(LookColors::Hue::teal);
    return colour;
}

QColor InspectorAccent::layout()
{
    static const QColor colour = made(LookColors::Hue::orange);
    return colour;
}

QColor InspectorAccent::appearance()
{
    static const QColor colour = made(LookColors::Hue::purple);
    return colour;
}

QColor InspectorAccent::behavior()
{
    static const QColor colour = made(LookColors::Hue::green);
    return colour;
}

QColor InspectorAccent::kind()
{
    static const QColor colour = made(LookColors::Hue::indigo);
    return colour;
}

} // namespace brevastol
