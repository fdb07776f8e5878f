// vuzuvivi: the one-player practice table. No score and no judging; between shots
// any ball can be placed by hand in the ball setting mode.
#pragma once

#include "core/program.h"
#include "core/rules.h"

namespace vuzuvivi {

// The program's constants.
const core::Program& program();

// The practice rules: nothing is judged. R is the ball setting mode (the program's
// ResetKind), which the turn loop runs.
struct Rules final : core::Rules {};

}  // namespace vuzuvivi
