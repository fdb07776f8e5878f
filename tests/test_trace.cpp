// The trace writer: whole lines kept in memory and written out at the points it names,
// standard output for "-", and a failed write stopping the trace with one refusal while
// the file keeps only whole lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "session/console.h"
#include "session/trace.h"
#include "tests/io_fixture.h"
#include "tests/support/rig.h"

namespace {

using io_fixture::slurp;
using io_fixture::TempDir;

const nlohmann::json kA = {{"ev", "a"}, {"n", 1}};
const std::string kLineA = "{\"ev\":\"a\",\"n\":1}\n";
const nlohmann::json kRest = {{"ev", "rest"}, {"n", 2}};
const std::string kLineRest = "{\"ev\":\"rest\",\"n\":2}\n";

TEST(TraceWriter, LinesReachTheFileWholeAtTheirPoints) {
    struct Case {
        const char* what;
        std::function<void(session::Trace&)> before;  // the file must still be empty after it
        std::function<void(session::Trace&)> then;
        std::string want;
    };
    const Case cases[] = {
        {"a rest event", [](session::Trace& t) { t.write(kA); },
         [](session::Trace& t) { t.write(kRest); }, kLineA + kLineRest},
        {"a flush", [](session::Trace& t) { t.write(kA); }, [](session::Trace& t) { t.flush(); },
         kLineA},
        {"the close", [](session::Trace& t) { t.write(kA); },
         [](session::Trace& t) { ASSERT_TRUE(t.close()); }, kLineA},
        {"lines a twentieth of a second old at a wait",
         [](session::Trace& t) {
             t.write(kA);
             t.flush_if_stale();  // fresh: kept
         },
         [](session::Trace& t) {
             std::this_thread::sleep_for(std::chrono::milliseconds(60));
             t.flush_if_stale();
         },
         kLineA},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir / "t.jsonl";
        session::Trace t;
        ASSERT_TRUE(t.open(path.string())) << c.what;
        c.before(t);
        EXPECT_EQ(slurp(path), "") << c.what;
        c.then(t);
        EXPECT_EQ(slurp(path), c.want) << c.what;
    }
}

TEST(TraceWriter, SixtyFourKibibytesGoOutAsWholeLines) {
    TempDir dir;
    const auto path = dir / "t.jsonl";
    session::Trace t;
    ASSERT_TRUE(t.open(path.string()));
    const std::string pad(90, 'x');
    const std::string line = "{\"ev\":\"step\",\"pad\":\"" + pad + "\"}\n";
    int n = 0;
    while (slurp(path).empty() && n < 1000) {
        t.write({{"ev", "step"}, {"pad", pad}});
        ++n;
    }
    // The line that makes 64 KiB or more sends them all.
    const std::size_t lines = (65536 + line.size() - 1) / line.size();
    EXPECT_EQ(static_cast<std::size_t>(n), lines);
    EXPECT_EQ(slurp(path).size(), lines * line.size());
}

TEST(TraceWriter, TheDestructorWritesWhatIsKept) {
    TempDir dir;
    const auto path = dir / "t.jsonl";
    {
        session::Trace t;
        ASSERT_TRUE(t.open(path.string()));
        t.write(kA);
    }
    EXPECT_EQ(slurp(path), kLineA);
}

TEST(TraceWriter, NotOpenWritesNothing) {
    session::Trace t;
    EXPECT_FALSE(t.on());
    t.write(kA);
    t.flush();
    EXPECT_TRUE(t.close());
}

TEST(TraceWriter, DashIsStandardOutput) {
    TempDir dir;
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    ::testing::internal::CaptureStdout();
    {
        session::Trace t;
        ASSERT_TRUE(t.open("-"));
        t.write(kA);
        t.write(kRest);
        EXPECT_TRUE(t.close());
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::filesystem::current_path(here);
    EXPECT_EQ(out, kLineA + kLineRest);
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
}

// Everything but floats is written as the JSON library itself writes it: integers at
// both ends of their range, booleans, null, strings plain and with what must be escaped
// (quotes, backslashes, control characters, bytes that are no UTF-8), keys the same,
// empty and nested containers.
TEST(TraceWriter, ValuesAreWrittenAsTheJsonLibraryWritesThem) {
    using nlohmann::json;
    const std::vector<json> cases = {
        {{"ev", "step"}, {"t", 1}, {"b", {{-468800, 208000, 0, -1, 32767, -32768, 7}}}},
        {{"i", std::numeric_limits<std::int64_t>::min()},
         {"j", std::numeric_limits<std::int64_t>::max()},
         {"u", std::numeric_limits<std::uint64_t>::max()}},
        {{"yes", true}, {"no", false}, {"none", nullptr}, {"zero", 0}, {"minus", -0}},
        {{"s", "GARAC 3 CUSHION WIN !"},
         {"q", "say \"hi\""},
         {"bs", "a\\b"},
         {"ctl", "a\nb\tc\x01"},
         {"utf8", "mass\xc3\xa9"},
         {"bad", "\xff\xfe"},
         {"del", "\x7f"}},
        {{"k\"ey", 1}, {"\xc3\xa9", 2}, {"", 3}},
        {{"a", json::array()}, {"o", json::object()}, {"n", {{1, {2, {3}}}, {{"x", {{"y", {}}}}}}}},
    };
    TempDir dir;
    session::Trace t;
    ASSERT_TRUE(t.open((dir / "t.jsonl").string()));
    std::string want;
    for (const json& c : cases) {
        t.write(c);
        want += c.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    ASSERT_TRUE(t.close());
    EXPECT_EQ(slurp(dir / "t.jsonl"), want);
}

// Every failure: the one refusal, status 1, naming the file and the system's reason; the
// trace then stops; what reached the file is whole lines.
TEST(TraceWriter, AFailedWriteStopsTheTraceWithOneRefusal) {
    TempDir dir;
    const auto full = io_fixture::full_device(dir.path);
    ASSERT_FALSE(full.empty());
    std::filesystem::create_directory(dir / "folder");

    // Open refused.
    for (const auto& [path, reason] :
         {std::pair{dir / "folder", "Is a directory"},
          std::pair{dir / "none" / "t.jsonl", "No such file or directory"}}) {
        session::Trace t;
        const plat::Result<> r = t.open(path.string());
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.refusal().line, "cannot write the trace '" + path.string() + "': " + reason);
        EXPECT_EQ(r.refusal().status, 1);
        EXPECT_FALSE(t.on());
    }

    // A full device: the first write out fails.
    {
        session::Trace t;
        ASSERT_TRUE(t.open(full.string()));
        t.write(kA);
        try {
            t.write(kRest);
            ADD_FAILURE() << "no refusal";
        } catch (const plat::Refusal& r) {
            EXPECT_EQ(r.line,
                      "cannot write the trace '" + full.string() + "': No space left on device");
            EXPECT_EQ(r.status, 1);
        }
        EXPECT_FALSE(t.on());
        t.write(kRest);  // stopped: nothing more
        EXPECT_TRUE(t.close());
    }

    // A disk that fills in the middle of a line: the line is taken back out.
    {
        const auto path = dir / "t.jsonl";
        session::Trace t;
        ASSERT_TRUE(t.open(path.string()));
        for (int i = 0; i < 10; ++i) t.write(kA);  // 17 bytes each
        io_fixture::FileSizeLimit limit(60);
        try {
            t.flush();
            ADD_FAILURE() << "no refusal";
        } catch (const plat::Refusal& r) {
            EXPECT_EQ(r.line, "cannot write the trace '" + path.string() + "': File too large");
        }
        EXPECT_EQ(slurp(path), kLineA + kLineA + kLineA);
    }

    // The close of a trace that failed at its last lines.
    {
        session::Trace t;
        ASSERT_TRUE(t.open(full.string()));
        t.write(kA);
        const plat::Result<> r = t.close();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.refusal().line,
                  "cannot write the trace '" + full.string() + "': No space left on device");
    }
}

TEST(TraceWriter, TheConsoleWritesTheTraceOutBeforeItWaitsForAKey) {
    TempDir dir;
    const auto path = dir / "t.jsonl";
    session::Console io(rig::headless("Esc"), *plat::find_adapter("vga"));
    ASSERT_TRUE(io.trace.open(path.string()));
    io.trace.write(kA);
    io.delay(10);  // fresh lines stay at a wait
    EXPECT_EQ(slurp(path), "");
    EXPECT_EQ(io.read_key(), 0x011B);
    EXPECT_EQ(slurp(path), kLineA);
}

}  // namespace
