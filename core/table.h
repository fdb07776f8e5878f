// The table in table units: the playing area, the ball, and the lines where a ball
// meets a cushion. The screen mapping (core/mapping.h) spreads the playing area over
// the cushion lines drawn on the screen.
#pragma once

#include "core/types.h"

namespace core {

// Playing area: x in -kHalfX..kHalfX, y in -kHalfY..kHalfY.
constexpr i32 kHalfX = 468800, kHalfY = 208000;
constexpr i32 kRadius = 16000;          // a ball's radius
constexpr i32 kDiameter = 2 * kRadius;  // two balls touch at this distance of centres

// Where a ball's centre stands when it touches a cushion: one radius inside the
// playing area's edge.
constexpr i32 kCushionX = kHalfX - kRadius;  // left -kCushionX, right kCushionX
constexpr i32 kCushionY = kHalfY - kRadius;  // top -kCushionY, bottom kCushionY

// A ball within 450 units of a cushion line counts as at that cushion when it
// rebounds; within both a side and an end line it is in a corner.
constexpr i32 kAtSide = kCushionX - 450, kAtEnd = kCushionY - 450;

// The four cushions, numbered after the balls' indices in the contact search.
enum class Cushion { left = 10, right = 11, top = 12, bottom = 13 };

// Left and right are the side cushions, along the table's length.
constexpr bool is_side(Cushion c) {
    return c == Cushion::left || c == Cushion::right;
}

}  // namespace core
