// vuzuvivi: the one-player practice table. No score and no judging; between shots
// any ball can be placed by hand in the ball setting mode.
#pragma once

#include <cstdint>

#include "core/program.h"
#include "core/rules.h"
#include "session/run.h"

namespace vuzuvivi {

// The program's constants.
const core::Program& program();

// The ball setting mode: the marker on ball 0, the space bar moves it on to the
// next ball, movement keys move the selected ball; returns the command code of the
// key that ends it (1..7).
int ball_setting_mode(session::Run& g);
// One key `ch` (not the space bar) for the selected ball `w` with shift byte `mod`:
// 0 to stay in the setting mode, else the key's command code.
int ball_setting_key(session::Run& g, int w, std::uint16_t ch, int mod);
// Ball w's table position from the pixel it is drawn at.
void fix_ball_from_screen(session::Run& g, int w);

// The practice rules: nothing is judged; R is the ball setting mode.
struct Rules final : core::Rules {
    int ball_setting(session::Run& g) const override { return ball_setting_mode(g); }
};

}  // namespace vuzuvivi
