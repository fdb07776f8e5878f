// The hint's search (F2, Shift+F2): the top level's, with a hand that does not slip, so
// that any point it finds is the point played. Pressed again at the same position, it
// searches on with the next seed and a larger budget, so that repeated presses find
// what one did not.
#pragma once

#include <cstdint>

#include "computer/search.h"

namespace computer {

// The budget doubles with each press again, up to this many times the first.
constexpr int kHintGrowth = 8;

// The level of the press `again` at one position (0 for the first): the top level's,
// its budget and sweep grown.
Level hint_level(int again);
// The seed of that press, from the seed of the first.
std::uint64_t hint_seed(std::uint64_t first, int again);
// What makes two hints one position: the balls, the scores, the player and the goal.
std::uint64_t hint_key(const Position& pos);

}  // namespace computer
