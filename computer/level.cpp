// The five levels: how much each searches, what it weighs, and how far its hand
// slips. Tuned by headless matches between the levels.
#include <algorithm>
#include <array>

#include "computer/search.h"

namespace computer {

const Level& level(int n) {
    static const std::array<Level, 5> levels = {{
        // number, budget, sweep, enough, robust, position, safe, probe, massé,
        // aim, force, spin (sixteenths of a step)
        {1, 1'500'000, 1500, 3, 1, 0, 0, 0, 50, 44, 15, 38},
        {2, 3'000'000, 3000, 8, 4, 0, 0, 0, 80, 35, 13, 30},
        {3, 6'000'000, 6000, 16, 8, 0, 4, 100, 100, 26, 9, 22},
        {4, 12'000'000, 12000, 32, 16, 4, 6, 150, 120, 20, 8, 18},
        {5, 24'000'000, 24000, 48, 24, 6, 8, 200, 120, 0, 0, 0},
    }};
    return levels[static_cast<std::size_t>(std::clamp(n, 1, 5) - 1)];
}

}  // namespace computer
