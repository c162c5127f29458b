#pragma once

#include <QSet>
#include <optional>

namespace brevastol {

// What the breakpoint gutter shows beside a line and what a click on it asks for, kept
// apart from the painting so that the rules can be read (and tested) as tables. The
// gutter knows nothing of scripts: its owner hands it the lines and decides what the
// requests do.
struct BreakpointGutterRules {
    enum class Click { plain, withAlt, secondary };
    enum class Request { none, toggle, condition, refuse };
    enum class Tint { none, paused, error };
    enum class Marker { none, solid, hollow };
    // The colour of the line number, by its role.
    enum class NumberColour { accent, white, secondary, tertiary };

    QSet<int> breakpoints;
    // Empty: the owner gave none, and every line takes a breakpoint.
    QSet<int> breakableLines;
    // Lines whose breakpoint has a condition or skips hits; a look only with a breakpoint.
    QSet<int> conditionalBreakpoints;
    std::optional<int> pausedLine;
    std::optional<int> errorLine;

    struct Look {
        Tint tint = Tint::none;
        Marker marker = Marker::none;
        NumberColour number = NumberColour::secondary;
        bool operator==(const Look &) const = default;
    };

    bool isBreakable(int line) const { return breakableLines.isEmpty() || breakableLines.contains(line); }
    // A refused plain click beeps; a secondary click beside a line that takes no
    // breakpoint does nothing at all.
    Request request(int line, Click click) const;
    Look look(int line) const;

    bool operator==(const BreakpointGutterRules &) const = default;
};

} // namespace brevastol
