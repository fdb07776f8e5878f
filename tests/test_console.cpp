// The run's console over the headless backend: line input, keys, waits, tones in the trace,
// the graphics mode, the run's end files; and the trace's number forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/backend.h"
#include "session/console.h"
#include "session/input.h"
#include "session/seat.h"
#include "session/trace.h"
#include "tests/support/rig.h"

namespace {

using rig::headless;

struct ConsoleRun {
    explicit ConsoleRun(const std::string& script, const char* adapter = "vga")
        : io(headless(script), *plat::find_adapter(adapter)), g(io, prog, rules) {}
    session::Console io;
    const core::Program prog;
    const core::Rules rules;
    session::Run g;
};

std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "h2_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<nlohmann::json> read_trace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) events.push_back(nlohmann::json::parse(line));
    return events;
}

// Width and height from a PNG file's IHDR chunk.
std::pair<int, int> png_size(const std::string& path) {
    const std::string s = slurp(path);
    if (s.size() < 24 || s.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(s[at]) << 24) |
               (static_cast<unsigned char>(s[at + 1]) << 16) |
               (static_cast<unsigned char>(s[at + 2]) << 8) | static_cast<unsigned char>(s[at + 3]);
    };
    return {be32(16), be32(20)};
}

}  // namespace

TEST(ConsoleReadLine, EchoesAtTheCursorAndEndsOnEnter) {
    ConsoleRun r("\"120\" Enter \"x\" 0xE00D");
    r.io.move_cursor(25, 12);
    r.io.print("PLAYER 1 (from 30 to 500) : ");
    EXPECT_EQ(r.io.read_line(24), "120");
    EXPECT_EQ(r.io.text().line(12), std::string(24, ' ') + "PLAYER 1 (from 30 to 500) : 120");
    EXPECT_EQ(r.io.text().row(), 12);
    EXPECT_EQ(r.io.read_line(24),
              "x");  // Enter is ASCII 13 in the low byte, from any key
}

TEST(ConsoleReadLine, KeepsAtMostMaxCharacters) {
    ConsoleRun r("\"abcdefghijklmnopqrstuvwxyz0123\" Backspace \"!\" Enter");
    r.io.move_cursor(10, 3);
    EXPECT_EQ(r.io.read_line(24), "abcdefghijklmnopqrstuvw!");
    EXPECT_EQ(r.io.text().line(3), std::string(9, ' ') + "abcdefghijklmnopqrstuvw!");
    EXPECT_EQ(r.io.text().col(), 34);
}

TEST(ConsoleReadLine, BackspaceRemovesTheLastCharacterAndItsEcho) {
    ConsoleRun r("Backspace \"abc\" Backspace*4 \"de\" Backspace \"f\" Enter");
    r.io.move_cursor(5, 1);
    r.io.print(">");
    EXPECT_EQ(r.io.read_line(24), "df");
    EXPECT_EQ(r.io.text().line(1), "    >df");  // no 'c' left, nothing rubbed out before
    EXPECT_EQ(r.io.text().col(), 8);
}

TEST(ConsoleReadLine, OtherKeysAreIgnoredAndNotEchoed) {
    ConsoleRun r("Left F1 Esc Tab Up 0x0000 0x1E7F \"5\" KP5 Enter");
    EXPECT_EQ(r.io.read_line(24), "55");  // the keypad 5 types '5' too
    EXPECT_EQ(r.io.text().line(1), "55");
}

TEST(ConsoleKeys, ReadShiftAndKbhit) {
    ConsoleRun r("S-Left Right !Esc@40");
    EXPECT_FALSE(r.io.key_waiting());
    EXPECT_EQ(r.io.read_key(), 0x4B00);
    EXPECT_EQ(r.io.key_shift(), 2);
    EXPECT_EQ(r.io.read_key(), 0x4D00);
    EXPECT_EQ(r.io.key_shift(), 0);
    r.io.delay(39);
    EXPECT_FALSE(r.io.key_waiting());
    r.io.delay(1);
    EXPECT_TRUE(r.io.key_waiting());
    EXPECT_EQ(r.io.read_key(), 0x011B);
    EXPECT_THROW(r.io.read_key(), plat::Quit);
}

