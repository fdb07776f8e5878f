// dorva: the two-player three-ball match under three-cushion rules, with a count
// derived from the handicap that runs down, and a bank shot to finish.
#pragma once

#include <array>

#include "core/game.h"
#include "core/program.h"

namespace dorva {

// The program's constants.
const core::Program& program();

// The starting count of a handicap: one point of 10 for every 20 of handicap.
core::i16 starting_score(core::i16 num);

// The three-cushion rules. The match state shared by every two-player program lives
// in core::Match; what only this game keeps lives here.
struct Rules final : core::Rules {
    std::array<core::i16, 2> gara{};  // 1 once the player is in the finish phase
    // The shot state, reset at every shot start.
    core::i16 colli = 0;     // ball contacts of the shot, any two balls
    core::i16 red = 0;       // contacts of the shooter's ball with the red
    core::i16 white = 0;     // contacts of the shooter's ball with the other cue ball
    core::i16 cushionr = 0;  // cushions of the shooter's ball, a corner counting 2
    core::i16 ga = 0;        // 1 when the first ball contact came after a cushion
    core::i16 end = 0;       // 1 once the shot is judged

    void match_start(core::Game& g) override;
    void shot_start(core::Game& g) override;
    void contact(core::Game& g, int i, int j) override;
    void cushion_counter(core::Game& g, int i, bool corner) override;
    void end_of_shot(core::Game& g) override;
    void score_display(core::Game& g) override;
    void trace_shot(const core::Game& g, nlohmann::json& ev) const override;
    std::array<core::i16, 2> finish_flags() const override { return gara; }
};

// The winner's display: the rising tones, then his field inverted and "WIN !"
// blinking on it until a key is pressed; the key is read and dropped.
void win_display(core::Game& g, int p);

}  // namespace dorva
