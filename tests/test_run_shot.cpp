// The shoot command as the run shows it: the waits of the steps, the keys lost while
// the balls roll, the redraw by exclusive-or with ball 0's two frames, the click, and
// the trace of a short shot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shot.h"
#include "physics/step.h"
#include "screen/display.h"
#include "tests/support/rig.h"

using nlohmann::json;

namespace {

struct Shot {
    explicit Shot(int nballs = 4, std::vector<session::ScriptKey> keys = {})
        : prog(make_program(nballs)), t(prog, rules, rig::headless(std::move(keys))) {
        rig::sprites(t.g);
        for (int i = 0; i < nballs; ++i) place(i, -300000 + 200000 * i, 0);
        t.g.m.num = {500, 500};
    }
    static core::Program make_program(int nballs) {
        core::Program p;
        p.nballs = nballs;
        p.step_extra_ms = nballs == 3 ? 2 : 0;
        return p;
    }
    void place(int i, core::i32 x, core::i32 y) {
        t.g.b.bx[i] = t.g.b.obx[i] = x;
        t.g.b.by[i] = t.g.b.oby[i] = y;
    }
    // A shot with no velocity: cue ball 0 at (0, -746) aimed at its own centre.
    void still() {
        place(0, 0, -746);
        t.g.s.cx = 312;
        t.g.s.cy = 280;
        t.g.s.fx = 12000;
    }
    core::Program prog;
    core::Rules rules;
    rig::Game t;
};

std::vector<json> read_trace(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    std::remove(path.c_str());
    return out;
}

TEST(RunShot, EachStepWaitsTheCalibratedTimePlusTheProgramsExtra) {
    for (int nballs : {4, 3}) {
        SCOPED_TRACE(nballs);
        Shot s(nballs);
        s.still();
        s.t.g.dt = 10;
        const core::Verdict v = app::shoot(s.t.g);
        EXPECT_FALSE(v.judged) << "a program that keeps no match judges nothing";
        EXPECT_EQ(s.t.g.shots, 1);
        // 30 waits of dt, or of dt + 2 in the three-ball program.
        EXPECT_EQ(s.t.io.time_of_day().hund, nballs == 4 ? 30 : 36);
    }
}

TEST(RunShot, OneWaitingKeyIsDroppedPerStep) {
    std::vector<session::ScriptKey> keys;
    for (int k = 1; k <= 40; ++k) keys.push_back({static_cast<std::uint16_t>(k), 0, true, 0});
    Shot s(4, keys);
    s.still();
    app::shoot(s.t.g);
    EXPECT_EQ(s.t.io.read_key(), 31);  // 30 steps, 30 keys gone
}

// Pixels of `colour` on the screen; `other` gets those of any other colour but 0.
int lit(session::Console& io, int colour, int* other) {
    int n = 0;
    *other = 0;
    for (auto p : io.gfx().pixels()) {
        if (p == colour)
            ++n;
        else if (p != 0)
            ++*other;
    }
    return n;
}

TEST(RunShot, TheRedrawMovesBallZerosFramesAndLeavesNoTrace) {
    Shot s;
    session::Run& g = s.t.g;
    core::Balls& b = g.b;
    b.him = 2;
    s.place(0, -400000, 0);
    // Drawn where it stands, with the frame of him = 2: pointball[0].
    g.spr.balls[0] = g.spr.pointball[0];
    screen::put_ball(g, 0);
    app::RunObserver obs(g);
    // Each redraw as the shot makes it: the new place and frame, then the report.
    for (int r = 1; r <= 23; ++r) {
        const physics::Drawn was{b.obx[0], b.oby[0], b.him};
        b.bx[0] = b.obx[0] = b.bx[0] + 5000;  // about three pixels: the images overlap
        b.by[0] = b.oby[0] = b.by[0] + 1000;
        b.him = b.him == 0 ? 19 : b.him - 1;
        obs.redraw(g, 0, was);
        EXPECT_EQ(g.spr.balls[0], g.spr.pointball[b.him / 10]);
    }
    // Only the last image is on the screen: him = 19, a 21 x 21 outline of colour 2.
    int other = 0;
    EXPECT_EQ(lit(s.t.io, 2, &other), 80);
    EXPECT_EQ(other, 0);
}

TEST(RunShot, EveryRedrawLeavesTheScreenAsItsEraseAndDrawWould) {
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
        Shot s;
        session::Run& g = s.t.g;
        core::Balls& b = g.b;
        const core::Geometry& geo = g.geo;
        plat::Framebuffer& fb = s.t.io.gfx();
        // A start at the left edge of a pixel, so that 100 units stay inside it.
        core::i32 x0 = -100000, y0 = 20000;
        while (core::screen_x(geo, x0 - 1) == core::screen_x(geo, x0)) ++x0;
        while (core::screen_y(geo, y0 - 1) == core::screen_y(geo, y0)) ++y0;
        s.place(c.ball, x0, y0);
        b.him = c.him;
        g.spr.balls[0] = g.spr.pointball[c.him / 10];
        unsigned seed = 5;
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                fb.put_pixel(x, y,
                             static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) & 15);
        auto put = [&](plat::Framebuffer& f, const plat::Image* img, core::i32 bx, core::i32 by) {
            f.put_image(core::sprite_left(geo, core::screen_x(geo, bx)),
                        core::sprite_top(geo, core::screen_y(geo, by)), *img,
                        plat::PutMode::exclusive_or);
        };
        const core::i16 him = c.ball != 0 ? c.him : c.him == 0 ? 19 : c.him - 1;
        const plat::Image* before = c.ball == 0 ? g.spr.pointball[c.him / 10] : g.spr.balls[c.ball];
        const plat::Image* after = c.ball == 0 ? g.spr.pointball[him / 10] : g.spr.balls[c.ball];
        put(fb, before, x0, y0);  // drawn where it stands
        plat::Framebuffer want = fb;
        put(want, before, x0, y0);
        put(want, after, x0 + c.ddx, y0 + c.ddy);

