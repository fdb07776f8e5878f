// Recorded runs: the header and hash lines, keys written as tokens, and the writer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "session/keyscript.h"
#include "session/record.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that line ends and other bytes are compared exactly as written. A file that
// cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Owns a fresh directory for one test and removes it with its contents when the test ends, also
// when a failed ASSERT returns early.
struct TempDir {
    fs::path dir;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "record-XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in place, which is why it gets the
        // string's own buffer.
        dir = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(dir); }
};

session::RecordHeader header(const char* program, const char* adapter) {
    session::RecordHeader h;
    h.program = program;
    h.adapter = adapter;
    return h;
}

}  // namespace

// Writes a header, reads it back and compares each field, so writer and reader are held to the
// same form. The values differ from the defaults, or a field dropped on the way could still seem
// right.
TEST(RecordLines, HeaderReadsBack) {
    session::RecordHeader h;
    h.program = "dorva";
    h.adapter = "herc";
    h.computer = "both";
    h.level = "5";
    h.seed = "123456789";
    h.version = "1.0.0";
    const std::string line = session::record_header_line(h);
    EXPECT_EQ(line,
              "#record v2 program=dorva adapter=herc computer=both level=5 seed=123456789 "
              "version=1.0.0");
    const auto got = session::read_record_lines(line + "\nEnter\n");
    ASSERT_TRUE(got) << got.refusal().what;
    ASSERT_TRUE(got->header.has_value());
    EXPECT_EQ(got->header->program, "dorva");
    EXPECT_EQ(got->header->adapter, "herc");
    EXPECT_EQ(got->header->computer, "both");
    EXPECT_EQ(got->header->level, "5");
    EXPECT_EQ(got->header->seed, "123456789");
    EXPECT_EQ(got->header->version, "1.0.0");
    EXPECT_EQ(got->header->format, 2);
    // A record of the format before, without the computer's keys, is read as such.
    const auto v1 = session::read_record_lines("#record v1 program=dorva adapter=herc\n");
    ASSERT_TRUE(v1) << v1.refusal().what;
    EXPECT_EQ(v1->header->format, 1);
    // The format number survives the round trip, so the line is written back as v1. The computer's
    // fields come out with their defaults, and the absent version is left out.
    EXPECT_EQ(session::record_header_line(*v1->header),
              "#record v1 program=dorva adapter=herc computer=none level=3 seed=0");
    // To the key-script reader the header is a comment.
    const auto keys = session::parse_keyscript(line + "\nEnter\n");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 1u);
}

TEST(RecordLines, HashesAndComments) {
    // Two lines count. A hash line may end in CR LF, be split by tabs and have its digits in
    // either case, but # must stand first and hash follow at once as a whole word: "# hash",
    // "#hashes" and the indented "#hash 9" are comments. The last line lacks a line end and is
    // still read, as a text without a header is no record.
    const auto got = session::read_record_lines(
        "Tab\r\n#hash 1 0123456789abcdef\r\n# hash 2 is a comment\n#hashes too\n"
        "  #hash 9 0000000000000000\n#hash\t3\tFFFFFFFFFFFFFFFF");
    ASSERT_TRUE(got) << got.refusal().what << " " << got.refusal().token;
    EXPECT_FALSE(got->header.has_value());
    ASSERT_EQ(got->hashes.size(), 2u);
    EXPECT_EQ(got->hashes.at(1), 0x0123456789abcdefULL);
    EXPECT_EQ(got->hashes.at(3), 0xFFFFFFFFFFFFFFFFULL);
}