// The keys the game types for a seat come before the script, paced on the clock; the
// script is not read until a key is asked for after the last of them.
TEST(ConsoleKeys, TypedKeysComeFirstAndTheScriptWaits) {
    ConsoleRun r("!Esc@0 d");
    session::TypedKeys typed;
    session::LocalKeys& local = r.g.local;
    typed.type({{0x4D00, 0}, {0x4B00, 2}}, 50);
    EXPECT_TRUE(typed.typing());
    r.io.wait_keys_dropped(0, true);
    EXPECT_EQ(typed.key_waiting(r.io), false);  // the script's busy Esc is not seen
    EXPECT_EQ(typed.next_key(r.io)->code, 0x4D00);
    EXPECT_EQ(r.io.key_shift(), 0);
    EXPECT_EQ(typed.next_key(r.io)->code, 0x4B00);
    EXPECT_EQ(r.io.key_shift(), 2);
    EXPECT_EQ(r.io.time_of_day().hund, 10);     // two keys 50 ms apart
    EXPECT_EQ(typed.key_waiting(r.io), false);  // the turn goes on: the shot rolls
    EXPECT_TRUE(typed.typing());
    EXPECT_FALSE(typed.next_key(r.io));  // a person's control: the turn is over
    EXPECT_FALSE(typed.typing());
    EXPECT_EQ(typed.key_waiting(r.io), std::nullopt);
    EXPECT_EQ(local.next_key(r.io)->code, 0x011B);  // the script again
    typed.type({{0x1F73, 0}}, 50);
    typed.stop();  // the turn ended before its keys were typed
    EXPECT_FALSE(typed.next_key(r.io));
    EXPECT_EQ(local.next_key(r.io)->code, 0x2064);
    EXPECT_THROW(local.next_key(r.io), plat::Quit);
}

TEST(ConsoleTime, DelayAdvancesTheClockOfGettime) {
    ConsoleRun r("");
    r.io.delay(1234);
    r.io.delay(-7);
    const plat::TimeOfDay t = r.io.time_of_day();
    EXPECT_EQ(t.sec, 1);
    EXPECT_EQ(t.hund, 23);
}

TEST(ConsoleTone, EveryToneIsTracedWithItsWaitedLength) {
    const std::string path = temp_path("trace.jsonl");
    {
        ConsoleRun r("");
        ASSERT_TRUE(r.io.trace.open(path));
        r.io.silence();  // silence: nothing to write
        r.io.sound(1000);
        r.io.delay(10);
        r.io.delay(5);
        r.io.silence();
        r.io.delay(50);  // silence is not counted
        r.io.sound(500);
        r.io.delay(3);
        r.io.sound(700);  // another sound call ends the first tone
        r.io.delay(2);
        r.io.sound(800);  // still sounding at the end
        r.io.delay(4);
        r.io.finish(0, false);
    }
    const auto ev = read_trace(path);
    const std::vector<nlohmann::json> want = {
        {{"ev", "tone"}, {"hz", 1000}, {"ms", 15}},
        {{"ev", "tone"}, {"hz", 500}, {"ms", 3}},
        {{"ev", "tone"}, {"hz", 700}, {"ms", 2}},
        {{"ev", "tone"}, {"hz", 800}, {"ms", 4}},
        {{"ev", "end"}, {"status", 0}},
    };
    EXPECT_EQ(ev, want);
}

TEST(ConsoleGraphics, DetectInitAndCloseGraph) {
    ConsoleRun r("", "ega");
    int gd = -1, gm = -1;
    r.io.detect_adapter(&gd, &gm);
    EXPECT_EQ(gd, plat::find_adapter("ega")->gd);
    EXPECT_EQ(gm, plat::find_adapter("ega")->gm);
    r.io.move_cursor(10, 5);
    r.io.print("WELCOME");
    EXPECT_FALSE(r.io.graphics());
    r.io.enter_graphics();
    EXPECT_TRUE(r.io.graphics());
    EXPECT_EQ(r.io.gfx().width(), 640);
    EXPECT_EQ(r.io.gfx().height(), 350);
    r.io.leave_graphics();
    EXPECT_FALSE(r.io.graphics());
    EXPECT_EQ(r.io.text().line(5), "");
    EXPECT_EQ(r.io.text().col(), 1);
    EXPECT_EQ(r.io.text().row(), 1);
}

