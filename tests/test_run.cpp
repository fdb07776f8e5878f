// The shared entry point, end to end over the headless backend: options, start-up,
// display set-up, the turn loop and the run's end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/run.h"
#include "core/program.h"
#include "tests/io_fixture.h"

namespace fs = std::filesystem;

namespace {

core::Program test_program() {
    core::Program p;
    p.name = "runtest";
    p.prompt = "PLAYER %d (from 30 to 500) : ";
    p.refused_tail = "            are not available for runtest.";
    p.missing_mono = " \n\n\n         There isn't  mono.dat  file . ";
    p.missing_color = " \n\n\n         There isn't  color.dat  file .";
    p.opening = {{{-247200, 17600}, {370800, 0}, {-247200, -17600}, {247200, 0}}};
    return p;
}

class RunProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("h5_run_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Run with the key script `keys` and the extra options; the exit status.
    int run(const std::string& keys, std::vector<std::string> extra = {},
            std::string trace_path = {}, const core::Rules* with_rules = nullptr) {
        if (trace_path.empty()) trace_path = (dir / "trace").string();
        std::ofstream(dir / "keys") << keys;
        std::vector<std::string> args = {
            "prog",    "--headless", "--keys",        (dir / "keys").string(),
            "--trace", trace_path,   "--text-screen", (dir / "text").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        core::Rules rules;
        const core::Program prog = test_program();
        return app::run_program(static_cast<int>(args.size()), argv.data(), prog,
                                with_rules ? *with_rules : rules);
    }
    std::vector<nlohmann::json> trace() {
        std::vector<nlohmann::json> evs;
        std::ifstream in(dir / "trace");
        for (std::string line; std::getline(in, line);) evs.push_back(nlohmann::json::parse(line));
        return evs;
    }
    std::vector<std::string> text() {
        std::vector<std::string> rows;
        std::ifstream in(dir / "text");
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        return rows;
    }
    fs::path dir;
};

TEST_F(RunProgram, WholeRunTracesTheDisplayAndTheEnd) {
    EXPECT_EQ(run(R"("120" Enter "300" Enter Esc)"), 0);
    const auto evs = trace();
    ASSERT_GE(evs.size(), 2u);
    const nlohmann::json want = nlohmann::json::parse(
        R"({"ev":"display","prog":"runtest","adapter":"vga","gd":9,"gm":2,"maxx":640,
            "maxy":480,"ratio":1.0,"rr":10,"rry":10.0,"recx":24,"recxf":600,"recy":141,
            "recyf":420,"dt":22})");
    EXPECT_EQ(evs.front(), want);
    EXPECT_EQ(evs.back(), nlohmann::json::parse(R"({"ev":"end","status":0})"));
    // Esc left graphics: the final text screen is blank.
    const auto rows = text();
    ASSERT_EQ(rows.size(), 25u);
    for (const std::string& r : rows) EXPECT_EQ(r, "");
}

TEST_F(RunProgram, EgaDisplayEvent) {
    EXPECT_EQ(run(R"("120" Enter "300" Enter Esc)", {"--adapter", "egamono"}), 0);
    const auto evs = trace();
    ASSERT_FALSE(evs.empty());
    EXPECT_EQ(evs.front()["adapter"], "egamono");
    EXPECT_EQ(evs.front()["gd"], 5);
    EXPECT_EQ(evs.front()["maxy"], 350);
    EXPECT_EQ(evs.front()["ratio"], 0.775);
    EXPECT_EQ(evs.front()["rry"], 7.75);
    EXPECT_EQ(evs.front()["dt"], 24);  // monochrome: no colour correction
}

// The start-up refusals end the run with status 1 (and so does its end event), their
// message kept on the text screen (below the welcome screen; a sprite file is read in
// graphics, so its message comes on the blank screen that leaving graphics gives), and
// one line on standard error: the message, or for a sprite file that is there the path
// and the reason.
TEST_F(RunProgram, StartUpRefusalsEndWithStatusOneAndOneLine) {
    const struct {
        const char* what;
        std::vector<std::string> extra;
        std::function<void()> prepare;  // in the current folder
        std::string err;
        std::vector<std::pair<int, std::string>> rows;  // row (from 0) and its text
        bool welcome;                                   // the welcome screen is still there
    } cases[] = {
        {"a refused adapter",
         {"--adapter", "cga"},
         [] {},
         "runtest: Sorry... CGA & MCGA & ATT400 & IBM8514 & PC3270 are not available for "
         "runtest.\n",
         {{14, "     Sorry..."},
          {15, "       CGA & MCGA & ATT400 & IBM8514 & PC3270"},
          {16, "            are not available for runtest."}},
         true},
        {"a folder for the sprite file",
         {},
         [] { fs::create_directory("color.dat"); },
         "runtest: cannot read the sprite file 'color.dat': Is a directory\n",
         {{3, "         color.dat cannot be read: Is a directory."}},
         false},
        {"a sprite file not for the mode",
         {"--adapter", "ega"},
         [] { std::ofstream("color.dat") << "0123456789"; },
         "runtest: the sprite file 'color.dat' is not one for ega 640 x 350: it needs 2000 "
         "bytes of ten images, but it has only 10 bytes\n",
         {{3, "         color.dat is not a sprite file for ega 640 x 350:"},
          {4, "         it needs 2000 bytes of ten images,"},
          {5, "         but it has only 10 bytes."}},
         false},
    };
    const fs::path here = fs::current_path();
    for (const auto& c : cases) {
        fs::remove_all(dir / "cwd");
        fs::create_directory(dir / "cwd");
        fs::current_path(dir / "cwd");
        c.prepare();
        ::testing::internal::CaptureStderr();
        const int status = run(R"("120" Enter "300" Enter)", c.extra);
        const std::string err = ::testing::internal::GetCapturedStderr();
        fs::current_path(here);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        const auto evs = trace();
        ASSERT_FALSE(evs.empty()) << c.what;
        EXPECT_EQ(evs.back(), nlohmann::json::parse(R"({"ev":"end","status":1})")) << c.what;
        const auto rows = text();
        ASSERT_EQ(rows.size(), 25u) << c.what;
        if (c.welcome) {
            EXPECT_EQ(rows[4], std::string(9, ' ') + "WELCOME TO THE WORLD OF VUZUVIVIS !")
                << c.what;
        }
        for (const auto& [row, want] : c.rows) EXPECT_EQ(rows[row], want) << c.what;
    }
}

// What the system cannot give mid-run (threads, memory) ends the run with one line,
// status 1 and the trace's end event.
TEST_F(RunProgram, ASystemFailureMidRunEndsWithOneLineAndTheEnd) {
    struct Refused : core::Rules {
        void match_start(core::Match&) const override {
            throw std::system_error(EAGAIN, std::generic_category(), "no thread");
        }
    } refused;
    ::testing::internal::CaptureStderr();
    const int status = run(R"("120" Enter "300" Enter Tab)", {}, {}, &refused);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "runtest: cannot go on: no thread: Resource temporarily unavailable\n");
    const auto evs = trace();
    ASSERT_FALSE(evs.empty());
    EXPECT_EQ(evs.back(), nlohmann::json::parse(R"({"ev":"end","status":1})"));
}

