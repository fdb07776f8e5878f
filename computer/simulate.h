// One shot played on a copy of the game, silently: the program's own physics and
// rules, nothing drawn, sounded or waited. What the search learns from it.
#pragma once

#include <cstdint>

#include "computer/setting.h"
#include "core/program.h"
#include "core/rules.h"
#include "core/state.h"

namespace computer {

// What the shot is for.
enum class Goal {
    match,          // the match's own rules: a point, the finish, no foul or miss
    point,          // the practice table: the cue ball touches both reds, not the yellow
    cushion_point,  // the same after three cushions before the second red
};

// Everything a shot reads and changes, the rules that judge it, and where the
// controls stand for the player to shoot.
struct Position {
    const core::Program* prog = nullptr;
    const core::Rules* rules = nullptr;
    core::State st;  // the balls at rest, the shot settings, the match (m.order to shoot)
    ControlSnapshot controls;
    Goal goal = Goal::match;
    int cue() const { return core::cue_ball(*prog, st.m); }
};

// The position of a game as it stands, for the player m.order.
Position position_of(const core::Program& prog, const core::Rules& rules, const core::State& st,
                     Goal goal);

// How good a shot's end is for the player who made it.
enum Value {
    kPenalty = 1,  // a miss or a foul: his count goes up
    kNeutral = 2,  // nothing gained or lost; the turn passes
    kKeep = 3,     // a point: he shoots again
    kWin = 4,      // the match is his
};

// How the cue ball went to the first ball it met: the length of its path in table units
// (the straight pieces between its cushions) and the thinness of the cut, the sine of
// the angle between its way in and the line of centres in 256ths (0 full, 256 a touch).
// A shot that meets no ball before it stops (or settles) keeps its path so far and a
// thinness of a half.
struct Approach {
    std::int32_t path = 0;
    int thin256 = 128;
    bool met = false;
};

struct Outcome {
    int value = 0;
    bool point = false;    // a point made, even one that passes the turn
    int gain = 0;          // how far his count went down (negative: up)
    bool at_rest = false;  // the balls ran until they stopped
    Position after;        // when at rest: the table and the player for the next shot
    Approach approach;
    std::int64_t ball_steps = 0;
};

// How far to run a shot: until its value can no longer change, or until the balls
// stop.
enum class Run { settle, rest };

Outcome simulate(const Position& pos, const Setting& set, Run run);

}  // namespace computer
