// What each program answers to the questions the shared code asks of its rules and
// constants, from the games' rules:
// - the hint (F2, Shift+F2): the two matches look for the shot their rules count best.
//   Shift+F2 asks for three cushions before the second red, which in qorin3 is the point
//   of the finish phase, and which every point of dorva's three-cushion game needs
//   already, so there it is F2. The practice table keeps no match: its hint looks for the
//   cue ball meeting both reds, or the same after three cushions;
// - the cushions before the second ball: dorva alone counts every point by them, the
//   shooter's cushions (a corner two) until his ball has met both others;
// - the bank shot: dorva's point whose first ball came after a cushion counts 20;
// - the launch: the handicap weakens the spins in qorin3 and dorva; the practice table
//   has no handicap and launches at full strength.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/computer.h"
#include "app/run.h"
#include "core/rules.h"
#include "physics/physics.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "tests/support/rig.h"
#include "tests/support/rules_table.h"

namespace {

using core::HintAim;
using core::HintGoal;
using core::SecondBall;
using rules_fixture::ball;
using rules_fixture::corner;
using rules_fixture::cush;
using rules_fixture::events;

const qorin3::Rules kQorin3;
const dorva::Rules kDorva;
const vuzuvivi::Rules kVuzuvivi;

struct Variant {
    const core::Program& (*program)();
    const core::Rules* rules;
};
const Variant kVariants[] = {
    {&qorin3::program, &kQorin3},
    {&dorva::program, &kDorva},
    {&vuzuvivi::program, &kVuzuvivi},
};

TEST(ProgramAnswers, WhatTheHintLooksFor) {
    const struct {
        const core::Rules* rules;
        HintGoal f2, shift_f2;
        bool same_in_help;  // --help says Shift+F2 is F2 here
    } cases[] = {
        {&kQorin3, {HintAim::match, false}, {HintAim::match, true}, false},
        {&kDorva, {HintAim::match, false}, {HintAim::match, false}, true},
        {&kVuzuvivi, {HintAim::point, false}, {HintAim::cushion_point, false}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const core::Program& prog = kVariants[i].program();
        SCOPED_TRACE(prog.name);
        EXPECT_EQ(cases[i].rules->hint_goal(false), cases[i].f2);
        EXPECT_EQ(cases[i].rules->hint_goal(true), cases[i].shift_f2);
        const std::string help = app::keys_help(prog, *cases[i].rules);
        EXPECT_EQ(help.find("second red (as F2 here)") != std::string::npos, cases[i].same_in_help)
            << help;
    }
}

// The position the hint searches from, for player 2: the goal, and in qorin3 with
// Shift+F2 his finish phase, whatever his count.
TEST(ProgramAnswers, TheHintSearchesForItsGoal) {
    using computer::Goal;
    const struct {
        Goal f2, shift_f2;
        std::array<core::i16, 2> finish_shift_f2;
    } want[] = {
        {Goal::match, Goal::match, {0, 1}},
        {Goal::match, Goal::match, {0, 0}},
        {Goal::point, Goal::cushion_point, {0, 0}},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        rig::Game t(kVariants[i].program(), *kVariants[i].rules);
        SCOPED_TRACE(t.g.prog.name);
        t.g.m.order = 1;
        t.g.m.score = {60, 60};
        const computer::Position f2 = app::hint_position(t.g, false);
        const computer::Position shift_f2 = app::hint_position(t.g, true);
        EXPECT_EQ(f2.goal, want[i].f2);
        EXPECT_EQ(shift_f2.goal, want[i].shift_f2);
        EXPECT_EQ(f2.st.m.finish, (std::array<core::i16, 2>{0, 0}));
        EXPECT_EQ(shift_f2.st.m.finish, want[i].finish_shift_f2);
        EXPECT_EQ(t.g.m.finish, (std::array<core::i16, 2>{0, 0})) << "the game's own match";
    }
}

TEST(ProgramAnswers, TheCushionsBeforeTheSecondBall) {
    const struct {
        const char* what;
        int shooter;
        std::vector<rules_fixture::Ev> evs;
        std::optional<SecondBall> dorva;
    } cases[] = {
        // A cushion and a corner before the second ball: 3; the red driven into the
        // white, the red's cushion and the cushion after the white count for nothing.
        {"three, a corner two",
         0,
         {cush(0), ball(0, 2), corner(0), ball(2, 1), cush(2), ball(0, 1), cush(0)},
         SecondBall{true, 3}},
        {"none", 0, {ball(0, 1), ball(0, 2), cush(0)}, SecondBall{true, 0}},
        {"player 2, ball 0 the white",
         1,
         {corner(1), cush(0), ball(1, 0), corner(1), corner(1), ball(2, 1)},
         SecondBall{true, 6}},
        {"the second ball not reached",
         0,
         {cush(0), ball(0, 2), cush(0), ball(0, 2), ball(2, 1)},
         SecondBall{false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<core::ShotEvent> evs = events(c.evs);
        EXPECT_EQ(kDorva.second_ball(c.shooter, evs), c.dorva);
        // Neither the four-ball match nor the practice table counts its points so.
        EXPECT_EQ(kQorin3.second_ball(c.shooter, evs), std::nullopt);
        EXPECT_EQ(kVuzuvivi.second_ball(c.shooter, evs), std::nullopt);
    }
}

TEST(ProgramAnswers, ABankShotIsDorvasPointAfterACushion) {
    const struct {
        const char* what;
        const core::Rules* rules;
        std::vector<rules_fixture::Ev> evs;
        bool point, bank;
    } cases[] = {
        {"dorva: a cushion first",
         &kDorva,
         {cush(0), ball(0, 2), cush(0), cush(0), ball(0, 1)},
         true,
         true},
        {"dorva: the red first",
         &kDorva,
         {ball(0, 2), cush(0), cush(0), cush(0), ball(0, 1)},
         true,
         false},
        {"dorva: the red met the white first",
         &kDorva,
         {cush(0), ball(2, 1), ball(0, 2), cush(0), cush(0), ball(0, 1)},
         true,
         false},
        {"dorva: no point after a cushion",
         &kDorva,
         {cush(0), ball(0, 2), ball(0, 1)},
         false,
         false},
        {"qorin3: a point after a cushion",
         &kQorin3,
         {cush(0), ball(0, 2), ball(0, 3)},
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Match m;
        m.num = {200, 200};
        c.rules->match_start(m);
        const core::Verdict v = c.rules->judge(m, events(c.evs));
        EXPECT_EQ(v.point, c.point);
        EXPECT_EQ(v.bank, c.bank);
    }
}

// The same shots launched by each program at handicaps 30 and 500: the practice table's
// as at full strength, the matches' weakened by the handicap.
//   Side spin, sp 2, the ball aimed at its own centre: full 32000 / 4.2 = 7619.05; at
//   handicap 30 (30 / 500 + 0.4) * 32000 / 4.2 = 3504.76.
//   Massé from the ball at (0, -746), force 12800, hit point (314, 280), cue point
//   (354, 300): rly = -3255 * 8 * h, h = 1 at full strength (-26040), and at handicap
//   500 h = 500 * 0.7 / 500 + 0.3, just under 1 in extended precision (-26039).
TEST(ProgramAnswers, TheHandicapWeakensTheLaunchInTheMatchesOnly) {
    const struct {
        bool weakens;
        core::i32 spn_at_30, rly_at_500;
    } want[] = {{true, 3504, -26039}, {true, 3504, -26039}, {false, 7619, -26040}};
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const core::Program& prog = kVariants[i].program();
        SCOPED_TRACE(prog.name);
        EXPECT_EQ(prog.handicap_weakens_launch, want[i].weakens);
        core::State st;
        st.geo = rig::vga_geometry();
        st.b.n = prog.nballs;
        st.b.bx[0] = 0;
        st.b.by[0] = -746;
        st.s.cx = 312;
        st.s.cy = 280;
        st.s.fx = 12800;
        st.s.sp = 2;
        st.m.num = {30, 30};
        core::State normal = st;
        physics::launch(normal, prog);
        EXPECT_EQ(normal.b.spn[0], want[i].spn_at_30);
        st.m.num = {500, 500};
        st.s.macci = 1;
        st.s.scx = 314;
        st.s.scy = 280;
        st.s.lcx = 354;
        st.s.lcy = 300;
        physics::launch(st, prog);
        EXPECT_EQ(st.b.rly[0], want[i].rly_at_500);
    }
}

}  // namespace
