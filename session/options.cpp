// The command line shared by the three programs: the window's options, or a headless
// run typing the keys of a script; the trace and the final screen files.
#include "session/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "session/decimal.h"
#include "session/keyscript.h"
#include "session/record.h"

namespace session {

namespace {

// What a build for another machine leaves out, said at the end of --help.
#if defined(BILLIARD_NO_WINDOW) && defined(BILLIARD_NO_PNG)
constexpr const char* kLeftOut =
    "\nThis build has no window and writes no PNG files: it runs with --headless only,\n"
    "without --screenshot and --diagram (the trace and --text-screen are all there).\n";
#elif defined(BILLIARD_NO_WINDOW)
constexpr const char* kLeftOut = "\nThis build has no window: it runs with --headless only.\n";
#elif defined(BILLIARD_NO_PNG)
constexpr const char* kLeftOut =
    "\nThis build writes no PNG files: it runs without --screenshot and --diagram.\n";
#else
constexpr const char* kLeftOut = "";
#endif

std::string usage(const char* prog, bool two_player) {
    std::string p = prog;
    const std::string computer =
        two_player
            ? "  --computer 1|2|both    the computer plays player 1, player 2 or both\n"
              "  --level N              the computer's level, 1 (a beginner) to 11 (perfect;"
              " default 3)\n"
              "  --average X            the level whose points per inning are nearest X\n"
              "  --host [ADDR:]PORT     open a table on this port for a player on another\n"
              "                         machine; the address to join it by is shown\n"
              "  --seat 1|2             with --host: the host's own player (default 1)\n"
              "  --join HOST:PORT/CODE  take the free seat of a table (or a ws:// URL)\n"
              "  --token-file FILE      with --join: keep the seat's token here, and take\n"
              "                         the seat back with it after a broken link\n"
              "  --watch HOST:PORT/CODE follow a table's match without a seat\n"
              "  --serve [ADDR:]PORT    (headless) keep a table whose both seats are remote\n"
            : "";
    const std::string players =
        two_player ? " [--computer 1|2|both] [--level N] [--host [ADDR:]PORT [--seat 1|2]]"
                     " [--join HOST:PORT/CODE [--token-file FILE]] [--watch HOST:PORT/CODE]"
                     " [--drop-wait S] [--drop won|computer]"
                   : "";
    const std::string serve = two_player ? " [--serve [ADDR:]PORT]" : "";
    return "Usage: " + p +
           " [--adapter KIND] [--fullscreen] [--scale N] [--mute] [--trace FILE]"
           " [--trace-steps] [--screenshot FILE.png] [--text-screen FILE] [--record FILE]"
           " [--play FILE] [--search-again] [--diagram N:FILE.png] [--history FILE]" +
           players + " [--seed N] [--help] [--version]\n" + "       " + p +
           " --headless --keys SCRIPT [--adapter KIND] [--trace FILE] [--trace-steps]"
           " [--screenshot FILE.png] [--text-screen FILE] [--record FILE] [--search-again]"
           " [--diagram N:FILE.png]" +
           players + serve + " [--seed N]\n" + "       " + p +
           " --stats [--json] [--history FILE]\n" +
           "\n"
           "  --adapter KIND         the display adapter to be: " +
           plat::adapter_names() +
           " (default vga)\n"
           "  --fullscreen           start full screen\n"
           "  --scale N              window scale, 1 to 32 (default: the largest that fits)\n"
           "  --mute                 no sound\n"
           "  --trace FILE           write the run as JSON Lines (- for standard output)\n"
           "  --trace-steps          also write every simulation step into the trace\n"
           "  --screenshot FILE.png  write the final screen as a PNG when the program ends\n"
           "                         (- for standard output)\n"
           "  --text-screen FILE     write the final 80 x 25 text screen when the program ends\n"
           "                         (- for standard output)\n"
           "  --headless             run without a window, typing the keys of a script\n"
           "  --keys SCRIPT          the key script of a headless run (- for standard input;\n"
           "                         at most 64 MiB and 100 million keys)\n"
           "  --record FILE          write the run's keys as a key script, with a hash after each "
           "shot\n"
           "                         (- for standard output)\n"
           "  --play FILE            the window plays a key script, then the keys are yours\n"
           "                         (Space pauses, Esc ends)\n"
           "  --search-again         in a record played, the computer and the hint search again\n"
           "                         and must type the keys recorded\n"
           "  --diagram N:FILE.png   draw shot N with the balls' paths and contacts "
           "(repeatable)\n" +
           computer +
           "  --history FILE         add each match won to this history (the window's default:\n"
           "                         history.jsonl in the user's data folder)\n"
           "  --stats                show the history: each match, each player's figures\n"
           "  --json                 with --stats: as JSON Lines\n"
           "  --seed N               the seed of the computer's choices and of the hint\n"
           "  --help                 show this help\n"
           "  --version              show the program's version\n" +
           std::string(kLeftOut);
}

// The option parser's own refusal as one line: its text has no line breaks left, and
// every byte of the words it quotes is shown safely.
plat::Refusal bad_words(const std::string& msg) {
    std::string line = msg;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return plat::usage_refusal(plat::shown(line, 300));
}

// Standard output written for --help or --version (`what`, "the help" or "the
// version"): the refusal when it could not be.
plat::Result<> wrote_stdout(std::string_view what) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return {};
    const int error = errno;
    std::clearerr(stdout);
    return plat::write_failure(what, "-", error != 0 ? error : EIO);
}

struct Path {
    std::string option;
    const char* what;
    const std::string& path;
    bool input;
};

// The paths a run reads and writes, in the order of the checks.
std::vector<Path> run_paths(const Options& o) {
    std::vector<Path> paths;
    if (!o.keys_path.empty()) paths.push_back({"--keys", "", o.keys_path, true});
    if (!o.play_path.empty()) paths.push_back({"--play", "", o.play_path, true});
    if (!o.trace_path.empty()) paths.push_back({"--trace", "the trace", o.trace_path, false});
    if (!o.screenshot_path.empty())
        paths.push_back({"--screenshot", "the screenshot", o.screenshot_path, false});
    if (!o.text_screen_path.empty())
        paths.push_back({"--text-screen", "the text screen", o.text_screen_path, false});
    if (!o.record_path.empty()) paths.push_back({"--record", "the record", o.record_path, false});
    if (!o.history_path.empty())
        paths.push_back({"--history", "the history", o.history_path, false});
    for (const auto& [n, path] : o.diagrams)
        paths.push_back({"--diagram " + std::to_string(n), "the diagram", path, false});
    return paths;
}

// The paths a run reads and writes: each output can be written, and no two name one
// file that the run would lose or spoil.
plat::Result<> check_paths(const Options& o) {
    const std::vector<Path> paths = run_paths(o);
    for (const Path& p : paths)
        if (!p.input)
            if (plat::Result<> ok = plat::check_output(p.what, p.path); !ok) return ok;
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = i + 1; j < paths.size(); ++j)
            if (plat::same_file(paths[i].path, paths[i].input, paths[j].path, paths[j].input))
                return plat::usage_refusal(paths[j].option + " '" + plat::shown(paths[j].path) +
                                           "' is the same file as " + paths[i].option + " '" +
                                           plat::shown(paths[i].path) + "'");
    return {};
}

