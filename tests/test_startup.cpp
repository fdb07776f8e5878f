// Start-up: the speed calibration, the number reading and the handicap entry.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/startup.h"
#include "screen/display.h"
#include "session/keyscript.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace {

// Checks start-up through a run built over a headless console whose keys come from a script. The
// calibration and number-reading tests call their functions directly with tables of inputs; the
// entry tests let the scripted keys flow through the prompts, then read the text screen, the
// match's numbers and the wait left in the run. The console must exist before the run that is
// built on it. A script that runs out while a prompt still waits ends in plat::Quit, which two
// tests use to look at a half-finished entry.
struct Harness {
    explicit Harness(const std::string& script, bool entry = true) {
        io = std::make_unique<session::Console>(rig::headless(script), *plat::find_adapter("vga"));
        prog.name = "test";
        prog.handicap_entry = entry;
        prog.num_min = 30;
        prog.num_max = 500;
        prog.prompt = "PLAYER %d (from 30 to 500) : ";
        g = std::make_unique<session::Run>(*io, prog, rules);
    }
    // Members are destroyed from the bottom up, so the run goes before the rules, program and
    // console it was built over.
    std::unique_ptr<session::Console> io;
    core::Program prog;
    core::Rules rules;
    std::unique_ptr<session::Run> g;
};

// The cases stand in pairs on both sides of each threshold: 241 still gives 2, 240 already gives
// 4. From 20 down, zero and negative values included, the answer stays at 24.
TEST(StartupCalibration, TableRowsAndBounds) {
    const struct {
        int sd, dt;
    } cases[] = {{1000, 2}, {241, 2}, {240, 4}, {201, 4},  {200, 5}, {176, 5}, {175, 6},
                 {151, 6},  {150, 8}, {116, 8}, {115, 10}, {86, 10}, {85, 12}, {66, 12},
                 {65, 14},  {51, 14}, {50, 16}, {41, 16},  {40, 18}, {33, 18}, {32, 20},
                 {26, 20},  {25, 22}, {21, 22}, {20, 24},  {0, 24},  {-1, 24}, {-5950, 24}};
    for (const auto& c : cases) EXPECT_EQ(app::calibration_dt(c.sd), c.dt) << "sd " << c.sd;
}

// In these cases 1 and 2 stay as they are and larger waits lose 2, so 3 becomes 1 and 24 becomes
// 22.
TEST(StartupCalibration, ColourCorrection) {
    const struct {
        int dt, corrected;
    } cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 3}, {24, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(screen::colour_correction(static_cast<core::i16>(c.dt)), c.corrected) << c.dt;
}

// The clock of a headless run stands still while nothing waits: no time is
// measured, which is the fast machine's 24 ms.
TEST(StartupCalibration, StillClockGivesTheFastMachinesWait) {
    Harness h("");
    EXPECT_EQ(app::calibrate(*h.io), 24);
}

// 51 calls are 31620 dependent 32-bit divisions: well over a millisecond for 100
// rounds on any machine, unless the work was dropped.
TEST(StartupCalibration, ProcessReallyWorks) {
    // A steady clock never runs backwards, so setting the system time during the loop cannot spoil
    // the difference.
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < 100; ++r)
        for (int k = 0; k < 51; ++k) app::calibration_pass();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GT(took, std::chrono::milliseconds(1));
}

// Leading blanks and a sign are accepted, and reading stops at the first character that does not
// fit: "0x1F" gives the 0 before the x, and "1e+" drops its unfinished exponent. The fraction is
// cut off, not rounded, and the result is held within -32768 to 32767.
TEST(StartupNumber, ReadsTheDecimalLiteralItStartsWith) {
    const struct {
        const char* text;
        int n;
    } cases[] = {
        {"30", 30},
        {"500", 500},
        {"120.9", 120},
        {"499.99", 499},
        {"250abc", 250},
        {"  -100", -100},
        {"\t+42", 42},
        {"", 0},
        {"word", 0},
        {"-", 0},
        {".", 0},
        {".5e3", 500},
        {"1e", 1},
        {"-.5e3", -500},
        {"1e+", 1},
        {"2E2x", 200},
        {"0.05e3", 50},
        {"0x1F", 0},
        {"inf", 0},
        {"-infinity", 0},
        {"nan", 0},
        {"-0.7", 0},
        {"1e999999", 32767},
        {"-1e999999", -32768},
        {"40000", 32767},
        {"-40000", -32768},
        {"1e-999999", 0},
        {"00120", 120},
        {"12 34", 12},
        {"32767", 32767},
        {"-32768", -32768},
        {"1e99999999999999999999", 32767},
        {"0.000000000000000000000000000000001e36", 1000},
        // Rounded to a double first, as the C library reads it: this is 500.
        {"499.99999999999999999", 500},
    };
    for (const auto& c : cases) EXPECT_EQ(app::parse_number(c.text), c.n) << '"' << c.text << '"';
}

