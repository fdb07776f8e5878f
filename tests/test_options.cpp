// The command line of the three programs: both forms, --help, --version and the
// one-line errors with exit status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "session/options.h"
#include "tests/io_fixture.h"
#include "tests/support/rig.h"

namespace {

using io_fixture::TempDir;
using rig::keys_of;
namespace fs = std::filesystem;

// What one parse came to, flattened so that a test can compare plain values. On a refusal `opts`
// keeps its defaults and `line` holds the message; otherwise `line` stays empty. A test therefore
// checks `status` before it trusts `opts`.
struct Parsed {
    int status;  // -1: a run; 0: --help or --version shown; else the refusal's status
    session::Options opts;
    std::string line;  // the refusal's line
    std::string out, err;
};

// Runs parse_options the way a main function would, with the program's name first and a null
// pointer after the last argument. The arguments are taken by value because the name is inserted
// into them and because argv needs writable characters. `two_player` false stands for the practice
// table's program.
Parsed parse(std::vector<std::string> args, bool two_player = true) {
    args.insert(args.begin(), "qorin3");
    std::vector<char*> argv;
    // The pointers are collected only after the insertion above, which may move the strings.
    // `args` then stays untouched until the function returns, so the pointers hold during the
    // call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // argc is the size of `args`, not of `argv`, so the closing null pointer is not counted:
    // parse({"--mute"}) passes 2 with three entries in `argv`.
    auto r = session::parse_options(static_cast<int>(args.size()), argv.data(), "qorin3", "1.2.3",
                                    {}, {}, two_player);
    // Both captures must be ended on every path, before the result is looked at: googletest allows
    // one capture of a stream at a time, so one left open would abort the next parse.
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    if (!r) {
        p.status = r.refusal().status;
        p.line = r.refusal().line;
    } else {
        // The options are moved out of the result first, and `done` is then read from their new
        // place, not from the moved-from object.
        p.opts = std::move(*r);
        p.status = p.opts.done ? 0 : -1;
    }
    return p;
}

// Puts a file into googletest's temporary directory and gives back its path. The name is the
// caller's, so a second call with the same name replaces the content. Binary mode keeps the bytes
// exactly as given.
std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "h2_opts_" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Makes a command line readable in a failure message; a space follows the last word too.
std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const auto& w : words) s += w + " ";
    return s;
}

// The peak memory of the process so far, in KiB.
long peak_kib() {
    // ru_maxrss is a high-water mark and never goes down, so a difference of two readings shows
    // only growth beyond the highest point reached before. On Linux it is counted in KiB.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// The defaults of a bare command line. Scale 0 lies outside the 1 to 32 that --scale takes, so it
// can be told apart from a scale the user asked for.
TEST(Options, NoArgumentsOpenTheWindow) {
    const Parsed p = parse({});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.opts.backend.name, "window");
    EXPECT_EQ(p.opts.backend.title, "qorin3");
    EXPECT_EQ(p.opts.backend.scale, 0);
    EXPECT_FALSE(p.opts.backend.fullscreen);
    EXPECT_FALSE(p.opts.backend.mute);
    EXPECT_EQ(p.opts.adapter, "vga");
    EXPECT_TRUE(p.opts.trace_path.empty());
    EXPECT_FALSE(p.opts.trace_steps);
}

TEST(Options, WindowForm) {
    // Output paths are checked during the parse, so they must lie in a directory that exists; a
    // missing folder would give status 1 instead of a run.
    TempDir dir;
    const std::string t = (dir / "t.jsonl").string(), s = (dir / "s.png").string(),
                      x = (dir / "x.txt").string();
    const Parsed p = parse({"--adapter", "herc", "--fullscreen", "--scale", "3", "--mute",
                            "--trace", t, "--trace-steps", "--screenshot", s, "--text-screen", x});
    ASSERT_EQ(p.status, -1) << p.line;
    EXPECT_EQ(p.opts.backend.name, "window");
    EXPECT_EQ(p.opts.adapter, "herc");
    EXPECT_TRUE(p.opts.backend.fullscreen);
    EXPECT_EQ(p.opts.backend.scale, 3);
    EXPECT_TRUE(p.opts.backend.mute);
    EXPECT_EQ(p.opts.trace_path, t);
    EXPECT_TRUE(p.opts.trace_steps);
    EXPECT_EQ(p.opts.screenshot_path, s);
    EXPECT_EQ(p.opts.text_screen_path, x);
    EXPECT_EQ(parse({"--adapter", "cga"}).status, -1);  // refused later, by the display set-up
}

// A headless run takes the same adapter, trace and picture options as the window, plus its key
// script, which is read and decoded during the parse itself.
TEST(Options, HeadlessForm) {
    TempDir dir;
    const std::string keys = write_file("good.keys", "\"120\" Enter # handicap\n!Esc@500\n");
    const Parsed p = parse({"--headless", "--keys", keys, "--adapter", "ega", "--trace",
                            (dir / "t").string(), "--trace-steps", "--screenshot",
                            (dir / "s.png").string(), "--text-screen", (dir / "x").string()});
    ASSERT_EQ(p.status, -1) << p.line;
    EXPECT_EQ(p.opts.backend.name, "headless");
    EXPECT_EQ(p.opts.keys_path, keys);
    EXPECT_EQ(p.opts.adapter, "ega");
    const auto k = keys_of(p.opts.keys);
    // The quoted text gives one key per character: '1', '2' and '0' make three, Enter is the
    // fourth and Esc the fifth. The text after # gives none.
    ASSERT_EQ(k.size(), 5u);
    // A key code holds the scan code in the high byte and the character in the low one: 0x02 and
    // 0x31 for '1', and below 0x1C and 0x0D for Enter.
    EXPECT_EQ(k[0].code, 0x0231);
    EXPECT_EQ(k[3].code, 0x1C0D);
    // The script's `!Esc@500` comes back as one key with both marks on it: the exclamation mark
    // sets `busy`, and the number after @ becomes `after_ms`.
    EXPECT_TRUE(k[4].busy);
    EXPECT_EQ(k[4].after_ms, 500);
    EXPECT_EQ(p.opts.backend.title, "qorin3");
}