// The whole key script at `path` ("-": standard input), read no further than one byte
// past the longest a script may be.
plat::Result<std::string> read_all(const std::string& path) {
    const bool std_in = path == "-";
    const int fd = std_in ? STDIN_FILENO : plat::open_to_read(path.c_str());
    // A signal ends the run before it begins, as it would end the run.
    const auto interrupted = [&] {
        if (!std_in && fd >= 0) ::close(fd);
        return plat::Refusal{{}, plat::kStatusSignal + plat::caught_signal(), {}};
    };
    const auto refused = [&](int error) {
        return plat::usage_refusal("cannot read the key script '" + plat::shown(path) +
                                   "': " + std::strerror(error));
    };
    if (fd < 0)
        return errno == EINTR && plat::caught_signal() != 0 ? interrupted() : refused(errno);
    std::string text;
    char buf[1 << 16];
    int error = 0;
    while (text.size() <= session::kMaxScriptBytes) {
        const ssize_t n = plat::read_some(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR && plat::caught_signal() != 0) return interrupted();
        if (n < 0) error = errno;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (!std_in) ::close(fd);
    if (error != 0) return refused(error);
    return text;
}

// The computer player's options as the command line gives them.
struct ComputerArgs {
    bool computer = false, level = false, average = false, seed = false;  // given
    bool drop_computer = false;  // --drop computer: --level is the level it takes a seat at
    std::string level_text, average_text, seed_text;
};

constexpr int kTopLevel = 11;
constexpr double kTopAverage = 100;  // points per inning: more than any match has

bool whole_level(const std::string& t, int* out) {
    int n = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size() || n < 1 || n > kTopLevel) return false;
    *out = n;
    return true;
}