TEST(StartupEntry, WelcomeScreenTexts) {
    // 30 and 500 are the two ends of the range, and both are accepted.
    Harness h(R"("30" Enter "500" Enter)");
    app::startup(*h.g);
    const plat::TextScreen& t = h.io->text();
    EXPECT_EQ(t.line(5), std::string(9, ' ') + "WELCOME TO THE WORLD OF VUZUVIVIS !");
    EXPECT_EQ(t.line(7), std::string(11, ' ') + "BY THE VUZUVIVI TEAM");
    EXPECT_EQ(t.line(8), std::string(13, ' ') + "2026 VUZUVIVI PROJECT");
    EXPECT_EQ(t.line(10), std::string(19, ' ') + "WHAT'S YOUR VUZUVIVIS NUMBER.");
    EXPECT_EQ(h.g->m.num[0], 30);
    EXPECT_EQ(h.g->m.num[1], 500);
    // Both prompts are gone once accepted.
    EXPECT_EQ(t.line(12), "");
    EXPECT_EQ(t.line(14), "");
    EXPECT_EQ(h.g->dt, 24);
}

TEST(StartupEntry, OutOfRangeAsksAgainOnTheClearedRow) {
    // Player 1 is refused 29, 501 and the empty entry, which reads as 0, before 120.9 counts as
    // 120. Player 2 is refused "abc", also 0, then gets 250.
    Harness h(R"("29" Enter "501" Enter "" Enter "120.9" Enter "abc" Enter "250abc" Enter)");
    app::startup(*h.g);
    EXPECT_EQ(h.g->m.num[0], 120);
    EXPECT_EQ(h.g->m.num[1], 250);
}

TEST(StartupEntry, RefusedEntryLeavesOnlyTheNewPrompt) {
    // The script ends while player 2 is asked again: the row shows the bare prompt.
    Harness h(R"("100" Enter "1000" Enter)");
    EXPECT_THROW(app::startup(*h.g), plat::Quit);
    const plat::TextScreen& t = h.io->text();
    EXPECT_EQ(t.line(12), "");
    // The prompt ends in a blank that line() drops; the cursor column checked next shows that it
    // was printed.
    EXPECT_EQ(t.line(14), std::string(24, ' ') + "PLAYER 2 (from 30 to 500) :");
    EXPECT_EQ(t.col(), 25 + 28);  // just after the prompt
    EXPECT_EQ(t.row(), 14);
}

TEST(StartupEntry, PromptForPlayerOne) {
    // Without Enter the entry never completes, so the typed digits are still on the row when the
    // script runs out.
    Harness h(R"("12")");
    EXPECT_THROW(app::handicap_entry(*h.g, 1), plat::Quit);
    EXPECT_EQ(h.io->text().line(12), std::string(24, ' ') + "PLAYER 1 (from 30 to 500) : 12");
}

TEST(StartupEntry, OtherRangeFromTheProgram) {
    Harness h(R"("99" Enter "100" Enter "500" Enter)");
    // Set after the run was built and still obeyed: the run reads this program, not a copy of it.
    // Hence 99 is refused and 100 accepted.
    h.prog.num_min = 100;
    EXPECT_EQ(app::handicap_entry(*h.g, 1), 100);
    EXPECT_EQ(app::handicap_entry(*h.g, 2), 500);
}

// Calibration runs all the same and sets the wait to 24; only the prompts and the clearing of the
// screen are left out.
TEST(StartupEntry, WithoutHandicapEntryTheTextScreenIsUntouched) {
    Harness h("", /*entry=*/false);
    h.io->print("kept");
    app::startup(*h.g);
    EXPECT_EQ(h.io->text().line(1), "kept");
    EXPECT_EQ(h.g->dt, 24);
    EXPECT_EQ(h.g->m.num[0], 0);
}

}  // namespace
