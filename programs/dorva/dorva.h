// dorva: the two-player three-ball match under three-cushion rules, with a count
// derived from the handicap that runs down, and a bank shot to finish.
#pragma once

#include <optional>
#include <span>

#include "core/program.h"
#include "core/two_player.h"

namespace dorva {

// The program's constants.
const core::Program& program();

// The starting count of a handicap: one point of 10 for every 20 of handicap.
core::i16 starting_score(core::i16 num);

// The counters of one shot of player o, as its contacts and cushions come.
struct ShotCount {
    core::i16 colli = 0;            // ball contacts of the shot, any two balls
    core::i16 red = 0;              // contacts of the shooter's ball with the red
    core::i16 white = 0;            // contacts of the shooter's ball with the other cue ball
    core::i16 cushionr = 0;         // cushions of the shooter's ball, a corner counting 2
    core::i16 ga = 0;               // 1 when the first ball contact came after a cushion
    core::i16 end = 0;              // 1 once the shot is judged
    core::i16 judged_cushions = 0;  // cushionr when it was judged: the cushions before
                                    // the second ball
    core::i16 score = 0;            // the shooter's count, moved as they come
};

// The counters of the shot of player o, whose count stood at `score`: once his ball
// has met both others, the shot is judged; three cushions before that make a point,
// 10 down, or 20 for a bank shot (a cushion before the first ball).
ShotCount count_shot(int o, core::i16 score, std::span<const core::ShotEvent> events);

// The three-cushion rules. A player whose count has run out must finish with a bank
// shot.
struct Rules final : core::TwoPlayerRules {
    // The shot is judged once the cue ball has met both other balls: nothing after
    // that counts.
    bool settled(const core::Match& m, std::span<const core::ShotEvent> events) const override;
    // Every point is counted by the shooter's cushions before the second ball.
    std::optional<core::SecondBall> second_ball(
        int shooter, std::span<const core::ShotEvent> events) const override;

  protected:
    core::i16 starting_score(core::i16 num) const override { return dorva::starting_score(num); }
    bool count(core::Match& m, std::span<const core::ShotEvent> events) const override;
    void decide(const core::Match& m, std::span<const core::ShotEvent> events,
                core::Verdict& v) const override;
};

}  // namespace dorva
