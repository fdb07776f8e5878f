// The search for a shot: coarse to fine, on copies of the game, within a budget of
// simulated ball-steps. It runs in slices, so that a window stays responsive, and on
// any number of threads; its choice depends only on the position, the level and the
// seed.
//
// 1. The sweep: samples spread over every setting a person can reach, each run until
//    its value is settled; the points found are kept, and the first shots that lose
//    nothing.
// 2. Robustness: for the best points, their neighbours one pixel, one gauge cell or
//    one spin step off; the share that still score.
// 3. The position left (the higher levels): the best points run to rest, and a probe
//    of shots from there for the same player; the share that score.
// 4. The safe shot (the higher levels), when no point is likely: shots that lose
//    nothing, run to rest, and a probe of the opponent's shots from there.
// 5. The choice, then the execution error of the lower levels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "computer/pool.h"
#include "computer/setting.h"
#include "computer/simulate.h"

namespace computer {

struct Level {
    int number = 5;
    std::int64_t budget = 0;  // ball-steps in all
    int sweep = 0;            // sweep samples at the most
    int enough = 0;           // points after which the sweep stops
    int robust = 0;           // points whose neighbours are tried
    int position = 0;         // points whose position left is weighed
    int safe = 0;             // shots weighed as safe shots
    int probe = 0;            // shots of a probe
    int masse_per_mille = 0;  // share of massé samples, where the massé is open
    // The execution error, in sixteenths of a step: aim pixels, gauge cells, spin
    // (and massé marker) pixels.
    int aim_sd16 = 0, force_sd16 = 0, spin_sd16 = 0;
    // Any point found is played, however few of its neighbours score (the hint's hand,
    // which does not slip).
    bool any_point = false;
};

// Levels 1 to 5.
const Level& level(int n);

struct Choice {
    Setting intended;    // the shot chosen
    Setting played;      // what is typed: the chosen one with the execution error
    bool point = false;  // the chosen shot scores (as intended)
    int k = 0, n = 0;    // of its n neighbours tried, k score too
    bool safe = false;   // a safe shot
    int found = 0;       // the points the search found
    std::int64_t ball_steps = 0;
    int shots = 0;  // shots simulated
};

class Search {
  public:
    Search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool);
    ~Search();
    // Goes on for about `slice` ball-steps (whole batches); true once the choice is made.
    bool step(std::int64_t slice);
    const Choice& choice() const;

  private:
    struct State;
    std::unique_ptr<State> st_;
};

// The whole search at once.
Choice search(const Position& pos, const Level& lv, std::uint64_t seed, Pool& pool);

// A seed that stands for the position: the balls, the scores and the player.
std::uint64_t position_seed(const Position& pos, std::uint64_t seed, int level);

}  // namespace computer
