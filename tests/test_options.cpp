// The command line of the three programs: both forms, --help, --version and the
// one-line errors with exit status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/options.h"

namespace {

struct Parsed {
    int status;
    plat::Options opts;
    std::string out, err;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "qorin3");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    p.status =
        plat::parse_options(static_cast<int>(args.size()), argv.data(), "qorin3", "1.2.3", &p.opts);
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
}

std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "h2_opts_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

TEST(Options, NoArgumentsOpenTheWindow) {
    const Parsed p = parse({});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.opts.backend.name, "sdl");
    EXPECT_EQ(p.opts.backend.title, "qorin3");
    EXPECT_EQ(p.opts.backend.scale, 0);
    EXPECT_FALSE(p.opts.backend.fullscreen);
    EXPECT_FALSE(p.opts.backend.mute);
    EXPECT_EQ(p.opts.adapter, "vga");
    EXPECT_TRUE(p.opts.trace_path.empty());
    EXPECT_FALSE(p.opts.trace_steps);
}

TEST(Options, WindowForm) {
    const Parsed p =
        parse({"--adapter", "herc", "--fullscreen", "--scale", "3", "--mute", "--trace", "t.jsonl",
               "--trace-steps", "--screenshot", "s.png", "--text-screen", "x.txt"});
    ASSERT_EQ(p.status, -1) << p.err;
    EXPECT_EQ(p.opts.backend.name, "sdl");
    EXPECT_EQ(p.opts.adapter, "herc");
    EXPECT_TRUE(p.opts.backend.fullscreen);
    EXPECT_EQ(p.opts.backend.scale, 3);
    EXPECT_TRUE(p.opts.backend.mute);
    EXPECT_EQ(p.opts.trace_path, "t.jsonl");
    EXPECT_TRUE(p.opts.trace_steps);
    EXPECT_EQ(p.opts.screenshot_path, "s.png");
    EXPECT_EQ(p.opts.text_screen_path, "x.txt");
    EXPECT_EQ(parse({"--adapter", "cga"}).status, -1);  // refused later, as the original did
}

TEST(Options, HeadlessForm) {
    const std::string keys = write_file("good.keys", "\"120\" Enter # handicap\n!Esc@500\n");
    const Parsed p = parse({"--headless", "--keys", keys, "--adapter", "ega", "--trace", "t",
                            "--trace-steps", "--screenshot", "s.png", "--text-screen", "x"});
    ASSERT_EQ(p.status, -1) << p.err;
    EXPECT_EQ(p.opts.backend.name, "headless");
    EXPECT_EQ(p.opts.keys_path, keys);
    EXPECT_EQ(p.opts.adapter, "ega");
    ASSERT_EQ(p.opts.backend.keys.size(), 5u);
    EXPECT_EQ(p.opts.backend.keys[0].code, 0x0231);
    EXPECT_EQ(p.opts.backend.keys[3].code, 0x1C0D);
    EXPECT_TRUE(p.opts.backend.keys[4].busy);
    EXPECT_EQ(p.opts.backend.keys[4].after_ms, 500);
    EXPECT_EQ(p.opts.backend.title, "qorin3");
}

TEST(Options, KeysFromStandardInput) {
    const std::string keys = write_file("stdin.keys", "Tab Esc\n");
    const int saved = dup(0);
    ASSERT_NE(std::freopen(keys.c_str(), "r", stdin), nullptr);
    const Parsed p = parse({"--headless", "--keys", "-"});
    std::clearerr(stdin);
    dup2(saved, 0);
    close(saved);
    ASSERT_EQ(p.status, -1) << p.err;
    ASSERT_EQ(p.opts.backend.keys.size(), 2u);
    EXPECT_EQ(p.opts.backend.keys[0].code, 0x0F09);
    EXPECT_EQ(p.opts.backend.keys[1].code, 0x011B);
}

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

TEST(Options, BadLinesGiveOneLineAndStatusTwo) {
    const std::string keys = write_file("ok.keys", "Esc\n");
    const std::vector<std::vector<std::string>> lines = {
        {"--bogus"},
        {"-h"},
        {"extra"},
        {"--scale"},
        {"--scale", "0"},
        {"--scale", "-2"},
        {"--scale", "2.5"},
        {"--scale", "x"},
        {"--scale", "99999999999"},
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
    };
    for (const auto& l : lines) {
        const Parsed p = parse(l);
        std::string shown;
        for (const auto& a : l) shown += a + " ";
        EXPECT_EQ(p.status, 2) << shown;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << shown << ": " << p.err;
        EXPECT_EQ(p.err.rfind("qorin3: ", 0), 0u) << shown << ": " << p.err;
        EXPECT_EQ(p.out, "") << shown;
    }
}