// The network options: each role with what it takes, read as the run needs it.
TEST(Options, NetworkPlayForms) {
    using Role = session::NetworkOptions::Role;
    const std::string keys = write_file("net.keys", "Esc\n");
    // One accepted command line and what must come out of it. Seat is 1 wherever --seat is not
    // given, also for roles that have no use for it.
    struct Case {
        std::vector<std::string> args;
        Role role;
        std::string address;
        int seat;
        std::string backend;
    };
    // Addresses come back exactly as typed, with port, code or scheme still in them; the parse
    // does not take them apart. A headless watcher or server runs without a key script, while a
    // headless host is given one. With --seat 2 the computer may take seat 1, as the two differ.
    const std::vector<Case> cases = {
        {{"--host", "7000"}, Role::host, "7000", 1, "window"},
        {{"--host", "127.0.0.1:0", "--seat", "2", "--computer", "1"},
         Role::host,
         "127.0.0.1:0",
         2,
         "window"},
        {{"--headless", "--keys", keys, "--host", "0"}, Role::host, "0", 1, "headless"},
        {{"--join", "h:7000/abc234", "--token-file", "seat.token"},
         Role::join,
         "h:7000/abc234",
         1,
         "window"},
        {{"--headless", "--watch", "ws://h/abc234"}, Role::watch, "ws://h/abc234", 1, "headless"},
        {{"--headless", "--serve", "0.0.0.0:7000"}, Role::serve, "0.0.0.0:7000", 1, "headless"},
        {{}, Role::none, "", 1, "window"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        // An assertion rather than an expectation: after a refusal the options are mere defaults,
        // and the comparisons below would only add misleading failures.
        ASSERT_EQ(p.status, -1) << joined(c.args) << ": " << p.line;
        EXPECT_EQ(p.opts.network.role, c.role) << joined(c.args);
        EXPECT_EQ(p.opts.network.address, c.address) << joined(c.args);
        EXPECT_EQ(p.opts.network.seat, c.seat) << joined(c.args);
        EXPECT_EQ(p.opts.backend.name, c.backend) << joined(c.args);
    }
    EXPECT_EQ(parse({"--join", "h:1/c", "--token-file", "f"}).opts.network.token_file, "f");
    // Without --drop-wait the wait is 60 seconds. The longest value taken is 3600, checked below;
    // the refusals test has 3601 on the other side of that bound.
    EXPECT_EQ(parse({"--host", "1"}).opts.network.drop_wait_s, 60);
    EXPECT_FALSE(parse({"--host", "1"}).opts.network.drop_to_computer);
    // Naming `won` gives the same as leaving --drop out: the flag is set by `computer` alone.
    EXPECT_FALSE(parse({"--host", "1", "--drop", "won"}).opts.network.drop_to_computer);
    // --level normally needs --computer. Here --drop computer is enough, since the computer may
    // come to play; with --drop won the same option is refused in the next test.
    const Parsed computer = parse({"--host", "1", "--drop", "computer", "--level", "7"});
    ASSERT_EQ(computer.status, -1) << computer.line;
    EXPECT_TRUE(computer.opts.network.drop_to_computer);
    EXPECT_EQ(computer.opts.level, 7);
    EXPECT_EQ(parse({"--host", "1", "--drop-wait", "5"}).opts.network.drop_wait_s, 5);
    EXPECT_EQ(parse({"--join", "h:1/c", "--drop-wait", "3600"}).opts.network.drop_wait_s, 3600);
}

// What network play does not take, each with its reason.
TEST(Options, NetworkPlayRefusals) {
    const std::string keys = write_file("net.keys", "Esc\n");
    // A command line, the kind of program it is given to, and the exact message. `two_player` is
    // false in the first case only, where the option itself is what the program does not take.
    struct Case {
        std::vector<std::string> args;
        bool two_player;
        std::string line;
    };
    // The messages are compared word for word, so these cases also fix which rule speaks first
    // when a line breaks several. The computer's clash with the host depends on the seat: `both`
    // always clashes, and `2` does so once --seat 2 is given. A watcher refuses --keys, while a
    // headless --join demands it.
    const std::vector<Case> cases = {
        {{"--host", "7000"}, false, "--host is for the two-player games only"},
        {{"--host", "7000", "--join", "h:1/c"}, true, "--host and --join do not go together"},
        {{"--watch", "h:1/c", "--serve", "7000"}, true, "--watch and --serve do not go together"},
        {{"--serve", "7000"}, true, "--serve keeps a table without a window: it needs --headless"},
        {{"--join", "h:1/c", "--computer", "2"},
         true,
         "--computer is for the host's table, not for --join"},
        {{"--host", "7000", "--computer", "both"},
         true,
         "--computer both would take the host's own seat; the host plays player 1"},
        {{"--host", "7000", "--seat", "2", "--computer", "2"},
         true,
         "--computer 2 would take the host's own seat; the host plays player 2"},
        {{"--seat", "2"}, true, "--seat goes with --host"},
        {{"--host", "7000", "--seat", "3"}, true, "--seat takes 1 or 2, not '3'"},
        {{"--host", "7000", "--token-file", "f"}, true, "--token-file goes with --join"},
        {{"--join", ""}, true, "--join needs an address"},
        {{"--headless", "--keys", keys, "--watch", "h:1/c"},
         true,
         "--watch plays no keys of its own: no --keys"},
        {{"--headless", "--join", "h:1/c"}, true, "--headless needs --keys SCRIPT"},
        {{"--host", "7000", "--play", keys}, true, "--play does not go with --host"},
        {{"--drop-wait", "5"}, true, "--drop-wait goes with --host, --serve or --join"},
        {{"--join", "h:1/c", "--drop", "won"}, true, "--drop goes with --host or --serve"},
        {{"--host", "1", "--drop", "draw"}, true, "--drop takes won or computer, not 'draw'"},
        {{"--host", "1", "--drop", "won", "--level", "3"}, true, "--level goes with --computer"},
        {{"--headless", "--watch", "h:1/c", "--drop-wait", "5"},
         true,
         "--drop-wait goes with --host, --serve or --join"},
        {{"--host", "1", "--drop-wait", "0"},
         true,
         "--drop-wait takes seconds from 1 to 3600, not '0'"},
        {{"--host", "1", "--drop-wait", "3601"},
         true,
         "--drop-wait takes seconds from 1 to 3600, not '3601'"},
        {{"--host", "1", "--drop-wait", "1.5"},
         true,
         "--drop-wait takes seconds from 1 to 3600, not '1.5'"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args, c.two_player);
        // Status 2 marks a command line that was misused; status 1 is kept for output that cannot
        // be written.
        EXPECT_EQ(p.status, 2) << joined(c.args);
        EXPECT_EQ(p.line, c.line) << joined(c.args);
    }
}

TEST(Options, KeysFromStandardInput) {
    const std::string keys = write_file("stdin.keys", "Tab Esc\n");
    // The original standard input is kept on a second descriptor, because freopen below closes the
    // stream's own one and the tests that follow share the process.
    const int saved = dup(0);
    ASSERT_NE(std::freopen(keys.c_str(), "r", stdin), nullptr);
    // A lone dash as the script's name means standard input, which now reads from the file written
    // above.
    const Parsed p = parse({"--headless", "--keys", "-"});
    // Reading to the end sets the stream's end-of-file flag, and putting the descriptor back does
    // not reset it. Without this a later read from stdin could report the end at once.
    std::clearerr(stdin);
    dup2(saved, 0);
    close(saved);
    // Assertions leave the test function when they fail, so they come only after standard input
    // has been put back.
    ASSERT_EQ(p.status, -1) << p.line;
    const auto k = keys_of(p.opts.keys);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].code, 0x0F09);
    EXPECT_EQ(k[1].code, 0x011B);
}

