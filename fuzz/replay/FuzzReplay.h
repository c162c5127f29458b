#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzReplayTarget {
    const char *name;
    int (*testOneInput)(const uint8_t *data, size_t size);
};

// Every fuzz target, in the order of FuzzTargets.cmake.
const std::vector<FuzzReplayTarget> &fuzzReplayTargets();
