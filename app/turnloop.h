// The turn loop: matches one after the other, each command code starting its
// control or action, until Esc.
#pragma once

#include "core/game.h"

namespace app {

// Match start: the rules' new match and score fields, then the balls.
void match_start(core::Game& g);
// Erase the balls and invert the score fields before a new match.
void clear_match(core::Game& g);
// Run until code 1; closes the graphics mode.
void turn_loop(core::Game& g);

}  // namespace app