bool whole_seed(const std::string& t, std::uint64_t* out) {
    std::uint64_t n = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size()) return false;
    *out = n;
    return true;
}

// The computer player's options, checked.
plat::Result<> computer_options(bool two_player, const ComputerArgs& a, Options* o) {
    if (a.computer) {
        if (!two_player) return plat::usage_refusal("--computer is for the two-player games only");
        if (o->computer != "1" && o->computer != "2" && o->computer != "both")
            return plat::usage_refusal("--computer takes 1, 2 or both, not '" +
                                       plat::shown(o->computer, 40) + "'");
    }
    if (a.level) {
        if (!a.computer && !a.drop_computer)
            return plat::usage_refusal("--level goes with --computer");
        if (!whole_level(a.level_text, &o->level))
            return plat::usage_refusal("--level takes a whole number from 1 to " +
                                       std::to_string(kTopLevel) + ", not '" +
                                       plat::shown(a.level_text, 40) + "'");
    }
    if (a.average) {
        if (!a.computer) return plat::usage_refusal("--average goes with --computer");
        if (a.level) return plat::usage_refusal("--average and --level do not go together");
        double v = 0;
        const std::string& t = a.average_text;
        const bool plain = t.find_first_not_of("0123456789.") == std::string::npos &&
                           std::count(t.begin(), t.end(), '.') <= 1;
        if (!plain || !read_decimal(t, &v) || !(v > 0 && v <= kTopAverage))
            return plat::usage_refusal(
                "--average takes points per inning above 0 and up to 100, not '" +
                plat::shown(t, 40) + "'");
        o->average = v;
    }
    if (a.seed) {
        std::uint64_t seed = 0;
        if (!whole_seed(a.seed_text, &seed))
            return plat::usage_refusal(
                "--seed takes a whole number from 0 to 18446744073709551615, not '" +
                plat::shown(a.seed_text, 40) + "'");
        o->seed = seed;
        o->seed_given = true;
    }
    return {};
}

