// qorin3: the two-player four-ball match. Its constants, and its rules: points,
// fouls and misses counted down from the handicap, and the three-cushion finish.
#pragma once

#include <array>
#include <span>

#include "core/program.h"
#include "core/two_player.h"

namespace qorin3 {

// The program's constants.
const core::Program& program();

// The counters of one shot of player p, as its contacts and cushions come.
struct ShotCount {
    core::i16 swit = 1;                   // 0 once the other cue ball was touched
    core::i16 swit2 = 1;                  // 0 once the point is made
    core::i16 ored = 0;                   // first red touched (2 or 3), 0 for none
    std::array<core::i16, 2> colli{};     // 1 when a red was touched before the point
    std::array<core::i16, 2> cushionr{};  // cushions of the shooter's ball so far
    std::array<core::i16, 2> cushion{};   // what cushionr was when the point was made
    core::i16 score = 0;                  // the shooter's count, moved as they come
};

// The counters of the shot of player p, whose count stood at `score`: a point (both
// reds before the other cue ball) 10 down, touching the other cue ball 10 up (20
// after the point, which it takes back), and nothing counts after it.
ShotCount count_shot(int p, core::i16 score, std::span<const core::ShotEvent> events);

// The four-ball rules. A player whose count has run out must finish with a point made
// after three cushions of his ball.
struct Rules final : core::TwoPlayerRules {
    // Nothing counts once the other cue ball has been touched.
    bool settled(const core::Match& m, std::span<const core::ShotEvent> events) const override;
    // Shift+F2 asks for the point of the finish phase: three cushions before the
    // second red.
    core::HintGoal hint_goal(bool cushions) const override {
        return {core::HintAim::match, cushions};
    }

  protected:
    core::i16 starting_score(core::i16 num) const override { return num; }
    bool count(core::Match& m, std::span<const core::ShotEvent> events) const override;
    void decide(const core::Match& m, std::span<const core::ShotEvent> events,
                core::Verdict& v) const override;
};

}  // namespace qorin3
