// The entry point every program shares: options, backend, start-up, display set-up,
// the turn loop, and the run's end.
#pragma once

#include <string>

#include "core/program.h"
#include "core/rules.h"

namespace app {

// The keys the program answers to, for --help.
std::string keys_help(const core::Program& prog, const core::Rules& rules);

int run_program(int argc, char** argv, const core::Program& prog, const core::Rules& rules);

}  // namespace app