// The computer player's settings of a record header: they apply, and a command line
// that says otherwise is refused. A seed taken from the clock is written clock:S; it
// applies too, but as a seed nobody gave.
plat::Result<> header_computer(bool two_player, const std::string& name, const RecordHeader& h,
                               const ComputerArgs& a, Options* o) {
    const std::string who = h.computer == "none" ? "" : h.computer;
    if ((who != "" && who != "1" && who != "2" && who != "both") || (who != "" && !two_player))
        return plat::usage_refusal(name + ": computer=" + plat::shown(h.computer, 40) +
                                   " is not known here");
    int level = 0;
    std::uint64_t seed = 0;
    const bool clock = h.seed.rfind(kClockSeed, 0) == 0;
    if (!whole_level(h.level, &level))
        return plat::usage_refusal(name + ": level=" + plat::shown(h.level, 40) +
                                   " is not a level from 1 to " + std::to_string(kTopLevel));
    if (!whole_seed(clock ? h.seed.substr(kClockSeed.size()) : h.seed, &seed))
        return plat::usage_refusal(name + ": seed=" + plat::shown(h.seed, 40) + " is not a seed");
    const std::string recorded = ", recorded with computer=" + plat::shown(h.computer, 40) +
                                 " level=" + h.level + " seed=" + h.seed;
    if (a.computer && o->computer != who)
        return plat::usage_refusal("--computer " + o->computer + " contradicts " + name + recorded);
    if (a.level && o->level != level)
        return plat::usage_refusal("--level " + a.level_text + " contradicts " + name + recorded);
    if (a.average)
        return plat::usage_refusal("--average " + a.average_text + " contradicts " + name +
                                   recorded);
    if (a.seed && *o->seed != seed)
        return plat::usage_refusal("--seed " + a.seed_text + " contradicts " + name + recorded);
    o->computer = who;
    o->level = level;
    o->seed = seed;
    o->seed_given = o->seed_given || !clock;
    return {};
}

// A script's keys, and the settings of its record header: the program and adapter it
// was recorded with apply unless the command line says otherwise, which is refused.
plat::Result<> read_script(const char* program, const char* version, bool two_player,
                           const std::string& path, bool adapter_given,
                           const ComputerArgs& computer, Options* o, session::KeyScript* keys) {
    plat::Result<std::string> text = read_all(path);
    if (!text) return text.refusal();
    const std::string name = path == "-" ? "stdin" : path;
    const std::string shown_name = plat::shown(name);
    // A script past the longest is refused as it is, before its lines are read.
    if (text->size() > session::kMaxScriptBytes)
        return session::script_refusal(name, session::KeyScript::parse(std::move(*text)).refusal());
    const auto lines = read_record_lines(*text);
    if (!lines) {
        const session::ScriptError& err = lines.refusal();
        return plat::usage_refusal(shown_name + ":" + std::to_string(err.line) + ": bad line '" +
                                   plat::shown(err.token, 40) + "': " + err.what);
    }
    text->resize(lines->whole);  // a record's last line cut short is not played
    auto parsed = session::KeyScript::parse(std::move(*text));
    if (!parsed) return session::script_refusal(name, parsed.refusal());
    if (const auto& h = lines->header) {
        if (h->program != program)
            return plat::usage_refusal(shown_name + " is a record of " +
                                       plat::shown(h->program, 40) + ", not of " + program);
        if (!plat::find_adapter(h->adapter))
            return plat::usage_refusal(shown_name + ": unknown adapter '" +
                                       plat::shown(h->adapter, 40) + "' in its header");
        if (adapter_given && o->adapter != h->adapter)
            return plat::usage_refusal("--adapter " + o->adapter + " contradicts " + shown_name +
                                       ", recorded with adapter=" + plat::shown(h->adapter, 40));
        o->adapter = h->adapter;
        if (plat::Result<> ok = header_computer(two_player, shown_name, *h, computer, o); !ok)
            return ok;
    }
    o->hashes = lines->hashes;
    o->notes = record_notes(name, *lines, version);
    *keys = std::move(*parsed);
    return {};
}

// The network options as the command line gives them.
struct NetworkArgs {
    CLI::Option *host = nullptr, *join = nullptr, *watch = nullptr, *serve = nullptr,
                *seat = nullptr, *token_file = nullptr, *drop_wait = nullptr, *drop = nullptr;
    std::string host_text, join_text, watch_text, serve_text, seat_text, drop_wait_text, drop_text;
};

