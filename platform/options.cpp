// The command line shared by the three programs: the window's options, or a headless
// run typing the keys of a script; the trace and the final screen files.
#include "platform/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/adapter.h"
#include "platform/keyscript.h"
#include "platform/record.h"

namespace plat {

namespace {

// Turns argv into an Options value, or into one line of output and an exit status. parse_options
// lets CLI11 collect the raw values, then checks them in a fixed order: help and version, each
// value by itself, then which options fit a window or a headless run. A key script is loaded last
// through read_script, which may also set the adapter from the script's header. The helpers share
// one convention: refusals go through bad() and come back as 2, while -1 means carry on. The
// caller's Options is written only when everything has passed.
std::string usage(const char* prog) {
    std::string p = prog;
    return "Usage: " + p +
           " [--adapter KIND] [--fullscreen] [--scale N] [--mute] [--trace FILE]"
           " [--trace-steps] [--screenshot FILE.png] [--text-screen FILE] [--record FILE]"
           " [--play FILE] [--diagram N:FILE.png] [--help] [--version]\n"
           "       " +
           p +
           " --headless --keys SCRIPT [--adapter KIND] [--trace FILE] [--trace-steps]"
           " [--screenshot FILE.png] [--text-screen FILE] [--record FILE] [--diagram N:FILE.png]\n"
           "\n"
           "  --adapter KIND         the display adapter to be: " +
           adapter_names() +
           " (default vga)\n"
           "  --fullscreen           start full screen\n"
           "  --scale N              window scale, N >= 1 (default: the largest that fits)\n"
           "  --mute                 no sound\n"
           "  --trace FILE           write the run as JSON Lines\n"
           "  --trace-steps          also write every simulation step into the trace\n"
           "  --screenshot FILE.png  write the final screen as a PNG when the program ends\n"
           "  --text-screen FILE     write the final 80 x 25 text screen when the program ends\n"
           "  --headless             run without a window, typing the keys of a script\n"
           "  --keys SCRIPT          the key script of a headless run (- for standard input)\n"
           "  --record FILE          write the run's keys as a key script, with a hash after each "
           "shot\n"
           "  --play FILE            the window plays a key script, then the keys are yours\n"
           "                         (Space pauses, Esc ends)\n"
           "  --diagram N:FILE.png   draw shot N with the balls' paths and contacts (repeatable)\n"
           "  --help                 show this help\n"
           "  --version              show the program's version\n";
}

// One line on standard error; the exit status of a bad command line.
int bad(const char* prog, const std::string& msg) {
    // The message may hold line breaks, from CLI11 or from a value the user typed, so each becomes
    // a space and those at the end are cut; that keeps the report to one line.
    std::string line = msg;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(stderr, "%s: %s\n", prog, line.c_str());
    return 2;
}

// Appends to `out`, which may hold part of the file when this returns false. Only the exact path
// "-" means standard input; a file of that name can still be read as "./-".
bool read_all(const std::string& path, std::string* out) {
    const bool std_in = path == "-";
    std::FILE* f = std_in ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    // fread gives 0 both at the end and on a failure, so the stream is asked which it was, and
    // before fclose, after which it may not be used.
    const bool ok = !std::ferror(f);
    if (!std_in) std::fclose(f);
    return ok;
}

// A script's keys, and the settings of its record header: the program and adapter it
// was recorded with apply unless the command line says otherwise, which is refused.
int read_script(const char* program, const std::string& path, bool adapter_given, Options* o,
                std::vector<ScriptKey>* keys) {
    // The text is read once and parsed twice, for the keys and then for the record lines, since
    // standard input could not be read a second time.
    std::string text;
    if (!read_all(path, &text)) return bad(program, "cannot read the key script '" + path + "'");
    const std::string shown = path == "-" ? "stdin" : path;
    ScriptError err;
    auto parsed = parse_keyscript(text, &err);
    if (!parsed)
        return bad(program, shown + ":" + std::to_string(err.line) + ": bad key '" + err.token +
                                "': " + err.what);
    const auto lines = read_record_lines(text, &err);
    if (!lines)
        return bad(program, shown + ":" + std::to_string(err.line) + ": bad line '" + err.token +
                                "': " + err.what);
    if (const auto& h = lines->header) {
        if (h->program != program)
            return bad(program, shown + " is a record of " + h->program + ", not of " + program);
        if (!find_adapter(h->adapter))
            return bad(program, shown + ": unknown adapter '" + h->adapter + "' in its header");
        // Only an adapter named on the command line can contradict the header; the default in
        // o->adapter is simply replaced. Naming the same adapter as the header passes.
        if (adapter_given && o->adapter != h->adapter)
            return bad(program, "--adapter " + o->adapter + " contradicts " + shown +
                                    ", recorded with adapter=" + h->adapter);
        o->adapter = h->adapter;
        // Until the computer player's options exist, a record can only be of persons.
        if (h->computer != "none")
            return bad(program, shown + ": computer=" + h->computer + " is not known here");
    }
    o->hashes = lines->hashes;
    *keys = std::move(*parsed);
    return -1;
}

// N:FILE.png of --diagram.
bool read_diagram(const std::string& v, std::pair<int, std::string>* out) {
    // The first colon splits the value, so "3:a:b.png" is shot 3 and the file "a:b.png", while
    // ":a.png" and "3:" are refused for an empty half.
    const std::size_t colon = v.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) return false;
    int n = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + colon, n);
    // The number must fill everything before the colon: "3x:a.png" stops at the x and is refused,
    // as are "0:a.png" and a number too large for an int.
    if (ec != std::errc() || p != v.data() + colon || n < 1) return false;
    *out = {n, v.substr(colon + 1)};
    return true;
}

}  // namespace

