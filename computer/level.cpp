// The levels: how much each searches, what it weighs, and how far its hand slips. The
// hands were calibrated by headless matches (computer_bench) to the averages of
// Program::level_averages; the search grows with the level as a player's judgement does.
#include <algorithm>
#include <array>
#include <cmath>

#include "computer/search.h"

namespace computer {

namespace {

// A hand from its direction's spread (65536ths of a radian at difficulty 1): the gauge
// and the markers slip in proportion.
constexpr Hand hand(int aim) {
    return {aim, std::max(1, aim / 40), std::max(1, aim / 16)};
}

}  // namespace

const Level& level(int n) {
    static const std::array<Level, kLevels> levels = {{
        // number, budget, sweep, enough, robust, tries, position, safe, probe, massé,
        // hand
        {1, 3'000'000, 3000, 16, 16, 10, 0, 0, 0, 70, hand(750)},
        {2, 3'000'000, 3000, 8, 8, 10, 0, 0, 0, 70, hand(385)},
        {3, 3'000'000, 3000, 8, 8, 10, 0, 0, 0, 70, hand(280)},
        {4, 4'000'000, 4000, 12, 8, 12, 0, 0, 0, 80, hand(224)},
        {5, 6'000'000, 6000, 16, 8, 12, 0, 4, 100, 100, hand(168)},
        {6, 8'000'000, 8000, 16, 10, 12, 2, 4, 100, 100, hand(148)},
        {7, 10'000'000, 10000, 24, 12, 16, 2, 6, 100, 120, hand(150)},
        {8, 12'000'000, 12000, 32, 12, 16, 4, 6, 150, 120, hand(130)},
        {9, 16'000'000, 16000, 40, 16, 16, 4, 8, 200, 120, hand(125)},
        {10, 20'000'000, 20000, 48, 16, 20, 6, 8, 200, 120, hand(114)},
        {11, 24'000'000, 24000, 48, 24, 0, 6, 8, 200, 120, Hand{}},
    }};
    return levels[static_cast<std::size_t>(std::clamp(n, 1, kLevels) - 1)];
}

const Level& perfect_level() {
    return level(kLevels);
}

int level_for_average(const core::Program& prog, double average) {
    // In thousandths, so that an average as typed halfway between two is a tie.
    const long want = std::lround(std::min(average, 1e6) * 1000);
    const auto off = [&](int n) {
        return std::labs(10L * prog.level_averages[static_cast<std::size_t>(n - 1)] - want);
    };
    int best = 1;
    for (int n = 2; n <= kLevels; ++n)
        if (off(n) < off(best)) best = n;
    return best;
}

}  // namespace computer