// The network options, checked against each other and the rest of the command line.
plat::Result<> network_options(bool two_player, bool headless, const NetworkArgs& a, Options* o) {
    using Role = NetworkOptions::Role;
    struct Given {
        CLI::Option* opt;
        Role role;
        const std::string* text;
    };
    NetworkOptions& n = o->network;
    std::string name;
    for (const Given& g :
         {Given{a.host, Role::host, &a.host_text}, Given{a.join, Role::join, &a.join_text},
          Given{a.watch, Role::watch, &a.watch_text}, Given{a.serve, Role::serve, &a.serve_text}}) {
        if (g.opt->count() == 0) continue;
        if (n.role != Role::none)
            return plat::usage_refusal(name + " and " + g.opt->get_name() + " do not go together");
        if (!two_player)
            return plat::usage_refusal(g.opt->get_name() + " is for the two-player games only");
        if (g.text->empty()) return plat::usage_refusal(g.opt->get_name() + " needs an address");
        n.role = g.role;
        n.address = *g.text;
        name = g.opt->get_name();
    }
    if (a.seat->count() > 0) {
        if (n.role != Role::host) return plat::usage_refusal("--seat goes with --host");
        if (a.seat_text != "1" && a.seat_text != "2")
            return plat::usage_refusal("--seat takes 1 or 2, not '" + plat::shown(a.seat_text, 40) +
                                       "'");
        n.seat = a.seat_text[0] - '0';
    }
    if (a.token_file->count() > 0) {
        if (n.role != Role::join) return plat::usage_refusal("--token-file goes with --join");
        if (n.token_file.empty()) return plat::usage_refusal("--token-file needs a file name");
    }
    if (a.drop_wait->count() > 0) {
        if (n.role == Role::none || n.role == Role::watch)
            return plat::usage_refusal("--drop-wait goes with --host, --serve or --join");
        int s = 0;
        const std::string& t = a.drop_wait_text;
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), s);
        if (ec != std::errc() || p != t.data() + t.size() || s < 1 || s > 3600)
            return plat::usage_refusal("--drop-wait takes seconds from 1 to 3600, not '" +
                                       plat::shown(t, 40) + "'");
        n.drop_wait_s = s;
    }
    if (a.drop->count() > 0) {
        if (n.role != Role::host && n.role != Role::serve)
            return plat::usage_refusal("--drop goes with --host or --serve");
        if (a.drop_text != "won" && a.drop_text != "computer")
            return plat::usage_refusal("--drop takes won or computer, not '" +
                                       plat::shown(a.drop_text, 40) + "'");
        n.drop_to_computer = a.drop_text == "computer";
    }
    if (n.role == Role::none) return {};
    if (n.role == Role::serve && !headless)
        return plat::usage_refusal("--serve keeps a table without a window: it needs --headless");
    if (!o->computer.empty()) {
        if (n.role != Role::host)
            return plat::usage_refusal("--computer is for the host's table, not for " + name);
        if (o->computer == "both" || o->computer == std::to_string(n.seat))
            return plat::usage_refusal("--computer " + o->computer +
                                       " would take the host's own seat; the host plays player " +
                                       std::to_string(n.seat));
    }
    if (!o->play_path.empty()) return plat::usage_refusal("--play does not go with " + name);
    if (o->search_again) return plat::usage_refusal("--search-again does not go with " + name);
    return {};
}

// N:FILE.png of --diagram.
plat::Result<std::pair<int, std::string>> read_diagram(const std::string& v) {
    const plat::Refusal refused = plat::usage_refusal(
        "--diagram takes N:FILE.png, N a shot from 1, not '" + plat::shown(v, 60) + "'");
    const std::size_t colon = v.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) return refused;
    int n = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + colon, n);
    if (ec != std::errc() || p != v.data() + colon || n < 1) return refused;
    return std::pair<int, std::string>{n, v.substr(colon + 1)};
}

}  // namespace

