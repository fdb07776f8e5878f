// The history of matches: its lines made and read back, lines that are none of its own
// refused with the reason, and the file of whole lines it is kept in: many writers at
// once, a write cut short by a full disk, a last line cut short, lines too long.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/history.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "session/line_file.h"
#include "tests/io_fixture.h"

namespace {

using io_fixture::put;
using io_fixture::slurp;
using io_fixture::TempDir;

// The figures keep the rules the reader checks: a high run is not above its player's points (5 of
// 12, 6 of 15). The shots of both players, 18 and 13, add up to the match's 31. Tests that need a
// bad line start from this one and spoil it.
app::HistoryMatch a_match() {
    app::HistoryMatch h;
    h.date = "2027-01-02T09:10:11+0100";
    h.program = "qorin3";
    h.handicaps = {300, 120};
    // The computer at level 4. Seat 0 is left at its default, which must read back as a person.
    h.seats[1] = {true, 4};
    h.winner = 1;
    h.shots = 31;
    h.figures[0] = {.points = 12,
                    .innings = 8,
                    .high_run = 5,
                    .shots = 18,
                    .fouls = 2,
                    .misses = 3,
                    .finish_shots = 0};
    h.figures[1] = {.points = 15,
                    .innings = 8,
                    .high_run = 6,
                    .shots = 13,
                    .fouls = 1,
                    .misses = 0,
                    .finish_shots = 2,
                    .finish = true};
    h.record = "/home/a/match.keys";
    return h;
}

TEST(History, ALineReadsBackAsItsMatch) {
    const app::HistoryMatch h = a_match();
    const std::string line = app::history_line(h, qorin3::program());
    // The file holds one match to a line, and append_line ends the line itself, so a newline
    // inside would split the match in two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto back = app::read_history_line(line);
    ASSERT_TRUE(back) << back.refusal();
    EXPECT_EQ(back->date, h.date);
    EXPECT_EQ(back->program, "qorin3");
    EXPECT_EQ(back->handicaps, h.handicaps);
    EXPECT_FALSE(back->seats[0].computer);
    EXPECT_TRUE(back->seats[1].computer);
    EXPECT_EQ(back->seats[1].level, 4);
    EXPECT_EQ(back->winner, 1);
    EXPECT_EQ(back->shots, 31);
    EXPECT_EQ(back->record, h.record);
    for (int p = 0; p < 2; ++p) {
        const app::PlayerFigures &a = h.figures[p], &b = back->figures[p];
        // Finish is widened to int because the elements of a deduced std::array must share one
        // type.
        EXPECT_EQ((std::array{a.points, a.innings, a.high_run, a.shots, a.fouls, a.misses,
                              a.finish_shots, int{a.finish}}),
                  (std::array{b.points, b.innings, b.high_run, b.shots, b.fouls, b.misses,
                              b.finish_shots, int{b.finish}}));
    }
    // The program's own figures only: dorva's bank shots, no fouls.
    const nlohmann::json d = app::figures_json(h.figures[0], dorva::program());
    EXPECT_TRUE(d.contains("banks"));
    // The figures passed in do have 2 fouls, so it is the program that leaves them out, not a
    // zero.
    EXPECT_FALSE(d.contains("fouls"));
    // 12 points in 8 innings, a value a double holds exactly.
    EXPECT_DOUBLE_EQ(d["average"].get<double>(), 1.5);
}

// Apart from the first four cases, each line is the good one with a single thing changed, so the
// reason given can only come from that change. The reasons are compared in full.
TEST(History, LinesThatAreNoneOfItsOwnAreRefusedWithTheReason) {
    const std::string good = app::history_line(a_match(), qorin3::program());
    // Parses the good line afresh on each call, so changes do not add up from case to case. It
    // reaches top-level keys only.
    const auto with = [&](const char* key, nlohmann::json v) {
        nlohmann::json j = nlohmann::json::parse(good);
        if (v.is_discarded())
            j.erase(key);
        else
            j[key] = v;
        return j.dump();
    };
    // Marks a key to be removed. A null would not do, since it would leave the key in place with a
    // null value.
    const nlohmann::json gone = nlohmann::json(nlohmann::json::value_t::discarded);
    nlohmann::json high = nlohmann::json::parse(good);
    // Set by hand because it lies inside the figures; 13 against 12 points is the smallest excess.
    high["figures"][0]["high_run"] = 13;  // more than his points
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"{\"program\":\"qorin3\"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"qorin3\"", "not a JSON object"},
        {with("program", "pool"), "a match of 'pool', no program here"},
        {with("program", "vuzuvivi"), "a match of 'vuzuvivi', no program here"},
        {with("program", gone), "no program"},
        {with("date", 20270102), "no date"},
        {with("handicaps", {300}), "no two handicaps"},
        {with("handicaps", {300, 99999}), "a handicap out of range"},
        {with("players", {{{"who", "person"}}, {{"who", "computer"}, {"level", 6}}}),
         "no two players (a person, or the computer at a level)"},
        {with("players", {{{"who", "robot"}}, {{"who", "person"}}}),
         "no two players (a person, or the computer at a level)"},
        {with("figures", {{{"points", 1}}, {{"points", 1}}}), "no figures of two players"},
        {with("figures", {{{"points", -1}, {"innings", 1}, {"high_run", 0}},
                          {{"points", 1}, {"innings", 1}, {"high_run", 1}}}),
         "no figures of two players"},
        {high.dump(), "no figures of two players"},
        {with("winner", 2), "no winner"},
        {with("shots", "many"), "no shots"},
        {with("record", 7), "a record that is no file name"},
    };
    for (const auto& c : cases) {
        const auto r = app::read_history_line(c.line);
        ASSERT_FALSE(r) << c.line;
        EXPECT_EQ(r.refusal(), c.why) << c.line;
    }
}

