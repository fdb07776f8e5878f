// A game over the headless backend for the physics tests: a VGA screen, small
// ball images, a rule set that records every call, and helpers to set balls.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/game.h"
#include "core/mapping.h"
#include "physics/physics.h"
#include "platform/platform.h"

namespace physics_test {

// Records the calls the physics makes into the rules.
struct RecordingRules : core::Rules {
    int shot_starts = 0, end_of_shots = 0;
    std::vector<std::tuple<int, int, int>> contacts;   // (step, i, j)
    std::vector<std::tuple<int, int, bool>> cushions;  // (step, ball, corner)
    void shot_start(core::Game&) override { ++shot_starts; }
    void contact(core::Game& g, int i, int j) override { contacts.emplace_back(g.step, i, j); }
    void cushion_counter(core::Game& g, int i, bool corner) override {
        cushions.emplace_back(g.step, i, corner);
    }
    void end_of_shot(core::Game&) override { ++end_of_shots; }
};

inline std::unique_ptr<plat::Backend> headless(std::vector<plat::ScriptKey> keys = {}) {
    plat::BackendOptions o;
    o.name = "headless";
    o.keys = std::move(keys);
    return plat::open_backend(o);
}

// One table: four balls (or `nballs`), all at rest far apart unless a test sets them.
struct Table {
    explicit Table(int nballs = 4, bool practice = false, std::vector<plat::ScriptKey> keys = {})
        : io(headless(std::move(keys)), *plat::find_adapter("vga")),
          prog(make_program(nballs, practice)),
          g(io, prog, rules) {
        io.initgraph();
        core::compute_geometry(g.geo, 640, 480, 10000, 10000);
        // Ball images: 21 x 21 square outlines of colours 1, 2 and 3, cut from the screen.
        for (int k = 0; k < 3; ++k) {
            io.gfx().setcolor(k + 1);
            io.gfx().rectangle(0, 0, 20, 20);
            g.spr.block[k] = io.gfx().getimage(0, 0, 20, 20);
        }
        io.gfx().setcolor(0);
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x) io.gfx().putpixel(x, y, 0);
        g.spr.pointball = {&g.spr.block[0], &g.spr.block[1]};
        g.spr.balls = {&g.spr.block[0], &g.spr.block[2], &g.spr.block[2], &g.spr.block[2]};
        g.dt = 0;
        // Far apart, away from the cushions.
        for (int i = 0; i < nballs; ++i) place(i, -300000 + 200000 * i, 0);
        g.m.num = {500, 500};
    }

    static core::Program make_program(int nballs, bool practice) {
        core::Program p;
        p.nballs = nballs;
        p.practice = practice;
        p.step_extra_ms = nballs == 3 ? 2 : 0;
        return p;
    }

    // Ball i at (x, y), at rest, drawn there.
    void place(int i, core::i32 x, core::i32 y) {
        g.b.bx[i] = g.b.obx[i] = x;
        g.b.by[i] = g.b.oby[i] = y;
        g.b.dx[i] = g.b.dy[i] = g.b.spn[i] = g.b.rlx[i] = g.b.rly[i] = 0;
        g.b.flag[i] = 0;
    }
    // Ball i's whole state.
    void set(int i, core::i32 x, core::i32 y, core::i32 dx, core::i32 dy, core::i32 spn = 0,
             core::i32 rlx = 0, core::i32 rly = 0) {
        place(i, x, y);
        g.b.dx[i] = dx;
        g.b.dy[i] = dy;
        g.b.spn[i] = spn;
        g.b.rlx[i] = rlx;
        g.b.rly[i] = rly;
    }
    std::vector<core::i32> state(int i) const {
        const core::Balls& b = g.b;
        return {b.bx[i], b.by[i], b.dx[i], b.dy[i], b.spn[i], b.rlx[i], b.rly[i]};
    }

    plat::Platform io;
    core::Program prog;
    RecordingRules rules;
    core::Game g;
};

}  // namespace physics_test