plat::Result<> check_read_file(const Options& o, const std::string& what, const std::string& path) {
    for (const Path& p : run_paths(o))
        if (!p.input && plat::same_file(path, true, p.path, false))
            return plat::usage_refusal(p.option + " '" + plat::shown(p.path) +
                                       "' is the same file as " + what + " '" + plat::shown(path) +
                                       "'");
    return {};
}

plat::Result<Options> parse_options(int argc, char** argv, const char* program, const char* version,
                                    const std::string& about, const std::string& keys,
                                    bool two_player) {
    Options o;
    bool help = false, show_version = false, headless = false;
    std::string adapter, scale;
    ComputerArgs computer;

    CLI::App app{"", program};
    app.set_help_flag();
    app.allow_extras(false);
    app.add_flag("--help", help);
    app.add_flag("--version", show_version);
    auto* adapter_opt = app.add_option("--adapter", adapter);
    auto* fullscreen_opt = app.add_flag("--fullscreen", o.backend.fullscreen);
    auto* scale_opt = app.add_option("--scale", scale);
    auto* mute_opt = app.add_flag("--mute", o.backend.mute);
    auto* trace_opt = app.add_option("--trace", o.trace_path);
    app.add_flag("--trace-steps", o.trace_steps);
    auto* shot_opt = app.add_option("--screenshot", o.screenshot_path);
    auto* text_opt = app.add_option("--text-screen", o.text_screen_path);
    app.add_flag("--headless", headless);
    auto* keys_opt = app.add_option("--keys", o.keys_path);
    auto* record_opt = app.add_option("--record", o.record_path);
    auto* play_opt = app.add_option("--play", o.play_path);
    app.add_flag("--search-again", o.search_again);
    auto* computer_opt = app.add_option("--computer", o.computer);
    auto* level_opt = app.add_option("--level", computer.level_text);
    auto* average_opt = app.add_option("--average", computer.average_text);
    auto* seed_opt = app.add_option("--seed", computer.seed_text);
    auto* history_opt = app.add_option("--history", o.history_path);
    auto* stats_opt = app.add_flag("--stats", o.stats);
    auto* json_opt = app.add_flag("--json", o.json);
    NetworkArgs net;
    net.host = app.add_option("--host", net.host_text);
    net.join = app.add_option("--join", net.join_text);
    net.watch = app.add_option("--watch", net.watch_text);
    net.serve = app.add_option("--serve", net.serve_text);
    net.seat = app.add_option("--seat", net.seat_text);
    net.token_file = app.add_option("--token-file", o.network.token_file);
    net.drop_wait = app.add_option("--drop-wait", net.drop_wait_text);
    net.drop = app.add_option("--drop", net.drop_text);
    std::vector<std::string> diagrams;
    app.add_option("--diagram", diagrams)->allow_extra_args(false);  // one value a --diagram
    for (CLI::Option* opt : app.get_options())
        if (opt->get_expected_min() == 0) opt->disable_flag_override();  // no --mute=1
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return bad_words(e.what());
    }

    if (help || show_version) {
        if (show_version && !help) {
            std::printf("%s %s\n", program, version);
        } else {
            if (!about.empty()) std::printf("%s\n\n", about.c_str());
            std::fputs(usage(program, two_player).c_str(), stdout);
            if (!keys.empty()) std::printf("\n%s", keys.c_str());
        }
        const bool version_only = show_version && !help;
        if (plat::Result<> wrote = wrote_stdout(version_only ? "the version" : "the help"); !wrote)
            return wrote.refusal();
        Options shown_only;
        shown_only.done = true;
        return shown_only;
    }

    if (history_opt->count() > 0 && (o.history_path.empty() || o.history_path == "-"))
        return plat::usage_refusal("--history needs a file name");
    if (json_opt->count() > 0 && !o.stats) return plat::usage_refusal("--json goes with --stats");
    if (o.stats) {
        for (const CLI::Option* opt : app.get_options())
            if (opt->count() > 0 && opt != stats_opt && opt != json_opt && opt != history_opt)
                return plat::usage_refusal("--stats takes --history FILE and --json only, not " +
                                           opt->get_name());
        return o;
    }

    if (adapter_opt->count() > 0) {
        if (!plat::find_adapter(adapter))
            return plat::usage_refusal("unknown adapter '" + plat::shown(adapter, 40) +
                                       "' (known: " + plat::adapter_names() + ")");
        o.adapter = adapter;
    }
    if (scale_opt->count() > 0) {
        int n = 0;
        const auto [p, ec] = std::from_chars(scale.data(), scale.data() + scale.size(), n);
        if (ec != std::errc() || p != scale.data() + scale.size() || n < 1 || n > kMaxScale)
            return plat::usage_refusal("--scale takes a whole number from 1 to " +
                                       std::to_string(kMaxScale) + ", not '" +
                                       plat::shown(scale, 40) + "'");
        o.backend.scale = n;
    }
    computer.computer = computer_opt->count() > 0;
    computer.level = level_opt->count() > 0;
    computer.average = average_opt->count() > 0;
    computer.seed = seed_opt->count() > 0;
    computer.drop_computer = net.drop->count() > 0 && net.drop_text == "computer";
    if (plat::Result<> ok = computer_options(two_player, computer, &o); !ok) return ok.refusal();
    for (const std::string& d : diagrams) {
        plat::Result<std::pair<int, std::string>> nd = read_diagram(d);
        if (!nd) return nd.refusal();
        o.diagrams.push_back(std::move(*nd));
    }
