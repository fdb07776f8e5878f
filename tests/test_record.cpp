// Recorded runs: the header and hash lines, keys written as tokens, and the writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/keyscript.h"
#include "platform/record.h"

namespace {

namespace fs = std::filesystem;

// A recorded run is a key script with extra lines starting with #: a header on top and a hash
// after each shot. The tests take it from three sides: the reader of those lines and its errors,
// single keys turned into tokens and parsed back, and the Recorder writing real files in a
// temporary directory. slurp() returns a file byte for byte, so that the writer's output can be
// compared while the Recorder still has it open.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A directory of its own for each test, removed with all its contents at the end. The tests
// declare it before the Recorder, so the Recorder is destroyed first and the directory after it.
struct TempDir {
    fs::path dir;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "record-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, hence the writable string t; dir
        // keeps a copy of the result.
        dir = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(dir); }
};

// Fills in program and adapter only; the other fields keep their defaults, for cases where they do
// not matter.
plat::RecordHeader header(const char* program, const char* adapter) {
    plat::RecordHeader h;
    h.program = program;
    h.adapter = adapter;
    return h;
}

}  // namespace

// computer, level and seed differ from their defaults (none, 3 and 0), so a field lost on the way
// would not pass unnoticed.
TEST(RecordLines, HeaderReadsBack) {
    plat::RecordHeader h;
    h.program = "dorva";
    h.adapter = "herc";
    h.computer = "both";
    h.level = "5";
    h.seed = "123456789";
    h.version = "1.0.0";
    const std::string line = plat::record_header_line(h);
    EXPECT_EQ(line,
              "#record v1 program=dorva adapter=herc computer=both level=5 seed=123456789 "
              "version=1.0.0");
    const auto got = plat::read_record_lines(line + "\nEnter\n");
    ASSERT_TRUE(got) << got.refusal().what;
    ASSERT_TRUE(got->header.has_value());
    EXPECT_EQ(got->header->program, "dorva");
    EXPECT_EQ(got->header->adapter, "herc");
    EXPECT_EQ(got->header->computer, "both");
    EXPECT_EQ(got->header->level, "5");
    EXPECT_EQ(got->header->seed, "123456789");
    EXPECT_EQ(got->header->version, "1.0.0");
    // To the key-script reader the header is a comment.
    const auto keys = plat::parse_keyscript(line + "\nEnter\n");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 1u);
}

TEST(RecordLines, HashesAndComments) {
    const auto got = plat::read_record_lines(
        "Tab\r\n#hash 1 0123456789abcdef\r\n# hash 2 is a comment\n#hashes too\n"
        "  #hash 9 0000000000000000\n#hash\t3\tFFFFFFFFFFFFFFFF");
    ASSERT_TRUE(got) << got.refusal().what << " " << got.refusal().token;
    EXPECT_FALSE(got->header.has_value());
    // Two hashes from five lines with #: a space after the # or a longer word makes a comment, and
    // so does the indent before shot 9. Accepted are a carriage return at the end, tabs between
    // the words, capital digits and a last line without a newline.
    ASSERT_EQ(got->hashes.size(), 2u);
    EXPECT_EQ(got->hashes.at(1), 0x0123456789abcdefULL);
    EXPECT_EQ(got->hashes.at(3), 0xFFFFFFFFFFFFFFFFULL);
}

TEST(RecordLines, ErrorsNameTheirLineAndToken) {
    // Lines count from 1 and blank ones are included. The token is the word at fault, or the
    // keyword itself if something is missing or the header is not on the first line. A hash needs
    // exactly 16 hex digits, so 15 and 17 are both refused, and a shot number must be at least 1
    // and may appear once.
    const struct {
        const char* text;
        int line;
        const char* token;
    } cases[] = {
        {"#record", 1, "#record"},
        {"#record v2 program=qorin3 adapter=vga", 1, "v2"},
        {"#record v1 program=qorin3", 1, "#record"},  // no adapter
        {"#record v1 program=qorin3 adapter=vga colour=red", 1, "colour=red"},
        {"#record v1 program= adapter=vga", 1, "program="},
        {"#record v1 program=qorin3 adapter=vga =x", 1, "=x"},
        {"Enter\n#record v1 program=qorin3 adapter=vga", 2, "#record"},
        {"#hash 1", 1, "#hash"},
        {"#hash 0 0123456789abcdef", 1, "0"},
        {"#hash -1 0123456789abcdef", 1, "-1"},
        {"#hash x 0123456789abcdef", 1, "x"},
        {"#hash 99999999999 0123456789abcdef", 1, "99999999999"},
        {"\n\n#hash 2 0123456789abcde", 3, "0123456789abcde"},
        {"#hash 2 0123456789abcdefa", 1, "0123456789abcdefa"},
        {"#hash 2 0123456789abcdeg", 1, "0123456789abcdeg"},
        {"#hash 2 0123456789abcdef extra", 1, "extra"},
        {"#hash 2 0123456789abcdef\n#hash 2 0123456789abcdef", 2, "2"},
    };
    for (const auto& c : cases) {
        const auto r = plat::read_record_lines(c.text);
        ASSERT_FALSE(r) << c.text;
        const plat::ScriptError& err = r.refusal();
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_EQ(err.token, c.token) << c.text;
        EXPECT_FALSE(err.what.empty()) << c.text;
    }
}