TEST(RecordLines, ErrorsNameTheirLineAndToken) {
    // Each refused text comes with the line and the word the error must name. A header is accepted
    // on the first line alone, and a byte order mark does not count as a line. A hash line needs a
    // number from 1 up that is not too large, exactly 16 hex digits and nothing after them, so 15
    // and 17 digits fail alike. Where a part is missing the token is the directive itself, and a
    // repeated number is reported at its second line.
    const struct {
        const char* text;
        int line;
        const char* token;
    } cases[] = {
        {"#record v3 program=qorin3 adapter=vga", 1, "v3"},
        {"#record v0 program=qorin3 adapter=vga", 1, "v0"},
        {"#record v1 program=qorin3", 1, "#record"},  // no adapter
        {"#record v1 program=qorin3 adapter=vga colour=red", 1, "colour=red"},
        {"#record v1 program= adapter=vga", 1, "program="},
        {"#record v1 program=qorin3 adapter=vga =x", 1, "=x"},
        {"Enter\n#record v1 program=qorin3 adapter=vga", 2, "#record"},
        {"\xEF\xBB\xBFTab\n#record v1 program=qorin3 adapter=vga\n", 2, "#record"},
        {"#hash 1", 1, "#hash"},
        {"#hash 0 0123456789abcdef", 1, "0"},
        {"#hash 99999999999 0123456789abcdef", 1, "99999999999"},
        {"\n\n#hash 2 0123456789abcde", 3, "0123456789abcde"},
        {"#hash 2 0123456789abcdefa", 1, "0123456789abcdefa"},
        {"#hash 2 0123456789abcdeg", 1, "0123456789abcdeg"},
        {"#hash 2 0123456789abcdef extra", 1, "extra"},
        {"#hash 2 0123456789abcdef\n#hash 2 0123456789abcdef", 2, "2"},
    };
    for (const auto& c : cases) {
        const auto r = session::read_record_lines(c.text);
        ASSERT_FALSE(r) << c.text;
        const session::ScriptError& err = r.refusal();
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_EQ(err.token, c.token) << c.text;
        EXPECT_FALSE(err.what.empty()) << c.text;
    }
}

// Only a header (a version tag after #record) and a hash line (a number after #hash) are
// special; other lines that begin so are comments, wherever they stand.
TEST(RecordLines, WordsAfterTheDirectivesAreComments) {
    // Each text holds one Tab besides the comment, so a single key must remain for the key-script
    // reader. The word after the directive decides: -1 and x make the line a comment, while the 0
    // of the test above is taken as a number out of range and refused.
    for (const char* text : {
             "#record of the final, 12 January\nTab\n",
             "#record\nTab\n",
             "#record vga and herc\nTab\n",
             "Tab\n#record kept by Anna\n",
             "#hash of the break follows\nTab\n",
             "#hash\nTab\n",
             "Tab\n#hash -1 0123456789abcdef\n",
             "Tab\n#hash x 0123456789abcdef\n",
         }) {
        const auto got = session::read_record_lines(text);
        ASSERT_TRUE(got) << text << ": " << got.refusal().what;
        EXPECT_FALSE(got->header.has_value()) << text;
        EXPECT_TRUE(got->hashes.empty()) << text;
        const auto keys = session::parse_keyscript(text);
        ASSERT_TRUE(keys) << text;
        EXPECT_EQ(keys->size(), 1u) << text;
    }
}

TEST(RecordLines, AByteOrderMarkBeforeTheHeader) {
    const auto got = session::read_record_lines(
        "\xEF\xBB\xBF#record v1 program=dorva adapter=ega\nTab\n#hash 1 0000000000000007\n");
    ASSERT_TRUE(got) << got.refusal().what;
    ASSERT_TRUE(got->header.has_value());
    EXPECT_EQ(got->header->program, "dorva");
    EXPECT_EQ(got->header->adapter, "ega");
    EXPECT_EQ(got->hashes.at(1), 7u);
}

