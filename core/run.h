// The entry point every program shares: options, backend, start-up, display set-up,
// the turn loop, and the run's end.
#pragma once

#include "core/program.h"

namespace core {

int run_program(int argc, char** argv, const Program& prog, Rules& rules);

}  // namespace core
