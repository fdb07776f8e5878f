// The computer's search on fixtures: an obvious point is found, no foul is played
// where points are out of reach past the other cue ball, the finish phase's rule is
// followed, the massé gate holds, and the choice is the same on one thread, on all of
// them and in slices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "computer/candidates.h"
#include "computer/search.h"
#include "computer/simulate.h"
#include "computer/typing.h"
#include "controls/limits.h"
#include "core/mapping.h"
#include "platform/keys.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "tests/support/computer_table.h"

namespace {

using computer::Choice;
using computer::Goal;
using computer::Position;
using computer::Setting;

using computer_test::Ball;
using computer_test::table;

// A small search: a few hundred shots.
computer::Level small(int sweep = 400, int masse_per_mille = 0) {
    computer::Level lv = computer::level(1);
    lv.budget = 3'000'000;
    lv.sweep = sweep;
    lv.enough = 4;
    lv.robust = 2;
    lv.masse_per_mille = masse_per_mille;
    lv.hand = computer::Hand{};  // a perfect hand: the neighbours are tried
    return lv;
}

const qorin3::Rules kQorin3;
const dorva::Rules kDorva;
const vuzuvivi::Rules kPractice;

TEST(ComputerSearch, FindsTheObviousPoint) {
    // The two reds side by side straight ahead of the white ball: a shot between them
    // touches both.
    const Position pos = table(qorin3::program(), kQorin3,
                               {{-200000, 0}, {300000, 150000}, {0, -17000}, {0, 17000}});
    computer::Pool pool(1);
    const Choice c = computer::search(pos, small(200), 1, pool);
    EXPECT_TRUE(c.point);
    EXPECT_GT(c.n, 0);
    const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
    EXPECT_EQ(o.value, computer::kKeep);
    EXPECT_EQ(o.gain, 10);
    EXPECT_EQ(o.after.st.m.score[0], 90);
    EXPECT_EQ(o.after.st.m.order, 0);  // the same player again
}

TEST(ComputerSearch, PlaysNoFoulWhenThePointsLieBeyondTheOtherCueBall) {
    // The yellow ball straight between the white ball and the reds: every shot towards
    // the reds meets it first, a foul; only a way round by the cushions scores or
    // touches a red.
    const Position pos = table(qorin3::program(), kQorin3,
                               {{-400000, 0}, {-350000, 0}, {400000, 150000}, {400000, -150000}});
    computer::Pool pool(0);
    const Choice c = computer::search(pos, small(600), 3, pool);
    const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
    EXPECT_NE(o.value, computer::kPenalty) << "gain " << o.gain;
    EXPECT_LE(o.after.st.m.score[0], 100);  // no foul, no miss
    // Fouls are what most tries give here.
    int fouls = 0;
    const std::vector<Setting> aims = computer::edge_aims(pos.st.geo);
    for (std::uint64_t k = 0; k < 100; ++k)
        fouls += computer::simulate(pos, computer::sample(pos.controls, aims, 3, k, 0),
                                    computer::Run::settle)
                     .value == computer::kPenalty;
    EXPECT_GT(fouls, 30);
}

TEST(ComputerSearch, FollowsTheFinishPhasesRule) {
    struct Case {
        const core::Program* prog;
        const core::Rules* rules;
        std::vector<Ball> balls;
    };
    const std::vector<Case> cases = {
        // qorin3: three cushions before the second red.
        {&qorin3::program(),
         &kQorin3,
         {{-200000, 50000}, {250000, -120000}, {100000, 0}, {300000, 100000}}},
        // dorva: a bank shot, a cushion before the first ball.
        {&dorva::program(), &kDorva, {{-200000, 50000}, {250000, -120000}, {100000, 0}}},
    };
    computer::Pool pool(0);
    for (const Case& k : cases) {
        const Position pos = table(*k.prog, *k.rules, k.balls, 500, 0, 100, true);
        const Choice c = computer::search(pos, small(4000), 5, pool);
        ASSERT_TRUE(c.point) << k.prog->name;
        const computer::Outcome o = computer::simulate(pos, c.played, computer::Run::rest);
        EXPECT_EQ(o.value, computer::kWin) << k.prog->name;
    }
}

TEST(ComputerSearch, TheMasseGateHolds) {
    const std::vector<Ball> balls = {{-200000, 0}, {300000, 150000}, {0, -60000}, {100000, 60000}};
    computer::Pool pool(1);
    for (const core::i16 num : {199, 200}) {
        const Position pos = table(qorin3::program(), kQorin3, balls, num);
        // Every sample a massé, where the gate lets one be.
        const Choice c = computer::search(pos, small(300, 1000), 7, pool);
        EXPECT_EQ(c.intended.masse, num >= 200) << num;
        EXPECT_EQ(c.played.masse, num >= 200) << num;
        bool g_typed = false;
        for (const plat::KeyRead& k : computer::keys_for(pos.controls, c.played, true))
            g_typed = g_typed || k.code == plat::ascii_key('g');
        EXPECT_EQ(g_typed, num >= 200) << num;
    }
    // Nor does a neighbour or a sample of a closed gate give a massé.
    const Position closed = table(qorin3::program(), kQorin3, balls, 150);
    const std::vector<Setting> aims = computer::edge_aims(closed.st.geo);
    for (std::uint64_t k = 0; k < 200; ++k)
        EXPECT_FALSE(computer::sample(closed.controls, aims, 9, k, 1000).masse);
}

TEST(ComputerSearch, TheSameChoiceOnOneThreadOnAllAndInSlices) {
    const std::vector<Ball> balls = {{-100000, 30000}, {200000, -90000}, {50000, 120000}};
    const Position pos = table(dorva::program(), kDorva, balls);
    computer::Pool one(1), all(0), four(4);
    // A beginner's tries with his own hand, a strong player's with the position and the
    // safe shot weighed.
    for (const int n : {2, 9}) {
        const computer::Level& lv = computer::level(n);
        const Choice a = computer::search(pos, lv, 11, one);
        const Choice b = computer::search(pos, lv, 11, all);
        computer::Search sliced(pos, lv, 11, four);
        int slices = 0;
        while (!sliced.step(20'000)) ++slices;
        const Choice& c = sliced.choice();
        EXPECT_GT(slices, 3);
        EXPECT_GT(a.n, 0) << n;
        for (const Choice* x : {&b, &c}) {
            EXPECT_EQ(x->intended, a.intended) << n;
            EXPECT_EQ(x->played, a.played) << n;
            EXPECT_EQ(x->k, a.k) << n;
            EXPECT_EQ(x->n, a.n) << n;
            EXPECT_EQ(x->ball_steps, a.ball_steps) << n;
            EXPECT_EQ(x->shots, a.shots) << n;
        }
        // Another seed, another search.
        EXPECT_NE(computer::search(pos, lv, 12, one).ball_steps, a.ball_steps) << n;
    }
}

TEST(ComputerSearch, KeepsToItsBudgetInBallSteps) {
    const Position pos =
        table(dorva::program(), kDorva, {{-100000, 30000}, {200000, -90000}, {50000, 120000}});
    computer::Pool pool(0);
    for (const int n : {1, 3, 10}) {
        const computer::Level& lv = computer::level(n);
        const Choice c = computer::search(pos, lv, 2, pool);
        // A batch may go past the budget by at most its own shots.
        EXPECT_LE(c.ball_steps, lv.budget + 64 * 3 * 65566) << n;
        EXPECT_GT(c.shots, 0);
    }
}

TEST(ComputerSearch, TheHintOnThePracticeTable) {
    // The white ball, the two reds ahead of it, the yellow off to the side.
    const std::vector<Ball> balls = {{-200000, 0}, {0, 150000}, {0, -17000}, {0, 17000}};
    computer::Pool pool(0);
    for (const Goal goal : {Goal::point, Goal::cushion_point}) {
        const Position pos = table(vuzuvivi::program(), kPractice, balls, 0, 0, 0, false, goal);
        const Choice c = computer::search(pos, computer::perfect_level(), 4, pool);
        ASSERT_TRUE(c.point);
        EXPECT_EQ(c.played, c.intended);  // the perfect hand does not slip
        EXPECT_EQ(computer::simulate(pos, c.played, computer::Run::rest).value, computer::kKeep);
    }
}

}  // namespace

namespace {

// The factors of the slip model as HACKING states them, each in 256ths.
TEST(ComputerSlip, TheDifficultyGrowsWithEachFactor) {
    const Position pos = table(dorva::program(), kDorva, {{-100000, 0}, {200000, 0}, {0, 90000}});
    const core::Geometry& geo = pos.st.geo;
    const int wide = (geo.spxf - geo.spx) / 2;
    Setting easiest;
    easiest.px = 0;
    easiest.sx = controls::spin_centre_x(geo);
    easiest.sy = controls::spin_centre_y(geo);
    const computer::Approach straight{0, 0, true};
    struct Case {
        const char* what;
        Setting set;
        computer::Approach a;
        int d256;  // 256 times the product of the factors
    };
    const auto with = [&](auto change) {
        Setting s = easiest;
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"the easiest", easiest, straight, 256},
        {"half a table's length to the first ball", easiest, {core::kHalfX, 0, true}, 384},
        {"a table's length", easiest, {2 * core::kHalfX, 0, true}, 512},
        {"a half-ball cut", easiest, {0, 128, true}, 384},
        {"a touch", easiest, {0, 256, true}, 512},
        {"half the gauge", with([](Setting& s) { s.px = 150; }), straight, 317},
        {"the full gauge", with([](Setting& s) { s.px = 310; }), straight, 384},
        {"the spin marker at the panel's side",
         with([&](Setting& s) { s.sx = static_cast<core::i16>(s.sx + wide); }), straight, 384},
        {"a massé", with([](Setting& s) { s.masse = true; }), straight, 640},
        // 2 * 1.5 * 1.5 * 1.5 = 6.75 times, each factor rounded down in turn.
        {"a long thin hard shot with spin",
         with([&](Setting& s) {
             s.px = 310;
             s.sx = static_cast<core::i16>(s.sx + wide);
         }),
         {2 * core::kHalfX, 128, true},
         1728},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computer::difficulty(pos.controls, c.set, c.a).d256(), c.d256) << c.what;
}

// The cue's direction turned by the slip, in radians, from the cue ball's centre.
double turn_of(const Position& pos, const Setting& meant, const Setting& played) {
    const core::Geometry& geo = pos.st.geo;
    const double bx = pos.st.b.bx[0], by = pos.st.b.by[0];
    const double a =
        std::atan2(core::table_y(geo, meant.ay) - by, core::table_x(geo, meant.ax) - bx);
    const double b =
        std::atan2(core::table_y(geo, played.ay) - by, core::table_x(geo, played.ax) - bx);
    return std::remainder(b - a, 2 * M_PI);
}

// A shot aimed at the aiming area's right edge on the table's middle line, at the start-up
// force and with no spin.
Setting straight_ahead(const core::Geometry& geo) {
    Setting s;
    s.ax = static_cast<core::i16>(geo.recxf);
    s.ay = static_cast<core::i16>(core::screen_y(geo, 0));
    s.px = 150;
    s.sx = controls::spin_centre_x(geo);
    s.sy = controls::spin_centre_y(geo);
    return s;
}

TEST(ComputerSlip, TheHandSlipsInProportionToTheDifficulty) {
    const Position pos = table(dorva::program(), kDorva, {{-100000, 0}, {200000, 0}, {0, 90000}});
    const core::Geometry& geo = pos.st.geo;
    const Setting meant = straight_ahead(geo);
    const computer::Hand hand{400, 10, 25};  // 400 / 65536 radian: 0.0061
    constexpr int kDraws = 600;
    std::vector<double> turn_sd, force_sd;
    for (const int d256 : {256, 512, 1024}) {
        double turns = 0, cells = 0;
        for (int k = 0; k < kDraws; ++k) {
            const Setting s = computer::slipped(pos, meant, hand, d256, 1000 + k);
            ASSERT_TRUE(computer::reachable(pos.controls, s)) << d256 << " " << k;
            turns += std::pow(turn_of(pos, meant, s), 2);
            cells += std::pow((s.px - meant.px) / 10.0, 2);
        }
        turn_sd.push_back(std::sqrt(turns / kDraws));
        force_sd.push_back(std::sqrt(cells / kDraws));
    }
    // At difficulty 1 the spreads are the hand's own (the aim a pixel's rounding wider).
    EXPECT_NEAR(turn_sd[0], 400.0 / 65536, 0.0015);
    EXPECT_NEAR(force_sd[0], 10.0 / 16, 0.15);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(turn_sd[i] / turn_sd[i - 1], 2.0, 0.35) << i;
        EXPECT_NEAR(force_sd[i] / force_sd[i - 1], 2.0, 0.35) << i;
    }
    // The perfect hand plays the shot meant.
    EXPECT_EQ(computer::slipped(pos, meant, computer::Hand{}, 1024, 1), meant);
}

TEST(ComputerSearch, ALowLevelPlaysTheEasierOfTwoPoints) {
    // The reds side by side ahead of the white ball: a shot straight between them
    // touches both; so does a shot that reaches them the long way round, by cushions,
    // harder for a person (computer/slip.h) and for the hand's slip on its long path.
    const Position pos =
        table(qorin3::program(), kQorin3, {{-300000, 0}, {0, 150000}, {0, -17000}, {0, 17000}});
    const core::Geometry& geo = pos.st.geo;
    const Setting easy = straight_ahead(geo);
    ASSERT_EQ(computer::simulate(pos, easy, computer::Run::settle).value, computer::kKeep);
    // The first point of the samples that goes three times as far to its first red.
    const std::vector<Setting> aims = computer::edge_aims(geo);
    Setting hard;
    std::uint64_t k = 0;
    for (; k < 5000; ++k) {
        hard = computer::sample(pos.controls, aims, 1, k, 0);
        const computer::Outcome o = computer::simulate(pos, hard, computer::Run::settle);
        if (o.value == computer::kKeep && o.approach.path > 900000) break;
    }
    ASSERT_LT(k, 5000u);
    computer::Level lv = computer::level(1);
    lv.hand = {300, 8, 18};
    lv.sweep = 2;  // the two shots only, the hard one first
    lv.robust = 2;
    lv.tries = 100;
    computer::Pool pool(0);
    const Choice c = computer::search(pos, lv, 3, pool, {hard, easy});
    EXPECT_EQ(c.intended, easy);
    EXPECT_TRUE(c.point);
    EXPECT_EQ(c.n, 100);
    // The hard shot alone, tried as often: it scores less often.
    lv.sweep = 1;
    const Choice h = computer::search(pos, lv, 3, pool, {hard});
    EXPECT_EQ(h.intended, hard);
    EXPECT_GT(h.d256, c.d256);
    EXPECT_LT(h.k + 20, c.k) << h.k << " of 100 against " << c.k;
}

TEST(ComputerSearch, AnAverageAsksForTheNearestLevel) {
    core::Program prog;
    prog.level_averages = {20, 35, 50, 70, 90, 120, 150, 200, 250, 300, 1250};
    const std::vector<std::pair<double, int>> cases = {
        {0.01, 1}, {0.2, 1},  {0.275, 1}, {0.28, 2}, {1.0, 5},  {1.05, 5},
        {1.06, 6}, {2.75, 9}, {2.8, 10},  {7.7, 10}, {7.8, 11}, {100, 11},
    };
    for (const auto& [average, n] : cases)
        EXPECT_EQ(computer::level_for_average(prog, average), n) << average;
}

}  // namespace