// A record's every line ends in a line end: a last line without one was cut short and is
// not read (its hash is not taken), and the text that plays ends before it. A script
// that is no record may end without a line end.
TEST(RecordLines, ALastLineCutShort) {
    const std::string head = "#record v1 program=qorin3 adapter=vga\n";
    const std::string shot1 = head + "Left*3 Tab\n#hash 1 0000000000000001\n";
    // whole is the length in bytes of the text that plays, and cut_line the number of the dropped
    // line, or 0. shot1 has three lines, so a cut fourth gives 4 and leaves whole at shot1.size().
    // A finished Tab line before the cut adds 4 bytes, or 5 with CR LF, and a byte order mark adds
    // 3. The text without a header is taken whole: 11 + 25 + 2 = 38. A lone header without a line
    // end counts as uncut.
    const struct {
        std::string text;
        int cut_line;
        std::size_t whole;
        std::size_t hashes;
    } cases[] = {
        {shot1, 0, shot1.size(), 1},
        {shot1 + "Right*2 Ta", 4, shot1.size(), 1},
        {shot1 + "Tab\n#hash 2", 5, shot1.size() + 4, 1},
        {shot1 + "Tab\n#hash 2 00000000000000", 5, shot1.size() + 4, 1},
        {shot1 + "Tab\r\n#hash 2 0000000000000002", 5, shot1.size() + 5, 1},
        {shot1 + "  \t", 0, shot1.size() + 3, 1},  // only blanks: nothing was cut
        {"\xEF\xBB\xBF" + shot1 + "Tab", 4, 3 + shot1.size(), 1},
        {"Left*3 Tab\n#hash 1 0000000000000001\nTa", 0, 38, 1},  // no record
        {"#record v1 program=qorin3 adapter=vga", 0, head.size() - 1, 0},
    };
    for (const auto& c : cases) {
        const auto got = session::read_record_lines(c.text);
        ASSERT_TRUE(got) << c.text << ": " << got.refusal().what;
        EXPECT_EQ(got->cut_line, c.cut_line) << c.text;
        EXPECT_EQ(got->whole, c.whole) << c.text;
        EXPECT_EQ(got->hashes.size(), c.hashes) << c.text;
    }
}

TEST(RecordLines, NotesOfACutRecordAndAnotherVersion) {
    session::RecordLines lines;
    EXPECT_TRUE(session::record_notes("a.rec", lines, "1.0.0").empty());  // no record
    lines.header = session::RecordHeader{};
    lines.header->version = "1.0.0";
    EXPECT_TRUE(session::record_notes("a.rec", lines, "1.0.0").empty());
    lines.header->version = "";  // a header without a version says nothing of it
    EXPECT_TRUE(session::record_notes("a.rec", lines, "1.0.0").empty());
    lines.header->version = "0.9.1";
    lines.cut_line = 12;
    const std::vector<std::string> want = {
        "a.rec: line 12 is cut short: the record plays up to line 11",
        "a.rec was recorded by version 0.9.1, this is version 1.0.0: it plays on while its "
        "shots match their hashes"};
    EXPECT_EQ(session::record_notes("a.rec", lines, "1.0.0"), want);
}

TEST(RecordKeys, EveryKeyReadsBackAsItself) {
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        for (std::uint8_t shift : {0, 1, 2, 3})
            for (int marks = 0; marks < 4; ++marks) {
                const bool busy = marks & 1, computer = marks & 2;
                // The time is set for busy keys alone, as the token of the others has no place for
                // it. The largest value is 65535 * 7 = 458745.
                const session::ScriptKey k{static_cast<std::uint16_t>(code), shift, busy,
                                           busy ? static_cast<std::int64_t>(code) * 7 : 0,
                                           computer};
                const std::string t = session::key_token(k);
                const auto back = session::parse_keyscript(t);
                ASSERT_TRUE(back) << t << ": " << back.refusal().what;
                ASSERT_EQ(back->size(), 1u) << t;
                const session::ScriptKey& b = (*back)[0];
                ASSERT_EQ(b.code, k.code) << t;
                // A token has one S- for any shift, so 1, 2 and 3 are not told apart and just zero
                // against nonzero can be compared.
                ASSERT_EQ(b.shift != 0, shift != 0) << t;
                ASSERT_EQ(b.busy, k.busy) << t;
                ASSERT_EQ(b.after_ms, k.after_ms) << t;
                ASSERT_EQ(b.computer, k.computer) << t;
            }
}

// A busy key is marked by ! and has its time after @, and ~ marks the computer's key and comes
// before S-. A name must read back as the same key: S-F3 stands for 0x5600, so 0x3D00 with shift
// has to fall back to S-0x3D00.
TEST(RecordKeys, ReadableTokens) {
    const struct {
        session::ScriptKey k;
        const char* token;
    } cases[] = {
        {{0x2064, 0, false, 0}, "d"},
        {{0x1F53, 0, false, 0}, "S"},
        {{0x0231, 0, false, 0}, "1"},
        {{0x4B00, 2, false, 0}, "S-Left"},
        {{0x4B00, 1, false, 0}, "S-Left"},
        {{0x0F09, 0, false, 0}, "Tab"},
        {{0x011B, 0, true, 462}, "!Esc@462"},
        {{0x5600, 2, false, 0}, "S-F3"},
        {{0x3D00, 0, false, 0}, "F3"},
        {{0x3D00, 2, false, 0}, "S-0x3D00"},
        {{0x092A, 0, false, 0}, "0x092A"},
        {{0x3920, 0, true, 0}, "!Space@0"},
        {{0x4B00, 2, false, 0, true}, "~S-Left"},
        {{0x0F09, 0, false, 0, true}, "~Tab"},
        {{0x2166, 0, false, 0, true}, "~f"},
        {{0x5500, 2, false, 0, true}, "~S-F2"},
    };
    for (const auto& c : cases) EXPECT_EQ(session::key_token(c.k), c.token);
}