        // The redraw as the shot makes it, reported to the run.
        b.bx[c.ball] = x0 + c.ddx;
        b.by[c.ball] = y0 + c.ddy;
        app::RunObserver obs(g);
        physics::ShotResult out;
        physics::Roll roll{g, &obs, out};
        physics::redraw(roll, c.ball);
        EXPECT_EQ(fb.pixels(), want.pixels());
        EXPECT_EQ(b.him, him);
        EXPECT_EQ(g.spr.balls[0], g.spr.pointball[him / 10]);
        EXPECT_EQ(b.obx[c.ball], x0 + c.ddx);
        EXPECT_EQ(b.oby[c.ball], y0 + c.ddy);
        EXPECT_EQ(b.scrx[c.ball], core::screen_x(geo, x0 + c.ddx));
        EXPECT_EQ(b.scry[c.ball], core::screen_y(geo, y0 + c.ddy));
    }
}

TEST(RunShot, AHardContactClicksFourTonesOfTwoMilliseconds) {
    const std::string path = testing::TempDir() + "run_shot_click.jsonl";
    {
        Shot s;
        ASSERT_TRUE(s.t.io.trace.open(path));
        app::RunObserver obs(s.t.g);
        obs.contact(s.t.g, core::contact_event(7, 0, 1, true));
        obs.click();
        s.t.io.finish(0, false);
    }
    const std::vector<json> ev = read_trace(path);
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0], (json{{"ev", "contact"}, {"t", 7}, {"i", 0}, {"j", 1}, {"approach", true}}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ev[1 + k], (json{{"ev", "tone"}, {"hz", 200 - 30 * k}, {"ms", 2}}));
    EXPECT_EQ(ev[5]["ev"], "end");
}

// Ball 0 at (0, -746) aimed at (412, 280) with force 12000: the first three steps as
// worked out in the physics tests (test_shot.cpp).
TEST(RunShot, TheTraceOfAShortShot) {
    const std::string path = testing::TempDir() + "run_shot.jsonl";
    {
        Shot s;
        ASSERT_TRUE(s.t.io.trace.open(path));
        s.t.io.trace.steps = true;
        s.place(0, 0, -746);
        s.place(1, -300000, 100000);
        s.place(2, 300000, 150000);
        s.place(3, -300000, -150000);
        s.t.g.s.cx = 412;
        s.t.g.s.cy = 280;
        s.t.g.s.fx = 12000;
        app::shoot(s.t.g);
        s.t.io.finish(0, false);
    }
    const std::vector<json> ev = read_trace(path);
    ASSERT_GE(ev.size(), 7u);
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
    // The rest after the last step, then the run's end: nothing is judged.
    ASSERT_EQ(ev.back()["ev"], "end");
    const json& last = ev[ev.size() - 2];
    ASSERT_EQ(last["ev"], "rest");
    int steps = 0;
    for (const json& e : ev)
        if (e["ev"] == "step") ++steps;
    EXPECT_EQ(last["steps"], steps);
    EXPECT_EQ(last["b"][1], (json{-300000, 100000, -300000, 100000}));
}

}  // namespace
