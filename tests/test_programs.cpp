// What the three programs' constants must hold, checked as properties: the prompt
// shows the accepted range, every message fits the 80 columns of the text screen,
// the opening balls lie on the cloth apart from each other. And each quoted text of
// the programs once, exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mapping.h"
#include "core/program.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"

namespace core {
// A program's constants as the test names them.
void PrintTo(const Program& (*get)(), std::ostream* os) {
    *os << get().name;
}
}  // namespace core

namespace {

using Get = const core::Program& (*)();

// The parameter is a pointer to a program's accessor function, so each TEST_P below runs once per
// program and calls GetParam()() to reach the constants.
class Programs : public ::testing::TestWithParam<Get> {};

// Starts with one empty string and adds another at each line end, so there is always a line to
// append to. An empty text gives one empty line, and a text of two line ends and "ab" gives two
// empty lines and "ab".
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST_P(Programs, ThePromptShowsTheRangeAndThePlayer) {
    const core::Program& p = GetParam()();
    if (!p.handicap_entry) GTEST_SKIP() << p.name << " asks for no handicap";
    const std::string prompt = p.prompt;
    const std::size_t at = prompt.find("%d");
    // Must stop here when there is no %d: npos + 1 wraps round to 0, and the next search would
    // start again from the front.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(prompt.find("%d", at + 1), std::string::npos) << "one player number";
    const std::string range =
        "from " + std::to_string(p.num_min) + " to " + std::to_string(p.num_max);
    EXPECT_NE(prompt.find(range), std::string::npos) << prompt;
    EXPECT_LT(p.num_min, p.num_max);
    EXPECT_NE(
        std::string(p.about).find(std::to_string(p.num_min) + " to " + std::to_string(p.num_max)),
        std::string::npos)
        << p.about;
}

// Leaves 32 characters for the prompt, between the 24 columns before it and 24 for the typing. The
// longest here has 30, with %d counted as two, so 24 + 30 + 24 = 78. A finish label may have at
// most 11 characters, as 11 * 8 is 88 and 12 * 8 is 96.
TEST_P(Programs, EveryMessageFitsTheTextScreen) {
    const core::Program& p = GetParam()();
    // The prompt stands at column 25 with the typing after it.
    EXPECT_LE(24 + std::string(p.prompt).size() + 24, 80u);
    for (const char* m : {p.refused_tail, p.missing_mono, p.missing_color, p.about})
        for (const std::string& l : lines(m)) EXPECT_LE(l.size(), 80u) << p.name << ": " << l;
    // The finish label fits the score field (100 pixels of 8 x 8 text after 10 of margin).
    EXPECT_LE(std::string(p.finish_label).size() * 8, 90u) << p.name;
}

TEST_P(Programs, TheOpeningBallsLieOnTheClothApart) {
    const core::Program& p = GetParam()();
    // These two are assertions because the loops below index the opening positions by nballs and
    // must not run with a count out of range.
    ASSERT_GE(p.nballs, 3);
    ASSERT_LE(p.nballs, core::kMaxBalls);
    for (int i = 0; i < p.nballs; ++i) {
        const auto [x, y] = p.opening[i];
        EXPECT_LE(x < 0 ? -x : x, core::kCushionX) << p.name << " ball " << i;
        EXPECT_LE(y < 0 ? -y : y, core::kCushionY) << p.name << " ball " << i;
        for (int j = 0; j < i; ++j) {
            // The distance is compared squared, which needs no root. Balls exactly one diameter
            // apart touch and still pass. Only earlier balls are visited, so each pair is measured
            // once.
            const double dx = x - p.opening[j][0], dy = y - p.opening[j][1];
            EXPECT_GE(dx * dx + dy * dy, 1.0 * core::kDiameter * core::kDiameter)
                << p.name << " balls " << j << " and " << i;
        }
    }
}

TEST_P(Programs, TwoPlayerMatchesShowTheirFinishAndTheirWin) {
    const core::Program& p = GetParam()();
    if (p.practice) GTEST_SKIP() << p.name << " keeps no match";
    EXPECT_STRNE(p.finish_field, "");
    EXPECT_STRNE(p.finish_label, "");
    EXPECT_GT(p.win_tones, 0);
}

// Each program's own name becomes the last part of its test names, so it must be unique and made
// of letters, digits or underscores for GoogleTest to accept it.
INSTANTIATE_TEST_SUITE_P(All, Programs,
                         ::testing::Values(&qorin3::program, &dorva::program, &vuzuvivi::program),
                         [](const auto& info) { return std::string(info.param().name); });

// The quoted texts, each once.
TEST(ProgramTexts, AsTheProgramsShowThem) {
    struct Texts {
        Get program;
        const char *prompt, *refused_tail, *missing_mono, *missing_color, *finish_label;
    };
    const Texts texts[] = {
        {&qorin3::program,
         "PLAYER %d (from 30 to 500) : ", "            are not available for qorin.",
         " \n\n\n         There isn't  mono.dat  file . ",
         " \n\n\n         There isn't  color.dat  file .", "3 CUSHION"},
        {&dorva::program,
         "PLAYER %d (from 100 to 500) : ", "            are not available for qorin.",
         " \n\n\n        There isn't  mono.dat  file . ",
         " \n\n\n        There isn't  color.dat  file .", " GARAC"},
        {&vuzuvivi::program, "", "            are not available for billiard.",
         " \n\n\n         There isn't  mono.dat  file . ",
         " \n\n\n         There isn't  color.dat  file .", ""},
    };
    for (const Texts& t : texts) {
        const core::Program& p = t.program();
        // Adds the program's name to each failure below, which would otherwise show just two
        // differing texts.
        SCOPED_TRACE(p.name);
        EXPECT_STREQ(p.prompt, t.prompt);
        EXPECT_STREQ(p.refused_tail, t.refused_tail);
        EXPECT_STREQ(p.missing_mono, t.missing_mono);
        EXPECT_STREQ(p.missing_color, t.missing_color);
        EXPECT_STREQ(p.finish_label, t.finish_label);
    }
}

}  // namespace