// Both options print to standard output, leave standard error empty and end with status 0. The
// version line is made from the two strings that the helper passes in, the program's name and
// "1.2.3".
TEST(Options, HelpAndVersion) {
    const Parsed h = parse({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Usage: qorin3 [--adapter KIND]"), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("qorin3 --headless --keys SCRIPT"), std::string::npos);
    EXPECT_EQ(h.err, "");
    const Parsed v = parse({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "qorin3 1.2.3\n");
    EXPECT_EQ(v.err, "");
}

// Each usage line names every option of its kind of run: the window's every option
// the help lists but the headless pair, the headless line those a headless run takes;
// the computer's options only in the two-player games.
TEST(Options, UsageLinesNameEveryOptionOfTheirRun) {
    struct Case {
        bool two_player;
        std::vector<std::string> window, headless;
    };
    // Options that both usage lines must name, since a window run and a headless run alike take
    // them.
    const std::vector<std::string> common = {"--adapter",    "--trace",       "--trace-steps",
                                             "--screenshot", "--text-screen", "--record",
                                             "--diagram",    "--seed",        "--search-again"};
    std::vector<std::string> window = common, headless = common;
    // Expected on the window's line only. --mute, --scale and --fullscreen are refused in a
    // headless run, and --play does not go with --headless either.
    for (const char* o : {"--fullscreen", "--scale", "--mute", "--play", "--help", "--version"})
        window.push_back(o);
    // Kept apart from the lists above because the expectation changes with the program: present on
    // both lines for two players, absent from both for the practice table.
    const std::vector<std::string> computer = {"--computer", "--level"};
    for (const Case& c : {Case{true, window, headless}, Case{false, window, headless}}) {
        const Parsed h = parse({"--help"}, c.two_player);
        ASSERT_EQ(h.status, 0);
        // The second usage line is found by its line break and seven spaces, the width of "Usage:
        // ", which puts the program's name under that of the first line.
        const std::size_t second = h.out.find("\n       qorin3 --headless --keys SCRIPT");
        ASSERT_NE(second, std::string::npos) << h.out;
        // The search starts one past `second`, as the character at `second` is itself a line break
        // and would be found again, leaving an empty line.
        const std::size_t end = h.out.find('\n', second + 1);
        const std::string line1 = h.out.substr(0, second) + " ";
        const std::string line2 = h.out.substr(second, end - second) + " ";
        // An option counts only in brackets and with its name complete, followed by a space or the
        // closing bracket. Thus "[--trace-steps]" does not pass for --trace, which a plain search
        // for the name would allow.
        auto names = [](const std::string& line, const std::string& o) {
            return line.find("[" + o + " ") != std::string::npos ||
                   line.find("[" + o + "]") != std::string::npos;
        };
        for (const std::string& o : c.window)
            EXPECT_TRUE(names(line1, o)) << o << " not in: " << line1;
        for (const std::string& o : c.headless)
            EXPECT_TRUE(names(line2, o)) << o << " not in: " << line2;
        for (const std::string& o : computer) {
            // An equality with `two_player` tests both directions at once: a missing option fails
            // for the matches, and a stray one fails for the practice table.
            EXPECT_EQ(names(line1, o), c.two_player) << o << ": " << line1;
            EXPECT_EQ(names(line2, o), c.two_player) << o << ": " << line2;
        }
    }
}

// --help and --version onto a full disk: status 1, and the line names what was not
// written.
TEST(Options, HelpOntoAFullDiskIsAFailure) {
    TempDir dir;
    // A path whose writes fail for lack of space. An empty path means there is none to use, and
    // the test then stops before it touches standard output.
    const fs::path full = io_fixture::full_device(dir.path);
    ASSERT_FALSE(full.empty());
    for (const auto& [option, what] : {std::pair<std::string, std::string>{"--help", "the help"},
                                       {"--version", "the version"},
                                       {"--version --help", "the help"}}) {
        // Text still waiting in the buffer belongs to the real standard output. Unflushed, it
        // would go to the full device and be lost, and its failure could be mistaken for that of
        // the help.
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int fd = ::open(full.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        std::vector<std::string> args = {"qorin3"};
        // Splits the case at its spaces. For "--version --help", 16 characters long, the first
        // pass takes 0 to 9 and the second 10 to 16; `at` then becomes 17 and ends the loop. An
        // option without a space gives one argument.
        for (std::size_t at = 0, next = 0; at <= option.size(); at = next + 1) {
            next = std::min(option.find(' ', at), option.size());
            args.push_back(option.substr(at, next - at));
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Called directly and not through parse(), whose capture would point standard output at a
        // temporary file and hide the full device.
        const auto r =
            session::parse_options(static_cast<int>(args.size()), argv.data(), "qorin3", "1.2.3");
        // What the failed write may have left in the buffer is pushed out while the descriptor
        // still leads to the full device, so that it does not turn up in the test's own output.
        std::fflush(stdout);
        // The stream's error flag outlasts the change of descriptor. Cleared here, it cannot make
        // the next round or a later test see a failure that is over.
        std::clearerr(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ASSERT_FALSE(r) << option;
        // Status 1, not 2: the command line was right and only the writing failed. With both
        // options given, the help is what is shown, so the message names the help.
        EXPECT_EQ(r.refusal().status, 1) << option;
        EXPECT_EQ(r.refusal().line, "cannot write " + what + " '-': No space left on device");
    }
}

TEST(Options, BadLinesGiveOneLineAndStatusTwo) {
    const std::string keys = write_file("ok.keys", "Esc\n");
    // Several cases sit just beyond a bound or beside an accepted form. Seed 18446744073709551616
    // is 2 to the power 64, one more than 64 bits hold. Level 12 follows the highest level, 11. An
    // average of 1e1 would be 10, but the exponent form is not taken. --scale may not be repeated,
    // though --diagram may, and each --diagram takes one value, so "2:b.png" is a stray word.
    const std::vector<std::vector<std::string>> lines = {
        {"--bogus"},
        {"-h"},
        {"extra"},
        {"--scale"},
        {"--scale", "2.5"},
        {"--scale", "x"},
        {"--adapter", "cgaa"},
        {"--adapter"},
        {"--adapter", "VGA"},
        {"--trace"},
        {"--trace", ""},
        {"--keys", keys},
        {"--headless"},
        {"--headless", "--keys"},
        {"--headless", "--keys", keys, "--mute"},
        {"--headless", "--keys", keys, "--scale", "2"},
        {"--headless", "--keys", keys, "--fullscreen"},
        {"--headless", "--keys", "/nonexistent-dir/h2.keys"},
        {"--headless", "--keys", ::testing::TempDir()},
        {"--scale", "2", "--scale", "3"},
        {"--fullscreen=3"},
        {"--record", ""},
        {"--record"},
        {"--play", ""},
        {"--play", "/nonexistent-dir/h2.keys"},
        {"--headless", "--keys", keys, "--play", keys},
        {"--diagram", "3"},
        {"--diagram", "0:a.png"},
        {"--diagram", "-1:a.png"},
        {"--diagram", ":a.png"},
        {"--diagram", "2:"},
        {"--diagram", "x:a.png"},
        {"--diagram", "1:a.png", "2:b.png"},
        {"--bogus\nsecond line"},
        {"--computer", "3"},
        {"--computer", "0"},
        {"--computer", "Both"},
        {"--computer"},
        {"--level", "3"},
        {"--computer", "2", "--level", "0"},
        {"--computer", "2", "--level", "12"},
        {"--average", "1.2"},
        {"--computer", "2", "--average", "1.2", "--level", "3"},
        {"--computer", "2", "--average", "0"},
        {"--computer", "2", "--average", "-1"},
        {"--computer", "2", "--average", "100.5"},
        {"--computer", "2", "--average", "1e1"},
        {"--computer", "2", "--average", "1.2.3"},
        {"--computer", "2", "--average", "nan"},
        {"--computer", "2", "--average", ""},
        {"--computer", "2", "--level", "2.0"},
        {"--computer", "2", "--level", ""},
        {"--seed", "-1"},
        {"--seed", "+5"},
        {"--seed", "18446744073709551616"},
        {"--seed", "12x"},
        {"--seed", ""},
    };
    for (const auto& l : lines) {
        const Parsed p = parse(l);
        EXPECT_EQ(p.status, 2) << joined(l);
        EXPECT_FALSE(p.line.empty()) << joined(l);
        // The case with a line break inside the option's name is what puts this to the test: the
        // message quotes the bad word and must still be a single line.
        EXPECT_EQ(p.line.find_first_of("\n\r"), std::string::npos) << joined(l) << ": " << p.line;
        // The parse prints nothing about a refusal; the message is only returned, and showing it
        // is left to the caller.
        EXPECT_EQ(p.out, "") << joined(l);
        EXPECT_EQ(p.err, "") << joined(l);
    }
}

// A window larger than a large desktop is refused: 32 times the largest mode at most.
TEST(Options, ScaleBounds) {
    // A value as typed and the scale it should give. Zero can serve as the mark for a refusal
    // because it is not a scale that the option accepts.
    const struct {
        const char* value;
        int want;  // 0: refused
    } cases[] = {
        {"1", 1},       {"2", 2},       {"32", 32},         {"0", 0},  {"33", 0}, {"-2", 0},
        {"3355444", 0}, {"6710887", 0}, {"99999999999", 0}, {"+3", 0}, {" 3", 0},
    };
    // Besides the two bounds, 32 taken and 33 refused, the cases hold a number too large for 32
    // bits and two spellings, "+3" and " 3", that the usual library conversions would accept. A
    // refusal quotes the value as it was typed, spaces included.
    for (const auto& c : cases) {
        const Parsed p = parse({"--scale", c.value});
        if (c.want != 0) {
            EXPECT_EQ(p.status, -1) << c.value << ": " << p.line;
            EXPECT_EQ(p.opts.backend.scale, c.want) << c.value;
        } else {
            EXPECT_EQ(p.status, 2) << c.value;
            EXPECT_EQ(p.line, std::string("--scale takes a whole number from 1 to 32, not '") +
                                  c.value + "'");
        }
    }
}

// The key script's bounds: 64 MiB of text and 100 million keys, repeats counted; a
// byte order mark at the start is passed over. A repeat is kept as one token: a script
// of a hundred million keys takes hardly any memory.
TEST(Options, KeyScriptLimits) {
    TempDir dir;
    // Ten thousand lines of ten thousand keys make exactly 100000000, the most allowed, in only
    // 90000 bytes of text. The limit on keys is thus reached long before the limit on size.
    std::string up_lines;
    for (int i = 0; i < 10000; ++i) up_lines += "Up*10000\n";
    const auto at = [&](const char* name, const std::string& text) {
        const fs::path p = dir / name;
        io_fixture::put(p, text);
        return p.string();
    };
    const std::string most = at("most.keys", up_lines);
    // A single key above the limit, so the bound itself is tested and not merely some large
    // number.
    const std::string more = at("more.keys", up_lines + "Esc\n");
    // 9999 lines of 10000 keys and a quoted text of 10001.
    const std::string quoted =
        at("quoted.keys", up_lines.substr(9) + "\"" + std::string(10001, 'x') + "\"\n");
    // The blanks and the three letters of Esc come to 64 MiB to the byte, and no line break ends
    // the script. It must still give its one key.
    const std::string longest = at("longest.keys", std::string((64 << 20) - 3, ' ') + "Esc");
    // One byte over the limit and nothing but blanks: the size alone has to cause the refusal, as
    // there is no key to complain about.
    const std::string too_long = at("too_long.keys", std::string((64 << 20) + 1, ' '));
    const std::string bom = at("bom.keys", "\xEF\xBB\xBFTab Esc\n");
    // The literal is split because a hexadecimal escape runs on as long as hexadecimal digits
    // follow, and the E of Esc is one. The T of Tab in the line above is not, so that one needs no
    // split.
    const std::string bom_later = at("bom_later.keys",
                                     "Tab \xEF\xBB\xBF"
                                     "Esc\n");

    // `keys` is the expected count, with 0 for a refusal. /dev/zero never ends, so it is refused
    // only if the reader counts what it reads and stops at the limit instead of waiting for the
    // end.
    const struct {
        std::string path;
        std::uint64_t keys;  // 0: refused with `line`
        std::string line;
    } cases[] = {
        {most, 100000000, ""},
        {more, 0, more + ": more than 100000000 keys in all, the most a key script may give"},
        {quoted, 0, quoted + ": more than 100000000 keys in all, the most a key script may give"},
        {longest, 1, ""},
        {too_long, 0, too_long + ": longer than 64 MiB, the most a key script may be"},
        {"/dev/zero", 0, "/dev/zero: longer than 64 MiB, the most a key script may be"},
        {bom, 2, ""},
        {bom_later, 0, bom_later + ":1: bad key '\\xef\\xbb\\xbfEsc': not a key"},
    };
    for (const auto& c : cases) {
        // Read anew before every case, since the mark never falls and earlier cases have already
        // raised it.
        const long before = peak_kib();
        const Parsed p = parse({"--headless", "--keys", c.path});
        if (c.keys == 0) {
            EXPECT_EQ(p.status, 2) << c.path;
            EXPECT_EQ(p.line, c.line);
        } else {
            ASSERT_EQ(p.status, -1) << c.path << ": " << p.line;
            // The count comes from the stored tokens with their repeats. Expanding the largest
            // script into single keys here would itself use up the memory that the check below
            // limits.
            EXPECT_EQ(p.opts.keys.size(), c.keys) << c.path;
        }
        // The text itself (64 MiB at the most) and little more.
        EXPECT_LT(peak_kib() - before, 200 * 1024) << c.path;
    }
    // The count alone would not show which keys were read, so the script with the leading mark is
    // parsed again: its first key must be Tab, 0x0F09, and not something made of the mark's bytes.
    const auto k = keys_of(parse({"--headless", "--keys", bom}).opts.keys);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].code, 0x0F09);
}

// What a script or a command line says comes back escaped: no byte of it reaches the
// terminal as a control, no NUL cuts the line, a long token is cut.
TEST(Options, MessagesShowBytesEscaped) {
    TempDir dir;
    const auto script = [&](const char* name, const std::string& text) {
        const fs::path p = dir / name;
        io_fixture::put(p, text);
        return p.string();
    };
    // Real terminal sequences: the first would clear the screen and the second would set the
    // window's title, if the message carried them unescaped.
    const std::string esc = script("esc.keys", "Tab \x1b[2J\x1b]0;owned\x07\n");
    // The length is given because the literal contains a NUL, at which the plain constructor would
    // stop. The nine bytes are "Tab ", F, the NUL, two o's and the line break.
    const std::string nul = script("nul.keys", std::string("Tab F\0oo\n", 9));
    // A token of 10 MiB, of which the message may show 40 characters and three dots.
    const std::string huge = script("huge.keys", "Tab " + std::string(10 << 20, 'x') + "\n");
    // Split for the same reason as the late byte order mark: the b after the escape is a
    // hexadecimal digit and would become part of it.
    const std::string quote = script("quote.keys",
                                     "\"a\x1b"
                                     "b\"\n");
    // The script's own name holds a line break, which must come back as \x0a. Escaping only the
    // tokens and not the paths would break the message in two.
    const std::string nl_path = (dir / "new\nline.keys").string();
    io_fixture::put(nl_path, "Foo\n");
    // The same rule is checked wherever a message quotes something: script tokens, script paths,
    // the adapter's name and a numeric value. The byte 0x7f is escaped as well, although it lies
    // above the printable characters and not below them.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--headless", "--keys", esc},
         esc + ":1: bad key '\\x1b[2J\\x1b]0;owned\\x07': not a key"},
        {{"--headless", "--keys", nul},
         nul + ":1: bad key 'F\\x00oo': unexpected characters after the key"},
        {{"--headless", "--keys", huge},
         huge + ":1: bad key '" + std::string(40, 'x') + "...': unknown key name"},
        {{"--headless", "--keys", quote},
         quote + ":1: bad key '\"a\\x1bb': non-printable character in quotes"},
        {{"--headless", "--keys", nl_path},
         (dir / "new\\x0aline.keys").string() + ":1: bad key 'Foo': unknown key name"},
        {{"--adapter", "\x1b[31mvga"},
         "unknown adapter '\\x1b[31mvga' (known: vga, ega, ega64, egamono, herc, cga, mcga, "
         "ibm8514, att400, pc3270)"},
        {{"--headless", "--keys", (dir / "no\x1b.keys").string()},
         "cannot read the key script '" + (dir / "no\\x1b.keys").string() +
             "': No such file or directory"},
        {{"--scale", "3\x7f"}, "--scale takes a whole number from 1 to 32, not '3\\x7f'"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << joined(c.args);
        EXPECT_EQ(p.line, c.line);
    }
}

TEST(Options, TheComputerPlayer) {
    // `seed` and `seed_given` are checked separately because they can differ: a record of a run
    // seeded from the clock supplies a seed that was not given by the user.
    struct Case {
        std::vector<std::string> args;
        std::string computer;
        int level;
        std::optional<std::uint64_t> seed;
        bool seed_given;
    };
    // Without options the level is 3 and `computer` is empty. Seed 0 is a proper seed, told apart
    // from no seed by the optional. The largest seed is 2 to the power 64 less one; the next
    // number is among the bad lines above.
    const std::vector<Case> cases = {
        {{}, "", 3, std::nullopt, false},
        {{"--computer", "2"}, "2", 3, std::nullopt, false},
        {{"--computer", "1", "--level", "1"}, "1", 1, std::nullopt, false},
        {{"--computer", "both", "--level", "11", "--seed", "0"}, "both", 11, 0, true},
        {{"--seed", "18446744073709551615"}, "", 3, 18446744073709551615ull, true},
        {{"--seed", "42", "--computer", "2"}, "2", 3, 42, true},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        ASSERT_EQ(p.status, -1) << p.line;
        EXPECT_EQ(p.opts.computer, c.computer);
        EXPECT_EQ(p.opts.level, c.level);
        EXPECT_EQ(p.opts.seed, c.seed);
        EXPECT_EQ(p.opts.seed_given, c.seed_given);
    }
    // The practice table has no opponent; its hint still takes a seed.
    const Parsed practice = parse({"--computer", "1"}, false);
    EXPECT_EQ(practice.status, 2);
    EXPECT_EQ(practice.line, "--computer is for the two-player games only");
    EXPECT_EQ(parse({"--level", "2"}, false).status, 2);
    EXPECT_EQ(parse({"--average", "2"}, false).status, 2);
    // An average is kept for the program to pick its level by.
    for (const auto& [text, value] : {std::pair{"1.2", 1.2}, {"3", 3.0}, {"0.05", 0.05}}) {
        const Parsed a = parse({"--computer", "2", "--average", text});
        ASSERT_EQ(a.status, -1) << a.line;
        // Exact equality is meant: the text has to be converted to the same double as the compiler
        // makes of the literal, and a value gathered digit by digit could be slightly off.
        EXPECT_EQ(a.opts.average, value) << text;
    }
    EXPECT_EQ(parse({"--computer", "2"}).opts.average, std::nullopt);
    EXPECT_EQ(parse({"--computer", "2", "--average", "1", "--level", "2"}).line,
              "--average and --level do not go together");
    EXPECT_EQ(parse({"--seed", "7"}, false).status, -1);
    const Parsed help = parse({"--help"}, false);
    // The practice table's help must leave out the option that its parse refuses, yet go on
    // listing --seed, which it takes.
    EXPECT_EQ(help.out.find("--computer"), std::string::npos);
    EXPECT_NE(help.out.find("--seed N"), std::string::npos);
    EXPECT_NE(parse({"--help"}).out.find("--computer 1|2|both"), std::string::npos);
}

// The history: --history for any run, --stats (and --json) instead of a run.
TEST(Options, TheHistory) {
    const Parsed window = parse({"--history", "h.jsonl"});
    ASSERT_EQ(window.status, -1) << window.line;
    EXPECT_EQ(window.opts.history_path, "h.jsonl");
    EXPECT_FALSE(window.opts.stats);
    // --stats is taken by the practice program too. Its status is that of a run, not of --help, so
    // the caller has to look at `opts.stats` before it starts a game.
    const Parsed stats = parse({"--stats", "--json", "--history", "h.jsonl"}, false);
    ASSERT_EQ(stats.status, -1) << stats.line;
    EXPECT_TRUE(stats.opts.stats && stats.opts.json);
    EXPECT_EQ(stats.opts.history_path, "h.jsonl");
    EXPECT_TRUE(parse({"--stats"}).opts.stats);
    // A dash is refused as the history's name, unlike for --trace or --record, where it means
    // standard output. With --stats, the message names the option that does not belong.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } refused[] = {
        {{"--history", ""}, "--history needs a file name"},
        {{"--history", "-"}, "--history needs a file name"},
        {{"--json"}, "--json goes with --stats"},
        {{"--stats", "--trace", "t.jsonl"},
         "--stats takes --history FILE and --json only, not --trace"},
        {{"--stats", "--computer", "2"},
         "--stats takes --history FILE and --json only, not --computer"},
    };
    for (const auto& c : refused) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.line;
        EXPECT_EQ(p.line, c.line);
    }
    EXPECT_NE(parse({"--help"}).out.find("--stats [--json] [--history FILE]"), std::string::npos);
}

// A record's header gives the computer player's settings; the command line may repeat
// them but not contradict them.
TEST(Options, RecordHeaderGivesTheComputerPlayer) {
    const std::string both = write_file(
        "recc1.keys",
        "#record v1 program=qorin3 adapter=vga computer=both level=4 seed=99 version=1\n");
    // A seed written as `clock:7` gives the same number 7 as a plain one, but leaves `seed_given`
    // false, so that a replay can match the recorded run.
    const std::string clock = write_file(
        "recc2.keys",
        "#record v1 program=qorin3 adapter=vga computer=none level=3 seed=clock:7 version=1\n");
    const Parsed b = parse({"--headless", "--keys", both});
    ASSERT_EQ(b.status, -1) << b.line;
    EXPECT_EQ(b.opts.computer, "both");
    EXPECT_EQ(b.opts.level, 4);
    EXPECT_EQ(b.opts.seed, std::optional<std::uint64_t>(99));
    EXPECT_TRUE(b.opts.seed_given);
    // Naming every recorded setting again with the same value is no contradiction and leaves the
    // parse a normal run.
    EXPECT_EQ(
        parse({"--headless", "--keys", both, "--computer", "both", "--level", "4", "--seed", "99"})
            .status,
        -1);
    const Parsed c = parse({"--headless", "--keys", clock});
    ASSERT_EQ(c.status, -1) << c.line;
    // The header's `none` becomes the empty string, the same value as when --computer is left out,
    // so later code has one case to handle and not two.
    EXPECT_EQ(c.opts.computer, "");
    EXPECT_EQ(c.opts.seed, std::optional<std::uint64_t>(7));
    EXPECT_FALSE(c.opts.seed_given);  // the run it records wrote no seed event
    // The common end of the messages: it lists all three recorded settings, whichever of them was
    // contradicted.
    const std::string recorded = ", recorded with computer=both level=4 seed=99";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"--headless", "--keys", both, "--computer", "2"},
         "--computer 2 contradicts " + both + recorded},
        {{"--headless", "--keys", both, "--computer", "both", "--level", "3"},
         "--level 3 contradicts " + both + recorded},
        // The record's level applies: an average would pick another's.
        {{"--headless", "--keys", both, "--computer", "both", "--average", "2"},
         "--average 2 contradicts " + both + recorded},
        {{"--play", both, "--seed", "98"}, "--seed 98 contradicts " + both + recorded},
    };
    for (const auto& r : refused) {
        const Parsed p = parse(r.args);
        EXPECT_EQ(p.status, 2) << r.err;
        EXPECT_EQ(p.line, r.err);
    }
    for (const char* header : {"computer=3", "level=12", "seed=x", "seed=clock:"}) {
        // The same file is written anew for each header. The rest of the header line is good, so
        // only the field under test can be the cause, and the message must quote it.
        const std::string f = write_file(
            "recc3.keys", std::string("#record v1 program=qorin3 adapter=vga ") + header + "\n");
        const Parsed p = parse({"--headless", "--keys", f});
        EXPECT_EQ(p.status, 2) << header;
        EXPECT_NE(p.line.find(header), std::string::npos) << p.line;
    }
    // The practice table's records have nobody for the computer to play.
    EXPECT_EQ(parse({"--headless", "--keys", both}, false).status, 2);
}

