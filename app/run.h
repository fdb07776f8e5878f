// The entry point every program shares: options, backend, start-up, display set-up,
// the turn loop, and the run's end.
#pragma once

#include <string>

#include "core/program.h"
#include "core/rules.h"

namespace session {
struct Run;
}

namespace app {

// The keys the program answers to, for --help.
std::string keys_help(const core::Program& prog, const core::Rules& rules);

int run_program(int argc, char** argv, const core::Program& prog, const core::Rules& rules);

// The run being played in this process, to be read between its key reads (the page's
// command bar asks where it is); null before its state is made and after its end.
const session::Run* run_in_play();

}  // namespace app
