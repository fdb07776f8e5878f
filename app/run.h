// The entry point every program shares: options, backend, start-up, display set-up,
// the turn loop, and the run's end.
#pragma once

#include <string>

#include "core/program.h"
#include "core/rules.h"

namespace core {

// The keys the program answers to, for --help.
std::string keys_help(const Program& prog);

int run_program(int argc, char** argv, const Program& prog, const Rules& rules);

}  // namespace core
