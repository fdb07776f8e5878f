// The search for a shot: coarse to fine, on copies of the game, within a budget of
// simulated ball-steps. It runs in slices, so that a window stays responsive, and on
// any number of threads; its choice depends only on the position, the level and the
// seed.
//
// 1. The sweep: samples spread over every setting a person can reach, each run until
//    its value is settled; the points found are kept, and the first shots that lose
//    nothing.
// 2. The chance: the easiest points (computer/slip.h) played again and again as the
//    level's own hand plays them, slipping; the share that still score. The perfect
//    hand tries their neighbours one pixel, one gauge cell or one spin step off.
// 3. The position left (the higher levels): the best points run to rest, and a probe
//    of shots from there for the same player; the share that score, weighed by the
//    chance of getting there.
// 4. The safe shot (the higher levels), when no point is likely: shots that lose
//    nothing, run to rest, and a probe of the opponent's shots from there.
// 5. The choice, then the level's slip on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "computer/pool.h"
#include "computer/setting.h"
#include "computer/simulate.h"
#include "computer/slip.h"
#include "core/program.h"

namespace computer {

struct Level {
    int number = 11;
    std::int64_t budget = 0;  // ball-steps in all
    int sweep = 0;            // sweep samples at the most
    int enough = 0;           // points after which the sweep stops
    int robust = 0;           // points tried with the level's own hand
    int tries = 0;            // how often each is tried (its neighbours, for the perfect hand)
    int position = 0;         // points whose position left is weighed
    int safe = 0;             // shots weighed as safe shots
    int probe = 0;            // shots of a probe
    int masse_per_mille = 0;  // share of massé samples, where the massé is open
    Hand hand;                // how far its hand slips (computer/slip.h)
    // Any point found is played, however unlikely (the hint's: its keys are typed as
    // found, and a person may change them).
    bool any_point = false;
};

// The levels: 1 (a beginner) to kLevels - 1 calibrated to averages, kLevels the
// perfect player.
constexpr int kLevels = 11;
const Level& level(int n);
const Level& perfect_level();

// The level whose average in `prog` (Program::level_averages) is nearest `average`
// points per inning; of two as near, the lower.
int level_for_average(const core::Program& prog, double average);

struct Choice {
    Setting intended;    // the shot chosen
    Setting played;      // what is typed: the chosen one with the execution error
    bool point = false;  // the chosen shot scores (as intended)
    int k = 0, n = 0;    // of its n tries with the level's hand, k score too
    int d256 = 256;      // the chosen shot's difficulty (computer/slip.h)
    bool safe = false;   // a safe shot
    int found = 0;       // the points the search found
    std::int64_t ball_steps = 0;
    int shots = 0;  // shots simulated
};

class Search {
  public:
    // `first`: shots the sweep tries before its samples.
    Search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool,
           std::vector<Setting> first = {});
    ~Search();
    // Goes on for about `slice` ball-steps (whole batches); true once the choice is made.
    bool step(std::int64_t slice);
    const Choice& choice() const;

  private:
    struct State;
    std::unique_ptr<State> st_;
};

// The whole search at once.
Choice search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool,
              std::vector<Setting> first = {});

// A seed that stands for the position: the balls, the scores and the player.
std::uint64_t position_seed(const Position& pos, std::uint64_t seed, int level);

}  // namespace computer
