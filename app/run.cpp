// The entry point the three programs share: the command line, the backend, the
// start-up, the display set-up and the turn loop, and the run's end.
#include "app/run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/computer.h"
#include "app/history.h"
#include "app/match_book.h"
#ifdef BILLIARD_NETWORK
#include "app/net_open.h"
#endif
#include "app/shot_book.h"
#include "app/startup.h"
#include "app/turnloop.h"
#include "computer/pointer_keys.h"
#include "computer/rng.h"
#include "computer/search.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "screen/display.h"
#include "session/console.h"
#include "session/line_file.h"
#include "session/options.h"
#include "session/run.h"

namespace app {

using core::Program;
using core::Rules;
using session::Run;

namespace {

const Run* g_in_play = nullptr;

// The run's state is in play while this lives.
struct InPlay {
    explicit InPlay(const Run& g) { g_in_play = &g; }
    ~InPlay() { g_in_play = nullptr; }
    InPlay(const InPlay&) = delete;
    InPlay& operator=(const InPlay&) = delete;
};

// The run's end: its final files written, and the status it ends with.
int end_run(session::Console& io, const char* program, int status, bool hold, int signal = 0) {
    const plat::Result<> done = io.finish(status, hold, signal);
    // A signal that ends the hold of a start-up message ends the run as signals do.
    if (done && hold && plat::caught_signal() != 0)
        return plat::kStatusSignal + plat::caught_signal();
    if (done) return status;
    plat::print_refusal(program, done.refusal());
    return done.refusal().status;
}

// The line for a failure the run cannot go on after.
std::string what_failed(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "not enough memory to go on";
    return std::string("cannot go on: ") + e.what();
}

// A write failed: the run ends at once, its end event in the trace if the trace can
// still take it.
int end_at_once(session::Console& io, const char* program, const plat::Refusal& why) {
    plat::print_refusal(program, why);
    if (const plat::Result<> ended = io.end_at_once(why); !ended)
        plat::print_refusal(program, ended.refusal());
    return why.status;
}

// A seed for a run that was given none: the clock's nanoseconds, mixed.
std::uint64_t clock_seed() {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    return computer::mix(0, static_cast<std::uint64_t>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()));
}

// No output may be the sprite file the display reads: the one it finds, nor the one
// of that name in the current folder, which it would read first once there.
plat::Result<> sprite_file_apart(const session::Options& opts) {
    const plat::Adapter* adapter = plat::find_adapter(opts.adapter);
    if (!adapter) adapter = &plat::default_adapter();
    const char* file = screen::sprite_file_name(*adapter);
    if (!file) return {};
    if (plat::Result<> ok = session::check_read_file(opts, "the sprite file", file); !ok) return ok;
    if (const auto found = screen::find_sprite_file(file, *adapter))
        return session::check_read_file(opts, "the sprite file", *found);
    return {};
}

// Where the run adds its won matches: --history, else in the window (not playing a
// record) the user's data folder; "" for nowhere.
std::string history_path(const session::Options& opts) {
    if (!opts.history_path.empty()) return opts.history_path;
    if (opts.backend.name == "headless" || opts.play) return {};
    return session::user_data_file("history.jsonl");
}

// The match in play ends with the run; a write that fails then is said, and gives the
// run its status when it had none.
void end_matches(MatchBook& matches, Run& g, int* status) {
    try {
        matches.run_ends(g);
    } catch (const plat::Refusal& r) {
        plat::print_refusal(g.prog.name, r);
        if (*status == 0) *status = r.status;
    }
}

int run(const session::Options& opts, const Program& prog, const Rules& rules) {
    const plat::Adapter* adapter = plat::find_adapter(opts.adapter);
    if (!adapter) adapter = &plat::default_adapter();
    const int level = opts.average ? computer::level_for_average(prog, *opts.average) : opts.level;
    const std::uint64_t seed = opts.seed ? *opts.seed : clock_seed();
    const std::string seed_text = std::to_string(seed);
    session::RecordHeader header{
        prog.name,
        adapter->name,
        opts.computer.empty() ? "none" : opts.computer,
        std::to_string(level),
        opts.seed_given ? seed_text : std::string(session::kClockSeed) + seed_text,
        BILLIARD_VERSION};
#ifdef BILLIARD_NETWORK
    // Network play: the table opened, or joined, before the window; a joiner's match is
    // the table's, on the table's display adapter.
    std::optional<NetStart> network;
    if (opts.network.role != session::NetworkOptions::Role::none) {
        plat::Result<NetStart> started = start_network(opts, prog, BILLIARD_VERSION, header);
        if (!started) {
            plat::print_refusal(prog.name, started.refusal());
            return started.refusal().status;
        }
        network = std::move(*started);
        if (network->header) {
            header = *network->header;
            const plat::Adapter* theirs = plat::find_adapter(header.adapter);
            if (!theirs) {
                plat::print_refusal(prog.name, plat::failure("the table's display adapter '" +
                                                             plat::shown(header.adapter, 40) +
                                                             "' is not known here"));
                return plat::kStatusFailed;
            }
            adapter = theirs;
        } else {
            std::fprintf(stderr, "%s: the table is open; join it with --join %s\n", prog.name,
                         network->join_address.c_str());
        }
    }
#else
    if (opts.network.role != session::NetworkOptions::Role::none) {
        plat::print_refusal(prog.name, plat::usage_refusal("this build has no network play"));
        return 2;
    }
#endif
    plat::Result<std::unique_ptr<plat::Backend>> backend = plat::open_backend(opts.backend);
    if (!backend) {
        plat::print_refusal(prog.name, backend.refusal());
        return backend.refusal().status;
    }
    session::Console io(std::move(*backend), *adapter);
    // The key script: a headless run's keys (none: it ends at its first read), or the
    // window's --play. F12 pictures are named after the program.
    const std::string pictures = opts.backend.title.empty() ? "billiard" : opts.backend.title;
    if (opts.backend.name == "headless")
        io.type_script(opts.keys, session::ScriptPace::headless, pictures);
    else if (opts.play)
        io.type_script(opts.keys, session::ScriptPace::playback, pictures);
    if (!opts.trace_path.empty()) {
        const plat::Result<> opened = io.trace.open(opts.trace_path);
        if (!opened) {
            plat::print_refusal(prog.name, opened.refusal());
            return opened.refusal().status;
        }
        io.trace.steps = opts.trace_steps;
    }
    io.screenshot_path = opts.screenshot_path;
    io.text_screen_path = opts.text_screen_path;
    Opponent opponent;
    opponent.plays = {opts.computer == "1" || opts.computer == "both",
                      opts.computer == "2" || opts.computer == "both"};
    opponent.level = level;
    opponent.seed = seed;
    opponent.search_again = opts.search_again;
    if (!opts.record_path.empty()) {
        if (const plat::Result<> r = io.record.open(opts.record_path, header); !r)
            return end_at_once(io, prog.name, r.refusal());
    }

    // What there is to say of the record replayed: its last line cut short, another
    // version's.
    for (const std::string& note : opts.notes) {
        std::fprintf(stderr, "%s: %s\n", prog.name, note.c_str());
        io.notice(note);
    }

    Run g(io, prog, rules);
    const InPlay in_play(g);
    ShotBook book(opts.hashes, opts.diagrams, &opponent);
    ComputerHooks hooks(book, opponent);
    MatchBookSettings kept;
    for (int p = 0; p < 2; ++p)
        kept.seats[static_cast<std::size_t>(p)] = {opponent.plays[static_cast<std::size_t>(p)],
                                                   opponent.level};
    kept.history_path = history_path(opts);
    kept.make_folders = opts.history_path.empty();
    kept.record_path = opts.record_path;
    MatchBook matches(hooks, kept);
    g.hooks = &matches;
#ifdef BILLIARD_NETWORK
    std::optional<NetHooks> net_hooks;
    std::optional<LinkWakesRun> link_wakes;  // the window's key waits end for the link
    if (network) {
        network->match->seat_run(g);
        for (std::size_t s = 0; s < 2; ++s) opponent.remote[s] = !network->match->own()[s];
        net_hooks.emplace(matches, *network->match);
        // The drop rule: the match won by the player who stays, or the computer in the
        // gone player's seat (typing at once when it is at turn in a shot control).
        network->match->on_forfeit = [&](int seat) { matches.forfeit(g, 1 - seat); };
        network->match->on_takeover = [&](int seat, int level) {
            const auto s = static_cast<std::size_t>(seat);
            opponent.plays[s] = true;
            opponent.remote[s] = false;
            opponent.level = level;
            const core::Place at = g.where.place;
            if (g.m.order == seat && (at == core::Place::aiming || at == core::Place::force ||
                                      at == core::Place::spin || at == core::Place::masse))
                computer_turn(g, opponent);
        };
        g.hooks = &*net_hooks;
        link_wakes.emplace(*network->match, io);
    }
#endif
    // A pointer (the window's mouse, the page's touches) types what it means.
    computer::PointerPlay pointer;
    g.pointer = &pointer;
    int status = 0;
    try {
        startup(g);
        if (const plat::Result<> shown = screen::display_setup(g); !shown) {
            // The message stays on the text screen until a key; its line is said at once.
            plat::print_refusal(prog.name, shown.refusal());
            return end_run(io, prog.name, shown.refusal().status, /*hold=*/true);
        }
        // The seed, so that a run against the computer or with a seed given can be
        // played again.
        if (io.trace.on() && (!opts.computer.empty() || opts.seed_given))
            io.trace.write({{"ev", "seed"}, {"seed", opponent.seed}});
        turn_loop(g);
        end_matches(matches, g, &status);
    } catch (const plat::Quit&) {
        // The window was closed or the key script is over: the run ends here.
        end_matches(matches, g, &status);
    } catch (const plat::Stop& stop) {
        // A replayed shot differs from its record: the run ends here, its files written.
        plat::print_refusal(prog.name, stop.refusal);
        status = stop.refusal.status;
        end_matches(matches, g, &status);
    } catch (const plat::Interrupted& i) {
        int ignored = 0;
        end_matches(matches, g, &ignored);
        return end_run(io, prog.name, plat::kStatusSignal + i.signal, false, i.signal);
    } catch (const plat::Refusal& r) {
        return end_at_once(io, prog.name, r);
    } catch (const std::exception& e) {
        // What the system cannot give (memory, threads): one line, and the run's end.
        plat::print_refusal(prog.name, plat::failure(what_failed(e)));
        return end_run(io, prog.name, plat::kStatusFailed, false);
    }
    // A headless replay whose keys ran out (or ended the game) before its recorded shots.
    if (const std::string line = book.unchecked();
        status == 0 && opts.backend.name == "headless" && !line.empty()) {
        plat::print_refusal(prog.name, plat::failure(line));
        status = plat::kStatusFailed;
    }
    for (const std::string& line : book.unwritten()) {
        plat::print_refusal(prog.name, plat::failure(line));
        if (status == 0) status = plat::kStatusFailed;
    }
    if (matches.history_failed() && status == 0) status = plat::kStatusFailed;
    return end_run(io, prog.name, status, false);
}

}  // namespace

