// The command line shared by the three programs: the window's options, or a headless
// run typing the keys of a script; the trace and the final screen files.
#include "platform/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/adapter.h"
#include "platform/keyscript.h"

namespace plat {

namespace {

std::string usage(const char* prog) {
    std::string p = prog;
    return "Usage: " + p +
           " [--adapter KIND] [--fullscreen] [--scale N] [--mute] [--trace FILE]"
           " [--trace-steps] [--screenshot FILE.png] [--text-screen FILE] [--help] [--version]\n"
           "       " +
           p +
           " --headless --keys SCRIPT [--adapter KIND] [--trace FILE] [--trace-steps]"
           " [--screenshot FILE.png] [--text-screen FILE]\n"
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
           "  --help                 show this help\n"
           "  --version              show the program's version\n";
}

// One line on standard error; the exit status of a bad command line.
int bad(const char* prog, const std::string& msg) {
    std::string line = msg;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(stderr, "%s: %s\n", prog, line.c_str());
    return 2;
}

bool read_all(const std::string& path, std::string* out) {
    const bool std_in = path == "-";
    std::FILE* f = std_in ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    const bool ok = !std::ferror(f);
    if (!std_in) std::fclose(f);
    return ok;
}

}  // namespace

int parse_options(int argc, char** argv, const char* program, const char* version, Options* out,
                  const std::string& about, const std::string& keys) {
    Options o;
    bool help = false, show_version = false, headless = false;
    std::string adapter, scale;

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
    for (CLI::Option* opt : app.get_options())
        if (opt->get_expected_min() == 0) opt->disable_flag_override();  // no --mute=1
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return bad(program, e.what());
    }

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

    if (adapter_opt->count() > 0) {
        if (!find_adapter(adapter))
            return bad(program,
                       "unknown adapter '" + adapter + "' (known: " + adapter_names() + ")");
        o.adapter = adapter;
    }
    if (scale_opt->count() > 0) {
        int n = 0;
        const auto [p, ec] = std::from_chars(scale.data(), scale.data() + scale.size(), n);
        if (ec != std::errc() || p != scale.data() + scale.size() || n < 1)
            return bad(program, "--scale takes a whole number of at least 1, not '" + scale + "'");
        o.backend.scale = n;
    }
    for (const auto* opt : {trace_opt, shot_opt, text_opt, keys_opt})
        if (opt->count() > 0 && opt->as<std::string>().empty())
            return bad(program, opt->get_name() + " needs a file name");

    if (headless) {
        for (const auto* opt : {fullscreen_opt, scale_opt, mute_opt})
            if (opt->count() > 0)
                return bad(program, opt->get_name() + " is a window option, not for --headless");
        if (keys_opt->count() == 0) return bad(program, "--headless needs --keys SCRIPT");
        std::string text;
        if (!read_all(o.keys_path, &text))
            return bad(program, "cannot read the key script '" + o.keys_path + "'");
        ScriptError err;
        auto keys = parse_keyscript(text, &err);
        const std::string shown = o.keys_path == "-" ? "stdin" : o.keys_path;
        if (!keys)
            return bad(program, shown + ":" + std::to_string(err.line) + ": bad key '" + err.token +
                                    "': " + err.what);
        o.backend.keys = std::move(*keys);
        o.backend.name = "headless";
    } else {
        if (keys_opt->count() > 0) return bad(program, "--keys is only for --headless");
        o.backend.name = "sdl";
    }
    o.backend.title = program;
    *out = std::move(o);
    return -1;
}

}  // namespace plat
