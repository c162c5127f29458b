#pragma once

#include <QString>

namespace brevastol {

// Comments a block of whole lines out with "//", or back in when every line with content
// is already commented. The block is decided as a whole, so a mixed block is commented
// (its commented lines get a second marker) and toggling twice gives the block back.
class CommentToggling {
public:
    CommentToggling() = delete;

    // The block with its comment state toggled; the same text when every line is blank.
    // Line breaks, the final line feed and blank lines are kept as they are.
    static QString toggled(const QString &block);
};

} // namespace brevastol
