/*
 * Derives the search size and seed of each repeated hint, and its position key.
 */
#include "computer/hint.h"

#include <algorithm>

#include "computer/rng.h"

namespace computer {

Level hint_level(int again) {
    Level lv = perfect_level();
    // Counts 0, 1, 2, 3 give 1, 2, 4, 8; testing first keeps large shifts out.
    const int growth = again >= 3 ? kHintGrowth : 1 << std::max(again, 0);
    lv.budget *= growth;
    lv.sweep *= growth;
    lv.any_point = true;
    return lv;
}

std::uint64_t hint_seed(std::uint64_t first, int again) {
    return again <= 0 ? first : mix(first, 0x68696E74ull + static_cast<std::uint64_t>(again));
}

std::uint64_t hint_key(const Position& pos) {
    return position_seed(pos, 0, 0);
}

}  // namespace computer