// Lines are counted from 1 and the good ones before the error count too. One bad token refuses the
// whole script, with the good keys around it.
TEST(Options, BadKeyScriptNamesTheLineAndToken) {
    const std::string keys = write_file("bad.keys", "Enter\n\"120\"\nTab Foo Esc\n");
    const Parsed p = parse({"--headless", "--keys", keys});
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.line, keys + ":3: bad key 'Foo': unknown key name");
}

// Outputs are checked before the run: a folder that is missing or no folder, a path that
// is a folder; all with status 1 (a file that cannot be written) and the system's
// reason, nothing created.
TEST(Options, OutputPathsCheckedBeforeTheRun) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    // An ordinary file, used below as if it were a folder, to get "Not a directory" as the reason.
    io_fixture::put(dir / "file", "x");
    fs::create_symlink(dir / "folder", dir / "to_folder");
    // A link whose target lies in a folder that does not exist. The link itself is there, so the
    // check has to follow it to find that nothing could be written.
    fs::create_symlink(dir / "none" / "x", dir / "to_nowhere");
    const struct {
        const char* option;
        const char* what;
        fs::path path;
        const char* reason;
    } cases[] = {
        {"--trace", "the trace", dir / "none" / "t.jsonl", "No such file or directory"},
        {"--screenshot", "the screenshot", dir / "folder", "Is a directory"},
        {"--text-screen", "the text screen", dir / "file" / "x.txt", "Not a directory"},
        {"--screenshot", "the screenshot", dir / "to_folder", "Is a directory"},
        {"--trace", "the trace", dir / "to_nowhere", "No such file or directory"},
    };
    for (const auto& c : cases) {
        // Both forms must give the same answer, so the check cannot belong to the window's options
        // alone.
        for (const bool headless : {false, true}) {
            std::vector<std::string> args = {c.option, c.path.string()};
            if (headless) {
                args.insert(args.end(), {"--headless", "--keys", write_file("ok.keys", "Esc\n")});
            }
            const Parsed p = parse(args);
            EXPECT_EQ(p.status, 1) << joined(args);
            EXPECT_EQ(p.line, std::string("cannot write ") + c.what + " '" + c.path.string() +
                                  "': " + c.reason);
        }
    }
    // An iterator over an empty directory equals the end iterator, so this says that the folder
    // got no new entry; the next line says that the missing folder was not made.
    EXPECT_EQ(fs::directory_iterator(dir / "folder"), fs::directory_iterator());
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// Two paths of one file are refused, for outputs between themselves and against the key
// script: also through a link, and for a name not yet made. Devices that take any number
// of writers are not one file.
TEST(Options, SameFileTwiceIsRefused) {
    TempDir dir;
    const std::string keys = (dir / "run.keys").string();
    io_fixture::put(keys, "Esc\n");
    fs::create_directory(dir / "sub");
    fs::create_symlink(keys, dir / "link.keys");
    fs::create_symlink(dir / "sub", dir / "sublink");
    const std::string x = (dir / "x").string();
    // Three spellings of one file that does not exist yet: direct, through the linked folder and
    // with a dot in the path. There is no file whose identity could be compared, so the folder and
    // the name have to decide.
    const std::string sub_new = (dir / "sub" / "new").string();
    const std::string via_link = (dir / "sublink" / "new").string();
    const std::string dotted = (dir / "sub" / "." / "new").string();
    const std::string out = (dir / "out").string();
    // Where two paths meet, the message names both options and quotes each path as typed, not in
    // its resolved form. /dev/null given three times is taken, and so is a name that merely begins
    // with another, such as "out" and "out.png".
    const struct {
        std::vector<std::string> args;
        std::string line;  // empty: taken
    } cases[] = {
        {{"--trace", x, "--screenshot", x},
         "--screenshot '" + x + "' is the same file as --trace '" + x + "'"},
        {{"--trace", x, "--text-screen", x},
         "--text-screen '" + x + "' is the same file as --trace '" + x + "'"},
        {{"--screenshot", sub_new, "--text-screen", via_link},
         "--text-screen '" + via_link + "' is the same file as --screenshot '" + sub_new + "'"},
        {{"--trace", dotted, "--text-screen", sub_new},
         "--text-screen '" + sub_new + "' is the same file as --trace '" + dotted + "'"},
        {{"--headless", "--keys", keys, "--trace", keys},
         "--trace '" + keys + "' is the same file as --keys '" + keys + "'"},
        {{"--headless", "--keys", keys, "--screenshot", (dir / "link.keys").string()},
         "--screenshot '" + (dir / "link.keys").string() + "' is the same file as --keys '" + keys +
             "'"},
        {{"--headless", "--keys", (dir / "link.keys").string(), "--text-screen", keys},
         "--text-screen '" + keys + "' is the same file as --keys '" +
             (dir / "link.keys").string() + "'"},
        {{"--trace", "/dev/null", "--screenshot", "/dev/null", "--text-screen", "/dev/null"}, ""},
        {{"--trace", out, "--screenshot", out + ".png", "--text-screen", sub_new}, ""},
    };
    // One open descriptor named twice ("-" and /dev/stdout: the parse's standard output
    // is a file), and two descriptors of one pipe.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // A second descriptor for the same writing end. Its number differs, so comparing numbers would
    // miss that both lead into one pipe.
    const int again = ::dup(pipe_fds[1]);
    const std::string fd = "/dev/fd/" + std::to_string(pipe_fds[1]);
    // Another name for the descriptor above: /dev/fd and /proc/self/fd reach the same open pipe by
    // different paths.
    const std::string proc_fd = "/proc/self/fd/" + std::to_string(pipe_fds[1]);
    const std::string other_fd = "/dev/fd/" + std::to_string(again);
    // The order within a message is the parser's own, not that of the command line: --record is
    // typed before --text-screen in one case and is still the one reported as the repeat. The last
    // case pairs the pipe with standard output, two different files, and is taken.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } streams[] = {
        {{"--trace", "-", "--record", "-"}, "--record '-' is the same file as --trace '-'"},
        {{"--trace", "-", "--record", "/dev/stdout"},
         "--record '/dev/stdout' is the same file as --trace '-'"},
        {{"--screenshot", "/dev/fd/1", "--text-screen", "-"},
         "--text-screen '-' is the same file as --screenshot '/dev/fd/1'"},
        {{"--trace", fd, "--diagram", "1:" + proc_fd},
         "--diagram 1 '" + proc_fd + "' is the same file as --trace '" + fd + "'"},
        {{"--record", fd, "--text-screen", other_fd},
         "--record '" + fd + "' is the same file as --text-screen '" + other_fd + "'"},
        {{"--trace", fd, "--record", "-"}, ""},
    };
    // These cases run before the others because their paths name descriptors of this process,
    // which must still be open while the parse looks at them.
    for (const auto& c : streams) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, c.line.empty() ? -1 : 2) << joined(c.args) << ": " << p.line;
        EXPECT_EQ(p.line, c.line) << joined(c.args);
    }
    ::close(again);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        if (c.line.empty()) {
            EXPECT_EQ(p.status, -1) << joined(c.args) << ": " << p.line;
        } else {
            EXPECT_EQ(p.status, 2) << joined(c.args);
            EXPECT_EQ(p.line, c.line);
        }
    }
    // The key script was named as an output several times, so its content shows that no check
    // opened it for writing and emptied it.
    EXPECT_EQ(io_fixture::slurp(keys), "Esc\n");
    // This path is also part of a command line that was taken, so even a successful parse creates
    // no output file.
    EXPECT_FALSE(fs::exists(dir / "sub" / "new"));
    EXPECT_FALSE(fs::exists(x));
}

