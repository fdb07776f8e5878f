// The computer's search on fixtures: an obvious point is found, no foul is played
// where points are out of reach past the other cue ball, the finish phase's rule is
// followed, the massé gate holds, and the choice is the same on one thread, on all of
// them and in slices.
#include <gtest/gtest.h>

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

namespace {

using computer::Choice;
using computer::Goal;
using computer::Position;
using computer::Setting;

struct Ball {
    core::i32 x, y;
};

// A VGA table with the balls at rest where `balls` puts them, both handicaps `num`,
// player `order` to shoot with the scores `score`, the controls as at start-up.
Position table(const core::Program& prog, const core::Rules& rules, const std::vector<Ball>& balls,
               core::i16 num = 500, int order = 0, core::i16 score = 100, bool finish = false,
               Goal goal = Goal::match) {
    core::State st;
    core::compute_geometry(st.geo, 640, 480, 10000, 10000);
    st.b.n = prog.nballs;
    for (int i = 0; i < prog.nballs; ++i) {
        st.b.bx[i] = st.b.obx[i] = balls[static_cast<std::size_t>(i)].x;
        st.b.by[i] = st.b.oby[i] = balls[static_cast<std::size_t>(i)].y;
    }
    st.m.num = {num, num};
    st.m.score = {score, score};
    st.m.order = static_cast<core::i16>(order);
    if (finish) {
        st.m.score[static_cast<std::size_t>(order)] = 0;
        st.m.finish[static_cast<std::size_t>(order)] = 1;
    }
    st.s.px = 150;
    st.s.fx = 12000;
    st.s.sx = controls::spin_centre_x(st.geo);
    st.s.sy = controls::spin_centre_y(st.geo);
    return computer::position_of(prog, rules, st, goal);
}

// A small search: a few hundred shots.
computer::Level small(int sweep = 400, int masse_per_mille = 0) {
    computer::Level lv = computer::level(1);
    lv.budget = 3'000'000;
    lv.sweep = sweep;
    lv.enough = 4;
    lv.robust = 2;
    lv.masse_per_mille = masse_per_mille;
    lv.aim_sd16 = lv.force_sd16 = lv.spin_sd16 = 0;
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
    const computer::Level lv = computer::level(2);
    computer::Pool one(1), all(0), four(4);
    const Choice a = computer::search(pos, lv, 11, one);
    const Choice b = computer::search(pos, lv, 11, all);
    computer::Search sliced(pos, lv, 11, four);
    int slices = 0;
    while (!sliced.step(20'000)) ++slices;
    const Choice& c = sliced.choice();
    EXPECT_GT(slices, 3);
    for (const Choice* x : {&b, &c}) {
        EXPECT_EQ(x->intended, a.intended);
        EXPECT_EQ(x->played, a.played);
        EXPECT_EQ(x->k, a.k);
        EXPECT_EQ(x->n, a.n);
        EXPECT_EQ(x->ball_steps, a.ball_steps);
        EXPECT_EQ(x->shots, a.shots);
    }
    // Another seed, another search.
    EXPECT_NE(computer::search(pos, lv, 12, one).ball_steps, a.ball_steps);
}

TEST(ComputerSearch, KeepsToItsBudgetInBallSteps) {
    const Position pos =
        table(dorva::program(), kDorva, {{-100000, 30000}, {200000, -90000}, {50000, 120000}});
    computer::Pool pool(0);
    for (const int n : {1, 3}) {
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
        const Choice c = computer::search(pos, computer::level(5), 4, pool);
        ASSERT_TRUE(c.point);
        EXPECT_EQ(c.played, c.intended);  // the top level's hand does not slip
        EXPECT_EQ(computer::simulate(pos, c.played, computer::Run::rest).value, computer::kKeep);
    }
}

}  // namespace
