/*
 * Answers what a click on a line asks for and how the line looks, purely from the line sets and
 * without changing them.
 */
#include "scripteditor/BreakpointGutterRules.h"

namespace brevastol {

BreakpointGutterRules::Request BreakpointGutterRules::request(int line, Click click) const
{
    if (!isBreakable(line))
        return click == Click::secondary ? Request::none : Request::refuse;
    return click == Click::plain ? Request::toggle : Request::condition;
}

BreakpointGutterRules::Look BreakpointGutterRules::look(int line) const
{
    Look look;
    // The pause is tested first, so a line that is both paused and in error gets the paused tint.
    if (pausedLine == line)
        look.tint = Tint::paused;
    else if (errorLine == line)
        look.tint = Tint::error;
    if (breakpoints.contains(line)) {
        const bool conditional = conditionalBreakpoints.contains(line);
        look.marker = conditional ? Marker::hollow : Marker::solid;
        look.number = conditional ? NumberColour::accent : NumberColour::white;
    } else {
        look.number = isBreakable(line) ? NumberColour::secondary : NumberColour::tertiary;
    }
    return look;
}

} // namespace brevastol
