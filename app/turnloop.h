// The turn loop: matches one after the other, each command code starting its
// control or action, until Esc.
#pragma once

#include "session/run.h"

namespace app {

// Match start: the rules' new match and score fields, then the balls.
void match_start(session::Run& g);
// Erase the balls and invert the score fields before a new match.
void clear_match(session::Run& g);
// Run until code 1; closes the graphics mode.
void turn_loop(session::Run& g);

}  // namespace app
