// qorin3: the two-player four-ball match. Its constants, and its rules: points,
// fouls and misses counted down from the handicap, and the three-cushion finish.
#pragma once

#include <array>

#include "core/game.h"
#include "core/program.h"

namespace qorin3 {

// The program's constants.
const core::Program& program();

// The four-ball rules. The match state shared by every two-player program lives in
// core::Match; what only this game keeps lives here.
struct Rules final : core::Rules {
    std::array<core::i16, 2> cush{};  // 1 while the player is in the finish phase
    // The shot judging, reset at every shot start.
    core::i16 swit = 1;                   // 0 once the other cue ball was touched
    core::i16 swit2 = 1;                  // 0 once the point is made
    core::i16 ored = 0;                   // first red touched (2 or 3), 0 for none
    std::array<core::i16, 2> colli{};     // 1 when a red was touched before the point
    std::array<core::i16, 2> cushionr{};  // cushions of the shooter's ball so far
    std::array<core::i16, 2> cushion{};   // what cushionr was when the point was made

    void match_start(core::Game& g) override;
    void shot_start(core::Game& g) override;
    void contact(core::Game& g, int i, int j) override;
    void cushion_counter(core::Game& g, int i, bool corner) override;
    void end_of_shot(core::Game& g) override;
    void score_display(core::Game& g) override;
    void trace_shot(const core::Game& g, nlohmann::json& ev) const override;
    std::array<core::i16, 2> finish_flags() const override { return cush; }
};

// The winner's display: his field inverted, the rising tones, "WIN !" blinking on it
// until a key is pressed; the key is read and dropped.
void win_display(core::Game& g, int p);

}  // namespace qorin3
