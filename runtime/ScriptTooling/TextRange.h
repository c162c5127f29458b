#pragma once

#include <QtGlobal>

namespace brevastol {

// A stretch of a script's text: where it starts and how many UTF-16 code units it covers.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype position) const { return position >= location && position < end(); }
    bool operator==(const TextRange &) const = default;
};

} // namespace brevastol