TEST(RecordKeys, EveryKeyReadsBackAsItself) {
    // An unsigned counter, since a 16-bit one would wrap from 0xFFFF to 0 and never end the loop.
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        for (std::uint8_t shift : {0, 1, 2, 3})
            for (bool busy : {false, true}) {
                // The time varies with the code, up to 65535 * 7 = 458745 ms. It is 0 for a key
                // that is not busy, because only the busy form !key@ms has a place for it.
                const plat::ScriptKey k{static_cast<std::uint16_t>(code), shift, busy,
                                        busy ? static_cast<std::int64_t>(code) * 7 : 0};
                const std::string t = plat::key_token(k);
                const auto back = plat::parse_keyscript(t);
                ASSERT_TRUE(back) << t << ": " << back.refusal().what;
                ASSERT_EQ(back->size(), 1u) << t;
                const plat::ScriptKey& b = (*back)[0];
                ASSERT_EQ(b.code, k.code) << t;
                // Only shifted or not is compared: the token says S- for 1, 2 and 3 alike, so
                // which of them it was is lost.
                ASSERT_EQ(b.shift != 0, shift != 0) << t;
                ASSERT_EQ(b.busy, k.busy) << t;
                ASSERT_EQ(b.after_ms, k.after_ms) << t;
            }
}

TEST(RecordKeys, ReadableTokens) {
    // A name is used only if it reads back as the same code. Shifted F3 is 0x5600, so 0x3D00 with
    // Shift cannot be written S-F3 and falls back to hex.
    const struct {
        plat::ScriptKey k;
        const char* token;
    } cases[] = {
        {{0x2064, 0, false, 0}, "d"},         {{0x1F53, 0, false, 0}, "S"},
        {{0x0231, 0, false, 0}, "1"},         {{0x4B00, 2, false, 0}, "S-Left"},
        {{0x4B00, 1, false, 0}, "S-Left"},    {{0x0F09, 0, false, 0}, "Tab"},
        {{0x011B, 0, true, 462}, "!Esc@462"}, {{0x5600, 2, false, 0}, "S-F3"},
        {{0x3D00, 0, false, 0}, "F3"},        {{0x3D00, 2, false, 0}, "S-0x3D00"},
        {{0x092A, 0, false, 0}, "0x092A"},    {{0x3920, 0, true, 0}, "!Space@0"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::key_token(c.k), c.token);
}

TEST(Recorder, WholeLinesAtEveryShot) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    plat::Recorder r;
    plat::RecordHeader h;
    h.program = "qorin3";
    h.adapter = "vga";
    h.version = "1.0.0";
    ASSERT_TRUE(r.open(p.string(), h).ok());
    const std::string head =
        "#record v1 program=qorin3 adapter=vga computer=none level=3 seed=0 version=1.0.0\n";
    // The header is in the file as soon as open() returns, before any key.
    EXPECT_EQ(slurp(p), head);
    for (int i = 0; i < 3; ++i) r.key({0x4B00, 0, false, 0});
    r.key({0x0F09, 0, false, 0});
    r.key({0x2064, 0, true, 44});
    // The same key as before but with another time, so the two are not folded together as the
    // three Left are into Left*3.
    r.key({0x2064, 0, true, 22});
    EXPECT_EQ(slurp(p), head);  // nothing until the shot ends
    ASSERT_TRUE(r.shot(1, 0xABCDEF0123456789ULL).ok());
    const std::string shot1 = head + "Left*3 Tab !d@44 !d@22\n#hash 1 abcdef0123456789\n";
    // Read with the Recorder still open: shot() has to push its lines out itself, keys first and
    // then the hash.
    EXPECT_EQ(slurp(p), shot1);
    ASSERT_TRUE(r.shot(2, 1).ok());  // a shot with no key of its own
    r.key({0x011B, 0, false, 0});
    ASSERT_TRUE(r.close().ok());
    // The hash is padded to 16 digits, and close() writes the key that no shot followed.
    EXPECT_EQ(slurp(p), shot1 + "#hash 2 0000000000000001\nEsc\n");
}

TEST(Recorder, LongTurnsWrap) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    plat::Recorder r;
    ASSERT_TRUE(r.open(p.string(), header("vuzuvivi", "ega")).ok());
    // A different time for each key prevents folding. The tokens run from !d@0 to !d@199, 1090
    // characters without the spaces, so at 100 to a line they need more than ten lines.
    for (int i = 0; i < 200; ++i) r.key({0x2064, 0, true, i});
    ASSERT_TRUE(r.close().ok());
    std::istringstream in(slurp(p));
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        EXPECT_LE(line.size(), 100u) << line;
        ++lines;
    }
    EXPECT_GT(lines, 10);
    // Wrapping must not split or drop a token: all 200 come back, the last with its own time.
    const auto keys = plat::parse_keyscript(slurp(p));
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 200u);
    EXPECT_EQ((*keys)[199].after_ms, 199);
}

TEST(Recorder, RefusalsSayWhy) {
    TempDir t;
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {t.dir / "missing" / "run.keys", "No such file or directory"},
        {t.dir, "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    // /dev/full can be opened and fails only when written to, so open() must really write the
    // header out to refuse it here.
    for (const auto& c : cases) {
        plat::Recorder r;
        const plat::Result<> res = r.open(c.path.string(), header("qorin3", "vga"));
        ASSERT_FALSE(res.ok()) << c.path;
        EXPECT_EQ(res.refusal().status, 1);
        EXPECT_EQ(res.refusal().line,
                  "cannot write the record '" + c.path.string() + "': " + c.reason);
        EXPECT_FALSE(r.on());
    }
}