TEST(Options, RecordPlayAndDiagrams) {
    const std::string rec = write_file(
        "rec.keys",
        "#record v1 program=qorin3 adapter=ega computer=none level=3 seed=0 version=1.0.0\n"
        "\"120\" Enter \"200\" Enter Tab\n#hash 1 00000000000000ff\n!Esc@44\n#hash 2 "
        "0123456789abcdef\n");
    const Parsed w = parse({"--play", rec, "--record", "out.keys", "--diagram", "2:two.png",
                            "--diagram", "12:twelve.png", "--diagram", "2:again.png"});
    ASSERT_EQ(w.status, -1) << w.line;
    EXPECT_EQ(w.opts.backend.name, "window");
    EXPECT_TRUE(w.opts.play);
    // Three characters and Enter, three more and Enter, then Tab and Esc make ten. The header and
    // the #hash lines between them add no keys.
    EXPECT_EQ(w.opts.keys.size(), 10u);
    EXPECT_EQ(w.opts.adapter, "ega");  // from the header
    EXPECT_EQ(w.opts.record_path, "out.keys");
    EXPECT_EQ(w.opts.play_path, rec);
    // Diagrams keep the order of the command line, and number 2 may come twice with different
    // files. That is why they are a list of pairs and not a map.
    const std::vector<std::pair<int, std::string>> diagrams = {
        {2, "two.png"}, {12, "twelve.png"}, {2, "again.png"}};
    EXPECT_EQ(w.opts.diagrams, diagrams);
    // Hashes are stored by the number in front of them, and their 16 digits are read as one 64-bit
    // hexadecimal value, so the leading zeros of the first leave 0xff.
    const std::map<int, std::uint64_t> hashes = {{1, 0xff}, {2, 0x0123456789abcdefULL}};
    EXPECT_EQ(w.opts.hashes, hashes);

    // The same file headless, with the header's adapter named again.
    const Parsed h = parse({"--headless", "--keys", rec, "--adapter", "ega"});
    ASSERT_EQ(h.status, -1) << h.line;
    EXPECT_FALSE(h.opts.play);
    EXPECT_EQ(h.opts.adapter, "ega");
    EXPECT_EQ(h.opts.hashes, hashes);
    EXPECT_TRUE(parse({}).opts.hashes.empty());
}