TEST_F(RunProgram, ScriptOverMidRunEndsWithStatusZero) {
    EXPECT_EQ(run(R"("120" Enter)"), 0);
    const auto evs = trace();
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs.back(), nlohmann::json::parse(R"({"ev":"end","status":0})"));
    // The second prompt is where the run stopped.
    const auto rows = text();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[13], std::string(24, ' ') + "PLAYER 2 (from 30 to 500) :");
}

TEST_F(RunProgram, ABadCommandLineIsStatusTwo) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run("Esc", {"--no-such-option"}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "runtest: The following argument was not expected: --no-such-option\n");
}

// Every file the run cannot write ends it at once with status 1 and one line naming
// the file and the system's reason; what was written of the trace is whole lines; the
// device written to is still there; no other file is left.
TEST_F(RunProgram, FailedWritesEndTheRunWithOneLine) {
    const fs::path full = io_fixture::full_device(dir);
    ASSERT_FALSE(full.empty());
    const std::string game = R"("120" Enter "300" Enter Right*3 Tab Esc)";
    const struct {
        const char* what;
        std::vector<std::string> extra;
        std::string trace;  // the trace's path (the folder's own by default)
        long limit;         // a limit on the size of the files written, 0: none
        std::string err;
        int lines;  // the trace's lines; -1 where it is not looked at
    } cases[] = {
        {"the trace onto a full device",
         {},
         full.string(),
         0,
         "cannot write the trace '" + full.string() + "': No space left on device",
         -1},
        {"the trace in a missing folder",
         {},
         (dir / "no" / "t.jsonl").string(),
         0,
         "cannot write the trace '" + (dir / "no" / "t.jsonl").string() +
             "': No such file or directory",
         -1},
        {"a screenshot onto a full device",
         {"--screenshot", full.string()},
         {},
         0,
         "cannot write the screenshot '" + full.string() + "': No space left on device",
         0},
        {"a screenshot in a folder",
         {"--screenshot", dir.string()},
         {},
         0,
         "cannot write the screenshot '" + dir.string() + "': Is a directory",
         -1},
        // The display line is written before the first key is read; the shot's lines
        // at its rest do not fit.
        {"the trace on a disk that fills",
         {},
         {},
         300,
         "cannot write the trace '" + (dir / "trace").string() + "': File too large",
         1},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "trace");
        ::testing::internal::CaptureStderr();
        int status = 0;
        {
            std::optional<io_fixture::FileSizeLimit> limit;
            if (c.limit > 0) limit.emplace(c.limit);
            status = run(game, c.extra, c.trace);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err, "runtest: " + c.err + "\n") << c.what;
        if (c.lines >= 0) {
            // Whole lines only, each one JSON; the end event is not among them.
            const std::string t = io_fixture::slurp(dir / "trace");
            EXPECT_TRUE(t.empty() || t.back() == '\n') << c.what;
            EXPECT_LE(t.size(), static_cast<std::size_t>(c.limit > 0 ? c.limit : 1 << 20));
            const auto evs = trace();
            if (c.limit > 0) {
                EXPECT_EQ(static_cast<int>(evs.size()), c.lines) << c.what;
            } else {
                // The end event says the status the run ended with.
                ASSERT_FALSE(evs.empty()) << c.what;
                EXPECT_EQ(evs.back(), nlohmann::json::parse(R"({"ev":"end","status":1})"));
            }
        }
        struct stat st {};
        EXPECT_EQ(::stat(full.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.what << ": the device is gone";
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            EXPECT_TRUE(n == "keys" || n == "trace" || n == "text" || n == "full" || n == "cwd")
                << c.what << ": " << n << " left behind";
        }
    }
}

}  // namespace