// Writer w appends lines of 8000 + w times its own letter, so writer 2 gives 8002 times 'c'.
// Length and letter must agree, which shows up both a mixture of two writers and a lost byte.
TEST(LineFile, ManyWritersAtOnceLeaveWholeLines) {
    TempDir dir;
    const std::string path = dir / "h.jsonl";
    constexpr int kWriters = 6, kLines = 200;
    std::vector<pid_t> kids;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        // The child must leave by _exit: returning would run the rest of the tests a second time
        // in the child. A failed append becomes exit status 1, which the parent checks.
        if (pid == 0) {
            // Lines longer than a pipe's atomic write, each its writer's letter.
            const std::string line(8000 + w, static_cast<char>('a' + w));
            for (int k = 0; k < kLines; ++k)
                if (!session::append_line("the history", path, line)) ::_exit(1);
            ::_exit(0);
        }
        kids.push_back(pid);
    }
    // All writers are waited for before the file is read, so that the counts are final.
    for (const pid_t pid : kids) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    std::array<int, kWriters> seen{};
    long lines = 0;
    // The limit of 1 MiB is far above the longest line, 8005 bytes, so none is cut.
    ASSERT_TRUE(session::read_lines("the history", path, 1 << 20, [&](const session::FileLine& l) {
        ++lines;
        ASSERT_FALSE(l.text.empty());
        const int w = l.text[0] - 'a';
        // Must come before the count below, which uses w as an index. A failed ASSERT leaves only
        // this callback, not the test.
        ASSERT_TRUE(w >= 0 && w < kWriters);
        EXPECT_EQ(l.text, std::string(8000 + w, l.text[0])) << "line " << l.number;
        ++seen[w];
    }));
    EXPECT_EQ(lines, kWriters * kLines);
    for (const int n : seen) EXPECT_EQ(n, kLines);
}