TEST(Options, RecordHeaderRefusals) {
    const std::string rec =
        write_file("rec2.keys", "#record v1 program=qorin3 adapter=herc version=1.0.0\nTab\n");
    const std::string other = write_file("rec3.keys", "#record v1 program=dorva adapter=vga\n");
    const std::string bad_hash = write_file("rec4.keys", "Tab\n\n#hash 1 abc\n");
    const std::string unknown = write_file("rec5.keys", "#record v1 program=qorin3 adapter=xga\n");
    // Records are held to the same rules through --keys and --play. A bad adapter in a header gets
    // a message that names the file, so the user does not look for the mistake on the command
    // line.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--headless", "--keys", rec, "--adapter", "vga"},
         "--adapter vga contradicts " + rec + ", recorded with adapter=herc"},
        {{"--play", rec, "--adapter", "ega"},
         "--adapter ega contradicts " + rec + ", recorded with adapter=herc"},
        {{"--headless", "--keys", other}, other + " is a record of dorva, not of qorin3"},
        {{"--play", bad_hash}, bad_hash + ":3: bad line 'abc': a hash is 16 hex digits"},
        {{"--headless", "--keys", unknown}, unknown + ": unknown adapter 'xga' in its header"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.err;
        EXPECT_EQ(p.line, c.err);
    }
}

