/*
 * Checks stableMergeSort against std::stable_sort on keys with many repeats, then with predicates
 * that are no ordering, using fixed seeds so that a failure can be repeated.
 */
#include "Support/StableMergeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace brevastol;

TEST(StableMergeSortTest, SortsAndKeepsEqualElementsInInputOrder)
{
    // Includes empty and single-element input and sizes around powers of two, such as 7, 8, 9 and
    // 1025.
    for (const size_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 100u, 1025u}) {
        std::mt19937 generator{static_cast<unsigned>(count)};
        std::vector<std::pair<int, size_t>> items;
        // Only ten keys, so equal ones are common. The second value is the input position, which
        // the predicate ignores and the comparison with expected checks.
        for (size_t i = 0; i < count; ++i)
            items.emplace_back(int(generator() % 10), i);
        std::vector<std::pair<int, size_t>> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        stableMergeSort(items, [](const auto &a, const auto &b) { return a.first < b.first; });
        EXPECT_EQ(items, expected) << count;
    }
}

TEST(StableMergeSortTest, AnyAnswerOfThePredicateKeepsEveryElement)
{
    // A predicate that is no ordering at all still gives back each element exactly once;
    // one that is always false leaves the input as it was.
    std::vector<std::string> items;
    for (int i = 0; i < 333; ++i)
        items.push_back(std::to_string(i));
    std::vector<std::string> sorted = items;
    std::mt19937 generator(5);
    stableMergeSort(sorted, [&](const std::string &, const std::string &) { return generator() % 2 == 0; });
    // Sorted copies are compared, so order does not matter but a lost or doubled element does.
    std::vector<std::string> a = items, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    sorted = items;
    stableMergeSort(sorted, [](const std::string &, const std::string &) { return false; });
    EXPECT_EQ(sorted, items);
}