const Run* run_in_play() {
    return g_in_play;
}

int run_program(int argc, char** argv, const Program& prog, const Rules& rules) {
    plat::open_standard_streams();
    plat::catch_signals();
    try {
        const plat::Result<session::Options> opts =
            session::parse_options(argc, argv, prog.name, BILLIARD_VERSION, prog.about,
                                   keys_help(prog, rules), !prog.practice);
        if (!opts) {
            plat::print_refusal(prog.name, opts.refusal());
            return opts.refusal().status;
        }
        if (opts->done) return 0;
        if (const plat::Result<> ok = sprite_file_apart(*opts); !ok) {
            plat::print_refusal(prog.name, ok.refusal());
            return ok.refusal().status;
        }
        if (opts->stats) {
            const std::string path = opts->history_path.empty()
                                         ? session::user_data_file("history.jsonl")
                                         : opts->history_path;
            if (path.empty()) {
                plat::print_refusal(prog.name,
                                    plat::failure("no history: neither XDG_DATA_HOME "
                                                  "nor HOME is set; give --history FILE"));
                return plat::kStatusFailed;
            }
            return print_stats(prog.name, path, opts->json, stdout, stderr);
        }
        return run(*opts, prog, rules);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", prog.name, e.what());
        return 1;
    } catch (const plat::Quit&) {
        return 0;
    }
}

}  // namespace app