// Each program's own --help: its line, every option, and the keys it has (the ball
// setting mode only on the practice table, the massé gate only in the matches).
TEST(ProgramHelp, ListsTheOptionsAndTheProgramsKeys) {
    // `lacks` matters as much as `has`: the programs share most of their help, and text meant for
    // another one would otherwise go unnoticed.
    struct Case {
        const char* prog;
        std::vector<std::string> has, lacks;
    };
    const std::vector<Case> cases = {
        {"qorin3",
         {"four-ball match", "massé (from handicap 200)", "a new match", "(30 to 500)"},
         {"ball setting", "(100 to 500)", "F4"}},
        {"dorva",
         {"three-cushion match", "massé (from handicap 200)", "a new match", "(100 to 500)"},
         {"ball setting", "(30 to 500)", "F4"}},
        {"vuzuvivi",
         {"practice table", "the ball setting mode", "Space marks the next ball", "F4",
          "the session's shots, points and best run"},
         {"from handicap 200", "a new match", "handicap ("}},
    };
    const std::vector<std::string> common = {
        "--adapter KIND", "--fullscreen",  "--scale N",  "--mute",  "--trace FILE", "--trace-steps",
        "--screenshot",   "--text-screen", "--headless", "--keys",  "--version",    "Keys:",
        "Tab, Enter",     "Esc",           "d, PgDn",    "s, PgUp", "f, Home",      "g, Ins",
        "F3, Shift+F3",   "F12",           "--record",   "--play",  "--diagram",    "F5",
        "--history FILE", "--stats"};
    for (const Case& c : cases) {
        // The built program is started here, unlike in the tests above, so its own name, its
        // version of the help and its exit status are tested together.
        const std::string cmd = std::string(BILLIARD_BIN_DIR) + "/" + c.prog + " --help";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr) << cmd;
        std::string out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // The output has been read to its end before this, so the program is not cut off while
        // writing. pclose gives the wait status, which is 0 only for a normal exit with status 0.
        EXPECT_EQ(::pclose(p), 0) << cmd;
        // With a start position of 0, rfind can match only at the beginning, so the help must open
        // with the program's name and a colon.
        EXPECT_EQ(out.rfind(std::string(c.prog) + ": ", 0), 0u) << out;
        for (const auto& s : common)
            EXPECT_NE(out.find(s), std::string::npos) << c.prog << ": " << s;
        for (const auto& s : c.has)
            EXPECT_NE(out.find(s), std::string::npos) << c.prog << ": " << s;
        for (const auto& s : c.lacks)
            EXPECT_EQ(out.find(s), std::string::npos) << c.prog << ": " << s;
    }
}
