// The shot as a whole: the step loop and its end test, the waits, the keys lost
// while the balls roll, the redraw by exclusive-or with ball 0's two frames, and
// the trace of a short shot checked step by step.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "physics_fixture.h"

using nlohmann::json;
using physics_test::RecordingRules;
using physics_test::Table;

namespace {

// A shot with no velocity: cue ball 0 at (0, -746) aimed at its own centre.
void still_shot(Table& t) {
    t.place(0, 0, -746);
    t.g.s.cx = 312;
    t.g.s.cy = 280;
    t.g.s.fx = 12000;
}

TEST(BallLoop, NothingMovingRunsThirtyStepsThenTheRules) {
    for (int nballs : {4, 3}) {
        SCOPED_TRACE(nballs);
        Table t(nballs);
        still_shot(t);
        t.g.dt = 10;
        t.g.s.sp = 4;
        t.g.s.ro = -5;
        t.g.s.sx = t.g.s.sy = 1;
        physics::ball(t.g);
        EXPECT_EQ(t.g.step, 30);
        EXPECT_EQ(t.g.shots, 1);
        EXPECT_EQ(t.rules.shot_starts, 1);
        EXPECT_EQ(t.rules.end_of_shots, 1);
        // 30 waits of dt, or of dt + 2 in the three-ball program.
        EXPECT_EQ(t.io.gettime().hund, nballs == 4 ? 30 : 36);
        // The spin marker back at the panel centre: (440 + 570) / 2, (3 + 115) / 2.
        EXPECT_EQ(t.g.s.sp, 0);
        EXPECT_EQ(t.g.s.ro, 0);
        EXPECT_EQ(t.g.s.sx, 505);
        EXPECT_EQ(t.g.s.sy, 59);
        // Ball 0 never redrawn: its frame is unchanged.
        EXPECT_EQ(t.g.b.him, 2);
    }
}

// Rules that give ball 3 a speed of 28 in every step up to k, to the right in odd
// steps and back in even ones: it moves 28 in each of them (28 decays to 0 at
// once) and is found at rest in step k + 1. Ball 0, resting against the left
// cushion, calls the cushion hook in every step before ball 3 moves; the hook
// reads the step from the shot's own count, which does not wrap.
struct Nudge : RecordingRules {
    int k = 0;
    void cushion_counter(core::Game& g, int i, bool corner) override {
        RecordingRules::cushion_counter(g, i, corner);
        if (g.step <= k) g.b.dx[3] = g.step % 2 == 1 ? 28 : -28;
    }
};

TEST(BallLoop, EndsOnlyAfterADrawingStepWithNothingMoving) {
    // Last moving step 5: the minimum of 30. Step 31 (odd): step 32 ends it.
    // Step 32 (even): 33 is odd, so 34. Step 33: 34.
    // The step counter is a 16-bit int. Last moving step 32765: 32766 ends it.
    // 32766: step 32767 is odd, and in step 32768 the counter wraps to -32768, below
    // 30: the loop runs on until it is 30 again, in step 65536 + 30 = 65566. The same
    // for a ball that stops in step 40000.
    const int cases[][2] = {{5, 30},        {31, 32},       {32, 34},      {33, 34},
                            {32765, 32766}, {32766, 65566}, {40000, 65566}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Table t;
        Nudge rules;
        rules.k = c[0];
        core::Game g(t.io, t.prog, rules);
        g.geo = t.g.geo;
        g.spr = t.g.spr;
        g.b = t.g.b;
        g.b.bx[0] = g.b.obx[0] = -460000;  // 8800 from the left edge
        g.s.cx = 312;
        g.s.cy = 280;
        g.s.fx = 0;
        physics::ball(g);
        EXPECT_EQ(g.step, c[1]);
        EXPECT_EQ(g.b.bx[3], 300000 + (c[0] % 2 == 1 ? 28 : 0));
        // Ball 0 is found on the cushion in every step, the wrapped ones included.
        EXPECT_EQ(rules.cushions.size(), static_cast<std::size_t>(c[1]));
    }
}

TEST(BallLoop, OneWaitingKeyIsDroppedPerStep) {
    std::vector<plat::ScriptKey> keys;
    for (int k = 1; k <= 40; ++k) keys.push_back({static_cast<std::uint16_t>(k), 0, true, 0});
    Table t(4, false, keys);
    still_shot(t);
    physics::ball(t.g);
    EXPECT_EQ(t.io.bioskey_read(), 31);  // 30 steps, 30 keys gone
}

TEST(BallLoop, TouchingBallsAtRestMeetInEveryStep) {
    Table t;
    still_shot(t);
    t.place(1, 30000, -746);
    physics::ball(t.g);
    ASSERT_EQ(t.rules.contacts.size(), 30u);
    for (int s = 0; s < 30; ++s) EXPECT_EQ(t.rules.contacts[s], std::make_tuple(s + 1, 0, 1));
}

// Pixels of `colour` on the screen; `other` gets those of any other colour but 0.
int lit(plat::Platform& io, int colour, int* other) {
    int n = 0;
    *other = 0;
    const auto& px = io.gfx().pixels();
    for (auto p : px) {
        if (p == colour)
            ++n;
        else if (p != 0)
            ++*other;
    }
    return n;
}

TEST(BallRedraw, BallZeroChangesItsFrameEveryTenRedrawsAndLeavesNoTrace) {
    Table t;
    core::Balls& b = t.g.b;
    b.him = 2;
    t.place(0, -400000, 0);
    // Drawn where it stands, with the frame of him = 2: pointball[0].
    t.io.gfx().putimage(core::sprite_left(t.g.geo, core::screen_x(t.g.geo, b.obx[0])),
                        core::sprite_top(t.g.geo, core::screen_y(t.g.geo, b.oby[0])),
                        *t.g.spr.pointball[0], plat::XOR_PUT);
    // him 2 -> 1, 0 (frame 0), 19..10 (frame 1, ten redraws), 9..0 (frame 0), 19.
    std::string frames;
    for (int r = 1; r <= 23; ++r) {
        b.bx[0] += 5000;  // about three pixels: the images overlap
        b.by[0] += 1000;
        physics::redraw(t.g, 0);
        frames += t.g.spr.balls[0] == t.g.spr.pointball[1] ? '1' : '0';
        EXPECT_EQ(b.obx[0], b.bx[0]);
        EXPECT_EQ(b.oby[0], b.by[0]);
    }
    EXPECT_EQ(frames, "00111111111100000000001");
    EXPECT_EQ(b.him, 19);
    // Only the last image is on the screen: a 21 x 21 outline of colour 2.
    int other = 0;
    EXPECT_EQ(lit(t.io, 2, &other), 80);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(b.scrx[0], core::screen_x(t.g.geo, b.bx[0]));
    EXPECT_EQ(b.scry[0], core::screen_y(t.g.geo, b.by[0]));
}

TEST(BallRedraw, EveryRedrawLeavesTheScreenAsItsEraseAndDrawWould) {
    // The redraw against its two puts made here by hand: the image last drawn put by
    // exclusive-or where the ball was drawn, then the ball's image (ball 0: its frame
    // after the count) where it now is. Moves within one pixel and across one, with
    // and without a change of ball 0's frame, on a screen full of colours.
    struct Case {
        int ball;
        core::i16 him;
        core::i32 ddx, ddy;
        const char* what;
    };
    const Case cases[] = {
        {0, 15, 100, 0, "ball 0 within its pixel, frame kept"},
        {0, 10, 100, 0, "ball 0 within its pixel, him 10 -> 9: frame 1 -> 0"},
        {0, 0, 0, 100, "ball 0 within its pixel, him 0 -> 19: frame 0 -> 1"},
        {0, 5, 2000, 0, "ball 0 one pixel right"},
        {0, 5, 0, -1500, "ball 0 one pixel up"},
        {2, 5, 100, 100, "a red within its pixel"},
        {2, 5, -2000, 0, "a red one pixel left"},
        {1, 7, 0, 0, "ball 1 not moved at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        core::Balls& b = t.g.b;
        const core::Geometry& geo = t.g.geo;
        plat::Framebuffer& fb = t.io.gfx();
        // A start at the left edge of a pixel, so that 100 units stay inside it.
        core::i32 x0 = -100000, y0 = 20000;
        while (core::screen_x(geo, x0 - 1) == core::screen_x(geo, x0)) ++x0;
        while (core::screen_y(geo, y0 - 1) == core::screen_y(geo, y0)) ++y0;
        t.place(c.ball, x0, y0);
        b.him = c.him;
        unsigned seed = 5;
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                fb.putpixel(x, y,
                            static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) & 15);
        auto put = [&](plat::Framebuffer& f, const plat::Image* img, core::i32 bx, core::i32 by) {
            f.putimage(core::sprite_left(geo, core::screen_x(geo, bx)),
                       core::sprite_top(geo, core::screen_y(geo, by)), *img, plat::XOR_PUT);
        };
        const core::i16 him = c.ball != 0 ? c.him : c.him == 0 ? 19 : c.him - 1;
        const plat::Image* before =
            c.ball == 0 ? t.g.spr.pointball[c.him / 10] : t.g.spr.balls[c.ball];
        const plat::Image* after =
            c.ball == 0 ? t.g.spr.pointball[him / 10] : t.g.spr.balls[c.ball];
        put(fb, before, x0, y0);  // drawn where it stands
        plat::Framebuffer want = fb;
        put(want, before, x0, y0);
        put(want, after, x0 + c.ddx, y0 + c.ddy);

        b.bx[c.ball] = x0 + c.ddx;
        b.by[c.ball] = y0 + c.ddy;
        physics::redraw(t.g, c.ball);
        EXPECT_EQ(fb.pixels(), want.pixels());
        EXPECT_EQ(b.him, him);
        EXPECT_EQ(t.g.spr.balls[0], t.g.spr.pointball[him / 10]);
        EXPECT_EQ(b.obx[c.ball], x0 + c.ddx);
        EXPECT_EQ(b.oby[c.ball], y0 + c.ddy);
        EXPECT_EQ(b.scrx[c.ball], core::screen_x(geo, x0 + c.ddx));
        EXPECT_EQ(b.scry[c.ball], core::screen_y(geo, y0 + c.ddy));
    }
}

std::vector<json> read_trace(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Ball 0 at (0, -746) aimed at (412, 280) = (162777, -746) with force 12000:
// squa = 162777, dx = 120 * 162777 / 162777 * 100 = 12000, no spin.
// Step 1: free advance to 12000; tmps = 12000, /700 = 17: dx 11983, rly -= 85/3 =
//   28; squa2 11983, 272727/11983 = 22, 11983*9977/10000 = 11955; |rly/10| = 2.
// Step 2: to 23955; tmps = 11927, /700 = 17: 11938, rly -56; 272727/11938 = 22:
//   11938*9977/10000 = 11910.
// Step 3: to 35865; tmps = 11854, /700 = 16: 11894, rly -= 80/3 = 26: -82;
//   272727/11894 = 22: 11894*9977/10000 = 11866.
TEST(BallShot, AShortShotStepByStep) {
    const std::string path = testing::TempDir() + "ball_shot.jsonl";
    {
        Table t;
        ASSERT_TRUE(t.io.trace.open(path));
        t.io.trace.steps = true;
        t.place(0, 0, -746);
        t.place(1, -300000, 100000);
        t.place(2, 300000, 150000);
        t.place(3, -300000, -150000);
        t.g.s.cx = 412;
        t.g.s.cy = 280;
        t.g.s.fx = 12000;
        physics::ball(t.g);
        t.io.trace.close();
    }
    const std::vector<json> ev = read_trace(path);
    std::remove(path.c_str());
    ASSERT_GE(ev.size(), 6u);
    EXPECT_EQ(
        ev[0],
        (json{{"ev", "shot"},
              {"n", 1},
              {"cue", 0},
              {"cx", 412},
              {"cy", 280},
              {"fx", 12000},
              {"sp", 0},
              {"ro", 0},
              {"macci", 0},
              {"scx", 0},
              {"scy", 0},
              {"lcx", 0},
              {"lcy", 0},
              {"balls", {{0, -746}, {-300000, 100000}, {300000, 150000}, {-300000, -150000}}}}));
    EXPECT_EQ(
        ev[1],
        (json{{"ev", "launch"}, {"dx", 12000}, {"dy", 0}, {"spn", 0}, {"rlx", 0}, {"rly", 0}}));
    const json rest = {{-300000, 100000, 0, 0, 0, 0, 0},
                       {300000, 150000, 0, 0, 0, 0, 0},
                       {-300000, -150000, 0, 0, 0, 0, 0}};
    const json ball0[] = {{12000, -746, 11955, 0, 0, 0, -28},
                          {23955, -746, 11910, 0, 0, 0, -56},
                          {35865, -746, 11866, 0, 0, 0, -82}};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s + 1);
        json b = rest;
        b.insert(b.begin(), ball0[s]);
        EXPECT_EQ(ev[2 + s], (json{{"ev", "step"}, {"t", s + 1}, {"b", b}}));
    }
    // The last event: the rest, after the last step.
    const json& last = ev.back();
    ASSERT_EQ(last["ev"], "rest");
    int steps = 0;
    for (const json& e : ev)
        if (e["ev"] == "step") ++steps;
    EXPECT_EQ(last["steps"], steps);
    EXPECT_EQ(last["b"][1], (json{-300000, 100000, -300000, 100000}));
}

}  // namespace

