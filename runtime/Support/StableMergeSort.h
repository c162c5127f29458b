#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace brevastol {

// A stable merge sort that asks nothing of its predicate but an answer. The keys that
// lists and reports sort by are not a strict weak ordering (a number and a text are
// neither smaller than the other, while each may be smaller than a third key), which
// std::sort and std::stable_sort are allowed to punish with anything up to a crash.
// Here such pairs simply stay in their input order when they meet in a merge. The
// element is taken from the right run only when it comes strictly before the left one,
// which is what keeps equal elements in input order.
//
// Bottom-up over one scratch buffer: O(n log n) predicate calls, no recursion.
template <typename T, typename Less>
void stableMergeSort(std::vector<T> &items, Less &&less)
{
    const std::size_t count = items.size();
    if (count < 2)
        return;
    std::vector<T> scratch(count);
    std::vector<T> *from = &items;
    std::vector<T> *to = &scratch;
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(start + 2 * width, count);
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            while (left < middle && right < end) {
                if (less((*from)[right], (*from)[left]))
                    (*to)[out++] = std::move((*from)[right++]);
                else
                    (*to)[out++] = std::move((*from)[left++]);
            }
            while (left < middle)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

} // namespace brevastol