// Keys are held until a shot, a stats line or the close writes them out as tokens; a shot adds its
// hash in 16 lower-case digits. The file is read between the steps to show when it grows.
TEST(Recorder, WholeLinesAtEveryShot) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    session::Recorder r;
    session::RecordHeader h;
    h.program = "qorin3";
    h.adapter = "vga";
    h.version = "1.0.0";
    ASSERT_TRUE(r.open(p.string(), h).ok());
    const std::string head =
        "#record v2 program=qorin3 adapter=vga computer=none level=3 seed=0 version=1.0.0\n";
    EXPECT_EQ(slurp(p), head);
    for (int i = 0; i < 3; ++i) r.key({0x4B00, 0, false, 0});
    r.key({0x0F09, 0, false, 0});
    r.key({0x2064, 0, true, 44});
    r.key({0x2064, 0, true, 22});
    // Equal keys in a row are joined into a repeat, but the computer's Left and the player's Left
    // are different keys, so ~Left*2 and Left stay apart. The two busy d keys stay apart too,
    // since their times differ.
    for (int i = 0; i < 2; ++i) r.key({0x4B00, 0, false, 0, true});  // the computer's
    r.key({0x4B00, 0, false, 0});
    EXPECT_EQ(slurp(p), head);  // nothing until the shot ends
    ASSERT_TRUE(r.shot(1, 0xABCDEF0123456789ULL).ok());
    const std::string shot1 =
        head + "Left*3 Tab !d@44 !d@22 ~Left*2 Left\n#hash 1 abcdef0123456789\n";
    EXPECT_EQ(slurp(p), shot1);
    ASSERT_TRUE(r.shot(2, 1).ok());  // a shot with no key of its own
    r.key({0x011B, 0, false, 0});
    ASSERT_TRUE(r.stats("match=1 end=run_end").ok());  // after the keys before it
    ASSERT_TRUE(r.close().ok());
    const std::string all = shot1 + "#hash 2 0000000000000001\nEsc\n#stats match=1 end=run_end\n";
    EXPECT_EQ(slurp(p), all);
    // A #stats line is a comment to both readers of a record.
    const auto lines = session::read_record_lines(all);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->hashes.size(), 2u);
    const auto keys = session::parse_keyscript(all);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 10u);
    EXPECT_EQ(keys->back().code, 0x011B);
}

TEST(Recorder, LongTurnsWrap) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    session::Recorder r;
    ASSERT_TRUE(r.open(p.string(), header("vuzuvivi", "ega")).ok());
    // The time differs from key to key, which stops the keys from being joined into one repeat and
    // gives 200 tokens, some 1290 bytes, to wrap.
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
    const auto keys = session::parse_keyscript(slurp(p));
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 200u);
    EXPECT_EQ((*keys)[199].after_ms, 199);
}

// A key held down past the most a repeat may count goes on as a second token, so that the
// record reads back.
TEST(Recorder, RepeatsAreBoundedAsAScriptReadsThem) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    session::Recorder r;
    ASSERT_TRUE(r.open(p.string(), header("vuzuvivi", "vga")).ok());
    // With a limit of 10000 this makes 20001 presses, one more than two full repeats, so the line
    // must read Up*10000 Up*10000 Up; a single key has no count.
    for (int i = 0; i < 2 * session::kMaxRepeat + 1; ++i) ASSERT_TRUE(r.key({0x4800, 0, false, 0}));
    ASSERT_TRUE(r.shot(1, 2).ok());
    ASSERT_TRUE(r.close().ok());
    const std::string text = slurp(p);
    EXPECT_NE(text.find("\nUp*10000 Up*10000 Up\n#hash 1 0000000000000002\n"), std::string::npos)
        << text;
    const auto keys = session::KeyScript::parse(text);
    ASSERT_TRUE(keys) << keys.refusal().what;
    EXPECT_EQ(keys->size(), 20001u);
}

