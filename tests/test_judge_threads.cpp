// A shot simulated and judged apart from the game: from a copy of the state, with no
// screen, keys or speaker, on two threads at once, it must give the same verdict, the
// same match and the same balls as the shot the run shows.
#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "app/shot.h"
#include "physics/physics.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "tests/support/rig.h"

namespace {

// A shot's starting state: balls anywhere on the cloth, any settings, any match.
std::vector<core::State> starts(const core::Program& prog, unsigned seed, int n) {
    std::mt19937 r(seed);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
    std::vector<core::State> out;
    for (int k = 0; k < n; ++k) {
        core::State st;
        st.geo = rig::vga_geometry();
        st.b.n = prog.nballs;
        for (int i = 0; i < st.b.n; ++i) {
            for (;;) {
                const int x = in(-core::kCushionX, core::kCushionX);
                const int y = in(-core::kCushionY, core::kCushionY);
                bool free = true;
                for (int j = 0; j < i; ++j) {
                    const double dx = x - st.b.bx[j], dy = y - st.b.by[j];
                    free = free && dx * dx + dy * dy >= 1.0 * core::kDiameter * core::kDiameter;
                }
                if (!free) continue;
                st.b.bx[i] = st.b.obx[i] = x;
                st.b.by[i] = st.b.oby[i] = y;
                break;
            }
        }
        st.s.cx = static_cast<core::i16>(in(st.geo.recx, st.geo.recxf));
        st.s.cy = static_cast<core::i16>(in(st.geo.recy, st.geo.recyf));
        st.s.fx = (10 * in(0, 31) + 10) * 80;
        st.s.sp = in(-30, 30);
        st.s.ro = in(-30, 30);
        st.m.num = {static_cast<core::i16>(in(prog.num_min, prog.num_max)),
                    static_cast<core::i16>(in(prog.num_min, prog.num_max))};
        st.m.order = static_cast<core::i16>(in(0, 1));
        st.m.score = {static_cast<core::i16>(10 * in(-2, 20)),
                      static_cast<core::i16>(10 * in(-2, 20))};
        // A quarter of the shots by a player in his finish phase, where a point can win.
        for (int p = 0; p < 2; ++p)
            if (st.m.score[p] <= 0 || in(0, 3) == 0) st.m.finish[p] = 1;
        out.push_back(st);
    }
    return out;
}

struct Outcome {
    core::Verdict v;
    core::Match m;
    core::Balls b;
};

bool same(const Outcome& a, const Outcome& b) {
    return a.v == b.v && a.m.score == b.m.score && a.m.order == b.m.order && a.m.win == b.m.win &&
           a.m.finish == b.m.finish && a.b.bx == b.b.bx && a.b.by == b.b.by && a.b.obx == b.b.obx &&
           a.b.oby == b.b.oby && a.b.him == b.b.him;
}

// The shot as the run shows it: drawn, waited, heard and traced.
Outcome in_the_window(const core::Program& prog, const core::Rules& rules, const core::State& st) {
    // A key for the win display, seen only once the shot has long been at rest.
    rig::Game t(prog, rules, rig::headless("!Space@600000"));
    rig::sprites(t.g);
    static_cast<core::State&>(t.g) = st;
    Outcome o;
    o.v = app::shoot(t.g);
    o.m = t.g.m;
    o.b = t.g.b;
    return o;
}

// The same shot on a copy of the state, reported to no one.
Outcome apart(const core::Program& prog, const core::Rules& rules, core::State st) {
    const physics::ShotResult r = physics::shoot(st, prog);
    Outcome o;
    o.v = rules.judge(st.m, r.events);
    o.m = st.m;
    o.b = st.b;
    return o;
}

void check(const core::Program& prog, const core::Rules& rules, unsigned seed) {
    const std::vector<core::State> shots = starts(prog, seed, 400);
    std::vector<Outcome> window;
    for (const core::State& st : shots) window.push_back(in_the_window(prog, rules, st));

    std::array<std::vector<Outcome>, 2> threads;
    std::latch go(2);
    auto run = [&](std::vector<Outcome>& out) {
        go.arrive_and_wait();
        for (const core::State& st : shots) out.push_back(apart(prog, rules, st));
    };
    std::thread a(run, std::ref(threads[0])), b(run, std::ref(threads[1]));
    a.join();
    b.join();

    int points = 0, passes = 0, penalties = 0, wins = 0;
    for (std::size_t k = 0; k < shots.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(threads[0].size(), shots.size());
        ASSERT_EQ(threads[1].size(), shots.size());
        EXPECT_TRUE(window[k].v.judged);
        EXPECT_TRUE(same(threads[0][k], window[k]));
        EXPECT_TRUE(same(threads[1][k], window[k]));
        points += window[k].v.point;
        passes += window[k].v.passes;
        penalties += window[k].v.foul || window[k].v.miss;
        wins += window[k].v.win;
    }
    // The shots reach the verdicts that matter, so the agreement is not a vacuous one.
    EXPECT_GT(points, 0);
    EXPECT_GT(passes, 0);
    EXPECT_GT(penalties, 0);
    EXPECT_GT(wins, 0);
}

TEST(JudgeApart, TwoThreadsAgreeWithTheWindowQorin3) {
    qorin3::Rules rules;
    check(qorin3::program(), rules, 11);
}

TEST(JudgeApart, TwoThreadsAgreeWithTheWindowDorva) {
    dorva::Rules rules;
    check(dorva::program(), rules, 12);
}

}  // namespace