TEST(ConsoleFinish, WritesTheEndEventAndTheTextScreen) {
    const std::string trace = temp_path("trace.jsonl"), text = temp_path("screen.txt"),
                      shot = temp_path("shot.png");
    ConsoleRun r("");
    ASSERT_TRUE(r.io.trace.open(trace));
    r.io.trace.write({{"ev", "start"}});
    r.io.screenshot_path = shot;
    r.io.text_screen_path = text;
    r.io.move_cursor(10, 5);
    r.io.print("WELCOME   ");
    r.io.move_cursor(1, 25);
    r.io.print("bottom");
    r.io.finish(3, true);
    const auto ev = read_trace(trace);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev.back(), (nlohmann::json{{"ev", "end"}, {"status", 3}}));
    std::string want;
    for (int row = 1; row <= 25; ++row)
        want += row == 5 ? "         WELCOME\n" : row == 25 ? "bottom\n" : "\n";
    EXPECT_EQ(slurp(text), want);
    EXPECT_EQ(png_size(shot), std::make_pair(640, 400));  // the text screen picture
}

TEST(ConsoleFinish, ScreenshotOfGraphicsIsAtTheModesResolution) {
    const std::string shot = temp_path("herc.png");
    ConsoleRun r("", "herc");
    r.io.enter_graphics();
    r.io.screenshot_path = shot;
    r.io.finish(0, false);
    EXPECT_EQ(png_size(shot), std::make_pair(720, 348));
}

// The end stops at the first file it cannot write, with that refusal: the ones after it
// are not begun.
TEST(ConsoleFinish, TheFirstFailedWriteIsTheRefusal) {
    const std::string text = temp_path("screen.txt");
    std::remove(text.c_str());
    ConsoleRun r("");
    r.io.screenshot_path = "/nonexistent-dir/h2/shot.png";
    r.io.text_screen_path = text;
    const plat::Result<> done = r.io.finish(0, false);
    ASSERT_FALSE(done);
    EXPECT_EQ(
        done.refusal().line,
        "cannot write the screenshot '/nonexistent-dir/h2/shot.png': No such file or directory");
    EXPECT_EQ(done.refusal().status, 1);
    EXPECT_FALSE(std::ifstream(text).good());
}

TEST(ConsoleTrace, NumberIsTheShortestDecimalOfTheFloat) {
    const struct {
        float f;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"},
        {0.775f, "0.775"},
        {7.75f, "7.75"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {16000.0f, "16000.0"},
        {0.0f, "0.0"},
        {3.14159265f, "3.1415927"},
        {1.0f / 3.0f, "0.33333334"},
        {123456.79f, "123456.79"},
        {1e-5f, "1e-05"},
        {3.4e38f, "3.4e+38"},
        // Floats whose double the JSON library alone prints with extra digits.
        {20.025366f, "20.025366"},
        {0.4182699f, "0.4182699"},
        {-14.446936f, "-14.446936"},
    };
    const std::string path = temp_path("numbers.jsonl");
    {
        session::Trace t;
        ASSERT_TRUE(t.open(path));
        for (const auto& c : cases) t.write({{"v", session::Trace::number(c.f)}, {"i", 7}});
    }
    std::ifstream f(path);
    std::string line;
    for (const auto& c : cases) {
        ASSERT_TRUE(std::getline(f, line));
        EXPECT_EQ(line, std::string("{\"i\":7,\"v\":") + c.text + "}");
        const float back = static_cast<float>(nlohmann::json::parse(line)["v"].get<double>());
        EXPECT_EQ(back, c.f) << c.text;
    }
}