namespace {

// A shot found by the random soak: cue ball 0 on the bottom contact line, ball 1
// touching it from above; both spin towards the cushion and feed each other
// rolling spin at every contact, so the balls never come to rest. The 16-bit step
// counter wraps after step 32767 and is back at 30 in step 65566: the shot ends
// there, with every ball stopped where it was drawn in that (drawing) step.
TEST(BallLoop, AShotThatNeverRestsEndsWhenTheStepCounterComesRound) {
    Table t;
    t.place(0, -229229, 192000);
    t.place(1, -236970, 160951);
    t.place(2, 282455, -63755);
    t.place(3, -329789, 84032);
    t.g.m.num = {500, 474};
    t.g.s.cx = 359;
    t.g.s.cy = 259;
    t.g.s.fx = 116;
    t.g.s.sp = 18;
    t.g.s.ro = 17;
    physics::ball(t.g);
    EXPECT_EQ(t.g.step, 65566);
    EXPECT_EQ(t.rules.end_of_shots, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.g.b.dx[i], 0);
        EXPECT_EQ(t.g.b.dy[i], 0);
        EXPECT_EQ(t.g.b.obx[i], t.g.b.bx[i]);
        EXPECT_EQ(t.g.b.oby[i], t.g.b.by[i]);
    }
}

}  // namespace
