/*
 * Checks the gutter's rules without any widget: a rules object is filled with sets of lines and
 * optional single lines, then asked what a click requests or how a line looks. An empty set of
 * breakable lines means that every line is breakable, and both tests cover that case.
 */
#include "QtPrinting.h"
#include "scripteditor/BreakpointGutterRules.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using Rules = BreakpointGutterRules;
using Click = Rules::Click;
using Request = Rules::Request;

} // namespace

TEST(BreakpointGutterRules, ClicksBecomeRequestsByTheBreakableLines)
{
    struct Case {
        const char *what;
        QSet<int> breakable;
        int line;
        Click click;
        Request request;
    };
    const QList<Case> cases = {
        {"no breakable lines given: every line toggles", {}, 7, Click::plain, Request::toggle},
        {"no breakable lines given: Alt asks for a condition", {}, 7, Click::withAlt, Request::condition},
        {"no breakable lines given: a right click asks for a condition", {}, 7, Click::secondary, Request::condition},
        {"a breakable line toggles", {2, 4}, 4, Click::plain, Request::toggle},
        {"a breakable line with Alt", {2, 4}, 4, Click::withAlt, Request::condition},
        {"a breakable line, right click", {2, 4}, 2, Click::secondary, Request::condition},
        {"another line is refused", {2, 4}, 3, Click::plain, Request::refuse},
        {"another line is refused with Alt too", {2, 4}, 3, Click::withAlt, Request::refuse},
        {"a right click on another line does nothing", {2, 4}, 3, Click::secondary, Request::none},
    };
    for (const Case &c : cases) {
        // Each case starts from fresh rules with only the breakable lines set, so the request
        // follows from those and the click alone.
        Rules rules;
        rules.breakableLines = c.breakable;
        EXPECT_EQ(rules.request(c.line, c.click), c.request) << c.what;
    }
}

TEST(BreakpointGutterRules, EachLineHasItsTintMarkerAndNumberColour)
{
    using Tint = Rules::Tint;
    using Marker = Rules::Marker;
    using Colour = Rules::NumberColour;
    Rules rules;
    rules.breakpoints = {1, 2};
    rules.conditionalBreakpoints = {2, 3};
    rules.breakableLines = {1, 2, 3, 5};
    rules.pausedLine = 5;
    rules.errorLine = 5;
    struct Case {
        const char *what;
        int line;
        Rules::Look look;
    };
    const QList<Case> cases = {
        {"a plain breakpoint: solid tag, white number", 1, {Tint::none, Marker::solid, Colour::white}},
        {"a conditional breakpoint: hollow tag, accent number", 2, {Tint::none, Marker::hollow, Colour::accent}},
        {"conditional without a breakpoint: no tag, breakable colour", 3, {Tint::none, Marker::none, Colour::secondary}},
        {"not breakable: tertiary", 4, {Tint::none, Marker::none, Colour::tertiary}},
        {"paused and failed: the pause wins", 5, {Tint::paused, Marker::none, Colour::secondary}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules.look(c.line), c.look) << c.what;

    rules.pausedLine.reset();
    EXPECT_EQ(rules.look(5).tint, Tint::error);
    rules.breakableLines.clear();
    // The same line was tertiary above, while the set still named other lines.
    EXPECT_EQ(rules.look(4).number, Colour::secondary) << "with no breakable lines every line is breakable";
}
