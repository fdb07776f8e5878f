// A table for the physics tests, with no screen, keys or speaker: the state of a
// VGA table, a program's constants, and an observer that records what the physics
// reports.
#pragma once

#include <functional>
#include <tuple>
#include <vector>

#include "core/table.h"
#include "physics/physics.h"
#include "physics/step.h"
#include "tests/support/rig.h"

namespace physics_test {

// Records every report of the physics.
struct Recorder : physics::ShotObserver {
    int shot_starts = 0, launches = 0, waits = 0, drops = 0, clicks = 0, rests = 0;
    std::vector<std::tuple<int, int, int>> contacts;   // (step, i, j)
    std::vector<std::tuple<int, int, bool>> cushions;  // (step, ball, corner)
    std::vector<std::pair<int, physics::Drawn>> redraws;
    std::vector<int> steps_done;
    // Called at every cushion report, after it is recorded.
    std::function<void(const core::ShotEvent&)> on_cushion;

    void shot_start(const core::State&) override { ++shot_starts; }
    void launched(const core::State&) override { ++launches; }
    void step_wait() override { ++waits; }
    void drop_key() override { ++drops; }
    void redraw(const core::State&, int i, const physics::Drawn& was) override {
        redraws.emplace_back(i, was);
    }
    void contact(const core::State&, const core::ShotEvent& e) override {
        contacts.emplace_back(e.step, e.ball, e.other);
    }
    void cushion(const core::State&, const core::ShotEvent& e) override {
        cushions.emplace_back(e.step, e.ball, e.corner);
        if (on_cushion) on_cushion(e);
    }
    void click() override { ++clicks; }
    void step_done(const core::State&, int step) override { steps_done.push_back(step); }
    void rest(const core::State&, int) override { ++rests; }
};

// One table: four balls (or `nballs`), all at rest far apart unless a test sets them.
struct Table {
    explicit Table(int nballs = 4, bool practice = false) {
        prog.nballs = nballs;
        prog.practice = practice;
        prog.handicap_weakens_launch = !practice;
        prog.step_extra_ms = nballs == 3 ? 2 : 0;
        g.b.n = nballs;
        g.geo = rig::vga_geometry();
        // Far apart, away from the cushions.
        for (int i = 0; i < nballs; ++i) place(i, -300000 + 200000 * i, 0);
        g.m.num = {500, 500};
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
    // The whole shot, reported to the recorder.
    physics::ShotResult shoot() { return physics::shoot(g, prog, rec); }

    core::Program prog;
    core::State g;
    Recorder rec;
    physics::ShotResult out;           // the events of the parts run one by one
    physics::Roll roll{g, &rec, out};  // for the parts of a step
};

}  // namespace physics_test