TEST(Options, BadKeyScriptNamesTheLineAndToken) {
    const std::string keys = write_file("bad.keys", "Enter\n\"120\"\nTab Foo Esc\n");
    const Parsed p = parse({"--headless", "--keys", keys});
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err, "qorin3: " + keys + ":3: bad key 'Foo': unknown key name\n");
}

TEST(Options, RecordPlayAndDiagrams) {
    const std::string rec = write_file(
        "rec.keys",
        "#record v1 program=qorin3 adapter=ega computer=none level=3 seed=0 version=1.0.0\n"
        "\"120\" Enter \"200\" Enter Tab\n#hash 1 00000000000000ff\n!Esc@44\n#hash 2 "
        "0123456789abcdef\n");
    const Parsed w = parse({"--play", rec, "--record", "out.keys", "--diagram", "2:two.png",
                            "--diagram", "12:twelve.png", "--diagram", "2:again.png"});
    ASSERT_EQ(w.status, -1) << w.err;
    EXPECT_EQ(w.opts.backend.name, "sdl");
    EXPECT_TRUE(w.opts.backend.play);
    EXPECT_EQ(w.opts.backend.keys.size(), 10u);
    EXPECT_EQ(w.opts.adapter, "ega");  // from the header
    EXPECT_EQ(w.opts.record_path, "out.keys");
    EXPECT_EQ(w.opts.play_path, rec);
    const std::vector<std::pair<int, std::string>> diagrams = {
        {2, "two.png"}, {12, "twelve.png"}, {2, "again.png"}};
    EXPECT_EQ(w.opts.diagrams, diagrams);
    const std::map<int, std::uint64_t> hashes = {{1, 0xff}, {2, 0x0123456789abcdefULL}};
    EXPECT_EQ(w.opts.hashes, hashes);

    // The same file headless, with the header's adapter named again.
    const Parsed h = parse({"--headless", "--keys", rec, "--adapter", "ega"});
    ASSERT_EQ(h.status, -1) << h.err;
    EXPECT_FALSE(h.opts.backend.play);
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
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--headless", "--keys", rec, "--adapter", "vga"},
         "qorin3: --adapter vga contradicts " + rec + ", recorded with adapter=herc\n"},
        {{"--play", rec, "--adapter", "ega"},
         "qorin3: --adapter ega contradicts " + rec + ", recorded with adapter=herc\n"},
        {{"--headless", "--keys", other},
         "qorin3: " + other + " is a record of dorva, not of qorin3\n"},
        {{"--play", bad_hash},
         "qorin3: " + bad_hash + ":3: bad line 'abc': a hash is 16 hex digits\n"},
        {{"--headless", "--keys", unknown},
         "qorin3: " + unknown + ": unknown adapter 'xga' in its header\n"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.err;
        EXPECT_EQ(p.err, c.err);
    }
}

// Each program's own --help: its line, every option, and the keys it has (the ball
// setting mode only on the practice table, the massé gate only in the matches).
TEST(ProgramHelp, ListsTheOptionsAndTheProgramsKeys) {
    struct Case {
        const char* prog;
        std::vector<std::string> has, lacks;
    };
    const std::vector<Case> cases = {
        {"qorin3",
         {"four-ball match", "massé (from handicap 200)", "a new match", "(30 to 500)"},
         {"ball setting", "(100 to 500)"}},
        {"dorva",
         {"three-cushion match", "massé (from handicap 200)", "a new match", "(100 to 500)"},
         {"ball setting", "(30 to 500)"}},
        {"vuzuvivi",
         {"practice table", "the ball setting mode", "Space marks the next ball"},
         {"from handicap 200", "a new match", "handicap ("}},
    };
    const std::vector<std::string> common = {
        "--adapter KIND", "--fullscreen",  "--scale N",  "--mute",  "--trace FILE", "--trace-steps",
        "--screenshot",   "--text-screen", "--headless", "--keys",  "--version",    "Keys:",
        "Tab, Enter",     "Esc",           "d, PgDn",    "s, PgUp", "f, Home",      "g, Ins"};
    for (const Case& c : cases) {
        const std::string cmd = std::string(BILLIARD_BIN_DIR) + "/" + c.prog + " --help";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr) << cmd;
        std::string out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << cmd;
        EXPECT_EQ(out.rfind(std::string(c.prog) + ": ", 0), 0u) << out;
        for (const auto& s : common)
            EXPECT_NE(out.find(s), std::string::npos) << c.prog << ": " << s;
        for (const auto& s : c.has)
            EXPECT_NE(out.find(s), std::string::npos) << c.prog << ": " << s;
        for (const auto& s : c.lacks)
            EXPECT_EQ(out.find(s), std::string::npos) << c.prog << ": " << s;
    }
}