#if defined(BILLIARD_NO_PNG)
    if (shot_opt->count() > 0 || !diagrams.empty())
        return plat::usage_refusal("this build writes no PNG files: no --screenshot, no --diagram");
#endif
#if defined(BILLIARD_NO_WINDOW)
    if (!headless)
        return plat::usage_refusal(
            "this build has no window: run it with --headless --keys SCRIPT");
#endif
    for (const auto* opt : {trace_opt, shot_opt, text_opt, keys_opt, record_opt, play_opt})
        if (opt->count() > 0 && opt->as<std::string>().empty())
            return plat::usage_refusal(opt->get_name() + " needs a file name");
    if (plat::Result<> ok = network_options(two_player, headless, net, &o); !ok)
        return ok.refusal();
    const bool no_script = o.network.role == NetworkOptions::Role::watch ||
                           o.network.role == NetworkOptions::Role::serve;

    if (headless) {
        for (const auto* opt : {fullscreen_opt, scale_opt, mute_opt})
            if (opt->count() > 0)
                return plat::usage_refusal(opt->get_name() +
                                           " is a window option, not for --headless");
        if (keys_opt->count() == 0 && !no_script)
            return plat::usage_refusal("--headless needs --keys SCRIPT");
        if (keys_opt->count() > 0 && no_script)
            return plat::usage_refusal(
                std::string(o.network.role == NetworkOptions::Role::watch ? "--watch" : "--serve") +
                " plays no keys of its own: no --keys");
        if (play_opt->count() > 0)
            return plat::usage_refusal("--play is for the window; a headless run takes --keys");
        o.backend.name = "headless";
    } else {
        if (keys_opt->count() > 0) return plat::usage_refusal("--keys is only for --headless");
        o.backend.name = "window";
    }
    if (plat::Result<> ok = check_paths(o); !ok) return ok.refusal();
    if (headless && keys_opt->count() > 0) {
        if (plat::Result<> read =
                read_script(program, version, two_player, o.keys_path, adapter_opt->count() > 0,
                            computer, &o, &o.keys);
            !read)
            return read.refusal();
    } else if (play_opt->count() > 0) {
        if (plat::Result<> read = read_script(program, version, two_player, o.play_path,
                                              adapter_opt->count() > 0, computer, &o, &o.keys);
            !read)
            return read.refusal();
        o.play = true;
    }
    o.backend.title = program;
    return o;
}

}  // namespace session