TEST(LineFile, AFailedWriteLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string path = dir / "h.jsonl";
    put(path, "first\n");
    {
        // Room for a part of the line only: the part is taken back out.
        io_fixture::FileSizeLimit limit(16);
        // The file already has 6 bytes, so a limit of 16 leaves room for 10 of the line's 20 and
        // its newline.
        const plat::Result<> r = session::append_line("the history", path, "a line much too long");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.refusal().status, plat::kStatusFailed);
        EXPECT_NE(r.refusal().line.find("cannot write the history '"), std::string::npos);
    }
    EXPECT_EQ(slurp(path), "first\n");
    // With an empty path there is no full device to try, and this part is passed over.
    const auto full = io_fixture::full_device(dir.path);
    if (!full.empty()) {
        const plat::Result<> r = session::append_line("the history", full, "line");
        ASSERT_FALSE(r);
        EXPECT_NE(r.refusal().line.find("No space left on device"), std::string::npos);
    }
    EXPECT_FALSE(session::append_line("the history", dir.path, "line"));  // a folder
    // Appending does not make missing folders; that is left to make_folders_of.
    EXPECT_FALSE(session::append_line("the history", (dir / "none/h.jsonl").string(), "line"));
}

TEST(LineFile, ALineCutShortStaysALineApart) {
    TempDir dir;
    const std::string path = dir / "h.jsonl";
    put(path, "whole\ncut sho");
    // The file does not end in a newline, so one is put in before the new line. Otherwise "cut
    // sho" and "next" would run together and both be lost.
    ASSERT_TRUE(session::append_line("the history", path, "next"));
    EXPECT_EQ(slurp(path), "whole\ncut sho\nnext\n");
}

TEST(LineFile, LinesAreHandedOverWholeOrCutAtTheirLimit) {
    TempDir dir;
    const std::string path = dir / "h.jsonl";
    const std::string big(200000, 'b');  // across several reads
    put(path, "one\n\n" + big + "\nlast, no newline");
    std::vector<session::FileLine> got;
    std::vector<std::string> text;
    ASSERT_TRUE(session::read_lines("the history", path, 1000, [&](const session::FileLine& l) {
        got.push_back(l);
        // The text is copied during the call; afterwards only the number and the cut mark of the
        // kept lines are used.
        text.emplace_back(l.text);
    }));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(text[0], "one");
    // An empty line is handed over too and counts in the numbering, which makes the last line
    // number 4.
    EXPECT_EQ(text[1], "");
    EXPECT_EQ(text[2], std::string(1000, 'b'));
    // The other 199000 bytes are dropped, not handed over as further lines: there are four in all.
    EXPECT_TRUE(got[2].cut);
    EXPECT_FALSE(got[3].cut);
    EXPECT_EQ(text[3], "last, no newline");
    EXPECT_EQ(got[3].number, 4);
    const plat::Result<> none = session::read_lines("the history", dir / "none", 10, [](auto&) {});
    ASSERT_FALSE(none);
    EXPECT_NE(none.refusal().line.find("No such file or directory"), std::string::npos);
    // Endless zero bytes with no newline: this must be refused, not read for ever.
    EXPECT_FALSE(session::read_lines("the history", "/dev/zero", 10, [](auto&) {}));
}

TEST(LineFile, TheUserDataFolder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. After that the
    // pointers serve only to tell whether the variable was set.
    const std::string old_xdg = xdg ? xdg : "", old_home = home ? home : "";
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/x/home", 1);
    EXPECT_EQ(session::user_data_file("history.jsonl"), "/x/data/billiard/history.jsonl");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: not taken
    EXPECT_EQ(session::user_data_file("history.jsonl"),
              "/x/home/.local/share/billiard/history.jsonl");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With neither variable there is no folder to name, and the answer is an empty path.
    EXPECT_EQ(session::user_data_file("history.jsonl"), "");
    // Both variables are unset by now, so one that was missing at the start stays missing.
    if (xdg) ::setenv("XDG_DATA_HOME", old_xdg.c_str(), 1);
    if (home) ::setenv("HOME", old_home.c_str(), 1);
    TempDir dir;
    const std::string deep = (dir / "a/b/c/history.jsonl").string();
    // Takes the path of the file, not of a folder: a, a/b and a/b/c are all made in one call.
    ASSERT_TRUE(session::make_folders_of("the history", deep));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
}

}  // namespace
