// The command line of the three programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace plat {

struct Options {
    BackendOptions backend;  // name, keys, fullscreen, scale, mute
    std::string adapter = "vga";
    std::string keys_path;  // --keys (headless)
    std::string trace_path;
    bool trace_steps = false;
    std::string screenshot_path;
    std::string text_screen_path;
    std::string record_path;  // --record
    std::string play_path;    // --play (the window)
    // --diagram N:FILE.png, in the order given.
    std::vector<std::pair<int, std::string>> diagrams;
    // The state hash after each shot that the key script's #hash lines expect.
    std::map<int, std::uint64_t> hashes;
};

// Parse the command line. Returns -1 to go on; otherwise the exit status to end
// with at once (0 after --help or --version, 2 after a bad option, value or key
// script, with one line on standard error). --help prints `about` (one line) before the
// options and `keys` after them.
int parse_options(int argc, char** argv, const char* program, const char* version, Options* out,
                  const std::string& about = {}, const std::string& keys = {});

}  // namespace plat
