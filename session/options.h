// The command line of the three programs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/refusal.h"
#include "session/keyscript.h"

namespace session {

// The largest window scale: 32 times the largest mode still fits the largest desktop
// (23040 x 17280 pixels for the 720 x 540 of the Hercules mode).
constexpr int kMaxScale = 32;

// Network play (two-player games): the table this run opens, joins, watches or serves.
struct NetworkOptions {
    enum class Role { none, host, join, watch, serve };
    Role role = Role::none;
    // As typed: [ADDR:]PORT for --host and --serve, HOST:PORT/CODE or a ws:// URL for
    // --join and --watch (read by the network layer, which says what is wrong with it).
    std::string address;
    int seat = 1;            // --seat: the host's own player
    std::string token_file;  // --token-file: where a joiner keeps its seat's token
    // --drop-wait: how long a table waits for a player whose link broke, and a joiner
    // tries to reach its table again, in seconds.
    int drop_wait_s = 60;
    // --drop: a table's drop rule once the wait is over: the match ends as won by the
    // player who stays, or (`computer`) the computer takes the seat at --level.
    bool drop_to_computer = false;
};

struct Options {
    plat::BackendOptions backend;  // name, fullscreen, scale, mute
    std::string adapter = "vga";
    std::string keys_path;  // --keys (headless)
    KeyScript keys;         // the headless run's key script, or the window's --play script
    bool play = false;      // the window types `keys` (--play)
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
    // What the run says before it starts about the record it replays (its last line cut
    // short, another version's).
    std::vector<std::string> notes;
    // The computer player: whom it plays ("" for nobody, "1", "2" or "both"), its level
    // and the seed of its choices, when one is given (the run takes one from the clock
    // otherwise); `seed_given` when it was given by a person, on the command line or in
    // a record of a run with --seed, rather than taken from the clock.
    std::string computer;
    int level = 3;
    std::optional<double> average;  // --average: the program picks the level nearest it
    std::optional<std::uint64_t> seed;
    bool seed_given = false;
    // --history FILE: where the run adds its won matches ("": the run's default, the
    // user's data folder in the window, none headless or playing a record); with
    // --stats (and --json) the history is shown instead of a run.
    std::string history_path;
    bool stats = false, json = false;
    // --search-again: the computer's turns and the hints of a record played search again,
    // and the keys they type must be the record's.
    bool search_again = false;
    NetworkOptions network;  // --host, --join, --watch, --serve
    bool done = false;       // --help or --version was shown: there is nothing to run
};

// Parse the command line: the options of a run, or options marked `done` after --help
// (`about`, one line, before the options and `keys` after them) or --version on
// standard output. Refused, with status 2, for a bad option or value, a key script that
// cannot be read, is bad or past a limit, or two paths that are one file; with status 1
// for an output that cannot be written (standard output too, for --help). Only a
// two-player program takes --computer, --level and --average.
plat::Result<Options> parse_options(int argc, char** argv, const char* program, const char* version,
                                    const std::string& about = {}, const std::string& keys = {},
                                    bool two_player = true);

// A file the run reads besides its key script (`what`, e.g. "the sprite file", at
// `path`, which may not be there yet): refused, with status 2, when an output of `o`
// is the same file.
plat::Result<> check_read_file(const Options& o, const std::string& what, const std::string& path);

}  // namespace session
