#pragma once

namespace brevastol {

// Layout constants of form objects, their captions and the row actions of lists, in points.
namespace FormMetrics {

constexpr double captionHeight = 16;
constexpr double captionGap = 3;
constexpr double extraHeightForCaptionAbove = captionHeight + captionGap;
constexpr double leadingCaptionWidth = 96;
constexpr double boxHeaderHeight = 26;
constexpr double rowActionBarHeight = 36;
constexpr double rowActionRailWidth = 40;
constexpr double rowActionRailButton = 28;
constexpr double rowActionGroupGap = 12;
constexpr double rowActionButtonHeight = 24;

static_assert(extraHeightForCaptionAbove == 19);

} // namespace FormMetrics

} // namespace brevastol