// A turn of many keys and no shot is written out as it goes, in whole lines, rather than
// kept until the shot ends.
TEST(Recorder, ALongTurnIsWrittenAsItGoes) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    session::Recorder r;
    ASSERT_TRUE(r.open(p.string(), header("vuzuvivi", "vga")).ok());
    const std::size_t head = slurp(p).size();
    const int keys = 100000;  // "Left Right ", 11 bytes a pair: over 64 KiB
    for (int i = 0; i < keys; ++i) {
        // Left and Right take turns so that no repeat forms. 50000 pairs of 11 bytes make 550000,
        // so keys must be written long before the close.
        const std::uint16_t code = i % 2 ? 0x4D00 : 0x4B00;
        ASSERT_TRUE(r.key({code, 0, false, 0}));
    }
    // Read while the recorder is still open: what is there now was written by the keys alone, with
    // no shot or close to push it out.
    const std::string so_far = slurp(p);
    ASSERT_TRUE(r.close().ok());
    const std::string all = slurp(p);
    EXPECT_GT(so_far.size(), head);
    EXPECT_EQ(so_far.back(), '\n');
    EXPECT_EQ(all.substr(0, so_far.size()), so_far);
    EXPECT_LT(all.size() - so_far.size(), session::Recorder::kKeepBytes + 200);  // at most kept
    const auto back = session::KeyScript::parse(all);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), static_cast<std::uint64_t>(keys));
}

// A write that fails part-way (here past the largest file the process may write) takes
// the line it cut short back out: the record holds whole lines only, and stops.
TEST(Recorder, AFailedWriteLeavesWholeLines) {
    TempDir t;
    const fs::path p = t.dir / "run.keys";
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and that is what the recorder must handle.
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    session::Recorder r;
    plat::Result<> res = r.open(p.string(), header("qorin3", "vga"));
    // Each shot takes about 70 bytes, so the 1000 are used up around the fourteenth shot, well
    // before the bound of 100. The loop stops after the shot that is refused and keeps the refusal
    // in res.
    for (int shot = 1; res.ok() && shot <= 100; ++shot) {
        for (int i = 0; i < 7; ++i) res = r.key({0x2064, 0, true, shot * 10 + i});
        if (res.ok()) res = r.shot(shot, static_cast<std::uint64_t>(shot));
    }
    // The limit and the signal belong to the whole process. They are put back before the checks
    // below, as a failed ASSERT leaves the test at once and later tests would run under them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, xfsz);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(res.refusal().line, "cannot write the record '" + p.string() + "': File too large");
    EXPECT_FALSE(r.on());
    EXPECT_TRUE(r.key({0x2064, 0, false, 0}).ok());  // a stopped record takes nothing more
    EXPECT_TRUE(r.close().ok());
    const std::string text = slurp(p);
    ASSERT_GT(text.size(), 500u);
    EXPECT_LE(text.size(), 1000u);
    EXPECT_EQ(text.back(), '\n');
    const auto lines = session::read_record_lines(text);
    ASSERT_TRUE(lines) << lines.refusal().what;
    EXPECT_EQ(lines->cut_line, 0);
    EXPECT_FALSE(lines->hashes.empty());
}

TEST(Recorder, RefusalsSayWhy) {
    TempDir t;
    // The folder is absent, the path is a directory, or the file opens and the write fails.
    // /dev/full is a Linux device that accepts an open and refuses writes for lack of space, so
    // its case holds because open writes the header at once.
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {t.dir / "missing" / "run.keys", "No such file or directory"},
        {t.dir, "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        session::Recorder r;
        const plat::Result<> res = r.open(c.path.string(), header("qorin3", "vga"));
        ASSERT_FALSE(res.ok()) << c.path;
        EXPECT_EQ(res.refusal().status, 1);
        EXPECT_EQ(res.refusal().line,
                  "cannot write the record '" + c.path.string() + "': " + c.reason);
        EXPECT_FALSE(r.on());
    }
}