int parse_options(int argc, char** argv, const char* program, const char* version, Options* out,
                  const std::string& about, const std::string& keys) {
    // CLI11 writes straight into the fields of this local copy, so a refused command line leaves
    // `*out` as it was.
    Options o;
    bool help = false, show_version = false, headless = false;
    // Taken as text and checked further down, so that a bad value gets a message worded here.
    std::string adapter, scale;

    CLI::App app{"", program};
    // Called without a name, this removes CLI11's built-in help flag; otherwise adding --help
    // below would clash with it.
    app.set_help_flag();
    app.allow_extras(false);
    app.add_flag("--help", help);
    app.add_flag("--version", show_version);
    // The pointers kept from here on are for count(), which tells an option that was given from
    // one left at its default.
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
    std::vector<std::string> diagrams;
    app.add_option("--diagram", diagrams)->allow_extra_args(false);  // one value a --diagram
    // Must come after the last option is added, as it reaches only those already there. Flags are
    // told from the others by needing no value.
    for (CLI::Option* opt : app.get_options())
        if (opt->get_expected_min() == 0) opt->disable_flag_override();  // no --mute=1
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parse comes before the help, so an unknown option beside --help still ends with 2.
        return bad(program, e.what());
    }

    // Answered before any value is checked: --help with an unknown adapter name still prints the
    // help and returns 0. With both flags given, help wins over version.
    if (help) {
        if (!about.empty()) std::printf("%s\n\n", about.c_str());
        std::fputs(usage(program).c_str(), stdout);
        if (!keys.empty()) std::printf("\n%s", keys.c_str());
        return 0;
    }
    if (show_version) {
        std::printf("%s %s\n", program, version);
        return 0;
    }

    // Has to be done before read_script, which compares o.adapter with the script's header.
    if (adapter_opt->count() > 0) {
        if (!find_adapter(adapter))
            return bad(program,
                       "unknown adapter '" + adapter + "' (known: " + adapter_names() + ")");
        o.adapter = adapter;
    }
    if (scale_opt->count() > 0) {
        int n = 0;
        const auto [p, ec] = std::from_chars(scale.data(), scale.data() + scale.size(), n);
        // The whole text must be the number: "2x" leaves the x unread and is refused, as are
        // "2.5", "0" and an empty value.
        if (ec != std::errc() || p != scale.data() + scale.size() || n < 1)
            return bad(program, "--scale takes a whole number of at least 1, not '" + scale + "'");
        o.backend.scale = n;
    }
    for (const std::string& d : diagrams) {
        std::pair<int, std::string> nd;
        if (!read_diagram(d, &nd))
            return bad(program, "--diagram takes N:FILE.png, N a shot from 1, not '" + d + "'");
        o.diagrams.push_back(std::move(nd));
    }
    // A path is empty both when its option is left out and when it is given as "", so count() is
    // needed to refuse only the second.
    for (const auto* opt : {trace_opt, shot_opt, text_opt, keys_opt, record_opt, play_opt})
        if (opt->count() > 0 && opt->as<std::string>().empty())
            return bad(program, opt->get_name() + " needs a file name");

    if (headless) {
        for (const auto* opt : {fullscreen_opt, scale_opt, mute_opt})
            if (opt->count() > 0)
                return bad(program, opt->get_name() + " is a window option, not for --headless");
        if (keys_opt->count() == 0) return bad(program, "--headless needs --keys SCRIPT");
        if (play_opt->count() > 0)
            return bad(program, "--play is for the window; a headless run takes --keys");
        const int st =
            read_script(program, o.keys_path, adapter_opt->count() > 0, &o, &o.backend.keys);
        // 0 or more is an exit status, already reported by read_script; -1 means the keys, hashes
        // and adapter are in `o`.
        if (st >= 0) return st;
        o.backend.name = "headless";
    } else {
        if (keys_opt->count() > 0) return bad(program, "--keys is only for --headless");
        if (play_opt->count() > 0) {
            // The same loading as for --keys, so a played script meets the same header checks;
            // `play` marks that the keys come from a script.
            const int st =
                read_script(program, o.play_path, adapter_opt->count() > 0, &o, &o.backend.keys);
            if (st >= 0) return st;
            o.backend.play = true;
        }
        o.backend.name = "sdl";
    }
    o.backend.title = program;
    *out = std::move(o);
    return -1;
}

}  // namespace plat
